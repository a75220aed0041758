// The text pane under injected keys and mouse input: typing in bursts,
// deleting keys, selection by Shift and the cursor keys and by dragging,
// the refused over-long insertion and the caret's blinking on the clock.
#include <string>

#include "tests/gprim/xpane_fixture.h"

namespace {

// Panes whose tab slot names the next pane of a ring.
XPane* next_in_ring = nullptr;
// Claims the Tab character (9) alone and names the pane to go to. Returning 0 declines the key,
// which leaves it to the pane's usual handling.
int ring_tab(XPane*, XPane** next, int key) {
  if (key != 9) return 0;
  *next = next_in_ring;
  return 1;
}
// The counting init comes first because it fills in the pane's default slots and the recording
// replace; the tab slot is then set on top, so these panes record their replacements too.
void ring_class_init(ClassRec* rec) {
  counting_class_init(rec);
  static_cast<XPaneClass*>(rec)->tab = ring_tab;
}
XPaneClass RingPane_class = {{{{&XPane_class, ring_class_init, sizeof(XPane), "RingPane", nullptr,
                                nullptr, nullptr, nullptr, 0},
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr},
                              nullptr,
                              nullptr,
                              nullptr},
                             nullptr,
                             nullptr,
                             nullptr};

// Typed characters are gathered and put in together, at most XPANE_BURST at a time. The 100
// characters here therefore arrive as one replacement of 64 and one of 36, not as 100 single ones.
TEST_F(XPaneTest, TypingOverSixtyFourCharactersComesInSeveralReplacements) {
  XPane* p = make("");
  xpane_select(p, {0, 0});
  std::string typed;
  for (int i = 0; i < 10; ++i) typed += "abcdefghi ";
  harness_type(typed);
  run();
  EXPECT_EQ(text(p), typed);
  ASSERT_EQ(replacements().size(), 2u);
  EXPECT_EQ(replacements()[0].size(), size_t(XPANE_BURST));
  EXPECT_EQ(replacements()[1].size(), typed.size() - XPANE_BURST);
  EXPECT_EQ(p->sel.start, int(typed.size()));
  EXPECT_EQ(p->sel.end, int(typed.size()));
  EXPECT_TRUE(p->flags & XP_CHANGED);
}

TEST_F(XPaneTest, DeletingKeysAndEnter) {
  struct Case {
    int caret;
    UINT key;
    const char* after;
    int caret_after;
  } cases[] = {
      {0, VK_BACK, "abc", 0},  // nothing before the caret
      {3, VK_BACK, "ab", 2},  //
      {0, VK_DELETE, "bc", 0},  //
      {3, VK_DELETE, "abc", 3},  // nothing after it
      {1, VK_RETURN, "a\nbc", 2},  // CR is a line feed
  };
  for (const Case& c : cases) {
    XPane* p = make("abc");
    xpane_select(p, {c.caret, c.caret});
    // The list is shared by all panes, so it is emptied to hold just what this case's key causes.
    replacements().clear();
    harness_key(c.key);
    run();
    EXPECT_EQ(text(p), c.after) << c.caret << " " << c.key;
    EXPECT_EQ(p->sel.start, c.caret_after) << c.caret << " " << c.key;
    // An unchanged text is not enough: a key with nothing to delete must not ask for a replacement
    // at all, not even an empty one.
    if (std::string(c.after) == "abc") {
      EXPECT_TRUE(replacements().empty());
    }
    o_free(p);
  }
}

TEST_F(XPaneTest, BackspaceAndTypingReplaceTheSelection) {
  XPane* p = make("hello world");
  xpane_select(p, {0, 6});
  harness_key(VK_BACK);
  run();
  EXPECT_EQ(text(p), "world");
  xpane_select(p, {0, 5});
  harness_type("there");
  run();
  EXPECT_EQ(text(p), "there");
}

TEST_F(XPaneTest, ShiftAndCursorKeysSelect) {
  XPane* p = make("hello world");
  xpane_select(p, {0, 0});
  for (int i = 0; i < 5; ++i) harness_key(VK_RIGHT, HARNESS_SHIFT);
  run();
  EXPECT_EQ(selected(p), "hello");
  // The end that moves is the one the last key moved: the selection goes from 0 to 5 back to 0 to
  // 4, and the anchor at 0 stays.
  harness_key(VK_LEFT, HARNESS_SHIFT);
  run();
  EXPECT_EQ(selected(p), "hell");
  harness_key(VK_RIGHT);  // a plain key leaves an empty selection
  run();
  // The plain key starts from the moving end at 4 and steps to 5, where both ends then meet; that
  // is also the anchor for the Shift+End that follows.
  EXPECT_EQ(p->sel.start, 5);
  EXPECT_EQ(p->sel.end, 5);
  harness_key(VK_END, HARNESS_SHIFT);
  run();
  EXPECT_EQ(selected(p), " world");
  harness_key(VK_HOME);
  run();
  EXPECT_EQ(p->sel.start, 0);
  EXPECT_EQ(p->sel.end, 0);
}

TEST_F(XPaneTest, UpAndDownKeepTheColumn) {
  XPane* p = make("abcdef\nabcdef\nab");
  xpane_select(p, {3, 3});
  harness_key(VK_DOWN);
  run();
  // Column 3 of the second line, which starts at offset 7 after "abcdef" and its line feed: 7 + 3
  // = 10.
  EXPECT_EQ(p->sel.start, 10);
  harness_key(VK_DOWN);  // the short last line: its end
  run();
  EXPECT_EQ(p->sel.start, 16);
  harness_key(VK_UP, HARNESS_SHIFT);
  run();
  // Up starts from the end of the short line, column 2, so it lands on 7 + 2 = 9. The anchor stays
  // at 16, and start is the smaller offset although it is the end that moved.
  EXPECT_EQ(p->sel.start, 9);
  EXPECT_EQ(p->sel.end, 16);
}

TEST_F(XPaneTest, DraggingAndDoublePressesSelect) {
  XPane* p = make("hello world");
  POINT a = char_point(p, 0), b = char_point(p, 5);
  // Released 2 pixels short of the boundary after "hello", which still takes in the whole "o": a
  // point goes to the nearer boundary, not to the character it lies in.
  harness_drag(a.x, a.y, b.x - 2, b.y);
  run();
  EXPECT_TRUE(is_focus(p));
  EXPECT_EQ(selected(p), "hello");
  // Lets enough time pass that the next press counts as a new one and not as a follow-up to the
  // drag.
  harness_clock_advance(1000);
  POINT w = char_point(p, 8);
  harness_double_click(w.x, w.y);
  run();
  EXPECT_EQ(selected(p), "world");
  // A right press extends the selection from its far end.
  harness_clock_advance(1000);
  POINT s = char_point(p, 2);
  harness_click(s.x, s.y, USER_BUTTON_RIGHT);
  run();
  // The double press had selected 6 to 11. The right press at 2 lies before it, so the end at 11
  // stays and the start moves to 2.
  EXPECT_EQ(selected(p), "llo world");
}

TEST_F(XPaneTest, AnInsertionThatMakesTheTextTooLongIsRefusedWhole) {
  const int longest = XBLOCK_LIMIT - XBLOCK_STEP - 1;  // 0x7FDF
  std::string full(longest - 4, 'x');
  XPane* p = make(full.c_str());
  ASSERT_NE(p, nullptr);
  // The selection's 2 characters count as room: the text is 4 short of the longest, so up to 6 can
  // go in. The 13 of the first paste are too many and nothing is inserted, not even a part, while
  // the 6 of "abcdef" fill the text exactly.
  xpane_select(p, {10, 12});
  ASSERT_EQ(clip_put_text("a text of ten"), 1);
  xpane_edit_paste();
  EXPECT_EQ(text(p), full);
  EXPECT_EQ(p->sel.start, 10);
  EXPECT_EQ(p->sel.end, 12);
  // Up to the longest text still goes in.
  ASSERT_EQ(clip_put_text("abcdef"), 1);
  xpane_edit_paste();
  EXPECT_EQ(int(text(p).size()), longest);
  // At the longest text a typed character is refused in the same way as a paste.
  harness_type("z");
  run();
  EXPECT_EQ(int(text(p).size()), longest);
}

TEST_F(XPaneTest, TheCaretBlinksEveryHalfSecondOnTheClock) {
  XPane* p = make("abc");
  xpane_select(p, {1, 1});
  run();
  EXPECT_EQ(p->caret_shown, 1);
  // 600 ms is more than one half-second period but less than two, so one run toggles the caret
  // exactly once.
  harness_clock_advance(600);
  run();
  EXPECT_EQ(p->caret_shown, 0);
  harness_clock_advance(600);
  run();
  EXPECT_EQ(p->caret_shown, 1);
  // Just 200 ms after the last toggle nothing may change yet.
  harness_clock_advance(200);
  run();
  EXPECT_EQ(p->caret_shown, 1);
  // A key shows it again and restarts the count.
  harness_clock_advance(600);
  run();
  EXPECT_EQ(p->caret_shown, 0);
  harness_key(VK_RIGHT);
  run();
  EXPECT_EQ(p->caret_shown, 1);
  // A selection hides it; losing the focus deactivates the pane.
  xpane_select(p, {0, 2});
  EXPECT_EQ(p->caret_shown, 0);
  // With no focus anywhere the pane must stop being active, or it would go on showing a selection
  // or caret as if keys still reached it.
  focus_set(nullptr);
  EXPECT_EQ(p->active, 0);
}

TEST_F(XPaneTest, ALongWordBreaksAtTheWidthWhileTyping) {
  // The pane is 60 wide, too narrow for 26 letters without a space, so the word has to be broken
  // between characters.
  XPane* p = make("", {20, 300, 60, 120});
  xpane_select(p, {0, 0});
  harness_type("abcdefghijklmnopqrstuvwxyz");
  run();
  EXPECT_GT(xpane_count_lines(p), 1);
  // A break inside a word must leave at least one character on each line; an empty line here would
  // mean that the layout made no progress.
  for (const XLine& line : p->layout->lines) EXPECT_GT(line.length, 0);
}

TEST_F(XPaneTest, ACloneHasItsOwnTextAndTheSettings) {
  XPane* p = make("one two three", {20, 300, 50, 120});
  p->alignment = 2;
  xpane_layout(p);
  auto* c = static_cast<XPane*>(o_copy(p));
  ASSERT_NE(c, nullptr);
  // The copy needs its own text block: a shared one would let the edit below show in both panes
  // and would be freed twice.
  EXPECT_NE(c->text, p->text);
  EXPECT_EQ(text(c), text(p));
  EXPECT_EQ(c->font, p->font);
  EXPECT_EQ(c->max_w, p->max_w);
  EXPECT_EQ(c->alignment, 2);
  // Equal line counts show that the narrow width and the font took effect in the copy's own line
  // table.
  EXPECT_EQ(xpane_count_lines(c), xpane_count_lines(p));
  xpane_select(c, {0, 3});
  xpane_replace(c, "1");
  EXPECT_EQ(text(c), "1 two three");
  EXPECT_EQ(text(p), "one two three");
  o_free(c);
}

TEST_F(XPaneTest, TabPutsTheTypingInAndMovesToTheNextPaneWithItsTextSelected) {
  Rect ra{20, 300, 200, 40}, rb{20, 200, 200, 40};
  auto* a = xpane_create(&RingPane_class, a_root_area(), &ra, "");
  auto* b = xpane_create(&RingPane_class, a_root_area(), &rb, "second");
  ASSERT_TRUE(a && b);
  // These panes do not come from make(), so the font is set by hand before they are shown.
  a->font = b->font = font;
  a_show(a);
  a_show(b);
  next_in_ring = b;
  xpane_select(a, {0, 0});
  // The tab arrives while "xy" may still be waiting in a burst. The typing has to go into the
  // first pane before the focus moves, or it would be lost or end up in the second.
  harness_type("xy\t");
  run();
  EXPECT_EQ(text(a), "xy");
  EXPECT_TRUE(is_focus(b));
  EXPECT_EQ(selected(b), "second");
  EXPECT_EQ(a->active, 0);
  // Home, which the tab slot declines, is a cursor key.
  next_in_ring = nullptr;
  harness_key(VK_HOME);
  run();
  EXPECT_EQ(b->sel.start, 0);
  EXPECT_EQ(b->sel.end, 0);
}

}  // namespace
