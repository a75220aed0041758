// The text pane's clipboard commands through the toolkit's clipboard, the
// undo and redo of a cut, and when each edit command is enabled.
#include <string>

#include "gprim/core/messages.h"
#include "messages/env_msg.h"
#include "tests/gprim/xpane_fixture.h"

namespace {

// Runs the edit commands on the pane that has the focus and compares three things afterwards: the
// pane's text, the clipboard's text and the pending undo step. The commands take no pane argument,
// so a test first calls xpane_select, which also gives the pane the focus. Undo and redo share one
// pending step: running it swaps its label between "Undo Cut" and "Redo Cut".
class XPaneClipboard : public XPaneTest {
 protected:
  void SetUp() override {
    XPaneTest::SetUp();
    toolkit_msgs = m_load_file(VYR_SOURCE_DIR "/data/env.msg");
    ASSERT_NE(toolkit_msgs, nullptr);
  }
  // The base class clears the undo step and takes the window down first, while the messages are
  // still loaded; they are freed last and the shared pointer is reset for the next test.
  void TearDown() override {
    XPaneTest::TearDown();
    m_free(toolkit_msgs);
    toolkit_msgs = nullptr;
  }
  static std::string undo_label() { return undo_pending() ? undo_pending()->text : "<none>"; }
};

TEST_F(XPaneClipboard, CutAndPasteRoundTrip) {
  XPane* p = make("hello world");
  xpane_select(p, {0, 6});
  xpane_edit_cut();
  EXPECT_EQ(text(p), "world");
  EXPECT_EQ(clipboard(), "hello ");
  xpane_select(p, {5, 5});
  xpane_edit_paste();
  EXPECT_EQ(text(p), "worldhello ");
  // The caret ends up behind the pasted text: 5 + 6 characters.
  EXPECT_EQ(p->sel.start, 11);
  // Copy leaves the text alone.
  xpane_select(p, {0, 5});
  xpane_edit_copy();
  EXPECT_EQ(clipboard(), "world");
  EXPECT_EQ(text(p), "worldhello ");
}

TEST_F(XPaneClipboard, PastedLineEndsOfOtherProgramsBecomeLineFeeds) {
  XPane* p = make("");
  xpane_select(p, {0, 0});
  // A CR LF pair must give one line feed, not two, and a lone CR gives one as well; otherwise the
  // count below would not be 3 lines.
  harness_clipboard_other_program_puts("one\r\ntwo\rthree");
  xpane_edit_paste();
  EXPECT_EQ(text(p), "one\ntwo\nthree");
  EXPECT_EQ(xpane_count_lines(p), 3);
}

TEST_F(XPaneClipboard, ACutIsUndoneAndRedone) {
  XPane* p = make("hello world");
  xpane_select(p, {6, 11});
  xpane_edit_cut();
  EXPECT_EQ(text(p), "hello ");
  EXPECT_EQ(undo_label(), "Undo Cut");
  // The clipboard changing in between does not change what comes back.
  ASSERT_EQ(clip_put_text("other"), 1);
  // Undoing puts the text back from the step's own copy, not from the clipboard, and selects it
  // again.
  undo_run();
  EXPECT_EQ(text(p), "hello world");
  EXPECT_EQ(selected(p), "world");
  EXPECT_EQ(undo_label(), "Redo Cut");
  undo_run();
  EXPECT_EQ(text(p), "hello ");
  // Redoing is a full cut: it puts "world" on the clipboard again, over the "other" placed there
  // meanwhile.
  EXPECT_EQ(clipboard(), "world");
  EXPECT_EQ(undo_label(), "Undo Cut");
  undo_run();
  EXPECT_EQ(text(p), "hello world");
}

TEST_F(XPaneClipboard, ClearDropsTheUndoStepAndDestroyingThePaneToo) {
  XPane* p = make("hello world");
  xpane_select(p, {0, 6});
  xpane_edit_cut();
  ASSERT_NE(undo_pending(), nullptr);
  xpane_select(p, {0, 2});
  xpane_edit_clear();
  EXPECT_EQ(text(p), "rld");
  EXPECT_EQ(undo_pending(), nullptr);
  // Clear deletes "wo" without touching the clipboard, which still holds the text of the earlier
  // cut.
  EXPECT_EQ(clipboard(), "hello ");
  xpane_select(p, {0, 1});
  xpane_edit_cut();
  ASSERT_NE(undo_pending(), nullptr);
  // The pending step belongs to this pane, so it has to go with it; a later undo_run would
  // otherwise work on a freed pane.
  o_free(p);
  EXPECT_EQ(undo_pending(), nullptr);
}

TEST_F(XPaneClipboard, WhichCommandsAreEnabled) {
  const XEditCommand all[] = {XEDIT_CUT, XEDIT_COPY, XEDIT_PASTE, XEDIT_CLEAR, XEDIT_SELECT_ALL};
  struct Case {
    bool focused;
    bool selection;
    bool clip_text;
    // In the order of all[]: cut, copy, paste, clear, select all. Without the focus everything is
    // off, even with text on the clipboard. Cut, copy and clear need a selection, paste needs
    // clipboard text, and select all needs just the focus.
    int expected[5];
  } cases[] = {
      {false, false, true, {0, 0, 0, 0, 0}}, {true, false, false, {0, 0, 0, 0, 1}},
      {true, false, true, {0, 0, 1, 0, 1}},  {true, true, false, {1, 1, 0, 1, 1}},
      {true, true, true, {1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    XPane* p = make("some text");
    // Empties the clipboard so that text put there for an earlier case does not enable paste in
    // this one.
    harness_clipboard_reset();
    if (c.clip_text) {
      ASSERT_EQ(clip_put_text("x"), 1);
    }
    if (c.focused) xpane_select(p, c.selection ? XRange{0, 4} : XRange{2, 2});
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(xpane_edit_enabled(all[i]), c.expected[i])
          << c.focused << c.selection << c.clip_text << " command " << i;
    }
    o_free(p);
  }
}

TEST_F(XPaneClipboard, SelectAllTakesTheWholeText) {
  XPane* p = make("two\nlines");
  xpane_select(p, {1, 1});
  xpane_edit_select_all();
  EXPECT_EQ(selected(p), "two\nlines");
}

}  // namespace
