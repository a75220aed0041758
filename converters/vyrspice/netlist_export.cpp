#include "converters/vyrspice/netlist_export.h"

#include <strings.h>

#include <cstdio>

#include "converters/vyrspice/export_messages.h"
#include "converters/vyrspice/part_writer.h"
#include "converters/vyrspice/spice_text.h"
#include "ext/include/vyrext.h"

namespace vyrspice {

namespace {

using netlist::PartEntry;
using netlist::PartTable;

constexpr int kDepthMax = 64;  // subcircuits inside subcircuits

struct Chunk {
  std::string text;
  void* instance;  // the subcircuit instance it defines, or null
};

class NumberingToLog : public netlist::NumberingLog {
 public:
  explicit NumberingToLog(ExportLog& log) : log_(log) {}
  void report(int n, void* comp) override { log_.add(message(log_, n), comp); }

 private:
  ExportLog& log_;
};

constexpr netlist::NumberingMessages kNumbering = {MSG_PART_NOT_IN_TABLE, MSG_NO_SUCH_TERMINAL,
                                                   MSG_NO_GROUND};

bool is_instrument(int kind) { return kind >= netlist::kKindInstrument && kind < 2000; }

class Exporter {
 public:
  Exporter(const std::vector<DeviceTemplate>& templates, ExportLog& log)
      : templates_(templates), log_(log) {}

  bool grounded = false;
  std::string out;

  bool write_level(void* level, int indent, int depth);
  bool write_chunks();

 private:
  void write_part(PartEntry& p, const DeviceTemplate& record, int index, int indent);
  void add_chunks(const std::string& model, void* comp);
  bool has_transient() const;

  const std::vector<DeviceTemplate>& templates_;
  ExportLog& log_;
  std::vector<Chunk> chunks_;
};

// Sees just the chunks stored so far, so the answer for a part depends on which parts were written
// before it.
bool Exporter::has_transient() const {
  for (const Chunk& c : chunks_)
    if (c.text.find(".TRAN") != std::string::npos) return true;
  return false;
}

// Splits a model text at lines that hold only "&" and stores each piece once, compared without
// regard to case: "A\n&\nB\n" gives "A" and "B". Parts that share a model thus define it once, and
// a subcircuit chunk keeps the instance that brought it first.
void Exporter::add_chunks(const std::string& model, void* comp) {
  size_t start = 0;
  while (start < model.size()) {
    size_t end = model.find("\n&\n", start);
    size_t next = model.size();
    if (end == std::string::npos) {
      end = model.size();
    } else {
      next = end + 3;
      end += 1;  // the chunk keeps its last line feed
    }
    std::string text = model.substr(start, end - start);
    start = next;
    // Without its last line feed a piece compares equal whether or not the model text ended in
    // one; write_chunks puts it back.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty()) continue;
    bool known = false;
    for (const Chunk& c : chunks_)
      known = known || (c.text.size() == text.size() &&
                        strncasecmp(c.text.c_str(), text.c_str(), text.size()) == 0);
    if (known) continue;
    const bool subcircuit = text.rfind("sSUBCKT", 0) == 0;
    chunks_.push_back({std::move(text), subcircuit ? comp : nullptr});
  }
}

void Exporter::write_part(PartEntry& p, const DeviceTemplate& record, int index, int indent) {
  PartText t{p, index, log_, has_transient(), {}, {}};
  // A kind with its own writer ignores the record's texts, yet it still needs a matching record,
  // because write_level calls this method only for matched parts.
  if (has_own_writer(p, log_)) {
    write_own(t);
  } else {
    std::string text;
    const std::vector<std::string> who = {VyrGetCompName(p.comp), t.label()};
    if (expand_spec(t, record.spec, &text) == 0) {
      t.element = text;
    } else {
      t.say(MSG_SPEC_FAILED, who);
      // build_part_table unselected the parts of this level, so a selection made here marks a part
      // that failed.
      VyrSelect(p.comp);
    }
    if (expand_spec(t, record.model, &text) == 0) {
      t.model = text;
    } else {
      t.say(MSG_MODEL_FAILED, who);
      VyrSelect(p.comp);
    }
  }
  // Open terminals: a very large resistor to ground (a buffer for digital
  // parts), so that no node floats.
  if (!is_instrument(p.kind) && p.kind != netlist::kKindContact)
    for (int n : p.nodes) {
      // number_nodes gives each open terminal of a level its own negative number, which keeps
      // these names unique there: node -3 gives "Roc_3 -3 0 1Tohm".
      if (n >= 0) continue;
      char line[128];
      if (p.kind == 99)
        std::snprintf(line, sizeof line, "Uoc_%d BUF $G_DPWR $G_DGND $D_LO %d D0_GATE IO_STD\n", -n,
                      n);
      else std::snprintf(line, sizeof line, "Roc_%d %d 0 1Tohm\n", -n, n);
      t.add(line);
    }
  out += wrap(t.element, indent);
  add_chunks(wrap(t.model, 0), p.comp);
  // Set after a failed expansion as well, so the part is not reported a second time as having no
  // template.
  p.written = true;
}

bool Exporter::write_level(void* level, int indent, int depth) {
  if (depth > kDepthMax) return false;
  PartTable table = netlist::build_part_table(level);
  NumberingToLog numbering(log_);
  netlist::number_nodes(table, level != nullptr, &grounded, numbering, kNumbering);
  // Records are tried in file order and the first match takes the part, so a record for one type
  // must stand before a "*" record that would also match it.
  for (const DeviceTemplate& record : templates_) {
    if (!record.good) {
      if (depth == 0)
        log_.add(message(log_, MSG_RECORD_FAILED, {std::to_string(record.kind)}), nullptr);
      continue;
    }
    std::vector<PartEntry*> group;
    for (PartEntry& p : table.parts)
      if (!p.written && record.matches(p.kind, p.type)) group.push_back(&p);
    if (group.empty()) continue;
    out += wrap(std::string("* ") + VyrGetCompName(group.back()->comp) + "(s)\n", indent);
    int index = 0;
    // Parts are written from the last element to the first, so index 0 is the last one; the
    // heading above takes its name from that same part.
    for (auto it = group.rbegin(); it != group.rend(); ++it)
      write_part(**it, record, index++, indent);
    out += "\n";
  }
  for (const PartEntry& p : table.parts) {
    if (p.written) continue;
    const std::string name = VyrGetCompName(p.comp), label = VyrGetCompLabel(p.comp);
    if (label.empty())
      log_.add(message(log_, MSG_NO_TEMPLATE_UNLABELLED, {name, log_.text(MSG_NO_LABEL)}), p.comp);
    else log_.add(message(log_, MSG_NO_TEMPLATE, {name, label}), p.comp);
  }
  return true;
}

bool Exporter::write_chunks() {
  bool first = true;
  // The size is read anew on each pass, because write_level can append chunks for nested
  // subcircuits, which this loop then reaches. A repeated definition adds nothing, as add_chunks
  // drops it.
  for (size_t i = 0; i < chunks_.size(); i++) {
    if (!chunks_[i].instance) continue;
    if (first) out += "* Subcircuits\n";
    first = false;
    // This has to be a copy: write_level may grow chunks_ and move its elements while the text's
    // values are still in use.
    const std::string text = chunks_[i].text;
    // Index 7 is the character right after "sSUBCKT". For a three-terminal instance "sSUBCKT! amp"
    // becomes ".SUBCKT amp 1 2 3 ", and these numbers are the pin nodes that number_nodes gives to
    // the contacts.
    if (text.size() < 8 || text[7] != '!') {
      out += text + "\n";
      continue;
    }
    void* instance = chunks_[i].instance;
    const size_t blank = text.find(' ');
    const std::string name = blank == std::string::npos ? "" : text.substr(blank + 1);
    out += ".SUBCKT " + name + " ";
    for (int n = 1; n <= VyrGetNumTabs(instance); n++) out += std::to_string(n) + " ";
    out += "\n";
    if (!write_level(instance, 4, 1)) return false;
    out += ".ENDS\n";
  }
  // The other chunks wait for a second pass, since the subcircuit levels written above may have
  // added more of them.
  first = true;
  for (const Chunk& c : chunks_) {
    if (c.instance) continue;
    if (first) out += "* Misc\n";
    first = false;
    out += c.text + "\n";
  }
  return true;
}

}  // namespace

std::string message(ExportLog& log, int n, const std::vector<std::string>& args) {
  const std::string text = log.text(n);
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < text.size(); i++) {
    // Inserted arguments are not scanned again, and a "%s" without an argument left stays in the
    // text.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && next < args.size()) {
      out += args[next++];
      i++;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string header_text(const std::string& format, const std::string& date,
                        const std::string& path) {
  std::string text;
  const size_t at = format.find("%s");
  text = at == std::string::npos ? format : format.substr(0, at) + date + format.substr(at + 2);
  if (text.size() > 639) text.resize(639);
  const std::string shown = path.size() > 46 ? path.substr(path.size() - 46) : path;
  // The last 46 characters at most are shown, so start is at least 2. A path of 20 characters gets
  // start 15 and fills indexes 15 to 34, with blanks at 14 and 35; the first line must therefore
  // have at least 36 characters.
  const size_t start = (50 - shown.size()) / 2;
  // The path goes into the first line; a header too short for it keeps
  // its own text.
  const size_t feed = text.find('\n');
  if (start >= 1 && (feed == std::string::npos || start + shown.size() + 1 <= feed)) {
    if (start + shown.size() + 1 <= text.size()) {
      text[start - 1] = ' ';
      text.replace(start, shown.size(), shown);
      text[start + shown.size()] = ' ';
    }
  }
  return text;
}

bool export_netlist(const std::vector<DeviceTemplate>& templates, const ExportSettings& settings,
                    ExportLog& log, std::string* out) {
  Exporter x(templates, log);
  // Looks through the subcircuits too, before any level is numbered, so the main level does not
  // pick a ground of its own when one exists deeper down.
  x.grounded = netlist::level_has_ground(nullptr);
  x.out = header_text(log.text(MSG_CIRCUIT_HEADER), settings.date, settings.circuit_path);
  if (!x.write_level(nullptr, 0, 0)) {
    log.add(message(log, MSG_CIRCUIT_NOT_WRITTEN), nullptr);
    return false;
  }
  if (!x.write_chunks()) {
    log.add(message(log, MSG_SUBCIRCUITS_NOT_WRITTEN), nullptr);
    return false;
  }
  x.out += ".END\n";
  *out = std::move(x.out);
  return true;
}

}  // namespace vyrspice
