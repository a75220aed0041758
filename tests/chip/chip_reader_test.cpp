// The chip definition reader, the evaluator and the compiler without the
// program: damaged files give no chip, codes mean what the format says,
// the compiler's files read back byte for byte, and every delivered chip
// computes its logic for every input (a clock sequence for the sequential
// ones).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "chip/builtin_logic.h"
#include "chip/chip_eval.h"
#include "chip/chp_reader.h"
#include "tools/chipc/chipc.h"

namespace {

// Compiles the four chip sources and keys the results by chip name; a name met twice keeps the
// later chip. A source that fails to compile is reported by EXPECT, since ASSERT cannot be used in
// a function that returns a value, and the map then lacks its chips.
std::map<std::string, CompiledChip> delivered() {
  std::map<std::string, CompiledChip> all;
  for (const char* file : {"gates", "ttl", "cmos", "builtin"}) {
    std::ifstream in(std::string(VYR_SOURCE_DIR "/data/chip/") + file + ".chip");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<CompiledChip> chips;
    std::string error;
    EXPECT_EQ(chipc_compile(text.str(), &chips, &error), 1) << file << ": " << error;
    // std::move is only a cast, so the name is still intact when it is used as the key; the chip's
    // contents move afterwards, in the assignment.
    for (CompiledChip& c : chips) all[c.def.name] = std::move(c);
  }
  return all;
}

// The static map is filled on the first call and then shared, so the sources are compiled once per
// test process.
const std::map<std::string, CompiledChip>& chips() {
  static const std::map<std::string, CompiledChip> all = delivered();
  return all;
}

// Gives chp_read's own result: 1 for a chip, 0 for a rejected file. The bytes are read in place
// and must stay alive during the call.
int read_bytes(const std::vector<uint8_t>& bytes, ChipDef* def) {
  ChpMemorySource src(bytes.data(), bytes.size());
  ChpInput in(src);
  return chp_read(in, "T", def);
}

// A chip's definition as the library reads it from the compiled file.
ChipDef library_def(const std::string& name) {
  // A name that was not delivered makes at() throw, which fails the test; a file that does not
  // read is reported, and the definition comes back as the reader left it.
  ChipDef def;
  EXPECT_EQ(read_bytes(chips().at(name).chp, &def), 1) << name;
  return def;
}

TEST(ChipFiles, CompiledFilesReadBackByteForByte) {
  for (const auto& [name, c] : chips()) {
    // Built-in chips are left out; the step functions behind such logic are called directly in the
    // BuiltinChips tests.
    if (c.builtin) continue;
    ChipDef def;
    ASSERT_EQ(read_bytes(c.chp, &def), 1) << name;
    EXPECT_EQ(def.inputs, c.def.inputs);
    EXPECT_EQ(def.clocks.size(), c.def.clocks.size());
    // The leading text is put together again from name and title because the comparison covers the
    // whole file, text included. Anything the reader dropped or reordered would show as a
    // difference in the bytes.
    EXPECT_EQ(chp_write(def, name + ": " + c.title + "\r\n"), c.chp) << name;
  }
}

// Builds the text, its end mark and three 16-bit words, low byte first: 0x1234 is stored as 34 12.
// The files here that are meant to pass this stage use w = CHP_CHECK - a.
std::vector<uint8_t> header(uint16_t a, uint16_t magic, uint16_t w) {
  std::vector<uint8_t> b = {'h', 'i', CHP_TEXT_END};
  for (uint16_t v : {a, magic, w}) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  }
  return b;
}
// A section is a tag of four bytes, a 32-bit length with the low byte first, and the data. The tag
// must have at least four characters, as exactly four are copied.
void section(std::vector<uint8_t>* b, const char* tag, std::vector<uint8_t> data) {
  b->insert(b->end(), tag, tag + 4);
  const uint32_t n = uint32_t(data.size());
  for (int i = 0; i < 4; ++i) b->push_back(uint8_t(n >> (8 * i)));
  b->insert(b->end(), data.begin(), data.end());
}
// A one-input, one-output chip whose single row gives code.
std::vector<uint8_t> buffer_chip(uint8_t code) {
  std::vector<uint8_t> b = header(3, CHP_MAGIC, uint16_t(CHP_CHECK - 3));
  section(&b, "INPS", {1});
  section(&b, "XTRA", {9, 9, 9});  // unknown: skipped
  section(&b, "OUTS", {1});
  // The row count comes first in two bytes, here 1, and the output's code is the last byte of the
  // file. Cutting three bytes off the end therefore cuts into the row while the section's length
  // still promises all of it.
  section(&b, "TABL", {1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, code});
  return b;
}

TEST(ChipFiles, DamagedFilesGiveNoChip) {
  ChipDef def;
  // The intact file has to be accepted first; otherwise the rejections below could come from a
  // mistake in the builders.
  ASSERT_EQ(read_bytes(buffer_chip(64), &def), 1);  // unknown tag skipped
  EXPECT_EQ(def.rows.size(), 1u);
  std::vector<uint8_t> good = buffer_chip(64);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // The cases aim to break one thing at a time. The wrong magic word comes with a matching check
  // word, and A = 0 comes with w = CHP_CHECK, so neither can be refused for its sum.
  std::vector<Case> cases = {
      {"no text end", {1, 2, 3}},
      {"bad check word", header(3, CHP_MAGIC, 7)},
      {"bad magic", header(3, 0xA045, uint16_t(CHP_CHECK - 3))},
      {"A is 0", header(0, CHP_MAGIC, CHP_CHECK)},
      {"truncated table", std::vector<uint8_t>(good.begin(), good.end() - 3)},
  };
  std::vector<uint8_t> many = header(1, CHP_MAGIC, uint16_t(CHP_CHECK - 1));
  section(&many, "INPS", {33});  // more than 32 pins
  section(&many, "TABL", {0, 0});
  cases.push_back({"33 inputs", many});
  // The table announces 65535 rows and then ends, so the reader has to compare the count with the
  // bytes that are there.
  std::vector<uint8_t> rows = header(1, CHP_MAGIC, uint16_t(CHP_CHECK - 1));
  section(&rows, "OUTS", {1});
  section(&rows, "TABL", {0xFF, 0xFF});  // 65535 rows past the end
  cases.push_back({"rows past the end", rows});
  std::vector<uint8_t> late = header(1, CHP_MAGIC, uint16_t(CHP_CHECK - 1));
  section(&late, "TABL", {0, 0});
  section(&late, "OUTS", {1});  // must come before the table
  cases.push_back({"outputs after the table", late});
  std::vector<uint8_t> pin = header(1, CHP_MAGIC, uint16_t(CHP_CHECK - 1));
  section(&pin, "INPS", {1});
  section(&pin, "CLCK", {1, 40, 1, 1, 0, 0, 0, 0});  // clock pin 40
  section(&pin, "TABL", {0, 0});
  cases.push_back({"clock pin past 31", pin});
  for (const Case& c : cases) EXPECT_EQ(read_bytes(c.bytes, &def), 0) << c.what;
  // Longer names than the cache holds give no chip.
  ChpMemorySource src(good.data(), good.size());
  ChpInput in(src);
  // The bytes are the good ones and the name has 21 letters, so only the name can be the reason
  // for the 0. read_bytes cannot be used here because it passes a fixed short name.
  EXPECT_EQ(chp_read(in, "ABCDEFGHIJKLMNOPQRSTU", &def), 0);
}

// The expected levels follow the low five bits as an index. With pin 3 high, 67 = 64 + 3 gives 1
// and 99 = 96 + 3 the inverse. 129 = 128 + 1 gives bit 1 of state 2, which is 1, and 161 its
// inverse. 195 = 192 + 3 gives bit 3 of 7 + 1 = 8, which is 1, while 227 = 224 + 3 gives bit 3 of
// 8 - 1 = 7, which is 0. Level -1 is neither low nor high.
TEST(ChipCodes, CodesGiveTheirLevels) {
  ChipPins in;
  in.set(3, 1);
  struct Case {
    uint8_t code;
    uint32_t state;
    int level;
  } cases[] = {{0, 0, 0},   {1, 0, 1},   {2, 0, -1},  {33, 0, 0},  {32, 0, 1},
               {67, 0, 1},  {99, 0, 0},  {64, 0, 0},  {129, 2, 1}, {161, 2, 0},
               {192, 7, 0}, {193, 7, 0}, {195, 7, 1}, {224, 8, 1}, {227, 8, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(chip_code_level(c.code, in, c.state, true), c.level) << int(c.code);
}

// Evaluates a combinational chip for every input with power.
void check_combinational(const std::string& name,
                         const std::function<uint32_t(const std::vector<int>&)>& logic) {
  SCOPED_TRACE(name);
  ChipDef def = library_def(name);
  // One instance serves all input combinations, which suits only chips whose outputs do not depend
  // on earlier inputs. It is built from the address of def, so both live in this function.
  ChipInstance inst = chip_instance(&def);
  // The single gates, whose names here begin with N, A or O, have no supply input. For the other
  // chips input 0 is the supply, and without it all outputs must be 0. A new single gate with
  // another first letter would be taken for a chip with a supply.
  const bool powered = name[0] != 'N' && name[0] != 'A' && name[0] != 'O';
  for (uint32_t m = 0; m < (uint32_t(1) << def.inputs); ++m) {
    ChipPins in, out;
    std::vector<int> v(size_t(def.inputs));
    // The inner assignment puts the same bit into v, for the expected logic, and into the chip's
    // pins.
    for (int i = 0; i < def.inputs; ++i) in.set(i, v[size_t(i)] = (m >> i) & 1);
    ASSERT_TRUE(chip_evaluate(inst, in, &out)) << m;
    const uint32_t want = powered && !v[0] ? 0 : logic(v);
    // ASSERT leaves only this helper, so a faulty chip reports its first wrong combination and the
    // caller goes on to the next chip.
    ASSERT_EQ(out.value, want) << "inputs " << m;
    ASSERT_EQ(out.unknown, 0u);
  }
}

// Gate g takes inputs 1 + 2g and 2 + 2g, after the supply at 0, and gives output bit g: gate 2
// joins inputs 5 and 6 into bit 2. op must return exactly 0 or 1, since its result is shifted into
// place.
uint32_t quad(const std::vector<int>& v, int (*op)(int, int)) {
  uint32_t r = 0;
  for (int g = 0; g < 4; ++g) r |= uint32_t(op(v[size_t(1 + 2 * g)], v[size_t(2 + 2 * g)])) << g;
  return r;
}
int nand(int a, int b) { return !(a && b); }
int nor(int a, int b) { return !(a || b); }
// The underscores are needed because and, or and xor are operator tokens in C++; nand and nor are
// ordinary names.
int and_(int a, int b) { return a && b; }
int or_(int a, int b) { return a || b; }
int xor_(int a, int b) { return a != b; }

TEST(DeliveredChips, CombinationalChipsComputeTheirLogic) {
  check_combinational("Not", [](const std::vector<int>& v) { return uint32_t(!v[0]); });
  check_combinational("And2", [](const std::vector<int>& v) { return uint32_t(and_(v[0], v[1])); });
  check_combinational("Or2", [](const std::vector<int>& v) { return uint32_t(or_(v[0], v[1])); });
  check_combinational("Nand2",
                      [](const std::vector<int>& v) { return uint32_t(nand(v[0], v[1])); });
  check_combinational("Nor2", [](const std::vector<int>& v) { return uint32_t(nor(v[0], v[1])); });
  const std::pair<const char*, int (*)(int, int)> quads[] = {
      {"7400", nand}, {"7402", nor},  {"7408", and_}, {"7432", or_}, {"7486", xor_},
      {"4001", nor},  {"4011", nand}, {"4071", or_},  {"4081", and_}};
  // The lambda copies op with an initialiser because C++17 does not allow a structured binding to
  // be captured by its plain name.
  for (const auto& [name, op] : quads)
    check_combinational(name, [op = op](const std::vector<int>& v) { return quad(v, op); });
  check_combinational("7404", [](const std::vector<int>& v) {
    uint32_t r = 0;
    for (int g = 0; g < 6; ++g) r |= uint32_t(!v[size_t(1 + g)]) << g;
    return r;
  });
  check_combinational("7410", [](const std::vector<int>& v) {
    uint32_t r = 0;
    for (int g = 0; g < 3; ++g)
      r |= uint32_t(!(v[size_t(1 + 3 * g)] && v[size_t(2 + 3 * g)] && v[size_t(3 + 3 * g)])) << g;
    return r;
  });
  check_combinational("7420", [](const std::vector<int>& v) {
    return uint32_t(!(v[1] && v[2] && v[3] && v[4])) | uint32_t(!(v[5] && v[6] && v[7] && v[8]))
                                                           << 1;
  });
  check_combinational("74138", [](const std::vector<int>& v) {
    // Input 4 enables when high, 5 and 6 when low. The selected output is the one that goes low:
    // select 5 gives 0xFF & ~0x20 = 0xDF, and a disabled chip gives 0xFF.
    const bool en = v[4] && !v[5] && !v[6];
    const int sel = v[1] | v[2] << 1 | v[3] << 2;
    return en ? 0xFFu & ~(1u << sel) : 0xFFu;
  });
  check_combinational("74151", [](const std::vector<int>& v) {
    // Inputs 1 to 8 are the data, 9 to 11 select one of them and 12 disables when high. The second
    // output is the complement, so a disabled but powered chip gives binary 10, not 0.
    const int sel = v[9] | v[10] << 1 | v[11] << 2;
    const bool y = !v[12] && v[size_t(1 + sel)];
    return uint32_t(y) | uint32_t(!y) << 1;
  });
  check_combinational("74283", [](const std::vector<int>& v) {
    const int a = v[1] | v[2] << 1 | v[3] << 2 | v[4] << 3;
    const int b = v[5] | v[6] << 1 | v[7] << 2 | v[8] << 3;
    // The carry out is simply bit 4 of the sum: 15 + 15 + 1 = 31 sets all five outputs.
    return uint32_t(a + b + v[9]);
  });
}

// Steps a sequential chip through (inputs) and gives its outputs after each.
std::vector<uint32_t> run(const std::string& name, const std::vector<std::map<int, int>>& steps) {
  ChipDef def = library_def(name);
  ChipInstance inst = chip_instance(&def);
  // The pins live outside the loop, so a step names only the levels that change. The instance is
  // kept as well, which lets the chip see an edge between two steps; changes within one step
  // arrive together.
  ChipPins in;
  std::vector<uint32_t> outs;
  for (const auto& step : steps) {
    for (const auto& [pin, level] : step) in.set(pin, level);
    ChipPins out;
    EXPECT_TRUE(chip_evaluate(inst, in, &out));
    outs.push_back(out.value);
  }
  return outs;
}

TEST(DeliveredChips, FlipFlopsFollowTheirClocks) {
  // 7474: VCC 0, 1D 1, 1CLK 2, 1PRE' 3, 1CLR' 4; outputs 1Q bit 0, 1Q' bit 1.
  std::vector<uint32_t> q =
      run("7474", {{{0, 1}, {3, 1}, {4, 1}, {5, 0}, {6, 0}, {7, 1}, {8, 1}, {1, 1}, {2, 0}},
                   {{2, 1}},  // rising edge: Q = D = 1
                   {{1, 0}},  // D changes without an edge
                   {{2, 0}},  // falling edge: nothing
                   {{2, 1}},  // rising edge: Q = 0
                   {{3, 0}},  // preset
                   {{3, 1}, {4, 0}},  // clear
                   {{3, 0}}});  // both: both outputs high
  // The mask keeps 1Q and 1Q' and drops the other flip-flop's outputs. A value of 2 is Q low, 1 is
  // Q high, and 3 is both high, when preset and clear are low together.
  std::vector<uint32_t> first;
  for (uint32_t v : q) first.push_back(v & 3);
  EXPECT_EQ(first, (std::vector<uint32_t>{2, 1, 1, 1, 2, 1, 2, 3}));
  // 74112: J 1, K 2, CLK 3 (falling), PRE' 4, CLR' 5: toggling with J = K = 1.
  std::vector<uint32_t> jk =
      run("74112", {{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {9, 1}, {10, 1}},
                    {{3, 0}},
                    {{3, 1}},
                    {{3, 0}},
                    {{1, 0}, {3, 1}},
                    {{3, 0}}});  // J 0, K 1: reset
  std::vector<uint32_t> jq;
  // Only Q is kept. It changes at the first two falling edges, 0 to 1 and back to 0, and holds at
  // the rising edges between them.
  for (uint32_t v : jk) jq.push_back(v & 1);
  EXPECT_EQ(jq, (std::vector<uint32_t>{0, 1, 1, 0, 0, 0}));
}

TEST(DeliveredChips, CounterCountsLoadsAndClears) {
  // 74161: VCC 0, CLR' 1, LOAD' 2, ENP 3, ENT 4, A-D 5-8, CLK 9.
  std::vector<std::map<int, int>> steps = {{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {9, 0}}};
  // Seventeen pulses carry the count past its wrap from 15 to 0. The set-up step is entry 0, so
  // pulse k leaves its rising edge at entry 2k - 1 and its falling edge at 2k; the checks read the
  // latter.
  for (int k = 0; k < 17; ++k) {
    steps.push_back({{9, 1}});
    steps.push_back({{9, 0}});
  }
  std::vector<uint32_t> outs = run("74161", steps);
  for (int k = 1; k <= 17; ++k) {
    const uint32_t count = uint32_t(k % 16);
    EXPECT_EQ(outs[size_t(2 * k)] & 15, count) << k;
    // Bit 4 is the carry output, high only while the count is 15.
    EXPECT_EQ((outs[size_t(2 * k)] >> 4) & 1, count == 15 ? 1u : 0u) << k;
  }
  // Load 9 on an edge, then clear at once.
  std::vector<uint32_t> lc =
      run("74161", {{{0, 1}, {1, 1}, {2, 0}, {5, 1}, {8, 1}, {9, 0}}, {{9, 1}}, {{1, 0}}});
  // Data inputs A and D are high, so the edge loads 1 + 8 = 9. The clear in the next step comes
  // without a clock edge and must still bring 0.
  EXPECT_EQ(lc[1] & 15, 9u);
  EXPECT_EQ(lc[2] & 15, 0u);
}

TEST(DeliveredChips, CmosFlipFlopSetsAndResets) {
  // 4013: VDD 0, D1 1, CLK1 2, SET1 3, RESET1 4.
  std::vector<uint32_t> q =
      run("4013", {{{0, 1}, {1, 1}, {2, 0}}, {{2, 1}}, {{4, 1}}, {{4, 0}, {3, 1}}, {{4, 1}}});
  // Set and reset act while high and need no clock edge. The last step raises reset with set still
  // high, which makes both outputs high and gives 3.
  std::vector<uint32_t> first;
  for (uint32_t v : q) first.push_back(v & 3);
  EXPECT_EQ(first, (std::vector<uint32_t>{2, 1, 2, 1, 3}));
}

// The 74192 through a run of count pulses: the count its outputs show.
int c192_count(const int out[6]) { return out[0] | out[1] << 1 | out[2] << 2 | out[3] << 3; }

TEST(BuiltinChips, DecadeCounterCountsUpAndDownAcrossTheDecade) {
  // Inputs: 0 power, 1-4 data, 5 down, 6 up, 7 clear, 8 load'.
  int in[9] = {1, 0, 0, 0, 0, 1, 1, 1, 1};
  int out[6];
  // The step function takes the old state and returns the new one, so the result has to be passed
  // back in each time. Clear is high in this first call to reach a known count.
  uint16_t state = c192_step(in, 0, out);  // clear
  in[7] = 0;
  state = c192_step(in, state, out);
  EXPECT_EQ(c192_count(out), 0);
  std::vector<int> up;
  for (int k = 0; k < 11; ++k) {
    // A count pulse takes the input low and high again, and the count is read once it is back
    // high. Both calls are needed for the step function to see the edge.
    in[6] = 0;
    state = c192_step(in, state, out);
    in[6] = 1;
    state = c192_step(in, state, out);
    up.push_back(c192_count(out));
  }
  EXPECT_EQ(up, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}));
  std::vector<int> down;
  for (int k = 0; k < 3; ++k) {
    in[5] = 0;
    state = c192_step(in, state, out);
    in[5] = 1;
    state = c192_step(in, state, out);
    down.push_back(c192_count(out));
  }
  // Counting down starts from the 1 that the eleven up pulses left, so three pulses cross from 0
  // to 9.
  EXPECT_EQ(down, (std::vector<int>{0, 9, 8}));
  // Load 6 (load' low), then clear.
  in[2] = in[3] = 1;
  // Data inputs 2 and 3 weigh 2 and 4, which makes 6. The load needs no pulse on either count
  // input.
  in[8] = 0;
  state = c192_step(in, state, out);
  EXPECT_EQ(c192_count(out), 6);
  in[8] = 1;
  in[7] = 1;
  state = c192_step(in, state, out);
  EXPECT_EQ(c192_count(out), 0);
  in[0] = 0;
  // Without power the returned state is 0 too, so a held count is lost, and all six outputs are
  // low rather than just the four count bits.
  EXPECT_EQ(c192_step(in, state, out), 0);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(out[k], 0);
}

TEST(BuiltinChips, AluGivesItsSixteenFunctions) {
  // Active-high data: m = 1 logic functions of the 74181 table.
  const std::function<int(int, int)> logic[16] = {
      [](int a, int) { return ~a; },         [](int a, int b) { return ~(a | b); },
      [](int a, int b) { return ~a & b; },   [](int, int) { return 0; },
      [](int a, int b) { return ~(a & b); }, [](int, int b) { return ~b; },
      [](int a, int b) { return a ^ b; },    [](int a, int b) { return a & ~b; },
      [](int a, int b) { return ~a | b; },   [](int a, int b) { return ~(a ^ b); },
      [](int, int b) { return b; },          [](int a, int b) { return a & b; },
      [](int, int) { return 15; },           [](int a, int b) { return a | ~b; },
      [](int a, int b) { return a | b; },    [](int a, int) { return a; }};
  const int pairs[][2] = {{0, 0}, {5, 3}, {12, 10}, {15, 1}, {9, 9}};
  for (int s = 0; s < 16; ++s)
    for (const auto& p : pairs) {
      // The remaining inputs start at 0. The loop below places A at 1 to 4, B at 5 to 8 and the
      // function number at 9 to 12, lowest bit first; 13 is the mode and 14 the carry.
      int in[15] = {1};
      for (int k = 0; k < 4; ++k) {
        in[1 + k] = (p[0] >> k) & 1;
        in[5 + k] = (p[1] >> k) & 1;
        in[9 + k] = (s >> k) & 1;
      }
      in[13] = 1;
      int out[8];
      c181_step(in, out);
      const int f = out[0] | out[1] << 1 | out[2] << 2 | out[3] << 3;
      // The table works on whole ints, where ~5 has all its high bits set; masking with 15 leaves
      // the 4-bit result, 10.
      EXPECT_EQ(f, logic[s](p[0], p[1]) & 15) << "s " << s << " a " << p[0] << " b " << p[1];
      EXPECT_EQ(out[7], f == 15 ? 1 : 0);
      // Arithmetic (m = 0, carry in high): s = 9 is A plus B, s = 6 A minus B minus 1.
      in[13] = 0;
      in[14] = 0;  // active-low carry: 0 means a carry in
      c181_step(in, out);
      const int sum = out[0] | out[1] << 1 | out[2] << 2 | out[3] << 3;
      // The carry in adds 1 to both functions: 15 plus 1 gives 17, which wraps to 1, and A minus B
      // minus 1 becomes A minus B, so 5 and 3 give 2.
      if (s == 9) EXPECT_EQ(sum, (p[0] + p[1] + 1) & 15);
      if (s == 6) EXPECT_EQ(sum, (p[0] - p[1]) & 15);
    }
  // All A inputs are high but the supply is 0, so the outputs must be low whatever the other
  // inputs say.
  int off[15] = {0, 1, 1, 1, 1};
  int out[8];
  c181_step(off, out);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(out[k], 0);
}

TEST(BuiltinChips, LatchesHoldClearAndFollow) {
  // Input 0 is the power, 1 the clear, which acts when low, 2 and 3 the enables, also low to act,
  // and 4 to 7 the data that the first four outputs follow.
  int in[15] = {1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0};
  int out[8];
  uint16_t state = c116_step(in, 0, out);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, 0, 1, 1}));
  // One enable going high is enough to hold: data input 4 drops to 0, yet its output stays 1.
  in[2] = 1;  // disabled: holds
  in[4] = 0;
  state = c116_step(in, state, out);
  EXPECT_EQ(out[0], 1);
  in[1] = 0;  // clear, whatever the enables
  state = c116_step(in, state, out);
  EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{0, 0, 0, 0}));
  // The stored bits must be cleared as well as the outputs, or the old data would return once
  // clear is released.
  EXPECT_EQ(state & 0xF, 0);
}

TEST(BuiltinChips, SwitchesCloseAboveTheMidSupply) {
  // Bit i of the result stands for control i. At a 5 V supply the middle is 2.5 V, so 2.6 V just
  // closes switch 3, while 0 V leaves switch 1 open: binary 1101.
  const double on[4] = {5, 0, 5, 2.6}, all[4] = {5, 5, 5, 5};
  EXPECT_EQ(c4066_switches(5, 0, on), 0b1101);
  EXPECT_EQ(c4066_switches(3, 0, all), 0);  // 3 V supply: off
}

}  // namespace
