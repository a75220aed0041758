// The netlist reader: files open at once (the netlist and its .INC files,
// at most 4), each read statement by statement: comments removed, "+"
// continuation lines joined, statements of at most 2047 characters, and
// ".control" ... ".endc" blocks passed over.
#pragma once

#include <memory>
#include <string>

#include "converters/spicevyr/file_source.h"
#include "converters/spicevyr/message_log.h"

namespace spice {

constexpr int kMaxLevels = 4;
constexpr size_t kMaxStatement = 2047;

// The line with its comment removed: empty when its first character after
// blanks is "*", else cut at its first line feed and at its first ";".
std::string strip_comment(std::string_view line);
// The line is ".END" (any case) standing alone, not ".ENDS" or ".ENDC".
bool is_end_line(std::string_view line);

class NetlistReader {
 public:
  // log null: this pass says nothing (another pass over the same files
  // already reported what the reader finds).
  NetlistReader(FileSource& files, MessageLog* log) : files_(files), log_(log) {}

  bool is_open(const std::string& name) const { return find(name) >= 0; }
  bool full() const;
  // Opens name at the first free level, skips `skip` circuits, and drops
  // the title line when `title` is set. false when it does not open
  // (message 54) or every level is in use.
  bool open(const std::string& name, int skip, bool title);
  // The next statement of the open file name: false at its end (the file is
  // then closed).
  bool next(const std::string& name, std::string& out);
  void close(const std::string& name);
  void close_all();

 private:
  struct Level {
    std::string name;
    std::unique_ptr<std::istream> in;
    std::string pending;
    bool has_pending = false;
  };
  int find(const std::string& name) const;
  bool read_line(Level& level, std::string& line);
  void report(int number, std::string_view text);

  FileSource& files_;
  MessageLog* log_;
  Level levels_[kMaxLevels];
};

}  // namespace spice
