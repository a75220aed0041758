// The O records of the faces (read, applied and written back, with and
// without faces) and the multimeter settings dialog's refusals.
#include <cmath>
#include <cstdio>

#include "app/circuit/app_services.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "instruments/face_records.h"
#include "instruments/inst_face.h"
#include "instruments/instruments_init.h"
#include "instruments/meter_dialog.h"
#include "tests/instruments/face_fixture.h"

namespace {

// Follows a face's position record from its text through read_records or apply_face_record and
// back out of format_face_records, then tries the multimeter dialog's accept step. The record
// tests without faces install and remove the services themselves, while those with faces lean on
// the fixture. Records are kept between calls, so the test without faces clears them before and
// after. text_stream rewinds its temporary file so that reading starts at the first byte; the
// caller closes it, which also deletes it.
FILE* text_stream(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

TEST(FaceRecords, TheLetterAndThreeNumbers) {
  struct {
    const char* text;
    int ok, index, x, y, hidden;
  } cases[] = {
      {"M 120 45 0", 1, 0, 120, 45, 0},
      {"S -5 6 1", 1, 2, -5, 6, 1},
      {"T 1 2 0", 1, 6, 1, 2, 0},
      {"A 1 2 0", 1, 3, 1, 2, 0},
      {"X 1 2 3", 0, -1, 0, 0, 0},
      {"M 1 2", 0, 0, 0, 0, 0},
      {"", 0, -1, 0, 0, 0},
  };
  for (auto& c : cases) {
    int index = -1, x = 0, y = 0, hidden = 0;
    EXPECT_EQ(parse_face_record(c.text, &index, &x, &y, &hidden), c.ok) << c.text;
    // A refused record is judged by its return value alone; the other columns of its row are not
    // compared.
    if (!c.ok) continue;
    EXPECT_EQ(index, c.index) << c.text;
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(hidden, c.hidden);
  }
}

// Without faces (the driver) the records read are written back as they were.
TEST(FaceRecords, WithoutFacesTheRecordsRoundTrip) {
  app_install_services();
  ASSERT_EQ(instruments_install(), 1);
  clear_face_records();
  Rect r{0, 0, 1000, 1000};
  Area* ws = a_create(&Area_class, nullptr, &r);
  set_circuit_workspace(ws);
  const std::string records = "OM 120 45 0\r\nOS 5 6 1\r\nOW 300 10 0\r\n";
  // The $ line ends the records for the reader and is not part of what format_face_records
  // returns, so it is added here and left out of the comparison.
  FILE* f = text_stream(records + "$\r\n");
  EXPECT_EQ(read_records(ws, f, nullptr, CIRCUIT_FORM_PLAIN), 1);
  std::fclose(f);
  EXPECT_EQ(format_face_records(), records);
  FILE* bad = text_stream("OX 1 2 3\r\n$\r\n");
  EXPECT_EQ(read_records(ws, bad, nullptr, CIRCUIT_FORM_PLAIN), 0);
  std::fclose(bad);
  // The detail may be null, and building a std::string from null is undefined, so an empty text
  // takes its place.
  EXPECT_NE(std::string(read_error_detail() ? read_error_detail() : "").find("OX"),
            std::string::npos);
  clear_face_records();
  // The circuit lets go of the workspace before it is freed, so no pointer to the dead area stays
  // behind.
  set_circuit_workspace(nullptr);
  o_free(ws);
  instruments_uninstall();
}

using FaceRecordsShown = FaceDisplayTest;

TEST_F(FaceRecordsShown, AFaceRecordMovesAndShowsItsFaceAndIsWrittenBack) {
  ASSERT_EQ(load_instrument_files(a_root_area()), "");
  // Gives every face a known place and hides it, so that the checks below see the effect of the
  // two later records and not a default.
  for (int i = 0; i < 7; ++i) apply_face_record(i, 10 * i, 20, 1);
  apply_face_record(0, 120, 45, 0);
  apply_face_record(3, 200, 100, 1);
  Window* meter = face_window(instrument_face(0));
  ASSERT_NE(meter, nullptr);
  EXPECT_EQ(meter->rect.x, 120);
  EXPECT_EQ(meter->rect.y, 45);
  EXPECT_FALSE(meter->flags & A_HIDDEN);
  EXPECT_TRUE(face_window(instrument_face(3))->flags & A_HIDDEN);
  const std::string text = format_face_records();
  EXPECT_NE(text.find("OM 120 45 0\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("OA 200 100 1\r\n"), std::string::npos) << text;
  // One record per instrument: the oscilloscope's face in use only.
  int lines = 0;
  // Each record ends in one newline, so counting newlines counts records. The expanded
  // oscilloscope face would make an eighth.
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 7) << text;
  // A face is kept inside its parent.
  apply_face_record(1, -50, -60, 1);
  EXPECT_EQ(face_window(instrument_face(1))->rect.x, 0);
  // Reading the records back gives the same text.
  for (int i = 0; i < 7; ++i) apply_face_record(i, 0, 0, 1);
  // Steps record by record; at + 1 skips the leading O, since the parser starts at the instrument
  // letter. The last record must end in a newline too, or find gives npos and end + 1 wraps round
  // to 0.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    int index, x, y, hidden;
    ASSERT_TRUE(parse_face_record(text.c_str() + at + 1, &index, &x, &y, &hidden));
    apply_face_record(index, x, y, hidden);
    at = end + 1;
  }
  EXPECT_EQ(format_face_records(), text);
}

// ---- The multimeter settings dialog ----

TEST(MeterDialog, ValuesMustBeNumbersAboveZero) {
  // The values and units run in parallel over the four fields, and bad is the index of the refused
  // field. Unit 4 passes for field 1 but not for field 2, so the unit range depends on the field.
  // 1e999 overflows a double and is refused.
  struct {
    const char* values[4];
    int units[4];
    int ok, bad;
  } cases[] = {
      {{"1", "10", "1", "1"}, {1, 3, 1, 2}, 1, -1},
      {{"2.5", "1e3", "0.5", "3 "}, {0, 4, 3, 0}, 1, -1},
      {{"0", "10", "1", "1"}, {1, 3, 1, 2}, 0, 0},
      {{"1", "0", "1", "1"}, {1, 3, 1, 2}, 0, 1},  // a voltmeter shorting the circuit
      {{"1", "1", "-1", "1"}, {1, 3, 1, 2}, 0, 2},
      {{"1", "1", "1", "abc"}, {1, 3, 1, 2}, 0, 3},
      {{"1", "", "1", "1"}, {1, 3, 1, 2}, 0, 1},
      {{"1", "1e999", "1", "1"}, {1, 3, 1, 2}, 0, 1},
      {{"1", "1", "1", "1"}, {1, 3, 4, 2}, 0, 2},  // no fifth current unit
  };
  for (auto& c : cases) {
    MeterSettings s;
    s.values[0] = 7;
    const std::string texts[4] = {c.values[0], c.values[1], c.values[2], c.values[3]};
    int bad = -1;
    // Accepted rows carry -1 in bad, so the message falls back to index 0 instead of reading
    // before the array.
    EXPECT_EQ(meter_dialog_accept(texts, c.units, &s, &bad), c.ok)
        << c.values[c.bad < 0 ? 0 : c.bad];
    if (c.ok) {
      EXPECT_EQ(s.values[1], std::strtod(c.values[1], nullptr));
      EXPECT_EQ(s.units[3], c.units[3]);
    } else {
      EXPECT_EQ(bad, c.bad);
      EXPECT_EQ(s.values[0], 7);  // a refusal changes nothing
    }
  }
}

TEST(MeterDialog, UnitTextsUseTheOhmSign) {
  EXPECT_STREQ(meter_unit_text(METER_AMMETER_R, 1), "n\x81");
  EXPECT_STREQ(meter_unit_text(METER_VOLTMETER_R, 3), "G\x81");
  EXPECT_STREQ(meter_unit_text(METER_OHM_CURRENT, 1), "mA");
  EXPECT_STREQ(meter_unit_text(METER_DB_REFERENCE, 4), "");
}

}  // namespace
