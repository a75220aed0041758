// Message boxes: the answer hook, and a shown box answered from the keyboard
// and by the mouse in its own modal loop, with its owner disabled meanwhile.
#include "tests/platform/user_test_util.h"
#include "platform/user_hooks.h"
#include "platform/user_introspect.h"
#include "platform/user_msgbox.h"

namespace {

class MsgBoxTest : public UserTest {
 protected:
  HWND owner = nullptr;
  void SetUp() override {
    UserTest::SetUp();
    owner = make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480);
    pump();
  }
  // The box window while it runs (found among the top-level windows).
  static HWND find_box() {
    for (const UserWindowInfo& i : user_enum_windows())
      if (i.class_name == "#MessageBox") return i.hwnd;
    return nullptr;
  }
};

TEST_F(MsgBoxTest, AnswerHookAnswersWithoutShowing) {
  std::string seen_text, seen_caption;
  UINT seen_type = 0;
  user_set_message_box_answer([&](HWND o, const char* text, const char* caption, UINT type) {
    EXPECT_EQ(o, owner);
    seen_text = text;
    seen_caption = caption;
    seen_type = type;
    return IDNO;
  });
  EXPECT_EQ(MessageBoxA(owner, "Save changes?", "Circuit", MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(seen_text, "Save changes?");
  EXPECT_EQ(seen_caption, "Circuit");
  EXPECT_EQ(seen_type, (UINT)(MB_YESNO | MB_ICONQUESTION));
  // A hook answering 0 lets the box show; with nothing to answer it the
  // default button is taken.
  user_set_message_box_answer([](HWND, const char*, const char*, UINT) { return 0; });
  EXPECT_EQ(MessageBoxA(owner, "x", "y", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  user_set_message_box_answer(nullptr);
}

TEST_F(MsgBoxTest, EnterTakesTheDefaultAndTheOwnerIsDisabledMeanwhile) {
  bool owner_disabled = false;
  HWND box = nullptr;
  static std::vector<int> filter_codes;
  filter_codes.clear();
  HHOOK hook = SetWindowsHookExA(
      WH_MSGFILTER,
      [](int code, WPARAM, LPARAM) -> LRESULT {
        filter_codes.push_back(code);
        return 0;
      },
      nullptr, GetCurrentThreadId());
  harness_script_push([&] {
    box = find_box();
    owner_disabled = !IsWindowEnabled(owner);
    harness_key(VK_RETURN);
  });
  EXPECT_EQ(MessageBoxA(owner, "Replace the file?", "Save", MB_YESNO | MB_DEFBUTTON2), IDNO);
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(box);
  EXPECT_TRUE(owner_disabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindow(box));
  EXPECT_FALSE(filter_codes.empty());
  for (int c : filter_codes) EXPECT_EQ(c, MSGF_DIALOGBOX);
  EXPECT_EQ(GetFocus(), owner);  // given back
}

TEST_F(MsgBoxTest, EscapeLettersTabAndTheMouse) {
  harness_script_push([] { harness_key(VK_ESCAPE); });
  EXPECT_EQ(MessageBoxA(owner, "Go on?", "t", MB_OKCANCEL), IDCANCEL);
  // Escape does nothing without a Cancel button; a letter picks its button.
  harness_script_push([] { harness_key(VK_ESCAPE); });
  harness_script_push([] { harness_key('Y'); });
  EXPECT_EQ(MessageBoxA(owner, "Really?", "t", MB_YESNO), IDYES);
  harness_script_push([] { harness_key(VK_TAB); });
  harness_script_push([] { harness_key(VK_RETURN); });
  EXPECT_EQ(MessageBoxA(owner, "Retry?", "t", MB_ABORTRETRYIGNORE), IDRETRY);
  // A click on the second button of OK / Cancel.
  harness_script_push([] {
    HWND box = find_box();
    ASSERT_TRUE(box);
    RECT c;
    GetClientRect(box, &c);
    POINT p{c.right / 2 + 40, c.bottom - 12 - 11};
    ClientToScreen(box, &p);
    harness_click(p.x, p.y);
  });
  EXPECT_EQ(MessageBoxA(owner, "Which?", "t", MB_OKCANCEL), IDCANCEL);
  // The close box answers like Escape.
  harness_script_push([] {
    HWND box = find_box();
    ASSERT_TRUE(box);
    PostMessageA(box, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(MessageBoxA(owner, "Close?", "t", MB_OK), IDOK);
}

}  // namespace
