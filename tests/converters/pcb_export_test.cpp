// The PCB export end to end over circuits in memory: every layout against
// its golden file, the nets read back out of every layout against the
// groups the circuit's wiring joins, and the counts and references each
// layout's own readers check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "converters/vyrtopcb/package_db.h"
#include "converters/vyrtopcb/pcb_export.h"
#include "converters/vyrtopcb/pcb_writers.h"
#include "tests/converters/pcb_circuits.h"
#include "tests/converters/pcb_readback.h"

namespace {

using namespace pcb_test;

// Builds circuits in memory, exports them to temporary files and checks the text that comes back.
// export_to_files is the shared path: it makes a fresh circuit, writes it with a fixed time so
// that the output repeats exactly, and returns the text, log and status in a Written. The tests
// compare that text with golden files, read nets back out of it, count its records against a
// netlist made directly, and follow the references inside the EDIF layout.
std::tm fixed_time() {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 19;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  return t;
}

// Holds file contents rather than paths, so it stays usable after the export's folder object is
// gone. The second text is empty for a format that has no second extension.
struct Written {
  std::string first, second;
  Log log;
  int status = 0;
};

const std::vector<pcb::Format>& formats() {
  // Read once, on the first call; later calls share the same list, so references into it stay
  // valid between tests.
  static const std::vector<pcb::Format> f = pcb::read_formats(database());
  return f;
}

// The format is an index into formats() and is not range checked, so callers must keep it below
// the list's size.
Written export_to_files(const std::function<void(Circuit&)>& build, int format) {
  Circuit c;
  build(c);
  TempFolder dir;
  Written w;
  const std::string path = dir.path + "/board." + formats()[size_t(format)].extension;
  w.status = pcb::export_netlist(c, database(), format, path, fixed_time(), w.log);
  w.first = read_text(path);
  if (!formats()[size_t(format)].second_extension.empty())
    w.second = read_text(pcb::second_file_name(path, formats()[size_t(format)].second_extension));
  return w;
}

struct Case {
  const char* name;
  void (*build)(Circuit&);
};
const Case kCircuits[] = {{"analog", build_analog}, {"digital", build_digital}};

void compare_golden(const std::string& name, const std::string& text) {
  const std::string path = VYR_SOURCE_DIR "/tests/converters/pcb_golden/" + name;
  // Setting the variable to any value, even an empty one, overwrites the golden file with the
  // current output. The comparison below then reads back what was just written, so such a run
  // shows nothing about correctness and the changed files need reading by hand.
  if (std::getenv("PCB_UPDATE_GOLDEN")) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  EXPECT_EQ(read_text(path), text) << name;
}

TEST(PcbExport, EveryLayoutMatchesItsGoldenFile) {
  ASSERT_EQ(formats().size(), size_t(pcb::kWriterCount));
  for (const Case& c : kCircuits)
    for (int f = 0; f < pcb::kWriterCount; f++) {
      Written w = export_to_files(c.build, f);
      ASSERT_EQ(w.status, 0) << c.name << " format " << f;
      // The message is evaluated only when the check fails, which means the log has at least one
      // entry to index.
      EXPECT_TRUE(w.log.all.empty()) << c.name << " format " << f << ": " << w.log.all[0].second;
      const std::string stem = std::string(c.name) + "." + std::to_string(f);
      compare_golden(stem + ".txt", w.first);
      // A second golden file is expected only for writer numbers from 7 up. The test goes by the
      // writer number in the format's record, not by the position f.
      if (formats()[size_t(f)].writer >= 7) compare_golden(stem + ".second.txt", w.second);
    }
}

TEST(PcbExport, EveryLayoutGroupsTheTerminalsTheWiringJoins) {
  for (const Case& c : kCircuits) {
    // This instance only supplies the expected groups; export_to_files builds its own, so the
    // build function must give the same circuit on every call.
    Circuit circuit;
    c.build(circuit);
    const auto expected = circuit.expected_nets();
    for (int f = 0; f < pcb::kWriterCount; f++) {
      Written w = export_to_files(c.build, f);
      ASSERT_EQ(w.status, 0);
      // The reader is picked by the format's writer number, since that decides the layout of the
      // text.
      const Nets nets = read_nets(formats()[size_t(f)].writer, w.first, w.second);
      EXPECT_EQ(groups_of(nets), expected) << c.name << " format " << f;
    }
  }
}

// The names of the nets and the supply nets of the packages.
TEST(PcbExport, NetNamesFollowNodesAndSupplies) {
  Written w = export_to_files(build_analog, 1);
  const Nets nets = read_nets(1, w.first, "");
  ASSERT_TRUE(nets.count("GND"));
  EXPECT_TRUE(nets.at("GND").count("V1.2"));
  EXPECT_TRUE(nets.at("GND").count("R3.2")) << "a ground two subcircuits down is GND";
  // The circuit gives pad 7 of U1 this supply name and wires nothing else to it, so the set must
  // hold exactly one pin.
  EXPECT_EQ(nets.at("VP15"), std::set<std::string>{"U1.7"});
  EXPECT_EQ(nets.at("VN15"), std::set<std::string>{"U1.4"});
  EXPECT_TRUE(nets.count("N001"));
}

int count_lines(const std::string& text, const std::string& start) {
  int n = 0;
  for (const std::string& l : lines_of(text)) n += l.rfind(start, 0) == 0 ? 1 : 0;
  return n;
}

TEST(PcbExport, CountsMatchThePartsAndNets) {
  for (const Case& c : kCircuits) {
    Circuit circuit;
    c.build(circuit);
    Log log;
    pcb::Netlist n;
    // The reference counts come from the netlist itself, without passing through a writer, and are
    // then required of several layouts.
    ASSERT_TRUE(pcb::make_netlist(circuit, database(), 5, log, &n));
    const size_t parts = n.packages.size();
    size_t nets = 0;
    // Entries with an empty net name add nothing; the sum of the named ones is the number of nets
    // each layout must show.
    for (const pcb::PinEntry& e : n.pins) nets += e.net.empty() ? 0 : 1;

    Written pads = export_to_files(c.build, 5);
    std::vector<std::string> l = lines_of(pads.first);
    size_t part_lines = 0;
    // Two heading lines come first, so parts start at index 2, and the first blank line ends their
    // section.
    for (size_t i = 2; i < l.size() && !l[i].empty(); i++) part_lines++;
    EXPECT_EQ(part_lines, parts) << c.name;
    EXPECT_EQ(size_t(count_lines(pads.first, "*SIGNAL* ")), nets) << c.name;

    // In these two layouts a square bracket at the start of a line opens a part and a round one
    // opens a net.
    for (int f : {2, 4}) {
      Written t = export_to_files(c.build, f);
      EXPECT_EQ(size_t(count_lines(t.first, "[")), parts) << c.name << " format " << f;
      EXPECT_EQ(size_t(count_lines(t.first, "(")), nets) << c.name << " format " << f;
      EXPECT_EQ(count_lines(t.first, "("), count_lines(t.first, ")"));
    }

    Written isis = export_to_files(c.build, 6);
    EXPECT_EQ(count_lines(isis.first, "*PARTLIST," + std::to_string(parts)), 1);
    EXPECT_EQ(count_lines(isis.first, "*NETLIST," + std::to_string(nets)), 1);
    // Each net's count is the number of its entries that follow.
    std::vector<std::string> il = lines_of(isis.first);
    size_t i = 0;
    while (il[i].rfind("*NETLIST", 0) != 0) i++;
    size_t seen = 0;
    // The loop starts behind the heading, and the inner loop moves i as well. A net line at index
    // 10 with count 3 consumes entries 11 to 13, and the outer step goes on to 14. A count that is
    // too large either meets a line without the entry mark or makes at() throw at the end of the
    // text.
    for (i++; i < il.size(); i++) {
      if (il[i].empty()) continue;
      const int k = std::stoi(il[i].substr(il[i].find(',') + 1));
      for (int j = 0; j < k; j++) EXPECT_NE(il.at(++i).find(",PS,"), std::string::npos);
      seen++;
    }
    EXPECT_EQ(seen, nets);
    // Parts lines: designator, value, value, quoted footprint, seven commas.
    for (size_t p = 2; p < 2 + parts; p++) EXPECT_EQ(il[p].substr(il[p].size() - 7), ",,,,,,,");
  }
}

// Names declared in a cell's interface, a library's cells.
std::string declared(const Sexpr& s) {
  // Item 0 is the keyword and item 1 the name, either plain or as a rename list. For (rename
  // &4_7K__102 "4.7K") the result is &4_7K__102, the form that references use.
  const Sexpr& name = s.items.at(1);
  return name.is_list && name.head() == "rename" ? name.items.at(1).atom : name.atom;
}

TEST(PcbExport, EdifReferencesAllResolve) {
  for (const Case& c : kCircuits) {
    Written w = export_to_files(c.build, 0);
    Sexpr doc;
    ASSERT_NO_THROW(doc = parse_sexpr(w.first)) << c.name;
    ASSERT_EQ(doc.head(), "edif");
    ASSERT_NE(doc.child("edifVersion"), nullptr);
    std::map<std::string, std::map<std::string, std::set<std::string>>> libraries;  // cells, ports
    for (const char* kind : {"external", "library"})
      for (const Sexpr* lib : doc.children(kind))
        for (const Sexpr* cell : lib->children("cell")) {
          // Indexing creates the cell's entry even if it declares no ports, so a cell without
          // ports can still be found by the checks below.
          std::set<std::string>& ports = libraries[lib->items.at(1).atom][declared(*cell)];
          for (const Sexpr* p : cell->find_all("port")) ports.insert(declared(*p));
        }
    // Has to be filled before the port references are checked: a portRef names only its instance,
    // and this map leads from there to the cell whose ports count.
    std::map<std::string, std::string> instance_cell;
    for (const Sexpr* inst : doc.find_all("instance")) {
      const Sexpr* ref = inst->child("viewRef")->child("cellRef");
      const std::string lib = ref->child("libraryRef")->items.at(1).atom;
      ASSERT_TRUE(libraries.count(lib)) << lib;
      ASSERT_TRUE(libraries[lib].count(ref->items.at(1).atom)) << ref->items.at(1).atom;
      instance_cell[declared(*inst)] = ref->items.at(1).atom;
    }
    int refs = 0;
    for (const Sexpr* port : doc.find_all("portRef")) {
      const std::string inst = port->child("instanceRef")->items.at(1).atom;
      ASSERT_TRUE(instance_cell.count(inst)) << inst;
      // The library is fixed here, so an instance whose cell lives in another one gets an empty
      // port set and fails the check.
      EXPECT_TRUE(libraries["OrCAD_LIB"][instance_cell[inst]].count(port->items.at(1).atom))
          << c.name << ": " << inst << " port " << port->items.at(1).atom;
      refs++;
    }
    // Without any port reference the loop above would pass having checked nothing.
    EXPECT_GT(refs, 0);
    const Sexpr* design = doc.child("design");
    ASSERT_NE(design, nullptr);
    const Sexpr* top = design->child("cellRef");
    const std::string lib = top->child("libraryRef")->items.at(1).atom;
    EXPECT_TRUE(libraries[lib].count(top->items.at(1).atom));
  }
}

}  // namespace
