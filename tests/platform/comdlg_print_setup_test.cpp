// The print set-up dialog through PrintDlgA, driven by injected keys: the
// printers offered, the output file a job then writes, a print command
// chosen, cancel, the hook, and the harness's answers.
#include <cstring>
#include "platform/comdlg_print_setup.h"
#include "platform/comdlg_error.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_text.h"
#include "platform/global_memory.h"
#include "platform/profile.h"
#include "tests/platform/comdlg_test_util.h"
#include "tests/platform/dialog_test_util.h"
#include "tests/platform/temp_dir.h"

namespace {

// Opens the print set-up dialog on default device blocks and reads the chosen printer and output
// file back out of them. The set-up first directs the profile to a temporary directory and adds
// one print command there, so the list of printers is known. It then asks PrintDlgA for the
// defaults, and the tests reuse that structure, so each call starts from the printer the last
// accepted one left. The helpers lock a block, copy one string and unlock it again.
class PrintSetupTest : public DialogFixture {
 protected:
  std::string dir;
  PRINTDLGA pd{};
  void SetUp() override {
    DialogFixture::SetUp();
    dir = make_temp_dir("/tmp/vyr-psetup-");
    ASSERT_FALSE(dir.empty());
    // Has to come before the write below, so that the entry lands in the temporary directory and
    // goes away with it.
    platform_set_profile_dir(dir.c_str());
    ASSERT_TRUE(WriteProfileStringA("PrintCommands", "Copier", "cat"));
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    // This flag fills in both handles for the default printer without showing a dialog. It needs
    // them null on entry, which the zeroed structure provides.
    pd.Flags = PD_RETURNDEFAULT;
    ASSERT_TRUE(PrintDlgA(&pd));
    pd.Flags = PD_PRINTSETUP | PD_ENABLESETUPHOOK | PD_SHOWHELP;
    pd.lpfnSetupHook = test_hook;
    hook_seen() = HookSeen{};
  }
  void TearDown() override {
    // The blocks belong to the caller. The handles are read from pd at this point because a call
    // may have put others there.
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    platform_set_profile_dir(nullptr);
    remove_temp_dir(dir);
    DialogFixture::TearDown();
  }
  // The name lies inside the block at an offset counted from its start, so the base pointer is
  // needed as well as the structure.
  std::string device() const {
    auto* base = static_cast<const char*>(GlobalLock(pd.hDevNames));
    std::string d = base + reinterpret_cast<const DEVNAMES*>(base)->wDeviceOffset;
    GlobalUnlock(pd.hDevNames);
    return d;
  }
  // The driver's own data follows directly after the DEVMODEA, which is where dm + 1 points.
  std::string output() const {
    auto* dm = static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode));
    std::string o = reinterpret_cast<const PdfDriverExtra*>(dm + 1)->output;
    GlobalUnlock(pd.hDevMode);
    return o;
  }
};

TEST_F(PrintSetupTest, ChooseTheFileThenACommandThenCancel) {
  std::vector<std::string> offered;
  harness_script_push([&] {
    HWND combo = GetDlgItem(dialog(), cmb4);
    for (LRESULT i = 0; i < SendMessageA(combo, CB_GETCOUNT, 0, 0); i++) {
      char t[64] = "";
      SendMessageA(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
      offered.push_back(t);
    }
    SetFocus(GetDlgItem(dialog(), edt1));
    harness_type(dir + "/job.pdf");
  });
  harness_script_push([] { harness_key(VK_RETURN); });
  ASSERT_TRUE(PrintDlgA(&pd)) << CommDlgExtendedError();
  EXPECT_EQ(offered, (std::vector<std::string>{"PDF", "Copier"}));
  EXPECT_EQ(hook_seen().init_param, (LPARAM)&pd);
  EXPECT_EQ(device(), "PDF");
  EXPECT_EQ(output(), dir + "/job.pdf");
  // A job on these blocks writes the chosen file.
  auto* mode = static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode));
  HDC dc = CreateDCA("PDF", "PDF", nullptr, mode);
  GlobalUnlock(pd.hDevMode);
  ASSERT_TRUE(dc);
  // No output name is given here, so the file the job writes can only come from the mode block.
  DOCINFOA info{sizeof(DOCINFOA), "Doc", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &info), 0);
  TextOutA(dc, 0, 0, "x", 1);
  EXPECT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(read_file_text(dir + "/job.pdf").substr(0, 5), "%PDF-");

  // The print command: its output field is greyed and no file is kept.
  bool field_enabled = true;
  harness_script_push([] {
    SetFocus(GetDlgItem(dialog(), cmb4));
    harness_key(VK_DOWN);
  });
  harness_script_push([&] {
    // This is a script of its own, so the field is read after the arrow key has changed the
    // printer and before Return closes the dialog.
    field_enabled = IsWindowEnabled(GetDlgItem(dialog(), edt1));
    harness_key(VK_RETURN);
  });
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_FALSE(field_enabled);
  EXPECT_EQ(device(), "Copier");
  EXPECT_EQ(output(), "");

  // Comparing the handles themselves shows that a cancelled dialog leaves the caller's blocks in
  // place and does not swap in equal copies.
  HGLOBAL mode_before = pd.hDevMode, names_before = pd.hDevNames;
  harness_script_push([] {
    SetFocus(GetDlgItem(dialog(), cmb4));
    // Moves the choice from Copier back to PDF, so that Escape has a change to discard.
    harness_key(VK_UP);
  });
  harness_script_push([] { harness_key(VK_ESCAPE); });
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(pd.hDevMode, mode_before);
  EXPECT_EQ(pd.hDevNames, names_before);
  EXPECT_EQ(device(), "Copier");
}

TEST_F(PrintSetupTest, HelpGoesToTheOwnerWhenNoHookTakesIt) {
  // The hook procedure is still set in the structure, but without PD_ENABLESETUPHOOK it is not
  // called, and the help message reaches the owner.
  pd.Flags = PD_PRINTSETUP | PD_SHOWHELP;
  std::vector<std::pair<UINT, LPARAM>> got;
  test_handlers()[owner] = [&](HWND, UINT m, WPARAM, LPARAM l, LRESULT*) {
    if (m != comdlg_help_message()) return false;
    got.push_back({m, l});
    return true;
  };
  harness_script_push([] { click_on(GetDlgItem(dialog(), pshHelp)); });
  harness_script_push([] { harness_key(VK_ESCAPE); });
  EXPECT_FALSE(PrintDlgA(&pd));
  ASSERT_EQ(got.size(), 1u);
  // The owner is told which call wants help through the address of the structure it was made with.
  EXPECT_EQ(got[0].second, (LPARAM)&pd);
  EXPECT_TRUE(hook_seen().messages.empty());
}

TEST_F(PrintSetupTest, HarnessAnswers) {
  // Printer names are matched without regard to case, and the name is returned in its profile
  // spelling, Copier.
  harness_comdlg_choose_printer("copier");
  harness_comdlg_choose_printer("", dir + "/kept.pdf");
  harness_comdlg_choose_printer("Nope");
  harness_comdlg_cancel_next();
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_EQ(device(), "Copier");
  pd.Flags = PD_PRINTSETUP;
  ASSERT_TRUE(PrintDlgA(&pd));
  EXPECT_EQ(device(), "Copier");
  EXPECT_EQ(output(), "");  // a command writes no file
  EXPECT_FALSE(PrintDlgA(&pd));
  // An unknown printer and a cancel both return false. Only the extended error tells them apart,
  // being 0 for the cancel.
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)PDERR_PRINTERNOTFOUND);
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  ASSERT_EQ(harness_comdlg_log().size(), 4u);
  EXPECT_EQ(harness_comdlg_log()[0].title, "Print Setup");
}

}  // namespace
