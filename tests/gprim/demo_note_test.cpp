// The player's notes in the editing mode: an editable text window that
// runs modally until it is closed and hands back its text and rect.
#include <string>

#include "gprim/core/messages.h"
#include "gprim/record/demo_note.h"
#include "gprim/startup/startup_state.h"
#include "gprim/textwin/xwin.h"
#include "tests/gprim/xpane_fixture.h"

namespace {

class NoteEditing : public XPaneTest {
 protected:
  void SetUp() override {
    XPaneTest::SetUp();
    reg(WINDOW_CLASS_MAIN, WindowWndProc, sizeof(void*));
  }
  // The toolkit windows under the root.
  static std::vector<Window*> windows() {
    std::vector<Window*> out;
    for (Area* c = a_root_area()->children; c; c = static_cast<Area*>(c->next))
      if (win_is_a(c)) out.push_back(static_cast<Window*>(c));
    return out;
  }
  static void close_note() {
    auto w = windows();
    ASSERT_EQ(w.size(), 1u);
    PostMessageA(w[0]->hwnd, WM_CLOSE, 0, 0);
  }
};

TEST_F(NoteEditing, ANoteIsEditedUntilItsWindowIsClosed) {
  harness_script_push([] { harness_type(" there"); });
  harness_script_push([] {
    XPane* pane = xwin_pane(windows().at(0));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(is_focus(pane));
    close_note();
  });
  const Rect at{100, 200, 160, 60};
  NoteResult r = demo_show_note("Hello", at, true, ip_event);
  EXPECT_EQ(r.text, "Hello there");
  EXPECT_EQ(r.rect.x, at.x);
  EXPECT_EQ(r.rect.y, at.y);
  EXPECT_EQ(r.rect.w, at.w);
  EXPECT_EQ(r.rect.h, at.h);
  EXPECT_FALSE(r.escape);
  EXPECT_TRUE(windows().empty());
  EXPECT_EQ(i_get_hook(), nullptr);  // the reader's hook is back
}

TEST_F(NoteEditing, AShownNoteClosesOnAKeyAndKeepsItsText) {
  harness_script_push([] {
    ASSERT_EQ(windows().size(), 1u);
    harness_key(VK_SPACE);
  });
  NoteResult r = demo_show_note("Look\there", {100, 200, 160, 60}, false, ip_event);
  EXPECT_EQ(r.text, "Look\there");
  EXPECT_TRUE(windows().empty());
}

}  // namespace
