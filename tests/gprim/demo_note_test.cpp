// The player's notes in the editing mode: an editable text window that
// runs modally until it is closed and hands back its text and rect.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "gprim/core/messages.h"
#include "gprim/record/demo.h"
#include "gprim/record/demo_note.h"
#include "gprim/record/rec_file.h"
#include "gprim/startup/startup_state.h"
#include "gprim/textwin/xwin.h"
#include "platform/user_focus.h"
#include "tests/gprim/xpane_fixture.h"

namespace {

// Runs notes that block their caller until they close, so the user's part is queued with
// harness_script_push before the call and carried out while the note is open. The steps find the
// note's window among the root's children and type into it or close it. The last test reaches the
// same note through the recorder's hook and reads the result from the file.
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
    // Posted, not sent, so the script step returns before the window goes away.
    PostMessageA(w[0]->hwnd, WM_CLOSE, 0, 0);
  }
};

TEST_F(NoteEditing, ANoteIsEditedUntilItsWindowIsClosed) {
  harness_script_push([] { harness_type(" there"); });
  harness_script_push([] {
    XPane* pane = xwin_pane(windows().at(0));
    ASSERT_NE(pane, nullptr);
    // The note takes the focus by itself; the typed text reached it without a click.
    EXPECT_TRUE(is_focus(pane));
    close_note();
  });
  const Rect at{100, 200, 160, 60};
  // The typed " there" lands after "Hello", so editing starts at the end of the text.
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

TEST_F(NoteEditing, TheNoteKeyWritesANewNoteIntoTheRecording) {
  const std::string file = ::testing::TempDir() + "note_key_" + std::to_string(getpid()) + ".rec";
  ASSERT_TRUE(demo_record(file.c_str()));
  harness_key(VK_F11, HARNESS_CTRL);
  harness_script_push([] { harness_type("hi"); });
  harness_script_push([] { close_note(); });
  harness_script_push([] {
    // The keyboard goes back to the main window so that Escape reaches the recorder and ends the
    // recording.
    SetFocus(main_window());
    harness_key(VK_ESCAPE);
  });
  // The limit makes a recording that does not end fail the test instead of hanging it.
  for (int i = 0; i < 200 && demo_mode() == 1; ++i) {
    Event ev;
    i_get_hook()(&ev, 0);
  }
  ASSERT_EQ(demo_mode(), 0);
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  remove(file.c_str());
  // One record and two bytes of text: the note key, the typed letters and Escape leave no records
  // of their own.
  ASSERT_EQ(b.size(), size_t(REC_HEADER_SIZE + REC_RECORD_SIZE + 2));
  RecRecord note = rec_decode(b.data() + REC_HEADER_SIZE);
  EXPECT_EQ(note.type, REC_NOTE);
  EXPECT_EQ(note.detail, 2);
  EXPECT_EQ(std::string(b.end() - 2, b.end()), "hi");
  EXPECT_EQ(note.x, 20);  // the first note's place
  EXPECT_EQ(note.dx, 300);
}

}  // namespace
