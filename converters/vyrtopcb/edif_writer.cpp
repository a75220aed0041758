/*
 * Writes a netlist as an EDIF 2.0.0 file in three parts: an external library with a cell per
 * footprint, a library whose MAIN cell holds the instances and nets, and a design entry pointing
 * at MAIN. The parts refer to one another by identifiers from edif_name, so a definition and its
 * references must pass the same text through it. Nesting is kept by hand: an open needs its own
 * f.end.
 */
#include <cctype>
#include <cstdio>
#include <vector>

#include "converters/vyrtopcb/pcb_writers.h"
#include "converters/vyrtopcb/tabfile.h"

namespace pcb {

namespace {

// An EDIF string cannot hold a double quote: it is written as "'".
std::string string_text(std::string t) {
  for (char& c : t)
    if (c == '"') c = '\'';
  return t;
}

}  // namespace

// The leading "&" allows names that start with a digit. Once a character is replaced, the XOR of
// all characters is appended to tell similar names apart: "A+" gives "&A___106" and "A-" gives
// "&A___108".
std::string edif_name(const std::string& t) {
  std::string out = "&";
  bool replaced = false;
  int x = 0;
  for (char c : t) {
    x ^= static_cast<signed char>(c);
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out.push_back(c);
    } else {
      out.push_back('_');
      replaced = true;
    }
  }
  if (replaced) out += "__" + std::to_string(x);
  return out;
}

// For definitions: the identifier together with the original text, when characters other than "_"
// had to be replaced. References use edif_name alone and reach the same identifier.
std::string edif_rename(const std::string& t) {
  for (char c : t)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
      return "(rename " + edif_name(t) + " \"" + string_text(t) + "\")";
  return edif_name(t);
}

namespace {

void line(TabFile& f, const std::string& text) {
  f.out(text.c_str());
  f.nl();
}

// Leaves the parenthesis open; the caller closes it with f.end(')') after the contents.
void open(TabFile& f, const std::string& text) {
  f.begin('(');
  line(f, text);
}

void technology(TabFile& f) {
  line(f, "(edifLevel 0)");
  open(f, "technology");
  line(f, "(numberDefinition (scale 1 1 (unit distance)))");
  f.end(')');
}

void property(TabFile& f, const char* name, const std::string& value) {
  f.out("(property ");
  line(f, std::string(name) + " (string \"" + string_text(value) + "\"))");
}

// One cell per footprint, its ports the pads named in any package that
// uses it, so that every reference to a port finds it.
void footprint_cells(TabFile& f, const Netlist& n) {
  std::vector<std::string> done;
  for (const Package& p : n.packages) {
    bool seen = false;
    // Packages sharing a footprint would otherwise define the same cell twice.
    for (const std::string& d : done) seen = seen || d == p.footprint;
    if (seen) continue;
    done.push_back(p.footprint);
    open(f, "cell " + edif_rename(p.footprint));
    line(f, "(cellType generic)");
    line(f, "(comment \"From OrCAD library\")");
    open(f, "view NetlistView");
    line(f, "(viewType netlist)");
    open(f, "interface");
    std::vector<std::string> pads;
    // Collects the ports over all packages with this footprint: if one names pads 1 and 2 and
    // another pad 3, the cell gets all three, each once.
    for (const Package& q : n.packages) {
      if (q.footprint != p.footprint) continue;
      for (const PackagePin& pin : q.pins) {
        if (pin.state != PIN_NAMED) continue;
        bool have = false;
        for (const std::string& x : pads) have = have || x == pin.pad;
        if (have) continue;
        pads.push_back(pin.pad);
        line(f, "(port " + edif_rename(pin.pad) + " (direction INOUT))");
      }
    }
    // Closes the interface, the view and the cell.
    f.end(')');
    f.end(')');
    f.end(')');
  }
}

void instances(TabFile& f, const Netlist& n) {
  unsigned long stamp = 123456789;
  char text[32];
  for (const Package& p : n.packages) {
    // The stamp only has to differ between instances. It counts up from a fixed start, so the
    // first is "075bcd16" and the same netlist gives the same stamps again.
    std::snprintf(text, sizeof text, "%08lx", ++stamp);
    open(f, "instance " + edif_rename(p.designator));
    open(f, "viewRef NetlistView");
    open(f, "cellRef " + edif_name(p.footprint));
    line(f, "(libraryRef OrCAD_LIB)");
    // Closes cellRef and viewRef; the instance stays open for its properties.
    f.end(')');
    f.end(')');
    property(f, "PartValue", p.value);
    property(f, "ModuleValue", p.footprint);
    property(f, "TimeStampValue", text);
    property(f, "Field1Value", "");
    property(f, "Field2Value", "");
    property(f, "Field3Value", p.footprint);
    for (const char* field :
         {"Field4Value", "Field5Value", "Field6Value", "Field7Value", "Field8Value"})
      property(f, field, "");
    f.end(')');
  }
}

void nets(TabFile& f, const Netlist& n) {
  bool first = true;
  for (const PinEntry& e : n.pins) {
    // A filled net name starts a new net, and entries with an empty name after it belong to the
    // same net. The list must therefore stay in order and begin with a named entry. The previous
    // net is closed only when the next begins, and the last one after the loop.
    if (!e.net.empty()) {
      if (!first) {
        f.end(')');
        f.end(')');
      }
      first = false;
      open(f, "net " + edif_name(e.net));
      open(f, "joined");
    }
    line(f, "(portRef " + edif_name(e.pad) + " (instanceRef " + edif_name(e.package->designator) +
                "))");
  }
  if (!first) {
    f.end(')');
    f.end(')');
  }
}

}  // namespace

void write_edif(const Netlist& n, const std::tm& now, std::string* out) {
  TabFile f;
  f.attach(out);
  open(f, "edif &VYR");
  line(f, "(edifVersion 2 0 0)");
  line(f, "(edifLevel 0)");
  line(f, "(keywordMap (keywordLevel 0))");
  open(f, "status");
  open(f, "written");
  f.out("(timeStamp ");
  // tm counts years from 1900 and months from 0, so both are shifted to calendar numbers.
  const long parts[] = {now.tm_year + 1900L, now.tm_mon + 1L,  long(now.tm_mday),
                        long(now.tm_hour),   long(now.tm_min), long(now.tm_sec)};
  for (size_t i = 0; i < 6; i++) {
    if (i) f.out(' ');
    f.out(parts[i]);
  }
  line(f, ")");
  line(f, "(program \"vyrtopcb\")");
  line(f, "(comment \"Original data from Corvalin Circuit Desk Format\")");
  f.end(')');
  f.end(')');
  // The footprint cells come before the library whose instances refer to them, and MAIN before the
  // design that names it.
  open(f, "external OrCAD_LIB");
  technology(f);
  footprint_cells(f, n);
  f.end(')');
  open(f, "library VYR_LIB");
  technology(f);
  open(f, "cell MAIN");
  line(f, "(cellType generic)");
  open(f, "view NetlistView");
  line(f, "(interface)");
  open(f, "contents");
  instances(f, n);
  nets(f, n);
  // Closes contents, view, cell and library, in that order.
  f.end(')');
  f.end(')');
  f.end(')');
  f.end(')');
  open(f, "design &VYR");
  line(f, "(cellRef MAIN (libraryRef VYR_LIB))");
  f.end(')');
  f.end(')');
}

}  // namespace pcb
