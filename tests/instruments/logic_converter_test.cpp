// The logic converter: carrying outputs over when inputs are toggled, the
// table to expression conversions and back, the gate netlists of
// expressions (evaluated as data in both modes), and measuring a resistor
// majority circuit through a run.
#include "instruments/logic_converter.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <random>

#include "instruments/expression_gates.h"
#include "instruments/instrument.h"
#include "instruments/instruments_init.h"
#include "instruments/qm_minimiser.h"
#include "messages/wvyr_msg.h"
#include "tests/engine/netlist_fixture.h"

namespace {

// Bit k stands for the letter 'A' + k. The input sets given to set_truth_inputs and the results of
// truth_row_bits both use these masks.
constexpr int kA = 1, kB = 2, kC = 4, kD = 8;

// truth_table() hands out one shared table, so it is reset both before and after each test;
// otherwise letters, outputs or an expression would leak into the next one. The headless host
// records the messages the conversions raise.
class LogicConverter : public ::testing::Test {
 protected:
  HeadlessSimHost host;
  void SetUp() override {
    use_headless_host(&host);
    truth_table() = TruthTable();
  }
  void TearDown() override {
    truth_table() = TruthTable();
    use_headless_host(nullptr);
  }
  // A random table over the first n letters.
  static TruthTable& random_table(std::mt19937& random, int n) {
    // The mask (1 << n) - 1 picks the first n letters: n = 3 gives 7, which is A, B and C. The 1
    // starts a fresh table, while the tests that pass 0 expect the old outputs to be carried over.
    set_truth_inputs((1 << n) - 1, 1);
    TruthTable& t = truth_table();
    for (int r = 0; r < t.rows; ++r) t.outputs[r] = random() % 2;
    return t;
  }
  // Writes from row 0 onwards and leaves later rows as they were, so the inputs must be set first
  // and the list should cover every row the test relies on.
  void fill(std::initializer_list<int> outputs) {
    int r = 0;
    for (int v : outputs) truth_table().outputs[r++] = uint8_t(v);
  }
};

TEST_F(LogicConverter, AddingAnInputRepeatsTheOldRows) {
  set_truth_inputs(kA | kB | kC, 1);
  fill({0, 1, 1, 0, 1, 0, 0, 1});
  set_truth_inputs(kA | kB | kC | kD, 0);
  const TruthTable& t = truth_table();
  ASSERT_EQ(t.rows, 16);
  EXPECT_STREQ(t.letters, "ABCD");
  // 0x69 is 01101001, the eight outputs filled in above with row 0 as the highest bit. D becomes
  // the lowest row bit, so new row r repeats old row r / 2: row 5 takes old row 2, which is bit 5
  // of 0x69, a 1.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(t.outputs[r], (0x69 >> (7 - r / 2)) & 1) << r;
  // An input in the middle: B added to A, C.
  set_truth_inputs(kA | kC, 1);
  fill({0, 1, 1, 1});
  set_truth_inputs(kA | kB | kC, 0);
  // With B between A and C, the old row is found by dropping the middle bit. Row 3 (A=0, B=1, C=1)
  // takes old row 1, a 1, and row 2 (0, 1, 0) takes old row 0, a 0.
  const uint8_t expected[] = {0, 1, 0, 1, 1, 1, 1, 1};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(t.outputs[r], expected[r]) << r;
  // From no input to one: two rows of 0.
  set_truth_inputs(0, 1);
  set_truth_inputs(kC, 0);
  EXPECT_EQ(t.rows, 2);
  EXPECT_EQ(t.outputs[0], 0);
  EXPECT_EQ(t.outputs[1], 0);
}

TEST_F(LogicConverter, RemovingAnInputKeepsOnlyAgreeingHalves) {
  set_truth_inputs(kA | kB, 1);
  fill({0, 0, 0, 1});  // A AND B
  // Rows that differ only in B are merged. For A = 0 both outputs are 0, so 0 stays; for A = 1
  // they are 0 and 1, so no single value can be kept.
  set_truth_inputs(kA, 0);  // B removed
  EXPECT_EQ(truth_table().outputs[0], 0);
  EXPECT_EQ(truth_table().outputs[1], TRUTH_UNDETERMINED);
  EXPECT_EQ(truth_output_char(truth_table().outputs[1]), '?');
  EXPECT_EQ(truth_output_char(TRUTH_DONT_CARE), 'X');
}

TEST_F(LogicConverter, KeysEditTheRowUnderTheCursor) {
  set_truth_inputs(kA | kB, 1);
  EXPECT_EQ(truth_edit_key('1'), 0);  // no cursor yet
  truth_set_cursor(0);
  // Each value key writes the cursor's row and moves down one; 0x126 moves up one without writing.
  // After '1', '0' and 'x' the cursor is on row 3, 0x126 takes it back to row 2, 'X' writes that
  // row again, and both final '1' keys land on row 3.
  for (int key : {int('1'), int('0'), int('x'), 0x126, int('X'), int('1'), int('1')})
    EXPECT_EQ(truth_edit_key(key), 1);
  EXPECT_EQ(truth_edit_key('7'), 0);
  const uint8_t expected[] = {1, 0, TRUTH_DONT_CARE, 1};
  for (int r = 0; r < 4; ++r) EXPECT_EQ(truth_table().outputs[r], expected[r]) << r;
  EXPECT_EQ(truth_cursor_row(), 3);  // not below the last row
  for (int i = 0; i < 5; ++i) truth_edit_key(0x126);
  EXPECT_EQ(truth_cursor_row(), 0);  // nor above row 0
  set_truth_inputs(kA, 0);  // fewer rows than the cursor stood on still keeps row 0
  EXPECT_EQ(truth_cursor_row(), 0);
  // Taking B away left two rows, so row 5 is out of range and the table ends up with no cursor
  // rather than one clamped to the last row.
  truth_set_cursor(5);
  EXPECT_EQ(truth_cursor_row(), -1);
}

TEST_F(LogicConverter, RowBitsPutTheFirstLetterHighest) {
  // The letters are not adjacent, so the row number and the result differ: row 1 sets only the
  // lowest letter, D, and gives 8, while row 2 sets B and gives 2.
  set_truth_inputs(kB | kD, 1);
  EXPECT_EQ(truth_row_bits(truth_table(), 0), 0);
  EXPECT_EQ(truth_row_bits(truth_table(), 1), kD);
  EXPECT_EQ(truth_row_bits(truth_table(), 2), kB);
  EXPECT_EQ(truth_row_bits(truth_table(), 3), kB | kD);
}

TEST_F(LogicConverter, TableToExpressionNeedsEveryOutput) {
  set_truth_inputs(kA | kB, 1);
  truth_table().expression = "kept";
  EXPECT_EQ(truth_table_to_expression(), 0);
  EXPECT_EQ(truth_table_to_minimal(), 0);
  // A fresh table has undetermined outputs, so both conversions refuse. Each reports it once and
  // leaves the expression alone.
  EXPECT_EQ(host.count_calls("msg_info " + std::to_string(MSG_TRUTH_UNDETERMINED)), 2);
  EXPECT_EQ(truth_table().expression, "kept");
  fill({0, 0, 0, 0});
  EXPECT_EQ(truth_table_to_expression(), 1);
  EXPECT_EQ(truth_table().expression, "");
  // Row 2 holds neither 0 nor 1, and the canonical sum leaves it out. Rows 1 and 3 give A'B and
  // AB, which differ only in A, so the minimal form is B.
  fill({0, 1, 40, 1});
  EXPECT_EQ(truth_table_to_expression(), 1);
  EXPECT_EQ(truth_table().expression, "A'B+AB");
  EXPECT_EQ(truth_table_to_minimal(), 1);
  EXPECT_EQ(truth_table().expression, "B");
}

TEST_F(LogicConverter, ALongCanonicalSumIsRefusedNotCut) {
  set_truth_inputs(0xFF, 1);
  // Odd parity is the worst case for minimising: flipping one input always flips the output, so no
  // two of the 128 product terms merge. The minimal sum is then as long as the canonical one, 1663
  // characters with primes and plus signs, and both conversions must refuse.
  for (int r = 0; r < 256; ++r) truth_table().outputs[r] = uint8_t(__builtin_popcount(r) & 1);
  truth_table().expression = "kept";
  EXPECT_EQ(truth_table_to_expression(), 0);
  EXPECT_EQ(truth_table_to_minimal(), 0);
  EXPECT_EQ(host.count_calls("msg_info " + std::to_string(MSG_TRUTH_TOO_LONG)), 2);
  EXPECT_EQ(truth_table().expression, "kept");
}

TEST_F(LogicConverter, ExpressionToTableTakesItsLetters) {
  truth_table().expression = "ac'+b";
  ASSERT_EQ(truth_expression_to_table(), 1);
  // A reference to the shared table, so the checks after the later conversions see their results
  // through it.
  const TruthTable& t = truth_table();
  EXPECT_STREQ(t.letters, "ABC");
  // b gives rows 2, 3, 6 and 7, and ac' adds row 4 (A=1, B=0, C=0). Lower case letters are
  // accepted and become upper case columns.
  const uint8_t expected[] = {0, 0, 1, 1, 1, 0, 1, 1};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(t.outputs[r], expected[r]) << r;
  // A syntax error leaves every row undetermined and says where.
  truth_table().expression = "(A+B";
  ExprError error;
  EXPECT_EQ(truth_expression_to_table(&error), 0);
  EXPECT_EQ(error.message, "Expecting ')'");
  EXPECT_EQ(t.outputs[0], TRUTH_UNDETERMINED);
  ASSERT_EQ(host.info_texts.size(), 1u);
  // The text has four characters; the range ends at 5, one past the last, where the closing
  // parenthesis was expected.
  EXPECT_EQ(host.info_texts[0], "Expecting ')' (characters 1 to 5)");
  // Letters beyond H are no inputs.
  truth_table().expression = "A+Z";
  EXPECT_EQ(truth_expression_to_table(), 0);
}

TEST_F(LogicConverter, RandomTablesSurviveTheRoundTrips) {
  std::mt19937 random(7);
  for (int round = 0; round < 120; ++round) {
    const int n = 1 + round % 6;
    TruthTable& t = random_table(random, n);
    // A term of the canonical sum names all n letters, so a single 1 is enough for the expression
    // to bring back the same columns. A table of zeros would lose them and the row counts would
    // differ.
    t.outputs[random() % t.rows] = 1;  // every letter shows in the canonical sum
    // This must be a copy: t refers to the shared table, which the conversions overwrite.
    const TruthTable before = t;
    ASSERT_EQ(truth_table_to_expression(), 1);
    ASSERT_EQ(truth_expression_to_table(), 1) << t.expression;
    ASSERT_EQ(t.rows, before.rows);
    for (int r = 0; r < t.rows; ++r) ASSERT_EQ(t.outputs[r], before.outputs[r]) << t.expression;
    // The minimal sum gives the same values over the same letters.
    t = before;
    ASSERT_EQ(truth_table_to_minimal(), 1);
    // A minimal sum may drop letters, and converting it back could give a smaller table. It is
    // evaluated over the original letters instead.
    const auto postfix = expression_to_postfix(t.expression.c_str());
    ASSERT_TRUE(postfix);
    for (int r = 0; r < t.rows; ++r) {
      int values[8];
      // The first letter is the highest row bit: with n = 3, row 4 gives the values 1, 0, 0.
      for (int j = 0; j < n; ++j) values[j] = (r >> (n - 1 - j)) & 1;
      ASSERT_EQ(evaluate_postfix(postfix->c_str(), t.letters, values, n), before.outputs[r])
          << t.expression;
    }
  }
}

// ---- Gate netlists as data ----

int count_type(const GateCircuit& c, const std::string& type, int kind = -1) {
  int n = 0;
  // Basic parts have an empty type and are told apart by kind; for a named type the kind argument
  // is ignored.
  for (const GatePart& p : c.parts)
    n += type.empty() ? p.type.empty() && p.kind == kind : p.type == type;
  return n;
}

// The value of the netlist's output for letter values (bit k: letter k):
// connectors join their terminals; every gate input is driven by the one
// output on its node.
int evaluate_netlist(const GateCircuit& c, int levels) {
  const int parts = int(c.parts.size());
  // Terminal (part, index) as one number; union-find over wires and connectors.
  auto id = [](int part, int t) { return part * 4 + t; };
  // Four slots per part, enough for a connector's four terminals: terminal 3 of part 2 is number
  // 11.
  std::vector<int> parent(parts * 4);
  std::iota(parent.begin(), parent.end(), 0);
  std::function<int(int)> find = [&](int x) {
    return parent[x] == x ? x : parent[x] = find(parent[x]);
  };
  auto join = [&](int a, int b) { parent[find(a)] = find(b); };
  for (const GateWire& w : c.wires) join(id(w.from, w.from_terminal), id(w.to, w.to_terminal));
  for (int p = 0; p < parts; ++p)
    if (c.parts[p].type.empty() && c.parts[p].kind == KIND_CONNECTOR)
      for (int t = 1; t < 4; ++t) join(id(p, 0), id(p, t));
  // Filled only after all joins are done, since the keys are union-find roots and a later join
  // could change them.
  std::map<int, int> driver;  // node -> the part whose output drives it
  for (int p = 0; p < parts; ++p) {
    const GatePart& g = c.parts[p];
    // Labels are tested first because a labelled connector is an input and drives its node. Its
    // terminals are already joined, so terminal 0 stands for all four. Unlabelled connectors drive
    // nothing.
    if (g.label) driver[find(id(p, 0))] = p;
    else if (g.type == "Not") driver[find(id(p, NOT_OUTPUT))] = p;
    else if (!g.type.empty() && g.type != "Volt") driver[find(id(p, GATE_OUTPUT))] = p;
    else if (g.type == "Volt" || g.kind == KIND_GROUND) driver[find(id(p, 0))] = p;
  }
  // Walks back from a terminal to the part driving its node, then to that part's inputs. This
  // needs a netlist without feedback, as a loop would recurse without end.
  std::function<int(int, int)> value = [&](int part, int terminal) -> int {
    const auto it = driver.find(find(id(part, terminal)));
    // An ASSERT cannot be used in a lambda that returns a value, so the failure is recorded and
    // the next line returns before the missing driver is read.
    EXPECT_NE(it, driver.end()) << "an undriven node";
    if (it == driver.end()) return 0;
    const GatePart& g = c.parts[it->second];
    const int p = it->second;
    if (g.label) return (levels >> (g.label - 'A')) & 1;
    if (g.type == "Volt") return 1;
    if (g.kind == KIND_GROUND) return 0;
    const int a = value(p, 0);
    if (g.type == "Not") return !a;
    const int b = value(p, 1);
    if (g.type == "And2") return a & b;
    if (g.type == "Nand2") return !(a & b);
    if (g.type == "Or2") return a | b;
    if (g.type == "Nor2") return !(a | b);
    ADD_FAILURE() << "unknown type " << g.type;
    return 0;
  };
  return value(c.output, c.output_terminal);
}

TEST_F(LogicConverter, TheNandFormOfOrIsOneNandOfInvertedInputs) {
  std::string nand;
  // A + B equals (A'B')', and $ is the NAND operator in the postfix string.
  ASSERT_EQ(rpn_to_nand("AB+", &nand), 1);
  EXPECT_EQ(nand, "A'B'$");
  GateCircuit c;
  ASSERT_EQ(layout_gates(nand, 1, &c), 1);
  EXPECT_EQ(count_type(c, "Not"), 2);
  EXPECT_EQ(count_type(c, "Nand2"), 1);
  EXPECT_EQ(count_type(c, "", KIND_CONNECTOR), 4);  // two inputs, two taps
  const struct {
    const char* in;
    const char* out;
  } rewrites[] = {{"AB&", "AB$'"}, {"AB&'", "AB$"}, {"A'B+", "AB'$"}, {"AB$", "AB$"}};
  // An AND becomes a NAND with an inverter behind it, and a second inversion cancels: AB& gives
  // AB$', but AB&' gives just AB$. In A'B+ the inverted A is inverted once more and comes out
  // plain. A NAND passes through unchanged.
  for (const auto& r : rewrites) {
    ASSERT_EQ(rpn_to_nand(r.in, &nand), 1) << r.in;
    EXPECT_EQ(nand, r.out) << r.in;
  }
  std::string many;
  for (int i = 0; i < 31; ++i) many += 'A';
  EXPECT_EQ(rpn_to_nand(many, &nand), 0);
}

TEST_F(LogicConverter, AnAndOfTwoLettersIsOneGateInColumnOne) {
  GateCircuit c;
  ASSERT_EQ(layout_gates("AB&", 0, &c), 1);
  // Two labelled connectors, one tap for each and the gate.
  ASSERT_EQ(c.parts.size(), 5u);
  EXPECT_EQ(count_type(c, "", KIND_CONNECTOR), 4);
  EXPECT_EQ(count_type(c, "And2"), 1);
  const GatePart& gate = c.parts[c.output];
  EXPECT_EQ(gate.type, "And2");
  EXPECT_EQ(gate.level, 1);
  EXPECT_EQ(gate.x, 2 * 24 + 18);  // two input columns, then gate column 1
  EXPECT_EQ(c.wires.size(), 4u);  // connector to tap, tap to gate, twice
  EXPECT_EQ(c.parts[0].label, 'A');
  EXPECT_EQ(c.parts[1].label, 'B');
  // Every part stands below the top after the move.
  for (const GatePart& p : c.parts) EXPECT_GE(p.y, 0);
}

TEST_F(LogicConverter, ALetterUsedPlainAndNegatedHasTwoConnectorsAndAnInverter) {
  GateCircuit c;
  ASSERT_EQ(layout_gates("AA'+", 0, &c), 1);
  EXPECT_EQ(count_type(c, "Not"), 1);
  int inputs = 0, unlabelled = 0;
  for (const GatePart& p : c.parts)
    if (p.type.empty()) (p.label ? inputs : unlabelled) += 1;
  EXPECT_EQ(inputs, 1);
  EXPECT_EQ(unlabelled, 3);  // the second input connector and two taps
  // A + A' is 1 for either level, so a wrong connection of the second connector or the inverter
  // would show as a 0.
  for (int v = 0; v < 2; ++v) EXPECT_EQ(evaluate_netlist(c, v), 1);
}

TEST_F(LogicConverter, WideOrHighLayoutsDoNotFit) {
  // Each OR takes the result of the one before, so the 33 gates form a chain that grows in width.
  // The layout itself still succeeds; only gates_fit turns it down.
  std::string wide = "AB+";
  for (int i = 0; i < 32; ++i) wide += "C+";
  GateCircuit c;
  ASSERT_EQ(layout_gates(wide, 0, &c), 1);
  EXPECT_GT(c.width, 2000);
  EXPECT_FALSE(gates_fit(c));
  ASSERT_EQ(layout_gates("AB+", 0, &c), 1);
  EXPECT_TRUE(gates_fit(c));
  // The first string gives the AND a single operand, and the second uses a letter beyond H. Both
  // fail in the layout itself.
  EXPECT_EQ(layout_gates("A&", 0, &c), 0);
  EXPECT_EQ(layout_gates("AZ&", 0, &c), 0);
}

TEST_F(LogicConverter, GateNetlistsOfMinimalSumsComputeTheirTables) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    TruthTable& t = random_table(random, 1 + round % 5);
    ASSERT_EQ(truth_table_to_minimal(), 1);
    const auto postfix = expression_to_postfix(t.expression.c_str());
    ASSERT_TRUE(postfix);
    std::string nand;
    ASSERT_EQ(rpn_to_nand(*postfix, &nand), 1) << *postfix;
    for (int mode = 0; mode < 2; ++mode) {
      GateCircuit c;
      ASSERT_EQ(layout_gates(mode ? nand : *postfix, mode, &c), 1) << t.expression;
      for (const GatePart& p : c.parts) {
        // The NAND form may still hold inverters and Volt, which evaluate_netlist reads as a
        // constant 1, but no And2, Or2 or Nor2.
        const bool nand_only =
            p.type.empty() || p.type == "Nand2" || p.type == "Not" || p.type == "Volt";
        EXPECT_TRUE(!mode || nand_only) << p.type;
      }
      // truth_row_bits turns the row into one bit per letter, the form evaluate_netlist expects.
      // Passing r itself would reverse the letters.
      for (int r = 0; r < t.rows; ++r)
        ASSERT_EQ(evaluate_netlist(c, truth_row_bits(t, r)), t.outputs[r])
            << t.expression << " mode " << mode << " row " << r;
    }
  }
}

// ---- Measuring ----

class ConverterRun : public NetlistTest {
 public:
  // The start_simulation hook is a lambda without captures, so it reaches the running fixture
  // through this pointer.
  static ConverterRun* current;
  void SetUp() override {
    NetlistTest::SetUp();
    ASSERT_EQ(instruments_install(), 1);
    truth_table() = TruthTable();
    current = this;
    app_services.start_simulation = [] { current->run(4000); };
  }
  void TearDown() override {
    // The hook goes first, since it would otherwise outlive the fixture it calls into. The
    // instruments are taken out of the workspace before they are uninstalled and before the base
    // fixture tears down.
    app_services.start_simulation = nullptr;
    shelve_all_instruments(ws);
    instruments_uninstall();
    truth_table() = TruthTable();
    current = nullptr;
    NetlistTest::TearDown();
  }
};
ConverterRun* ConverterRun::current = nullptr;

TEST_F(ConverterRun, MeasuresAThreeInputMajorityInEightRows) {
  Element* cvt = place_instrument(INST_LOGIC_CONVERTER, ws, 10, 10);
  ASSERT_NE(cvt, nullptr);
  // Three equal resistors from A, B and C to the output: above 2.5 V when
  // two or three inputs are high.
  Component* k = part(KIND_CONNECTOR);
  // Converter terminals 0 to 2 are A to C and terminal 8 is the output. With equal resistors the
  // joined node sits at the mean of the three levels: a third of the high level with one input
  // high, two thirds with two. Only wired inputs become columns, hence the letters ABC below.
  for (int i = 0; i < 3; ++i) {
    Component* r = part(KIND_RESISTOR, {1000});
    wire(cvt, i, r, 0);
    wire(r, 1, k, i);
  }
  wire(k, 3, cvt, 8);
  EXPECT_EQ(truth_circuit_to_table(), 1);
  const TruthTable& t = truth_table();
  EXPECT_STREQ(t.letters, "ABC");
  const uint8_t majority[] = {0, 0, 0, 1, 0, 1, 1, 1};
  for (int r = 0; r < 8; ++r) EXPECT_EQ(t.outputs[r], majority[r]) << r;
  EXPECT_GE(host.count_calls("stop_simulation"), 1);
  EXPECT_EQ(truth_table_to_minimal(), 1);
  // The comparison is on the text, so it also fixes the order in which the minimiser writes its
  // terms.
  EXPECT_EQ(t.expression, "AC+AB+BC");
}

// The converter is installed but not placed in the workspace, so the measurement returns 0.
TEST_F(ConverterRun, OnTheShelfThereIsNothingToMeasure) { EXPECT_EQ(truth_circuit_to_table(), 0); }

}  // namespace
