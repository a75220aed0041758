// Dialogs from the delivered resource file by name: the About box opens
// modally and modeless and closes; a name the file lacks gives -1 / NULL.
#include <cstdlib>
#include <string>
#include "platform/user_dialog_named.h"
#include "platform/user_resource.h"
#include "platform/user_resource_format.h"
#include "tests/platform/dialog_test_util.h"

namespace {

// Opens the resource file from the directory in VYR_DATA before each test and runs dialogs from it
// by name. A modal call returns only after EndDialog, so the click that ends it is queued as a
// script beforehand; the modeless dialog is destroyed by the test itself.
class NamedDialogTest : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    const char* data = std::getenv("VYR_DATA");
    // Without the variable SetUp fails and the test body is skipped; TearDown still runs.
    ASSERT_TRUE(data);
    ASSERT_EQ(user_resource_open((std::string(data) + "/" + RESOURCE_FILE_NAME).c_str()), "");
  }
  void TearDown() override {
    user_resource_close();
    DialogFixture::TearDown();
  }
};

INT_PTR CALLBACK about_proc(HWND h, UINT m, WPARAM w, LPARAM) {
  if (m == WM_INITDIALOG) return TRUE;
  if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
    // Adding 40 makes IDOK give 41 and IDCANCEL 42, apart from the -1 of a failed call.
    EndDialog(h, 40 + LOWORD(w));
    return TRUE;
  }
  return FALSE;
}

TEST_F(NamedDialogTest, AboutBoxOpensAndClosesWithItsButton) {
  std::string caption;
  bool has_icon_item = false;
  harness_script_push([&] {
    char text[64] = "";
    GetWindowTextA(dialog(), text, sizeof text);
    caption = text;
    has_icon_item = GetDlgItem(dialog(), 100) != nullptr;
    click_on(GetDlgItem(dialog(), IDOK));
  });
  EXPECT_EQ(DialogBoxParamA(nullptr, "AboutDlg", owner, about_proc, 0), 40 + IDOK);
  EXPECT_EQ(caption, "About");
  EXPECT_TRUE(has_icon_item);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(NamedDialogTest, ModelessAboutBoxAndMissingNames) {
  // The name is found whatever its case.
  HWND dlg = CreateDialogParamA(nullptr, "aboutdlg", owner, about_proc, 0);
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(GetDlgItem(dlg, 107));
  DestroyWindow(dlg);
  EXPECT_EQ(DialogBoxParamA(nullptr, "NoSuchDlg", owner, about_proc, 0), -1);
  EXPECT_EQ(CreateDialogParamA(nullptr, "NoSuchDlg", owner, about_proc, 0), nullptr);
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(4711), owner, about_proc, 0), -1);
  // Without a resource file nothing is found either.
  user_resource_close();
  // TearDown closes the file a second time after this test, so closing must tolerate a file
  // already closed.
  EXPECT_EQ(DialogBoxParamA(nullptr, "AboutDlg", owner, about_proc, 0), -1);
}

}  // namespace
