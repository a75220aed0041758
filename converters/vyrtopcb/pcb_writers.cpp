/*
 * Lays out a finished netlist as text, one function per layout, with write_netlist choosing by
 * number. The layouts append to strings and leave the disk to the caller. They share one
 * convention of the pin list: a pin with a net name opens a net, and the pins after it with an
 * empty name belong to the same net, so the order of the pins must be kept. Writers 7 and 8 also
 * change the netlist, which is why it is passed as non-const.
 */
#include "converters/vyrtopcb/pcb_writers.h"

#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace pcb {

namespace {

// The attribute makes the compiler check the arguments against the format: the format is parameter
// 2, the values start at 3.
void appendf(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string* out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char small[512];
  va_list again;
  // The first vsnprintf uses up args, so a second pass for long text needs its own copy, taken
  // beforehand.
  va_copy(again, args);
  const int n = std::vsnprintf(small, sizeof small, format, args);
  if (n >= 0 && size_t(n) < sizeof small) {
    out->append(small, size_t(n));
  } else if (n > 0) {
    // n is the full length without the closing zero, so text of 512 characters or more is
    // formatted again into n + 1 bytes instead of being cut.
    std::string big(size_t(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    out->append(big.c_str(), size_t(n));
  }
  va_end(again);
  va_end(args);
}

// Short form for the printf arguments; the pointer holds only as long as the string lives
// unchanged.
const char* c(const std::string& s) { return s.c_str(); }

// The nets of the pin list: [begin, end) index ranges.
std::vector<std::pair<size_t, size_t>> net_runs(const std::vector<PinEntry>& pins) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < pins.size(); i++) {
    // The first pin opens a run even without a name, so back() below has an element. Names "A",
    // "", "B" give the runs [0, 2) and [2, 3).
    if (!pins[i].net.empty() || runs.empty()) runs.push_back({i, i});
    runs.back().second = i + 1;
  }
  return runs;
}

void write_list(const Netlist& n, std::string* out) {
  std::string net;
  for (const PinEntry& e : n.pins) {
    // Each row repeats its net's name, so the last name seen is carried over the pins that have
    // none.
    if (!e.net.empty()) net = e.net;
    appendf(out, "%-18s%-31s%s\n", c(net), c(e.package->designator), c(e.pad));
  }
  *out += "-1\n";
}

// Writers 2 and 4: bracketed parts, then parenthesised nets.
void write_brackets(const Netlist& n, bool footprint_twice, const char* entry, std::string* out) {
  // entry is a printf format that must take exactly two strings, the designator and the pad; it
  // sets the "," or "-" between them.
  for (const Package& p : n.packages) {
    appendf(out, "[\n%s\n%s\n", c(p.designator), c(p.footprint));
    if (footprint_twice) appendf(out, "%s\n", c(p.footprint));
    appendf(out, "%s\n", c(p.value));
    *out += footprint_twice ? "\n\n]\n" : "\n\n\n]\n";
  }
  *out += "\n";
  bool first = true;
  for (const PinEntry& e : n.pins) {
    if (!e.net.empty()) {
      // A net's closing bracket is written when the next net opens, and after the loop for the
      // last one. Without any named net, neither bracket appears.
      if (!first) *out += ")\n";
      first = false;
      appendf(out, "(\n%s\n", c(e.net));
    }
    appendf(out, entry, c(e.package->designator), c(e.pad));
  }
  if (!first) *out += ")\n";
}

void write_script(CircuitView& view, const Netlist& n, std::string* out) {
  std::string library;
  for (const Package& p : n.packages) {
    std::string footprint = p.footprint;
    // A footprint "lib:DIP8" is split at its first colon into library "lib" and name "DIP8". USE
    // is written only when the library differs from the last one named; a footprint without a
    // colon leaves that one standing.
    if (size_t colon = footprint.find(':'); colon != std::string::npos) {
      std::string lib = footprint.substr(0, colon);
      footprint = footprint.substr(colon + 1);
      if (lib != library) appendf(out, "USE %s\n", c(lib));
      library = lib;
    }
    // The orientation counts quarter turns, so 3 gives R270. Positions are shifted and scaled: x
    // 830 and y 310 give (1.00 2.00).
    appendf(out, "ADD %s '%s' R%u (%.2f %.2f);\n", c(footprint), c(p.designator),
            unsigned(view.orientation(p.component) * 90), (view.x(p.component) - 750) / 80.0,
            (view.y(p.component) - 150) / 80.0);
    appendf(out, "VALUE %s %s\n", c(p.designator), c(p.value));
  }
  *out += "\n";
  bool first = true;
  for (const PinEntry& e : n.pins) {
    if (!e.net.empty()) {
      // Each pin line ends in a backslash to continue the signal, so the ";" has to wait until the
      // next net or the end of the list.
      if (!first) *out += ";\n";
      first = false;
      appendf(out, "\nSIGNAL '%s'\t'%s'\t'%s'\\\n", c(e.net), c(e.package->designator), c(e.pad));
    } else {
      appendf(out, "\t\t'%s'\t'%s'\\\n", c(e.package->designator), c(e.pad));
    }
  }
  if (!first) *out += ";\n";
  *out += "\n";
}

void write_pads(const Netlist& n, std::string* out) {
  *out += "*PADS-PCB*\n*PART*\n";
  for (const Package& p : n.packages)
    appendf(out, "%-10s%s,%s\n", c(p.designator), c(p.footprint), c(p.value));
  *out += "\n*NET*\n";
  for (const PinEntry& e : n.pins) {
    // A named pin starts a new signal block; its pins then follow on one line, parted by blanks.
    if (!e.net.empty()) appendf(out, "\n*SIGNAL* %s 13\n", c(e.net));
    appendf(out, "%s.%s ", c(e.package->designator), c(e.pad));
  }
  *out += "\n*END\n";
}

void write_isis(const Netlist& n, std::string* out) {
  *out += "ISIS Schematic Description Format 2.0\n";
  appendf(out, "*PARTLIST,%u\n", unsigned(n.packages.size()));
  for (const Package& p : n.packages)
    appendf(out, "%s,%s,%s,\"%s\",,,,,,,\n", c(p.designator), c(p.value), c(p.value),
            c(p.footprint));
  // The number of nets and each net's pin count stand before the pins themselves, so the runs are
  // worked out first.
  const auto runs = net_runs(n.pins);
  appendf(out, "\n*NETLIST,%u", unsigned(runs.size()));
  for (auto [b, e] : runs) {
    appendf(out, "\n%s,%u\n", c(n.pins[b].net), unsigned(e - b));
    for (size_t i = b; i < e; i++)
      appendf(out, "%s,PS,%s\n", c(n.pins[i].package->designator), c(n.pins[i].pad));
  }
}

void upper_designators(Netlist& n) {
  // Pins reach their designator through the package, so changing it here changes it in the pin
  // output as well. It must run before either text is written.
  for (Package& p : n.packages)
    for (char& ch : p.designator) ch = char(std::toupper(static_cast<unsigned char>(ch)));
}

void write_table(CircuitView& view, Netlist& n, WriterOutput* out) {
  upper_designators(n);
  for (const Package& p : n.packages) {
    // The precision .19 cuts longer text to 19 characters, so the columns stay aligned.
    appendf(&out->first, "%-19.19s %-19.19s %-19.19s ", c(p.value), c(p.designator),
            c(p.footprint));
    appendf(&out->first, "%-7lu %-7lu ", (unsigned long)uint32_t(view.x(p.component)),
            (unsigned long)uint32_t(view.y(p.component)));
    appendf(&out->first, "%-2d\n", 1);
  }
  // The second text puts each net on its own line: "/net" and its first pin, then the other pins
  // behind it.
  for (const PinEntry& e : n.pins) {
    if (!e.net.empty())
      appendf(&out->second, "\n/%s %s(%s)", c(e.net), c(e.package->designator), c(e.pad));
    else appendf(&out->second, " %s(%s)", c(e.package->designator), c(e.pad));
  }
  out->second += "\n";
}

void write_ultimate(Netlist& n, WriterOutput* out) {
  upper_designators(n);
  out->first += "* VERSION 4 1\n";
  for (const Package& p : n.packages)
    appendf(&out->first, "\n%s,%s,%s,0,0,270.00,%s;", c(p.designator), c(p.value), c(p.footprint),
            c(p.value));
  out->second += "++++ Generated by Corvalin Circuit Desk Export to Ultimate\n=3\n";
  for (const PinEntry& e : n.pins) {
    if (!e.net.empty()) appendf(&out->second, "\n\n* %s\n", c(e.net));
    // Designator, pad and comma are joined first so that the padding to 20 columns applies to the
    // whole item.
    std::string item = e.package->designator + "-" + e.pad + ",";
    appendf(&out->second, "%-20s", c(item));
  }
  out->second += "\n\n++++ END OF LIST ++++ \n";
}

}  // namespace

bool write_netlist(int writer, CircuitView& view, Netlist& n, const std::tm& now,
                   WriterOutput* out) {
  // Tells the caller whether second is to be written to a file as well; the numbers must match the
  // cases below that take the whole output.
  out->two_files = writer == 7 || writer == 8;
  switch (writer) {
    case 0: write_edif(n, now, &out->first); return true;
    case 1: write_list(n, &out->first); return true;
    case 2: write_brackets(n, true, "%s,%s\n", &out->first); return true;
    case 3: write_script(view, n, &out->first); return true;
    case 4: write_brackets(n, false, "%s-%s\n", &out->first); return true;
    case 5: write_pads(n, &out->first); return true;
    case 6: write_isis(n, &out->first); return true;
    case 7: write_table(view, n, out); return true;
    case 8: write_ultimate(n, out); return true;
    default: return false;
  }
}

}  // namespace pcb
