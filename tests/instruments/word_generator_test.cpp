// The word generator: its sequence with the clock, step and burst, the
// external trigger, the Q/P/VW records, the model parameters, pattern
// files written and read back, damaged pattern files (refused, nothing
// lost), and the words driving the logic analyzer through a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/files/app_message.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "engine/analysis/sim_host.h"
#include "instruments/instrument.h"
#include "instruments/instruments_init.h"
#include "instruments/logic_analyzer.h"
#include "instruments/word_generator.h"
#include "tests/engine/netlist_fixture.h"
#include "tests/platform/temp_dir.h"

namespace {

// The text form puts the most significant bit first, so bit i lands at index 7 - i: 11 gives
// "00001011".
std::string word_text(int v) {
  std::string s(8, '0');
  for (int i = 0; i < 8; ++i)
    if (v >> i & 1) s[size_t(7 - i)] = '1';
  return s;
}

// The factor 37 is odd, so the sixteen values all differ modulo 256 and a word given out of turn
// is noticed. Word 0 is 11, word 1 is 48, and word 7 is 270, cut to 14.
int word_of(int i) { return (i * 37 + 11) & 0xFF; }

// The tests here work on their own generator g, with a headless host that counts the pauses asked
// for. Only the pattern file test needs the program's shared generator.
class WordGen : public ::testing::Test {
 protected:
  WordGenerator g;
  HeadlessSimHost host;
  void SetUp() override {
    use_headless_host(&host);
    // Eight digits and the terminator take nine of the ten bytes allowed.
    for (int i = 0; i < WGEN_WORDS; ++i)
      std::snprintf(g.settings.words[i], 10, "%s", word_text(word_of(i)).c_str());
  }
  void TearDown() override { use_headless_host(nullptr); }
  // Steps the generator through its breaks up to t_end; the outputs at
  // each break.
  std::vector<std::pair<double, int>> drive(double t_end, int trigger = 0) {
    std::vector<std::pair<double, int>> out;
    double t = 0.0;
    // A next break of 0.0 means that no further break is due. The count of 10000 ends the loop if
    // the breaks stop moving forward. At each time the generator is advanced before it is asked
    // for its next break.
    for (int n = 0; n < 10000 && t <= t_end; ++n) {
      out.push_back({t, g.wordgen_advance(t, trigger)});
      const double next = g.wordgen_next_break(t);
      if (next == 0.0) break;
      t = next;
    }
    return out;
  }
};

TEST_F(WordGen, CycleModeGivesTheWordsEveryPeriodWithTheClockHighForHalf) {
  g.wgen_reset();
  EXPECT_DOUBLE_EQ(g.wgen_frequency(), 1000.0);
  // At 1000 Hz a word lasts 1 ms, so 17.5 ms ends halfway through the eighteenth word, which is
  // index 17 % 16 = 1.
  const auto points = drive(0.0175);
  for (const auto& [t, bits] : points) {
    // The 1e-9 counts a time that rounding left just short of a whole millisecond as the start of
    // the new word. The position in the period can then come out slightly negative, and neither
    // clock check below applies to it.
    const int index = int(t * 1000 + 1e-9) % 16;
    const double in_period = t * 1000 - int(t * 1000 + 1e-9);
    EXPECT_EQ(bits & 0xFF, word_of(index)) << t;
    // The clock is bit 8, above the eight data bits. Breaks within 1e-5 of a period (10 ns) of a
    // clock edge are not checked for its level; the data bits are checked at every break.
    if (in_period > 1e-5 && in_period < 0.5 - 1e-5) {
      EXPECT_EQ(bits >> 8, 1) << t;
    }
    if (in_period > 0.5 + 1e-5 && in_period < 1 - 1e-5) {
      EXPECT_EQ(bits >> 8, 0) << t;
    }
  }
  EXPECT_EQ(g.current_word, 1);  // 17 words: around once, then word 1
  char out[9];
  g.wgen_outputs(out);
  // The outputs are numbered from the least significant bit, the reverse of the written word:
  // out[0] is the last digit of the text.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], (word_of(1) >> i) & 1);
}

TEST_F(WordGen, StepAndBurstPauseOneNanosecondBeforeTheirLastWordEnds) {
  struct Case {
    int mode;
    int words;
  } cases[] = {{WGEN_STEP, 1}, {WGEN_BURST, 16}};
  for (const Case& c : cases) {
    // The host's count runs on from the step case into the burst case, so a pause is recognised by
    // the count rising above this value.
    const int pauses = host.count_calls("pause_simulation 1");
    g.current_word = -1;
    g.settings.mode = c.mode;
    g.wgen_reset();
    double t = 0.0, paused_at = -1.0;
    for (int n = 0; n < 1000; ++n) {
      g.wordgen_advance(t, 0);
      // Only the first pause is recorded; the test on paused_at keeps a later one from replacing
      // it.
      if (host.count_calls("pause_simulation 1") > pauses && paused_at < 0) paused_at = t;
      const double next = g.wordgen_next_break(t);
      if (next == 0.0 || paused_at >= 0) break;
      t = next;
    }
    // Step should pause at 0.999999 ms and burst at 15.999999 ms. The tolerance is a thousandth of
    // the nanosecond, so a pause exactly at the word's end fails. Pausing before the end also
    // leaves the last word current: 0 for step, 15 for burst.
    EXPECT_NEAR(paused_at, c.words * 1e-3 - 1e-9, 1e-12) << c.mode;
    EXPECT_EQ(g.current_word, c.words - 1);
  }
}

TEST_F(WordGen, TheExternalTriggerWaitsForItsEdge) {
  g.settings.trigger_source = 2;
  g.settings.trigger_edge = 2;  // falling
  g.wgen_reset();
  // A low level on the first call is not a falling edge, as nothing came before it. Until the
  // trigger fires the outputs are 0 and current_word stays at -1.
  EXPECT_EQ(g.wordgen_advance(0.0, 0), 0);  // no edge yet
  EXPECT_EQ(g.current_word, -1);
  EXPECT_EQ(g.wordgen_advance(1e-4, 1), 0);  // rising: not this edge
  EXPECT_EQ(g.current_word, -1);
  EXPECT_EQ(g.wordgen_advance(2e-4, 0) & 0xFF, word_of(0));  // falling: the first word
}

TEST_F(WordGen, RecordsAndModelParameters) {
  const std::string text = g.wgen_format_records();
  // Seven characters of head, eight digits and the line end make the 17 characters compared.
  EXPECT_EQ(text.substr(0, 17), "Q    0 " + word_text(word_of(0)) + "\r\n");
  EXPECT_NE(text.find("VW 3 1 1 10 1\r\n"), std::string::npos);
  WordGenSettings s;
  // Three numbers are enough: the frequency then reads as 10 with unit 1. Five numbers give both
  // explicitly, and two are refused.
  ASSERT_TRUE(WordGenerator::wgen_parse_settings(" 2 1 1", &s));
  EXPECT_EQ(s.mode, 2);
  EXPECT_EQ(s.frequency, 10);
  EXPECT_EQ(s.frequency_unit, 1);
  ASSERT_TRUE(WordGenerator::wgen_parse_settings(" 1 2 2 55 2\r\n", &s));
  EXPECT_EQ(s.frequency, 55);
  EXPECT_EQ(s.frequency_unit, 2);
  EXPECT_FALSE(WordGenerator::wgen_parse_settings(" 1 2", &s));

  // A P line: column 3 from a string of 16 characters, one per word.
  std::string why;
  // A P line sets one column of all sixteen words, so the other columns start from known zeros.
  for (auto& w : s.words) std::snprintf(w, 10, "00000000");
  ASSERT_TRUE(WordGenerator::wgen_read_word('P', " 3 1111000011110000\r\n", &s, &why)) << why;
  // Column 3 is bit 3, counted from the right, so it stands at index 7 - 3 = 4 of the text.
  // Character i of the P string belongs to word i.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(s.words[i][4], (i % 8) < 4 ? '1' : '0') << i;

  // The cases cover both sides of the limits: a word index above 15, a column above 7, too few or
  // too many digits, characters that are not binary, and a missing number.
  struct Bad {
    int letter;
    const char* text;
  } bad[] = {{'Q', " 16 00000000"},
             {'Q', " 0 0000000"},
             {'Q', " 0 000000001"},
             {'Q', " 0 0000000A"},
             {'Q', " x"},
             {'P', " 8 0000000000000000"},
             {'P', " 0 000000000000000"},
             {'P', " 0 00000000000000002"},
             {'Q', " 0 0000000000000000000000000000000000000000000000000000"}};
  WordGenSettings before = s;
  for (const Bad& b : bad) {
    why.clear();
    EXPECT_FALSE(WordGenerator::wgen_read_word(b.letter, b.text, &s, &why)) << b.text;
    EXPECT_FALSE(why.empty());
  }
  // Comparing the bytes also catches a refused line that was partly stored before its error was
  // found.
  EXPECT_EQ(0, std::memcmp(&before, &s, sizeof s));

  WordGenerator p;
  std::snprintf(p.settings.words[0], 10, "00000101");
  double v = -1;
  // Parameter 0 is the frequency in hertz and parameters 1 to 16 are words 0 to 15, so words[2] is
  // parameter 3 below. An index of 17 returns 0 and leaves the caller's value alone, which the -7
  // shows.
  EXPECT_EQ(p.wgen_get_param(1, &v), 1);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(p.wgen_get_param(0, &v), 1);
  EXPECT_EQ(v, 1000);
  v = -7;
  EXPECT_EQ(p.wgen_get_param(17, &v), 0);
  EXPECT_EQ(v, -7);
  std::snprintf(p.settings.words[2], 10, "0000x101");
  EXPECT_EQ(p.wgen_get_param(3, &v), -1);  // not binary: the caller says so
}

TEST_F(WordGen, PatternFilesRoundTripAndDamagedOnesChangeNothing) {
  const std::string dir = make_temp_dir("/tmp/vyr-wgen-");
  ASSERT_FALSE(dir.empty());
  // Saving and loading a pattern take no generator argument and act on the shared one, so its
  // settings are put aside here and put back at the end.
  WordGenerator& w = word_generator();
  const WordGenSettings saved = w.settings;
  w.settings = g.settings;
  const std::string path = dir + "/words.dp";
  ASSERT_EQ(wgen_save_pattern(path.c_str()), 1);
  EXPECT_EQ(wgen_pattern_name(), path);
  // Clearing first means that the words compared below can only have come from the file.
  w.wgen_clear();
  std::string why;
  ASSERT_EQ(wgen_load_pattern(path.c_str(), &why), 1) << why;
  for (int i = 0; i < 16; ++i) EXPECT_STREQ(w.settings.words[i], g.settings.words[i]);

  std::ifstream in(path, std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), {});
  // Sixteen lines of 17 bytes each, line ends included; the damaged texts below are cut by this
  // length. The first stops at byte 95, three digits into word 5.
  ASSERT_EQ(good.size(), 16u * 17u);
  const std::string damaged[] = {
      good.substr(0, 17 * 5 + 10),  // cut inside a word
      good.substr(0, 17 * 3) + "Q    3 0120abcd\r\n" + good.substr(17 * 4),
      "Q   99 00000000\r\n",
      "",  // no words at all
      "P 9 0000000000000000\r\n",
  };
  for (const std::string& d : damaged) {
    const std::string bad = dir + "/bad.dp";
    std::ofstream(bad, std::ios::binary) << d;
    // Word 0 of the good file is not zero, so if the valid lines ahead of the damage were kept,
    // the check for all zeros would fail.
    w.wgen_clear();
    why.clear();
    EXPECT_EQ(wgen_load_pattern(bad.c_str(), &why), 0) << d;
    EXPECT_FALSE(why.empty());
    for (int i = 0; i < 16; ++i) EXPECT_STREQ(w.settings.words[i], "00000000");
  }
  EXPECT_EQ(wgen_load_pattern((dir + "/missing.dp").c_str(), &why), 0);
  w.settings = saved;
  remove_temp_dir(dir);
}

// ---- Through the circuit records ----

std::string records_of(Area* window) {
  FILE* f = std::tmpfile();
  EXPECT_EQ(WriteWindowRecords(window, f), 1);
  std::string s;
  // The C library requires a repositioning between writing a stream and reading it, and the
  // reading has to start at the first record.
  std::rewind(f);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

int read_text(Area* window, const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  const int ok = read_records(window, f, nullptr, CIRCUIT_FORM_PLAIN);
  std::fclose(f);
  return ok;
}

TEST(DigitalRecords, BothInstrumentsKeepEverySettingThroughACircuitText) {
  app_install_services();
  ASSERT_EQ(instruments_install(), 1);
  // Messages raised during the test go to this hook, which answers 0 to each.
  app_message_set_hook([](const AppMessage&) { return 0; });
  Rect r{0, 0, 1000, 1000};
  Area* ws = a_create(&Area_class, nullptr, &r);
  set_circuit_workspace(ws);
  WordGenerator& w = word_generator();
  LogicAnalyzer& la = logic_analyzer();
  for (int i = 0; i < WGEN_WORDS; ++i)
    std::snprintf(w.settings.words[i], 10, "%s", word_text(word_of(i)).c_str());
  // These values differ from the generator's defaults, written as "VW 3 1 1 10 1", so a setting
  // lost in writing or reading cannot pass unnoticed.
  w.settings.mode = 1;
  w.settings.trigger_edge = 2;
  w.settings.trigger_source = 2;
  w.settings.frequency = 125;
  w.settings.frequency_unit = 2;
  la.settings.trigger_edge = 2;
  la.settings.trigger_mode = 2;
  la.settings.time_base = 9;
  // Nine bytes: the eight pattern characters and the terminator.
  std::memcpy(la.settings.pattern, "x01x10x1", 9);
  const WordGenSettings ws_before = w.settings;
  const LogicSettings la_before = la.settings;
  const std::string first = records_of(ws);
  EXPECT_NE(first.find("Q    5 " + word_text(word_of(5)) + "\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("VW 1 2 2 125 2\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("Vl 0 2 2 9 P=\"x01x10x1\"\r\n"), std::string::npos) << first;
  // Both instruments go back to their defaults before the text is read into a second window, so
  // the values compared afterwards come from the records.
  w.settings = WordGenSettings();
  la.settings = LogicSettings();
  Area* ws2 = a_create(&Area_class, nullptr, &r);
  set_circuit_workspace(ws2);
  EXPECT_EQ(read_text(ws2, first), 1);
  EXPECT_EQ(0, std::memcmp(&w.settings, &ws_before, sizeof ws_before));
  EXPECT_EQ(la.settings.time_base, la_before.time_base);
  EXPECT_STREQ(la.settings.pattern, la_before.pattern);
  EXPECT_EQ(records_of(ws2), first);  // and written the same again
  // The older VL and a bad word.
  EXPECT_EQ(read_text(ws2, "VL 0 1 3 P=\"1111xxxx\"\r\n$\r\n"), 1);
  EXPECT_STREQ(la.settings.pattern, "1111xxxx");
  // VL has three numbers before its pattern where Vl has four: its last one is the trigger mode,
  // while the last of Vl is the time base.
  EXPECT_EQ(la.settings.trigger_mode, 3);
  EXPECT_EQ(read_text(ws2, "Q    3 0000000X\r\n$\r\n"), 0);
  // The refused record must leave word 3 as the first text set it: 122, or "01111010".
  EXPECT_STREQ(w.settings.words[3], ws_before.words[3]);
  set_circuit_workspace(nullptr);
  o_free(ws2);
  o_free(ws);
  app_message_set_hook(nullptr);
  instruments_uninstall();
  w.settings = WordGenSettings();
  la.settings = LogicSettings();
}

// ---- Driven into the logic analyzer ----

class WordsIntoAnalyzer : public NetlistTest {
 protected:
  void SetUp() override {
    NetlistTest::SetUp();
    ASSERT_EQ(instruments_install(), 1);
    // Both instruments are shared by the whole program, so settings and samples left by an earlier
    // test are cleared before each run.
    word_generator().settings = WordGenSettings();
    logic_analyzer().settings = LogicSettings();
    logic_analyzer().logic_clear();
  }
  void TearDown() override {
    // The icons leave the window while it and the instrument modules still exist; the fixture's
    // own clean-up comes last.
    shelve_all_instruments(ws);
    instruments_uninstall();
    logic_analyzer().logic_free_samples();
    word_generator().settings = WordGenSettings();
    NetlistTest::TearDown();
  }
};

TEST_F(WordsIntoAnalyzer, TheCapturedLevelsAreTheWordsAsWritten) {
  WordGenerator& w = word_generator();
  for (int i = 0; i < WGEN_WORDS; ++i)
    std::snprintf(w.settings.words[i], 10, "%s", word_text(word_of(i)).c_str());
  Element* gen = place_instrument(INST_WORD_GENERATOR, ws, 10, 10);
  Element* la = place_instrument(INST_LOGIC_ANALYZER, ws, 200, 10);
  // Output i goes to input i, so level b of a captured record is bit b of the word.
  for (int i = 0; i < 8; ++i) wire(gen, i, la, i);
  wire(gen, 8, la, 8);  // the data-ready clock into the analyzer's clock
  host.settings.time_points = 200;
  run(1000000);
  // A run that was stopped is accepted as well as one that ended without an error; any other code
  // fails.
  EXPECT_TRUE(SimError == 0 || SimError == SIM_STOPPED) << SimError;
  LogicAnalyzer& a = logic_analyzer();
  ASSERT_TRUE(a.triggered());
  ASSERT_GT(a.sample_count(), 32);
  int checked[WGEN_WORDS] = {};
  for (int k = 1; k < a.sample_count(); ++k) {
    const LogicRecord& r = a.sample(k);
    const double in_word = r.time * 1000 - std::floor(r.time * 1000);
    // A record at 3.02 ms is passed over, as it lies within 5% of a word's edge; one at 3.4 ms
    // must show word 3, which is 122.
    if (in_word < 0.05 || in_word > 0.95) continue;  // near a change
    const int index = int(r.time * 1000) % 16;
    int seen = 0;
    for (int b = 0; b < 8; ++b) seen |= r.levels[b] << b;
    EXPECT_EQ(seen, word_of(index)) << "t = " << r.time;
    checked[index]++;
  }
  // Without this count the test could pass with no comparison made for some word, since records
  // near a change are skipped.
  for (int i = 0; i < WGEN_WORDS; ++i) EXPECT_GT(checked[i], 0) << "word " << i;
  // The capture has to reach at least the middle of the last word, which runs from 15 to 16 ms.
  EXPECT_GE(a.sample(a.sample_count() - 1).time, 15.5e-3);
}

}  // namespace
