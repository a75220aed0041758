// The instrument table and the instruments' records: the type codes of I
// records and their inverse, every record written and read back unchanged
// (alone and through a whole circuit text), the old forms, and bad values
// that fall back to defaults with a message.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/files/app_message.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "gprim/area/area.h"
#include "instruments/bode_plotter.h"
#include "instruments/function_generator.h"
#include "instruments/instrument.h"
#include "instruments/instruments_init.h"
#include "instruments/multimeter.h"
#include "instruments/oscilloscope.h"
#include "messages/wvyr_msg.h"

namespace {

// Numbers of the messages reported since the last clear, in order. It stands outside the fixture
// because the hook is a plain function that cannot reach a test object.
std::vector<int> g_messages;
int record_message(const AppMessage& m) {
  g_messages.push_back(m.number);
  return 0;
}

// Rewinds first, since a stream that has just been written stands at its end and would read as
// empty.
std::string read_all(FILE* f) {
  std::string s;
  std::rewind(f);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  return s;
}

// The caller closes the stream, which also deletes the temporary file. tmpfile opens in binary
// mode, so the "\r\n" of the records reaches the reader unchanged.
FILE* text_stream(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

// The four settings are shared by the whole program and outlive a test, so the fixture resets them
// on the way in and on the way out.
void reset_settings() {
  generator_settings() = GeneratorSettings();
  meter_settings() = MeterSettings();
  oscilloscope().settings = ScopeSettings();
  bode_plotter().settings = BodeSettings();
}

class InstrumentRecords : public ::testing::Test {
 protected:
  Area* ws = nullptr;
  void SetUp() override {
    app_install_services();
    ASSERT_EQ(instruments_install(), 1);
    reset_settings();
    g_messages.clear();
    app_message_set_hook(record_message);
    Rect r{0, 0, 1000, 1000};
    ws = a_create(&Area_class, nullptr, &r);
    set_circuit_workspace(ws);
  }
  // Order matters: freeing a window also destroys the instruments placed in it, so they go back to
  // the shelf first, and the workspace pointer is cleared before its area is freed.
  void TearDown() override {
    for (int i = 0; i < INSTRUMENT_COUNT; ++i) shelve_instrument(instrument_at(i));
    set_circuit_workspace(nullptr);
    o_free(ws);
    app_message_set_hook(nullptr);
    instruments_uninstall();
    reset_settings();
  }
  // Returns the window's records as text. The check is an EXPECT because gtest's ASSERT macros
  // return without a value and cannot be used in a function that returns a string.
  std::string write(Area* window) {
    FILE* f = std::tmpfile();
    EXPECT_EQ(WriteWindowRecords(window, f), 1);
    std::string s = read_all(f);
    std::fclose(f);
    return s;
  }
};

TEST(InstrumentTable, TypeCodesAndTheirInverse) {
  // Codes are not simply index plus a constant: the first two are swapped (index 0 is 3, index 1
  // is 2), and from index 2 on the code is the index plus 2. Code 1 belongs to no instrument.
  const int codes[INSTRUMENT_COUNT] = {3, 2, 4, 5, 6, 7, 8};
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) {
    EXPECT_EQ(instrument_type_code(i), codes[i]);
    EXPECT_EQ(instrument_index_of_code(codes[i]), i);
  }
  for (int bad : {-1, 0, 1, 9, 10, 100}) EXPECT_EQ(instrument_index_of_code(bad), -1) << bad;
  EXPECT_EQ(instrument_type_code(7), -1);
  EXPECT_EQ(instrument_index_of_letter('S'), 2);
  EXPECT_EQ(instrument_index_of_letter('X'), -1);
}

// The first number is a type code, not an index: 4 comes back as index 2. The last two are the
// position, which may be negative. Three numbers, or the unassigned codes 9 and 1, give 0.
TEST(InstrumentTable, IRecordsNeedFourNumbersAndAKnownCode) {
  int index, x, y;
  EXPECT_EQ(parse_instrument_record("4 0 120 -30\r\n", &index, &x, &y), 1);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, -30);
  EXPECT_EQ(parse_instrument_record("4 0 120\r\n", &index, &x, &y), 0);
  EXPECT_EQ(parse_instrument_record("9 0 1 2\r\n", &index, &x, &y), 0);
  EXPECT_EQ(parse_instrument_record("1 0 1 2\r\n", &index, &x, &y), 0);
}

TEST_F(InstrumentRecords, EveryInstrumentRecordWrittenAndReadBackIsUnchanged) {
  place_instrument(2, ws, 100, 200);
  place_instrument(1, ws, 300, 40);
  // Frequency, duty cycle, amplitude and offset are held as whole tenths, so 25, 250, 57 and -13
  // appear in the VF record as 2.5, 25, 5.7 and -1.3.
  generator_settings() = {3, 25, 250, -1, 57, -13, 1, 1};
  // The record interleaves the two arrays, each value followed by its unit: 2.5 0, 10 2, 3 0, 1 3.
  meter_settings() = {METER_OHMMETER, METER_AC, {2.5, 10, 3, 1}, {0, 2, 0, 3}};
  ScopeSettings& s = oscilloscope().settings;
  // Scope positions are written on a coarser scale, about 0.18 of the stored number: 500 becomes
  // 90, -300 becomes -54 and 40 becomes 7. The -40 is not scaled.
  s = {17, 500, 2, 3, -40, 2, {{3, -300, 1}, {25, 40, 3}}, 1};
  BodeSettings& b = bode_plotter().settings;
  b.quantity = 2;
  b.phase[0] = 4;
  b.phase[1] = 29;
  b.initial_mantissa = 15;
  b.initial_unit = 1;
  b.final_mantissa = 9990;
  b.final_unit = 3;
  bode_plotter().load_active_pair();
  const std::string first = write(ws);
  EXPECT_NE(first.find("I 4 0 100 200\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("VF 3 2.5 25 -1 5.7 -1.3 1 1\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("VM 3 1\r\nVm 2.5 0 10 2 3 0 1 3\r\n"), std::string::npos) << first;
  EXPECT_NE(first.find("VS 90 17 2 3 -40 2 3 -54 1 25 7 3 1\r\n"), std::string::npos) << first;
  // The leading pair of -1 stands where the old form kept its frequency step numbers; the
  // frequencies themselves are the last four numbers, mantissa and unit for each end.
  EXPECT_NE(first.find("VB -1 -1 0 30 0 30 4 29 1 1 2 15 1 9990 3\r\n"), std::string::npos)
      << first;

  // Read into another circuit after the settings went back to defaults.
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) shelve_instrument(instrument_at(i));
  // Without this reset the settings would still hold the written values, and the comparison below
  // would pass even if nothing were read.
  reset_settings();
  Rect r{0, 0, 1000, 1000};
  Area* ws2 = a_create(&Area_class, nullptr, &r);
  set_circuit_workspace(ws2);
  FILE* f = text_stream(first);
  EXPECT_EQ(read_records(ws2, f, nullptr, CIRCUIT_FORM_PLAIN), 1);
  std::fclose(f);
  EXPECT_EQ(static_cast<Area*>(instrument_at(2)->parent), ws2);
  // Comparing whole texts covers every field the records carry, including the rounded scope
  // positions, which must round to the same file numbers again.
  EXPECT_EQ(write(ws2), first);
  EXPECT_TRUE(g_messages.empty());
  // Shelved before ws2 is freed, or the instruments would be destroyed with it; the fixture's
  // workspace is put back for TearDown.
  for (int i = 0; i < INSTRUMENT_COUNT; ++i) shelve_instrument(instrument_at(i));
  set_circuit_workspace(ws);
  o_free(ws2);
}

TEST_F(InstrumentRecords, AWindowFreedWithAnInstrumentInItTakesItAlong) {
  Rect r{0, 0, 100, 100};
  Area* w = a_create(&Area_class, nullptr, &r);
  ASSERT_NE(place_instrument(2, w, 5, 5), nullptr);
  o_free(w);
  EXPECT_EQ(instrument_at(2), nullptr);
  EXPECT_EQ(oscilloscope().scope_channels(), 0);  // nothing left to read
  // A second install without an uninstall in between fills the gap left by the destroyed
  // instrument.
  ASSERT_EQ(instruments_install(), 1);  // made again on the shelf
  ASSERT_NE(instrument_at(2), nullptr);
  EXPECT_EQ(static_cast<Area*>(instrument_at(2)->parent), instrument_shelf());
}

TEST_F(InstrumentRecords, RestrictionBit8HidesTheIconsOnTheShelf) {
  place_instrument(0, ws, 5, 5);
  // Changing the flag alone moves nothing: icons already on the shelf follow at the next update,
  // while an icon being shelved picks up the restriction at once. The flag is global, so it is
  // cleared again below.
  restriction_flags |= 0x8;
  update_shelf_instruments();
  EXPECT_TRUE(instrument_at(1)->flags & A_HIDDEN);
  EXPECT_FALSE(instrument_at(0)->flags & A_HIDDEN);  // placed icons stay
  shelve_instrument(instrument_at(0));
  EXPECT_TRUE(instrument_at(0)->flags & A_HIDDEN);
  restriction_flags &= ~0x8;
  update_shelf_instruments();
  EXPECT_FALSE(instrument_at(1)->flags & A_HIDDEN);
  // Shelf places follow the icon widths.
  int x0, y0, x1, y1;
  shelf_position(0, &x0, &y0);
  shelf_position(1, &x1, &y1);
  EXPECT_EQ(x0, 2);
  // Each place starts after the previous icon plus a gap of 2, with a margin of 2 at the left: an
  // icon 40 wide at x 2 would put the next at 44.
  EXPECT_EQ(x1, 2 + instrument_at(0)->rect.w + 2);
  EXPECT_EQ(y1, 23);
}

// Walks the range one tenth at a time, with the offset negative and the duty cycle wrapping within
// 1 to 990, so a conversion that loses a tenth for even one value stops the loop and shows its
// record.
TEST(GeneratorRecord, EveryStoredTenthReadsBackAsWritten) {
  for (int v = 1; v <= 9990; ++v) {
    generator_settings() = GeneratorSettings();
    generator_settings().frequency = v;
    generator_settings().duty_cycle = v % 990 + 1;
    generator_settings().amplitude = v;
    generator_settings().offset = -v;
    const std::string line = fgen_format_record();
    GeneratorSettings back;
    // The parser takes the text after the two record letters, hence the + 2.
    ASSERT_EQ(fgen_parse_record(line.c_str() + 2, &back), 1);
    ASSERT_EQ(back.frequency, v) << line;
    ASSERT_EQ(back.duty_cycle, v % 990 + 1) << line;
    ASSERT_EQ(back.amplitude, v) << line;
    ASSERT_EQ(back.offset, -v) << line;
  }
  generator_settings() = GeneratorSettings();
}

TEST(GeneratorRecord, DefaultsUnitsOldFieldsAndTheOldTRecord) {
  generator_settings() = GeneratorSettings();
  EXPECT_DOUBLE_EQ(fgen_frequency(), 1.0);
  double v = -1;
  EXPECT_EQ(fgen_get_param(4, &v), 1);
  EXPECT_DOUBLE_EQ(v, 50.0);
  // An unknown parameter number returns 0 and leaves the output as it was, so v still holds the
  // duty cycle of 50.
  EXPECT_EQ(fgen_get_param(9, &v), 0);
  EXPECT_DOUBLE_EQ(v, 50.0);

  GeneratorSettings s;
  ASSERT_EQ(fgen_parse_record("1 2.5 50 -1 0 0.7 1 2\r\n", &s), 1);
  EXPECT_EQ(s.frequency, 25);
  EXPECT_EQ(s.offset, 7);  // an old field of -1 leaves the offset alone
  generator_settings() = s;
  // 25 tenths in unit 1, kHz, is 2500 Hz.
  EXPECT_DOUBLE_EQ(fgen_frequency(), 2500.0);
  EXPECT_EQ(fgen_parse_record("1 2.5 50 -1 0 0.7 1\r\n", &s), 0);

  // An old offset field folds its shape factor into the offset.
  ASSERT_EQ(fgen_parse_record("3 1 50 30 1 0 0 2\r\n", &s), 1);
  // Once folded, the old field becomes -1, the value that leaves the offset alone, so a later
  // write and read does not fold it a second time.
  EXPECT_EQ(s.old_offset, -1);
  EXPECT_EQ(s.offset, int(std::trunc(fgen_duty_factor(3, 30, 50) * 10)));

  GeneratorSettings t;
  ASSERT_EQ(fgen_parse_old_record("2 1.5\r\n", &t), 1);
  EXPECT_EQ(t.frequency_unit, 2);
  EXPECT_EQ(t.frequency, 15);
  EXPECT_EQ(fgen_parse_old_record("2\r\n", &t), 0);
  generator_settings() = GeneratorSettings();
}

TEST_F(InstrumentRecords, BadValuesTakeDefaultsWithAMessageAndTheRestLoads) {
  struct Case {
    const char* text;
    int message;
  };
  // Each text carries one bad value, such as mode 9 in VM or waveform 7 in VF, and must yield
  // exactly one message while the read still succeeds. The "$" line ends the records.
  const Case cases[] = {
      {"VM 9 2\r\n$\r\n", MSG_INSTRUMENT_SETTING_DEFAULT},
      {"VM 1 2\r\nVm 0 1 1 3 1 1 1 2\r\n$\r\n", MSG_METER_ZERO_RESISTANCE},
      {"VM 2 2\r\nVm 1 1 0 3 1 1 1 2\r\n$\r\n", MSG_METER_ZERO_RESISTANCE},
      {"VF 7 1 50 -1 0 0 0 2\r\n$\r\n", MSG_INSTRUMENT_SETTING_DEFAULT},
      {"VS 0 23 1 9 0 1 14 0 2 14 0 2\r\n$\r\n", MSG_INSTRUMENT_SETTING_DEFAULT},
      {"VB -1 -1 0 30 0 31 0 30 1 1 1 10 1 10 2\r\n$\r\n", MSG_INSTRUMENT_SETTING_DEFAULT},
  };
  for (const Case& c : cases) {
    // Settings and messages are cleared for each case, so the count of one cannot include a
    // message from the case before.
    reset_settings();
    g_messages.clear();
    FILE* f = text_stream(c.text);
    EXPECT_EQ(read_records(ws, f, nullptr, CIRCUIT_FORM_PLAIN), 1) << c.text;
    std::fclose(f);
    ASSERT_EQ(g_messages.size(), 1u) << c.text;
    EXPECT_EQ(g_messages[0], c.message) << c.text;
  }
  // The zero voltmeter resistance read as the default: 1 GOhm.
  reset_settings();
  FILE* f = text_stream("VM 2 2\r\nVm 1 1 0 3 1 1 1 2\r\n$\r\n");
  read_records(ws, f, nullptr, CIRCUIT_FORM_PLAIN);
  std::fclose(f);
  EXPECT_DOUBLE_EQ(meter_voltmeter_resistance(), 1e9);
  // Too few numbers are a bad record.
  f = text_stream("VM 2\r\n$\r\n");
  EXPECT_EQ(read_records(ws, f, nullptr, CIRCUIT_FORM_PLAIN), 0);
  std::fclose(f);
}

TEST(MeterRecord, VMResetsTheSettingsAndAnOldOhmUnitResetsTheCurrent) {
  MeterSettings s;
  s.values[0] = 7;
  // Parsing VM puts all the other meter settings back to defaults (the 7 becomes 1), so VM has to
  // come before Vm in a file; the other way round the values from Vm would be lost.
  ASSERT_EQ(meter_parse_mode("1 1\r\n", &s), 1);
  EXPECT_EQ(s.mode, 1);
  EXPECT_EQ(s.values[0], 1.0);
  EXPECT_EQ(s.units[1], 3);
  int zero;
  // The third pair, 5 with unit -1, is the old form: both are replaced, by 1 and unit 1. zero
  // comes back as -1 because no resistance in the record is zero.
  ASSERT_EQ(meter_parse_settings("1 1 1 3 5 -1 1 2\r\n", &s, &zero), 1);
  EXPECT_EQ(s.values[2], 1.0);
  EXPECT_EQ(s.units[2], 1);
  EXPECT_EQ(zero, -1);
  EXPECT_EQ(meter_parse_settings("1 1 1 3 5 -1 1\r\n", &s, &zero), 0);
}

TEST(ScopeRecord, PositionsAndTheThirteenthNumber) {
  // A scope of its own, so the shared oscilloscope's settings stay untouched.
  Oscilloscope scope;
  ScopeSettings s;
  ASSERT_EQ(scope.scope_parse_record(" 90 23 1 1 0 1 14 -3 2 14 0 2\r\n", 0, &s), 1);
  EXPECT_EQ(s.x_position, 500);
  // The file number -3 comes back as -20, undoing the 0.18 scale only to the nearest step of 20
  // (-3 / 0.18 is about -16.7).
  EXPECT_EQ(s.channel[0].position, -20);
  EXPECT_EQ(s.expanded, 0);  // no thirteenth number: the normal face
  ASSERT_EQ(scope.scope_parse_record(" 90 23 1 1 0 1 14 -3 2 14 0 2 1\r\n", 2, &s), 1);
  EXPECT_EQ(s.expanded, 1);
  EXPECT_EQ(s.trigger_source, TRIG_AUTO);  // the oldest form
  EXPECT_EQ(scope.scope_parse_record(" 90 23 1 1 0 1 14 -3 2 14 0\r\n", 0, &s), 0);
  // Positions 20 apart lie about 3.6 apart in the file, so rounding to whole numbers cannot merge
  // two neighbours and each of them must come back exactly.
  for (int p = -500; p <= 500; p += 20) {
    scope.settings.x_position = p;
    ScopeSettings back;
    ASSERT_EQ(scope.scope_parse_record(scope.scope_format_record().c_str() + 2, 0, &back), 1);
    EXPECT_EQ(back.x_position, p);
  }
}

TEST(BodeRecord, OldFormsTakeTheStepTable) {
  BodeSettings s;
  // Old records name frequencies by step, three steps to a decade from 1 mHz at step 0: step 9 is
  // 1 Hz, 18 is 1 kHz, 27 is 1 MHz, and 39, ten decades above step 9, is 10 GHz. Mantissas are in
  // tenths, so 10 means 1.0.
  ASSERT_EQ(bode_parse_record("9 45 0 30 0 30 0 30 1 1 1\r\n", &s), 1);
  EXPECT_EQ(s.initial_mantissa, 10);
  EXPECT_EQ(s.initial_unit, 1);  // step 9 is 1 Hz
  EXPECT_EQ(s.final_mantissa, 10);
  EXPECT_EQ(s.final_unit, 0);  // outside the table: 1 mHz
  int m, u;
  bode_step_frequency(39, &m, &u);
  EXPECT_DOUBLE_EQ(bode_frequency(m, u), 10e9);
  bode_step_frequency(20, &m, &u);
  EXPECT_DOUBLE_EQ(bode_frequency(m, u), 5e3);
  ASSERT_EQ(bode_parse_old_record("18 27 3 2 2 1\r\n", &s), 1);
  EXPECT_DOUBLE_EQ(bode_frequency(s.initial_mantissa, s.initial_unit), 1e3);
  EXPECT_DOUBLE_EQ(bode_frequency(s.final_mantissa, s.final_unit), 1e6);
  EXPECT_EQ(s.linear[0], 3);
  EXPECT_EQ(bode_parse_old_record("18 27 3 2 2\r\n", &s), 0);

  BodePlotter b;
  // Setting a plain frequency splits it into mantissa and unit: 2000 Hz becomes 20 tenths of unit
  // 2, kHz.
  b.bode_set_param(3, 2000);
  EXPECT_EQ(b.settings.initial_unit, 2);
  EXPECT_EQ(b.settings.initial_mantissa, 20);
  double v;
  b.bode_get_param(3, &v);
  EXPECT_DOUBLE_EQ(v, 2000);
  // Parameter 1 is a whole-number choice passed as a double; 1.05 is taken as 1.
  b.bode_set_param(1, 1.05);
  EXPECT_EQ(b.settings.horizontal, 1);
  b.bode_set_param(1, 2);
  EXPECT_EQ(b.settings.horizontal, 2);
}

}  // namespace
