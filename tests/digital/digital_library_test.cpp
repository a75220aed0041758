// The digital extension library through the real loader: its types with
// their pins, shared families and definition records; the names older
// circuits and imported netlists use, in any case; the gates' truth tables,
// the flip-flops and the indicators simulated on digital nodes; a part
// saved and read back; an older circuit with digital parts opened and run;
// the logic converter's gate layouts made of these types computing their
// expression; the DIN symbols chosen by their option; the logic families'
// output stages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/circuit/component.h"
#include "app/files/circuit_records.h"
#include "app/simulate/headless_run.h"
#include "engine/analysis/sim_host.h"
#include "ext/host/ext_services.h"
#include "ext/host/ext_state.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "ext/types/ext_comp.h"
#include "ext/types/ext_types.h"
#include "gprim/area/area.h"
#include "gprim/draw/bitmap.h"
#include "instruments/expression_gates.h"
#include "gprim/files/resource.h"
#include "gprim/files/tempfile.h"
#include "platform/harness/harness.h"
#include "tests/chip/chip_fixture.h"
#include "tests/ext/ext_fixture.h"
#include "tests/platform/temp_dir.h"

namespace {

class DigitalLibrary : public ::testing::Test, public LibraryRuns {
 protected:
  static void SetUpTestSuite() {
    std::string why;
    ASSERT_TRUE(simdrive_init(VYR_BINARY_DIR "/data", &why)) << why;
    ext_install_services();
  }
  void SetUp() override {
    harness_msgbox_set_default(IDOK);
    harness_msgbox_clear();
    ASSERT_TRUE(lib.enter("/tmp/vyr-digital-", install_digital_library, 8000));
    ASSERT_EQ(ext_library_count(), 1);
  }
  void TearDown() override {
    set_circuit_workspace(nullptr);
    for (Area* w : loaded) simdrive_free(w);
    lib.leave();
    harness_reset();
  }
  Component* part(const char* type, int x, int y, const char* label = nullptr) {
    return ext_part(ws, type, x, y, label);
  }
  // A level source for an input: the high-level part or a ground.
  Component* level(int high, int x, int y) {
    return high ? part("Volt", x, y) : builtin_part(ws, KIND_GROUND, x, y, 0, nullptr);
  }
  // A run needs a ground: one on a spare inverter's input.
  bool grounded() {
    Component* spare = part("Not", 7000, 100);
    Component* ground = level(0, 6900, 100);
    return spare && ground && join_parts(ground, 0, spare, 0);
  }
  void clear() { clear_parts(ws); }
  // A read workspace kept until the test ends, made the circuit; false
  // when there is none.
  bool keep(Area* read) {
    if (!read) return false;
    loaded.push_back(read);
    set_circuit_workspace(read);
    return true;
  }
  static int32_t lit(Component* c) { return static_cast<ExtComp*>(static_cast<Element*>(c))->mask; }

  InstalledLibrary lib;
  std::string& dir = lib.dir;
  Area*& ws = lib.ws;
  std::vector<Area*> loaded;
};

TEST_F(DigitalLibrary, EveryTypeIsDigitalWithItsPinsAndRecord) {
  const struct {
    const char* type;
    int terminals;
    const char* record;
    int overlays;
  } types[] = {{"And2", 3, "And", 0},    {"And9", 10, "And", 0},  {"Or2", 3, "Or", 0},
               {"Or5", 6, "Or", 0},      {"Nand2", 3, "Nand", 0}, {"Nand9", 10, "Nand", 0},
               {"Nor2", 3, "Nor", 0},    {"Nor7", 8, "Nor", 0},   {"Not", 2, "Not", 0},
               {"XOR2", 3, "Xor", 0},    {"HA", 4, "HA", 0},      {"RS", 4, "RS", 0},
               {"JK3", 7, "JK3", 0},     {"D", 4, "D", 0},        {"Volt", 1, "Volt", 0},
               {"Probe", 1, "Probe", 1}, {"Seg7", 7, "Seg7", 7},  {"Seg7D", 4, "Seg7D", 7}};
  for (const auto& want : types) {
    SCOPED_TRACE(want.type);
    ExtCompType* t = find_ext_type((std::string("Digital:") + want.type).c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind.kind, KIND_EXT_DIGITAL);
    EXPECT_TRUE(t->flags & EXT_DIGITAL);
    EXPECT_EQ(t->kind.term_count, want.terminals);
    EXPECT_EQ(t->params.count, 19);  // the families' "Digital.mod"
    ASSERT_NE(t->def, nullptr);
    EXPECT_STREQ(t->def->name, want.record);
    int overlays = 0;
    while (overlays < EXT_OVERLAYS && t->overlays[overlays]) ++overlays;
    EXPECT_EQ(overlays, want.overlays);
  }
  for (const char* family : {"And", "Or", "Nand", "Nor"})
    for (int n = 2; n <= 9; ++n)
      EXPECT_NE(find_ext_type((family + std::to_string(n)).c_str()), nullptr) << family << n;
}

TEST_F(DigitalLibrary, NamesFindTheirTypeInAnyCase) {
  ExtCompType* and2 = find_ext_type("And2");
  ASSERT_NE(and2, nullptr);
  EXPECT_EQ(strcasecmp(and2->ext_name, "Digital"), 0);
  for (const char* name : {"Digital:And2", "Digital:AND2", "digital:and2", "AND2", "ext:and2"})
    EXPECT_EQ(find_ext_type(name), and2) << name;
  EXPECT_EQ(find_ext_type("Other:And2"), nullptr);
  EXPECT_EQ(find_ext_type("Digital:And10"), nullptr);
  // The converter's and the import's names place parts.
  EXPECT_NE(VyrCreateComp("", "Digital:NAND4", 100, 100, 0), nullptr);
  EXPECT_NE(VyrCreateComp("", "Digital:Seg7D", 300, 100, 0), nullptr);
}

// Each gate type over its patterns: all low, all high, and each input
// alone high and alone low; the output read on its node and by a probe.
TEST_F(DigitalLibrary, GatesFollowTheirTruthTables) {
  const struct {
    const char* family;
    int from, to;
    bool (*level)(int ones, int n);
  } families[] = {{"And", 2, 9, [](int ones, int n) { return ones == n; }},
                  {"Or", 2, 9, [](int ones, int) { return ones > 0; }},
                  {"Nand", 2, 9, [](int ones, int n) { return ones != n; }},
                  {"Nor", 2, 9, [](int ones, int) { return ones == 0; }},
                  {"XOR", 2, 2, [](int ones, int) { return ones % 2 == 1; }},
                  {"Not", 1, 1, [](int ones, int) { return ones == 0; }}};
  for (const auto& f : families) {
    for (int n = f.from; n <= f.to; ++n) {
      const std::string type = n == 1 ? f.family : f.family + std::to_string(n);
      SCOPED_TRACE(type);
      std::vector<std::vector<int>> patterns = {std::vector<int>(size_t(n), 0),
                                                std::vector<int>(size_t(n), 1)};
      for (int k = 0; k < n; ++k) {
        std::vector<int> one(size_t(n), 0), zero(size_t(n), 1);
        one[size_t(k)] = 1;
        zero[size_t(k)] = 0;
        patterns.push_back(one);
        patterns.push_back(zero);
      }
      std::vector<std::string> probes;
      std::vector<Component*> lamps;
      for (size_t c = 0; c < patterns.size(); ++c) {
        const int y = 200 + int(c) * 150;
        const std::string label = "G" + std::to_string(c);
        Component* g = part(type.c_str(), 400, y, label.c_str());
        Component* probe = part("Probe", 600, y);
        ASSERT_TRUE(g && probe);
        for (int i = 0; i < n; ++i) {
          Component* src = level(patterns[c][size_t(i)], 100 + 30 * i, y);
          ASSERT_NE(src, nullptr);
          ASSERT_TRUE(join_parts(src, 0, g, i));
        }
        ASSERT_TRUE(join_parts(g, n, probe, 0));
        probes.push_back(label + "." + std::to_string(n));
        lamps.push_back(probe);
      }
      DriveResult r = simdrive_run(ws, transient(probes));
      ASSERT_EQ(r.error_text, "");
      ASSERT_FALSE(r.values.empty());
      for (size_t c = 0; c < patterns.size(); ++c) {
        int ones = 0;
        for (int v : patterns[c]) ones += v;
        const bool high = f.level(ones, n);
        EXPECT_NEAR(last(r, c), high ? 5.0 : 0.0, 1e-9) << "pattern " << c;
        EXPECT_EQ(lit(lamps[c]), high ? 1 : 0) << "pattern " << c;
      }
      clear();
    }
  }
}

TEST_F(DigitalLibrary, SequentialPartsAndIndicatorsInARun) {
  // Each part's inputs from levels; the state starts at zero, so a clock
  // that is high from the start is a rising edge.
  const struct {
    const char* type;
    std::vector<int> inputs;
    std::vector<double> outputs;  // volts on the output terminals
    int32_t mask;  // an indicator's lit overlays
  } cases[] = {
      {"D", {1, 1}, {5, 0}, 0},
      {"D", {1, 0}, {0, 5}, 0},
      {"D", {0, 1}, {0, 5}, 0},
      {"JK3", {1, 1, 0, 0, 0}, {5, 0}, 0},
      {"JK3", {1, 1, 1, 0, 1}, {0, 5}, 0},
      {"JK3", {0, 0, 0, 1, 0}, {5, 0}, 0},
      {"RS", {1, 0}, {5, 0}, 0},
      {"RS", {1, 1}, {0, 0}, 0},
      {"HA", {1, 1}, {0, 5}, 0},
      {"HA", {0, 1}, {5, 0}, 0},
      {"Seg7D", {1, 0, 0, 1}, {}, 0x6F},
      {"Seg7D", {0, 1, 1, 0}, {}, 0x7D},
      {"Seg7", {1, 1, 0, 0, 0, 0, 1}, {}, 0x43},
      {"Probe", {1}, {}, 1},
      {"Probe", {0}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " case");
    Component* u = part(c.type, 400, 400, "U1");
    ASSERT_NE(u, nullptr);
    ASSERT_TRUE(grounded());
    const int n = int(c.inputs.size());
    for (int i = 0; i < n; ++i) {
      Component* src = level(c.inputs[size_t(i)], 100 + 30 * i, 400);
      ASSERT_NE(src, nullptr);
      ASSERT_TRUE(join_parts(src, 0, u, i));
    }
    std::vector<std::string> probes;
    for (size_t k = 0; k < c.outputs.size(); ++k) {
      Component* probe = part("Probe", 700, 300 + 100 * int(k));
      ASSERT_NE(probe, nullptr);
      ASSERT_TRUE(join_parts(u, n + int(k), probe, 0));
      probes.push_back("U1." + std::to_string(n + int(k)));
    }
    DriveResult r = simdrive_run(ws, transient(probes));
    ASSERT_EQ(r.error_text, "");
    ASSERT_FALSE(r.values.empty());
    for (size_t k = 0; k < c.outputs.size(); ++k) EXPECT_NEAR(last(r, k), c.outputs[k], 1e-9) << k;
    EXPECT_EQ(lit(u), c.mask);
    clear();
  }
}

TEST_F(DigitalLibrary, APartSavesAndReadsBack) {
  void* gate = VyrCreateComp("", "Digital:AND3", 100, 100, 0);
  void* ff = VyrCreateComp("", "Digital:JK3", 400, 100, 0);
  ASSERT_TRUE(gate && ff);
  ASSERT_EQ(VyrSetCompLabel(gate, "G1"), 1);
  ASSERT_EQ(VyrSetCompLabel(ff, "F1"), 1);
  ASSERT_EQ(VyrSetCompDir(ff, 1), 1);
  std::string why;
  ASSERT_TRUE(keep(save_and_read_circuit(ws, dir + "/digital.ca4", SimSettings(), &why))) << why;
  void* g1 = VyrCompFind(nullptr, "G1");
  void* f1 = VyrCompFind(nullptr, "F1");
  ASSERT_TRUE(g1 && f1);
  EXPECT_STREQ(VyrGetCompType(g1), "And3");
  EXPECT_STREQ(VyrGetCompType(f1), "JK3");
  EXPECT_EQ(VyrGetCompNum(g1), KIND_EXT_DIGITAL);
  EXPECT_EQ(VyrGetNumTabs(g1), 4);
  EXPECT_EQ(VyrGetCompDir(f1), 1);
  EXPECT_EQ(VyrGetCompX(g1), VyrGetCompX(gate));
}

TEST_F(DigitalLibrary, AnOlderCircuitWithDigitalPartsOpensAndRuns) {
  // Two high levels into an old AND gate (its old terminals 0 and 1 are
  // now 1 and 0) whose output lights a probe; a grounded inverter.
  const std::string path = dir + "/gates.cd";
  ASSERT_TRUE(write_file_bytes(path,
                               "E 2 0 0 A\r\n"
                               "R 0 0 1\r\n"
                               "C 12 10 100 0 V=0 U=0 L=\"V1\"\r\n"
                               "C 12 10 300 0 V=0 U=0 L=\"V2\"\r\n"
                               "C 0 100 200 0 V=0 U=0 L=\"G1\"\r\n"
                               "C 13 300 200 0 V=0 U=0 L=\"P1\"\r\n"
                               "W 0 0 2 0 0 0\r\n"
                               "W 1 0 2 1 0 0\r\n"
                               "C 2 100 400 0 V=0 U=0 L=\"N1\"\r\n"
                               "C 8 10 400 0 V=0 U=0 L=\"\"\r\n"
                               "W 2 2 3 0 0 0\r\n"
                               "W 5 0 4 0 0 0\r\n"
                               "$\r\n"));
  std::string why;
  Area* old = simdrive_load(path, &why);
  ASSERT_TRUE(keep(old)) << why;
  void* g1 = VyrCompFind(nullptr, "G1");
  void* p1 = VyrCompFind(nullptr, "P1");
  ASSERT_TRUE(g1 && p1);
  EXPECT_STREQ(VyrGetCompType(g1), "And2");
  EXPECT_STREQ(VyrGetCompType(p1), "Probe");
  DriveResult r = simdrive_run(old, transient({"G1.2"}));
  ASSERT_EQ(r.error_text, "");
  ASSERT_FALSE(r.values.empty());
  EXPECT_NEAR(last(r, 0), 5.0, 1e-9);
  EXPECT_EQ(static_cast<ExtComp*>(p1)->mask, 1);
}

TEST_F(DigitalLibrary, TheLogicConvertersGatesComputeTheirExpression) {
  // A.B + C', laid out of AND, OR and NOT gates, and of NAND gates only;
  // its parts made of the digital types and wired as the layout says.
  const std::string plain = "AB&C'+";
  std::string nand;
  ASSERT_EQ(rpn_to_nand(plain, &nand), 1);
  for (int mode = 0; mode < 2; ++mode)
    for (int m = 0; m < 8; ++m) {
      SCOPED_TRACE((mode ? "NAND gates, inputs " : "gates, inputs ") + std::to_string(m));
      GateCircuit plan;
      ASSERT_EQ(layout_gates(mode ? nand : plain, mode, &plan), 1);
      std::vector<Component*> made;
      for (const GatePart& p : plan.parts) {
        Component* c = p.type.empty() ? builtin_part(ws, p.kind, 1000 + p.x, 1000 + p.y, 0, nullptr)
                                      : part(p.type.c_str(), 1000 + p.x, 1000 + p.y);
        ASSERT_NE(c, nullptr) << p.type;
        made.push_back(c);
      }
      for (const GateWire& w : plan.wires)
        ASSERT_TRUE(
            join_parts(made[size_t(w.from)], w.from_terminal, made[size_t(w.to)], w.to_terminal));
      // A level into a free terminal of each letter's connector.
      for (size_t k = 0; k < plan.parts.size(); ++k) {
        if (!plan.parts[k].label) continue;
        const int bit = (m >> (2 - (plan.parts[k].label - 'A'))) & 1;
        int free = 0;
        while (free < 4 && find_terminal(made[k], free)->wire) ++free;
        ASSERT_LT(free, 4);
        Component* src = level(bit, 100 + 40 * int(k), 100);
        ASSERT_NE(src, nullptr);
        ASSERT_TRUE(join_parts(src, 0, made[k], free));
      }
      Component* probe = part("Probe", 3000, 3000);
      ASSERT_TRUE(probe && grounded());
      ASSERT_TRUE(join_parts(made[size_t(plan.output)], plan.output_terminal, probe, 0));
      DriveResult r = simdrive_run(ws, transient({}));
      ASSERT_EQ(r.error_text, "");
      const int a = (m >> 2) & 1, b = (m >> 1) & 1, c = m & 1;
      EXPECT_EQ(lit(probe), (a && b) || !c ? 1 : 0);
      clear();
    }
}

TEST_F(DigitalLibrary, DinSymbolsComeFromTheirOwnArchive) {
  // The set pixels of a type's first picture, loaded in either style.
  auto pixels = [](const char* type) {
    ExtCompType* t = find_ext_type(type);
    if (!t || !t->kind.bitmaps[0]) return -1;
    Rect size{};
    b_rect(t->kind.bitmaps[0], &size);
    int n = 0;
    for (int y = 0; y < size.h; ++y)
      for (int x = 0; x < size.w; ++x) n += b_get_pixel(t->kind.bitmaps[0], x, y) != 0;
    return n;
  };
  const int plain_and = pixels("And2"), plain_d = pixels("D");
  forget_extension_libraries();
  ext_din_symbols = 1;
  const int loaded = VyrLoadExtension("Digital");
  const int din_and = pixels("And2"), din_d = pixels("D");
  ext_din_symbols = 0;
  ASSERT_EQ(loaded, 1);
  EXPECT_GT(plain_and, 0);
  EXPECT_GT(din_and, 0);
  EXPECT_NE(din_and, plain_and);  // a box with its sign, not the shape
  EXPECT_EQ(din_d, plain_d);  // boxes alike
}

TEST_F(DigitalLibrary, TheLogicFamiliesGiveTheirOutputStages) {
  // A high level into 10 kilohm: the family's source behind its resistance
  // (an open-collector or open-drain output gives nothing).
  const struct {
    const char* model;
    double volts;
  } families[] = {
      {"TTL:74", 3.5 * 10000 / 10130},    {"TTL:LS", 3.4 * 10000 / 10100},  {"TTL:LS_OC", 0.0},
      {"CMOS:4000", 5.0 * 10000 / 10500}, {"CMOS:HC", 5.0 * 10000 / 10050}, {"CMOS:HC_OD", 0.0}};
  for (const auto& f : families) {
    SCOPED_TRACE(f.model);
    Component* high = part("Volt", 100, 300, "V1");
    Component* load = builtin_part(ws, KIND_RESISTOR, 300, 300, 10000, "RL");
    Component* ground = builtin_part(ws, KIND_GROUND, 300, 100, 0, nullptr);
    ASSERT_TRUE(high && load && ground);
    // Placed with the ideal model of the default library.
    double p0 = 0, p3 = 0;
    VyrGetModelParam(high, 0, &p0);
    VyrGetModelParam(high, 3, &p3);
    EXPECT_EQ(p0, 5.0);
    EXPECT_EQ(p3, 100.0);
    VyrSetCompModel(high, f.model);
    char model[277] = "";
    VyrGetCompModel(high, model);
    EXPECT_EQ(strcasecmp(model, f.model), 0) << model;
    ASSERT_TRUE(join_parts(high, 0, load, 0));
    ASSERT_TRUE(join_parts(load, 1, ground, 0));
    DriveResult r = simdrive_run(ws, transient({"RL.0"}));
    ASSERT_EQ(r.error_text, "");
    ASSERT_FALSE(r.values.empty());
    EXPECT_NEAR(last(r, 0), f.volts, 1e-6);
    clear();
  }
}

}  // namespace
