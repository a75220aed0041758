// The circuit description: the L records written and read back (inner
// quotes, a second "L 0", lines longer than a record holds), its lines,
// and its window on the toolkit's main window (made once, its text taken
// in, changes marking the circuit modified, closing keeping the text).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/circuit/app_services.h"
#include "app/description/description.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/program/sim_control.h"
#include "gprim/textwin/xwin.h"
#include "tests/gprim/main_window_fixture.h"

namespace {

std::string written() {
  FILE* f = std::tmpfile();
  EXPECT_EQ(write_description_records(f), 1);
  std::string s;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
  std::fclose(f);
  return s;
}

// Reads the records of the text (each after its letter) as the record loop does.
int read_all(const std::string& text) {
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  int ok = 1;
  while (ok) {
    int c = read_record_letter(f);
    if (c == 0) break;
    ok = c == 'L' ? read_description_record(f) : 0;
  }
  std::fclose(f);
  return ok;
}

std::string text() {
  const char* t = description_text();
  return t ? t : "<none>";
}

class DescriptionRecords : public ::testing::Test {
 protected:
  void SetUp() override { clear_description(); }
  void TearDown() override { clear_description(); }
};

TEST_F(DescriptionRecords, ThreeLinesRoundTrip) {
  ASSERT_TRUE(set_description_text("first\r\nsecond \"quoted\" part\"\r\n"));
  const std::string out = written();
  EXPECT_EQ(out, "L 0 \"first\"\r\nL 1 \"second \"quoted\" part\"\"\r\nL 2 \"\"\r\n");
  clear_description();
  ASSERT_EQ(read_all(out), 1);
  EXPECT_EQ(text(), "first\r\nsecond \"quoted\" part\"\r\n");
  EXPECT_EQ(written(), out);
}

TEST_F(DescriptionRecords, LinesAreStoredInTheOemCharacterSet) {
  ASSERT_TRUE(set_description_text("caf\xe9"));  // e acute in the program's set
  const std::string out = written();
  EXPECT_EQ(out, "L 0 \"caf\x82\"\r\n");
  clear_description();
  ASSERT_EQ(read_all(out), 1);
  EXPECT_EQ(text(), "caf\xe9");
}

TEST_F(DescriptionRecords, ReadingRules) {
  struct Case {
    const char* records;
    const char* text;
  } cases[] = {
      // Everything up to the first quote goes; a final quote goes.
      {"L 0 x\"a\"b\"\r\n", "a\"b"},
      {"L 0 \"no end\r\n", "no end"},
      {"L 0 no quote\r\n", ""},
      // A second description replaces the first.
      {"L 0 \"old\"\r\nL 1 \"older\"\r\nL 0 \"new\"\r\n", "new"},
      {"L 0 \"a\"\r\nL 5 \"b\"\r\n", "a\r\nb"},
  };
  for (const Case& c : cases) {
    clear_description();
    ASSERT_EQ(read_all(c.records), 1) << c.records;
    EXPECT_EQ(text(), c.text) << c.records;
  }
  EXPECT_EQ(read_all("L x\r\n"), 0);  // no line number
}

TEST_F(DescriptionRecords, LongLinesAreSplitNeverCut) {
  const std::string line = std::string(DESCRIPTION_LINE_MAX, 'a') + std::string(10, 'b');
  ASSERT_TRUE(set_description_text(line.c_str()));
  const std::string out = written();
  EXPECT_EQ(out, "L 0 \"" + std::string(DESCRIPTION_LINE_MAX, 'a') + "\"\r\nL 1 \"" +
                     std::string(10, 'b') + "\"\r\n");
  clear_description();
  // A longer line of another writer keeps its rest on a line of its own.
  ASSERT_EQ(read_all("L 0 \"" + line + "\"\r\n"), 1);
  EXPECT_EQ(text(), std::string(DESCRIPTION_LINE_MAX, 'a') + "\r\n" + std::string(10, 'b'));
  EXPECT_EQ(description_line_count(), 2);
  char buf[8];
  ASSERT_TRUE(description_line(buf, sizeof buf, 1));
  EXPECT_STREQ(buf, "bbbbbbb");  // cut to the buffer
  EXPECT_FALSE(description_line(buf, sizeof buf, 2));
}

// Through the record layer: the circuit's records hold the description,
// which comes back from them, and a second save gives the same text.
TEST_F(DescriptionRecords, TheCircuitsRecordsCarryTheDescription) {
  description_fill_services(&app_services);
  Rect r{0, 0, 100, 100};
  Area* circuit = a_create(&Area_class, nullptr, &r);
  ASSERT_NE(circuit, nullptr);
  set_circuit_workspace(circuit);
  auto save = [&] {
    char* buf = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&buf, &size);
    EXPECT_EQ(WriteWindowRecords(circuit, f), 1);
    std::fclose(f);
    std::string out(buf, size);
    std::free(buf);
    return out;
  };
  ASSERT_TRUE(set_description_text("A \"quoted\" note\r\nline two"));
  const std::string first = save();
  EXPECT_NE(first.find("L 0 \"A \"quoted\" note\"\r\nL 1 \"line two\"\r\n"), std::string::npos)
      << first;
  clear_description();
  FILE* f = fmemopen(const_cast<char*>(first.data()), first.size(), "rb");
  ASSERT_EQ(read_records(circuit, f, nullptr, CIRCUIT_FORM_PLAIN), 1);
  std::fclose(f);
  EXPECT_EQ(text(), "A \"quoted\" note\r\nline two");
  EXPECT_EQ(save(), first);
  set_circuit_workspace(nullptr);
  o_free(circuit);
}

TEST_F(DescriptionRecords, AnEmptyDescriptionWritesNothing) {
  EXPECT_TRUE(description_is_empty());
  EXPECT_EQ(written(), "");
  EXPECT_EQ(description_line_count(), 0);
}

class DescriptionWindow : public ToolkitMainWindow {
 protected:
  void SetUp() override {
    ToolkitMainWindow::SetUp();
    description_fill_services(&app_services);
    clear_description();
    set_circuit_modified(0);
  }
  void TearDown() override {
    clear_description();
    set_circuit_modified(0);
    ToolkitMainWindow::TearDown();
  }
  static void type_into(Window* w, const char* s) {
    XPane* pane = xwin_pane(w);
    ASSERT_NE(pane, nullptr);
    xpane_select_all(pane);
    xpane_replace(pane, s);
  }
};

TEST_F(DescriptionWindow, TheWindowShowsTheTextAndGivesItBack) {
  ASSERT_TRUE(set_description_text("one\r\ntwo"));
  ASSERT_EQ(show_description(), 1);
  Window* w = description_window();
  ASSERT_NE(w, nullptr);
  EXPECT_STREQ(xpane_get_text(xwin_pane(w)), "one\ntwo");
  EXPECT_EQ(app_services.description_shown(), 1);
  ASSERT_EQ(show_description(), 1);  // again: the same window
  EXPECT_EQ(description_window(), w);
  // Unchanged, nothing is marked, once the rectangle is remembered.
  take_description(w);
  set_circuit_modified(0);
  check_description_changed();
  EXPECT_EQ(circuit_modified(), 0);
  type_into(w, "three\nfour");
  check_description_changed();
  EXPECT_EQ(circuit_modified(), 1);
  // The record writer takes the shown window's text first.
  EXPECT_STREQ(app_services.description_text(), "three\r\nfour");
  // An emptied window writes no record.
  type_into(w, "");
  EXPECT_EQ(written(), "");
  // Closing keeps the text and forgets the window.
  type_into(w, "five");
  w->close->close(w, nullptr);
  EXPECT_EQ(description_window(), nullptr);
  EXPECT_EQ(text(), "five");
  EXPECT_EQ(app_services.description_shown(), 0);
}

TEST_F(DescriptionWindow, TheWindowStateRoundTripsAndClearingForgetsAll) {
  Rect r{30, 40, 300, 120};
  set_description_window_state(&r, 1);
  Window* w = description_window();
  ASSERT_NE(w, nullptr);
  Rect got;
  int shown = 0;
  description_window_state(&got, &shown);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(got.w, 300);
  set_description_window_state(&got, 0);
  description_window_state(&got, &shown);
  EXPECT_EQ(shown, 0);
  clear_description();
  EXPECT_EQ(description_window(), nullptr);
  description_window_state(&got, &shown);
  EXPECT_EQ(got.w, 0);
  EXPECT_TRUE(description_is_empty());
}

}  // namespace
