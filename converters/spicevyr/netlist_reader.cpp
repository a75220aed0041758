/*
 * Turns the lines of open text streams into statements, keeping one line of read-ahead for each
 * file. A file takes a free level in open, is found again by its name with case ignored, and gives
 * the level up when next meets its end or an .END line. next draws lines through read_line, drops
 * comments and control blocks, and reads on until a line is no continuation; that line waits in
 * pending for the following call.
 */
#include "converters/spicevyr/netlist_reader.h"

#include "converters/spicevyr/spice_messages.h"
#include "converters/spicevyr/spice_text.h"
#include "converters/spicevyr/tokens.h"

namespace spice {

std::string strip_comment(std::string_view line) {
  std::string_view rest = skip_blanks(line);
  if (!rest.empty() && rest[0] == '*') return {};
  size_t cut_at = line.find_first_of("\n;");
  return std::string(line.substr(0, cut_at));
}

bool is_end_line(std::string_view line) {
  if (!istarts(line, ".END")) return false;
  return line.size() == 4 || kSeparators.find(line[4]) != std::string_view::npos;
}

namespace {

bool only_separators(std::string_view s) {
  return s.find_first_not_of(kSeparators) == std::string_view::npos;
}

bool is_control_start(std::string_view line) {
  std::string_view s = skip_blanks(line);
  return istarts(s, ".control") && (s.size() == 8 || kSeparators.find(s[8]) != s.npos);
}

bool is_control_end(std::string_view line) {
  std::string_view s = skip_blanks(line);
  return istarts(s, ".endc") && (s.size() == 5 || kSeparators.find(s[5]) != s.npos);
}

}  // namespace

int NetlistReader::find(const std::string& name) const {
  for (int i = 0; i < kMaxLevels; i++)
    if (levels_[i].in && iequal(levels_[i].name, name)) return i;
  return -1;
}

bool NetlistReader::full() const {
  for (const Level& l : levels_)
    if (!l.in) return false;
  return true;
}

void NetlistReader::report(int number, std::string_view text) {
  if (log_) log_->report(number, text);
}

// One physical line without its line end (a carriage return ends a line
// too). A longer line than a statement holds is cut and said so.
bool NetlistReader::read_line(Level& level, std::string& line) {
  line.clear();
  std::istream& in = *level.in;
  bool any = false, cut_said = false;
  std::streambuf* buf = in.rdbuf();
  while (true) {
    int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) break;
    any = true;
    if (c == '\n') break;
    if (c == '\r') {
      if (buf->sgetc() == '\n') buf->sbumpc();
      break;
    }
    // The rest of an overlong line is still consumed, so the next call begins at a new line.
    if (line.size() < kMaxStatement) {
      line.push_back((char)c);
    } else if (!cut_said) {
      cut_said = true;
      report(MSG_LINE_CUT, line.substr(0, 40));
    }
  }
  // False only when no character was left: an empty line counts as a line, and so does a last one
  // without a line end.
  return any;
}

bool NetlistReader::open(const std::string& name, int skip, bool title) {
  int free_level = -1;
  for (int i = 0; i < kMaxLevels && free_level < 0; i++)
    if (!levels_[i].in) free_level = i;
  if (free_level < 0) return false;
  Level& level = levels_[free_level];
  level.in = files_.open(name);
  if (!level.in) {
    report(MSG_FILE_NOT_FOUND, name);
    return false;
  }
  level.name = name;
  level.has_pending = false;
  std::string line;
  while (skip > 0) {
    if (!read_line(level, line)) {
      // skip has been counted down to what is still missing: asked to pass 3 circuits in a file
      // with one .END line, the message says 2. The file stays open, and next then finds its end.
      report(MSG_FEWER_CIRCUITS, std::to_string(skip));
      break;
    }
    if (is_end_line(line)) skip--;
  }
  if (title) read_line(level, line);
  return true;
}

void NetlistReader::close(const std::string& name) {
  int i = find(name);
  if (i < 0) return;
  levels_[i].in.reset();
  levels_[i].name.clear();
  levels_[i].has_pending = false;
}

void NetlistReader::close_all() {
  for (Level& l : levels_) {
    l.in.reset();
    l.name.clear();
    l.has_pending = false;
  }
}

bool NetlistReader::next(const std::string& name, std::string& out) {
  int i = find(name);
  if (i < 0) return false;
  Level& level = levels_[i];
  std::string line;
  while (true) {
    // A line read ahead by the previous call goes through the same tests as a fresh one, so an
    // .END that stopped a continuation is seen here.
    if (level.has_pending) {
      line = std::move(level.pending);
      level.has_pending = false;
    } else if (!read_line(level, line)) {
      close(name);
      return false;
    }
    if (is_end_line(line)) {
      close(name);
      return false;
    }
    if (is_control_start(line)) {
      // A simulator's own command block: none of it is circuit.
      report(MSG_CONTROL_SKIPPED, skip_blanks(line));
      // Without an .endc the block runs to the end of the file.
      while (read_line(level, line) && !is_control_end(line)) {}
      continue;
    }
    out = strip_comment(line);
    if (!only_separators(out)) break;
  }
  bool cut_said = false;
  while (read_line(level, level.pending)) {
    level.has_pending = true;
    std::string_view rest = skip_blanks(level.pending);
    // A blank line or a comment line also ends the statement, even when another "+" line follows
    // it.
    if (rest.empty() || rest[0] != '+') break;
    std::string more = level.pending;
    // The "+" is blanked before the comment is stripped, so that "+ * note" counts as a comment
    // and adds nothing. In "  + R=5" the sizes 7 and 5 place it at index 2.
    more[more.size() - rest.size()] = ' ';
    more = strip_comment(more);
    if (!more.empty()) more[0] = ' ';
    if (out.size() + more.size() > kMaxStatement) {
      if (!cut_said) report(MSG_LINE_CUT, out.substr(0, 40));
      cut_said = true;
      // Once the statement is full this gives 0, and further continuation lines are consumed
      // without adding text.
      more.resize(kMaxStatement > out.size() ? kMaxStatement - out.size() : 0);
    }
    out += more;
    level.has_pending = false;
  }
  out = std::string(skip_blanks(out));
  return true;
}

}  // namespace spice
