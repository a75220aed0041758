// The colour dialog driven by injected clicks and keys: the initial swatch
// from CC_RGBINIT, a click on a swatch, the arrow keys, cancel, the hook,
// and the harness's answers.
#include "platform/comdlg_color.h"
#include "tests/platform/comdlg_test_util.h"
#include "tests/platform/dialog_test_util.h"

namespace {

// Runs ChooseColorA against sixteen known colours while queued scripts click and press keys in the
// open dialog. Scripts are pushed before the call, because it does not return until the dialog
// closes. The same structure serves successive calls, so the colour one call returns is where the
// next one starts. Answers queued in the harness take the place of the dialog altogether.
class ColourDialogTest : public DialogFixture {
 protected:
  COLORREF custom[16];
  CHOOSECOLORA cc{};
  void SetUp() override {
    DialogFixture::SetUp();
    // Each colour differs from its neighbours, so a result identifies its swatch. Swatch 4 is
    // RGB(64, 191, 100), at most 2 away per channel from the colour asked for in the first test.
    for (int i = 0; i < 16; i++) custom[i] = RGB(i * 16, 255 - i * 16, 100);
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_ENABLEHOOK;
    cc.lpfnHook = test_hook;
    hook_seen() = HookSeen{};
  }
  // Aims at the middle of a cell in a grid of 8 columns and 2 rows: 9 gives column 1, row 1. The
  // point is made in client coordinates and must be converted, as clicks are injected in screen
  // coordinates.
  static void click_swatch(int i) {
    HWND grid = GetDlgItem(dialog(), kColourGridId);
    RECT c;
    GetClientRect(grid, &c);
    POINT p{(i % 8) * (c.right / 8) + c.right / 16, (i / 8) * (c.bottom / 2) + c.bottom / 4};
    ClientToScreen(grid, &p);
    harness_click(p.x, p.y);
  }
};

TEST_F(ColourDialogTest, InitialSwatchClickArrowsAndCancel) {
  cc.rgbResult = RGB(66, 190, 98);  // nearest to swatch 4
  harness_script_push([] { harness_key(VK_RETURN); });
  ASSERT_TRUE(ChooseColorA(&cc));
  EXPECT_EQ(cc.rgbResult, custom[4]);
  EXPECT_EQ(hook_seen().init_param, (LPARAM)&cc);

  harness_script_push([] { click_swatch(9); });
  harness_script_push([] { click_on(GetDlgItem(dialog(), IDOK)); });
  ASSERT_TRUE(ChooseColorA(&cc));
  EXPECT_EQ(cc.rgbResult, custom[9]);

  // The grid has the focus first; arrows move the choice and wrap.
  harness_script_push([] { harness_key(VK_UP); });
  // The dialog opened on swatch 9, the previous result. Up leads to 1 and left to 0.
  harness_script_push([] { harness_key(VK_LEFT); });
  harness_script_push([] { harness_key(VK_RETURN); });
  ASSERT_TRUE(ChooseColorA(&cc));
  EXPECT_EQ(cc.rgbResult, custom[0]);

  harness_script_push([] { click_swatch(15); });
  harness_script_push([] { harness_key(VK_ESCAPE); });
  EXPECT_FALSE(ChooseColorA(&cc));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // The click on swatch 15 changed only the dialog's own choice, which cancelling drops.
  EXPECT_EQ(cc.rgbResult, custom[0]);
  EXPECT_EQ(dialog(), nullptr);
}

TEST_F(ColourDialogTest, HarnessAnswersAndBadCalls) {
  harness_comdlg_choose_colour(RGB(1, 2, 3));
  harness_comdlg_cancel_next();
  EXPECT_TRUE(ChooseColorA(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
  EXPECT_FALSE(ChooseColorA(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
  ASSERT_EQ(harness_comdlg_log().size(), 2u);
  EXPECT_EQ(harness_comdlg_log()[1].kind, ComdlgKind::Colour);
  cc.lStructSize = 36;
  EXPECT_FALSE(ChooseColorA(&cc));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
}

}  // namespace
