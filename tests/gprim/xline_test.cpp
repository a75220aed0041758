// One-line fields on the main window: typing in insert and overwrite mode,
// the deleting keys with and without a fill character, the allowed
// characters, moving between fields (Tab wraps, Up and Down do not), the
// width that follows the text, a press placing the cursor, and the misuse
// that stops the program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gprim/area/event.h"
#include "gprim/draw/font.h"
#include "gprim/draw/font_file.h"
#include "gprim/focus/focus.h"
#include "gprim/xline/xline.h"
#include "platform/harness/harness_clock.h"
#include "tests/gprim/internal_error_check.h"
#include "tests/gprim/main_window_fixture.h"

namespace {

constexpr int KEY_BACKSPACE = 8, KEY_TAB = 9, KEY_SHIFT_TAB = 0x209;
constexpr int KEY_END = 0x123, KEY_HOME = 0x124, KEY_LEFT = 0x125, KEY_UP = 0x126;
constexpr int KEY_RIGHT = 0x127, KEY_DOWN = 0x128, KEY_DELETE = 0x12E;

class XlineTest : public ToolkitMainWindow {
 protected:
  Font* font = nullptr;
  Area* face = nullptr;

  void SetUp() override {
    ToolkitMainWindow::SetUp();
    FILE* f = fopen(VYR_BINARY_DIR "/data/vyr.fnt", "rb");
    ASSERT_NE(f, nullptr);
    font = f_load(f);
    fclose(f);
    ASSERT_NE(font, nullptr);
    face = area(a_root_area(), 10, 10, 400, 300);
  }
  void TearDown() override {
    if (face) o_free(face);
    free_default_xcursor();
    ToolkitMainWindow::TearDown();
    f_free(font);
  }

  // A field of max characters at row i of the face, holding text.
  Xline* make(const char* text, int max = 8, int row = 0) {
    const int cw = font->width;
    Rect r{20, 250 - 20 * row, cw * max, font->height};
    Xline* l = create_xline(&Xline_class, face, &r, 5, 2, max, nullptr, 1, font);
    EXPECT_NE(l, nullptr);
    if (l) set_xline_text(l, text);
    return l;
  }
  // The field takes the focus with the cursor at the column.
  static void at(Xline* l, int column) { xline_set(l, -1, column); }
  static int key(Xline* l, int code) {
    Event ev{};
    ev.type = E_KEY;
    ev.detail = int16_t(code);
    return xline_event(l, &ev);
  }
  static void type(Xline* l, const std::string& s) {
    for (char c : s) key(l, (unsigned char)c);
  }
  static std::string text(Xline* l) { return get_xline_text(l); }
  static int column(Xline* l) { return xline_cursor_column(l); }
};

TEST_F(XlineTest, TypingInsertsOrOverwritesAndAFullFieldDropsItsLastCharacter) {
  struct Case {
    const char* before;
    int at;
    bool insert;
    const char* typed;
    const char* after;
    int column_after;
  } cases[] = {
      {"abcdefgh", 2, true, "x", "abxcdefg", 3},  // full: the last character goes
      {"abc", 3, true, "de", "abcde", 5},  // appending
      {"abcdefgh", 7, true, "x", "abcdefgx", 7},  // the last column overwrites, cursor stays
      {"abcdefgh", 1, false, "xy", "axydefgh", 3},  // overwrite mode
      {"", 0, true, "12345678", "12345678", 7},  // the cursor stops at the last column
  };
  for (const Case& c : cases) {
    Xline* l = make(c.before);
    if (!c.insert) l->flags &= ~XL_INSERT;
    at(l, c.at);
    type(l, c.typed);
    EXPECT_EQ(text(l), c.after) << c.before << " + " << c.typed;
    EXPECT_EQ(column(l), c.column_after) << c.before << " + " << c.typed;
    o_free(xline_margin(l));
  }
}

TEST_F(XlineTest, DeletingKeysShiftTheRestAndLetTheFillCharacterIn) {
  struct Case {
    const char* before;
    char fill;
    int at;
    int code;
    const char* after;
    int column_after;
  } cases[] = {
      {"abcd", 0, 0, KEY_BACKSPACE, "abcd", 0},  // nothing before column 0
      {"abcd", 0, 2, KEY_BACKSPACE, "acd", 1},         {"abcd", 0, 1, KEY_DELETE, "acd", 1},
      {"xx01xxxx", 'x', 2, KEY_DELETE, "xx1xxxxx", 2}, {"0101", '0', 4, KEY_BACKSPACE, "0100", 3},
  };
  for (const Case& c : cases) {
    Xline* l = make(c.before);
    l->fill = uint8_t(c.fill);
    at(l, c.at);
    EXPECT_EQ(key(l, c.code), 1);
    EXPECT_EQ(text(l), c.after) << c.before;
    EXPECT_EQ(column(l), c.column_after) << c.before;
    EXPECT_TRUE(l->cursor->shown);
    o_free(xline_margin(l));
  }
}

TEST_F(XlineTest, CursorKeysStayInsideTheText) {
  Xline* l = make("abcd");
  at(l, 0);
  const struct {
    int code;
    int column;
  } steps[] = {{KEY_LEFT, 0}, {KEY_RIGHT, 1}, {KEY_END, 3}, {KEY_RIGHT, 3}, {KEY_HOME, 0}};
  for (auto s : steps) {
    EXPECT_EQ(key(l, s.code), 1);
    EXPECT_EQ(column(l), s.column) << s.code;
  }
}

TEST_F(XlineTest, OnlyAllowedCharactersAreTakenAndSpaceStepsOverFilledCells) {
  Xline* l = make("xxxxxxxx");
  ASSERT_TRUE(set_xline_allowed(l, "01x"));
  l->fill = 'x';
  l->flags &= ~XL_INSERT;
  at(l, 0);
  EXPECT_EQ(key(l, '2'), 0);  // refused: handed on
  EXPECT_EQ(text(l), "xxxxxxxx");
  EXPECT_EQ(key(l, '1'), 1);
  EXPECT_EQ(key(l, ' '), 1);  // no spaces here: the cursor moves on
  EXPECT_EQ(key(l, '0'), 1);
  EXPECT_EQ(text(l), "1x0xxxxx");
  EXPECT_EQ(column(l), 3);
}

TEST_F(XlineTest, TabWrapsAndUpDownStopAtTheEnds) {
  // Made in this order: the order of the fields.
  Xline* a = make("aaaa", 8, 0);
  Xline* b = make("bb", 8, 1);
  Xline* c = make("cccccc", 8, 2);
  at(c, 5);
  EXPECT_EQ(key(c, KEY_TAB), 1);  // from the last to the first
  EXPECT_TRUE(xcursor_in(a->cursor, a));
  EXPECT_EQ(column(a), 0);
  EXPECT_TRUE(is_focus(a));
  EXPECT_EQ(key(a, KEY_SHIFT_TAB), 1);
  EXPECT_TRUE(xcursor_in(c->cursor, c));
  at(c, 5);
  EXPECT_EQ(key(c, KEY_UP), 1);  // the same column, at most the text's end
  EXPECT_TRUE(xcursor_in(b->cursor, b));
  EXPECT_EQ(column(b), 2);
  EXPECT_EQ(key(b, KEY_DOWN), 1);
  EXPECT_EQ(key(c, KEY_DOWN), 1);  // no field below: nothing moves
  EXPECT_TRUE(xcursor_in(c->cursor, c));
  EXPECT_TRUE(c->cursor->shown);
  at(c, 7);
  EXPECT_EQ(column(c), 6);
  type(c, "de");  // to the last column, then a space goes on to the next field
  EXPECT_EQ(text(c), "ccccccde");
  EXPECT_EQ(key(c, ' '), 1);
  EXPECT_TRUE(xcursor_in(a->cursor, a));
  EXPECT_EQ(column(a), 0);
}

TEST_F(XlineTest, TheFieldIsAsWideAsItsTextAndAPressPlacesTheCursor) {
  const int cw = font->width;
  Rect r{20, 100, 10 * cw, font->height};  // shows 10 of its 40 characters
  Xline* l = create_xline(&Xline_class, face, &r, 5, 2, 40, nullptr, 0, font);
  ASSERT_NE(l, nullptr);
  Area* pane = l->parent;
  set_xline_text(l, "abc");
  EXPECT_EQ(l->rect.w, pane->rect.w);  // never narrower than its pane
  std::string long_text(60, 'z');
  set_xline_text(l, long_text.c_str());
  EXPECT_EQ(text(l), std::string(40, 'z'));  // cut at the most it holds
  EXPECT_EQ(l->rect.w, 40 * cw);
  Event press{};
  press.type = E_LEFT_DOWN;
  press.x = 3 * cw + 1;
  EXPECT_EQ(xline_event(l, &press), 1);
  EXPECT_EQ(column(l), 3);
  EXPECT_TRUE(is_focus(l));
  EXPECT_EQ(key(l, KEY_END), 1);  // the field shifts so that the cursor shows
  EXPECT_LE(l->rect.x + 39 * cw + cw, pane->rect.w);
  EXPECT_GE(l->rect.x + 39 * cw, 0);
  hide_xcursor();
  EXPECT_FALSE(l->cursor->shown);
  EXPECT_EQ(key(l, 'q'), 0);  // a hidden cursor takes no keys
}

TEST_F(XlineTest, TheFocusedFieldsCursorBlinksAndStillTakesKeys) {
  harness_clock_install();
  Xline* l = make("ab");
  at(l, 1);
  Event tick{};
  tick.type = E_TICK;
  xline_event(l, &tick);
  EXPECT_TRUE(l->cursor->lit);  // too soon to blink
  harness_clock_advance(600);
  xline_event(l, &tick);
  EXPECT_FALSE(l->cursor->lit);
  EXPECT_TRUE(l->cursor->shown);
  EXPECT_EQ(key(l, KEY_LEFT), 1);  // a key shows it again
  EXPECT_TRUE(l->cursor->lit);
  EXPECT_EQ(column(l), 0);
  harness_clock_uninstall();
}

TEST_F(XlineTest, DestroyingAFieldTakesTheCursorOut) {
  Xline* l = make("ab");
  at(l, 1);
  Xcursor* c = l->cursor;
  o_free(xline_margin(l));
  EXPECT_EQ(c->line, nullptr);
  EXPECT_FALSE(c->shown);
}

TEST_F(XlineTest, MisuseStopsTheProgram) {
  Rect r{0, 0, 50, 10};
  expect_internal_error(
      [&] {
        create_xline(reinterpret_cast<XlineClass*>(&Area_class), face, &r, 1, 1, 8, nullptr, 0,
                     font);
      },
      "xline");
}

}  // namespace
