// The Open and Save As dialogs on a temporary directory tree, driven by
// injected clicks and keys: choosing from the list, a typed path, cancel,
// the filter and directory lists, the checks a name must pass (missing
// file, overwrite prompt), the hook and help message, and the harness's
// answers in place of the dialog.
#include <cstring>
#include "platform/comdlg_file.h"
#include "platform/comdlg_file_names.h"
#include "tests/platform/comdlg_test_util.h"
#include "tests/platform/dialog_test_util.h"
#include "tests/platform/temp_dir.h"

namespace {

// Drives the file dialogs over a small real directory tree and compares the returned path,
// offsets, filter index and message boxes. Each test queues its scripts first, then makes the
// call, which runs them one after another while the dialog is up. Scripts store what they see in
// the test's locals, and the checks follow once the call has returned. Message boxes are answered
// by the harness, from queued answers or the default, and their texts are logged. The last test
// calls the name helpers directly, without a dialog.
const char kFilter[] = "Circuits (*.ca4)\0*.ca4\0Text (*.txt)\0*.txt\0All files (*.*)\0*.*\0";

class FileDialogTest : public DialogFixture {
 protected:
  std::string root;
  // Serves both ways: its contents are the name the dialog starts with, and an accepted path is
  // written over them. Tests that call twice clear it or type over it.
  char name[260] = "";
  OPENFILENAMEA ofn{};
  void SetUp() override {
    DialogFixture::SetUp();
    root = make_temp_dir("/tmp/vyr-ofn-");
    ASSERT_FALSE(root.empty());
    // The mixed case shows the sorting: a.ca4 comes before B.ca4 only if case is ignored, since
    // plain byte order would put B first.
    for (const char* f : {"a.ca4", "B.ca4", "notes.txt"})
      ASSERT_TRUE(write_file_bytes(root + "/" + f, "x"));
    std::filesystem::create_directory(root + "/sub");
    ASSERT_TRUE(write_file_bytes(root + "/sub/c.ca4", "c"));
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    // Holds pairs of label and pattern. The null written at the end of the literal and the one the
    // language adds form the double null that ends the list.
    ofn.lpstrFilter = kFilter;
    // Filters are counted from 1, so this selects *.ca4.
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name;
    ofn.nMaxFile = sizeof name;
    ofn.lpstrInitialDir = root.c_str();
    ofn.lpstrDefExt = "ca4";
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    hook_seen() = HookSeen{};
    // Boxes with no queued answer are answered OK, so a refused name lets the script sequence go
    // on.
    harness_msgbox_set_default(IDOK);
  }
  void TearDown() override {
    remove_temp_dir(root);
    DialogFixture::TearDown();
  }
  // Must run inside a script, while the dialog exists. The texts are copied out, so they can be
  // compared after it has closed.
  static std::vector<std::string> items(int id) {
    std::vector<std::string> out;
    HWND l = GetDlgItem(dialog(), id);
    for (LRESULT i = 0, n = SendMessageA(l, LB_GETCOUNT, 0, 0); i < n; i++) {
      char t[260] = "";
      SendMessageA(l, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
      out.push_back(t);
    }
    return out;
  }
  // The item's rectangle is in the list's client coordinates and is converted for the injected
  // click. The item has to be scrolled into view. A missing item ends only this helper, not the
  // test that queued it.
  static void double_click_item(int id, const char* text) {
    HWND l = GetDlgItem(dialog(), id);
    LRESULT i = SendMessageA(l, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text);
    ASSERT_GE(i, 0) << text;
    RECT r;
    SendMessageA(l, LB_GETITEMRECT, (WPARAM)i, (LPARAM)&r);
    POINT p{r.left + 5, (r.top + r.bottom) / 2};
    ClientToScreen(l, &p);
    harness_double_click(p.x, p.y);
  }
  // Selecting the whole field first makes the typed text replace what was there instead of being
  // inserted into it. Return then submits the name.
  static void type_name(const char* text) {
    HWND e = GetDlgItem(dialog(), edt1);
    SetFocus(e);
    SendMessageA(e, EM_SETSEL, 0, -1);
    harness_type(text);
    harness_key(VK_RETURN);
  }
};

TEST_F(FileDialogTest, ChooseFromTheListOrTypeAPath) {
  ofn.Flags |= OFN_FILEMUSTEXIST | OFN_ENABLEHOOK | OFN_SHOWHELP;
  ofn.lpfnHook = test_hook;
  std::vector<std::string> files, dirs;
  // Captures by reference, so the vectors must outlive the call that runs the script.
  harness_script_push([&] {
    files = items(lst1);
    dirs = items(lst2);
    click_on(GetDlgItem(dialog(), pshHelp));
  });
  harness_script_push([&] { double_click_item(lst1, "B.ca4"); });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(files, (std::vector<std::string>{"a.ca4", "B.ca4"}));
  EXPECT_EQ(dirs, (std::vector<std::string>{"..", "sub"}));
  EXPECT_EQ(std::string(name), root + "/B.ca4");
  // Both offsets count from the start of the full path. For B.ca4 the name begins at root.size() +
  // 1 and the extension, without its dot, at root.size() + 3.
  EXPECT_STREQ(name + ofn.nFileOffset, "B.ca4");
  EXPECT_STREQ(name + ofn.nFileExtension, "ca4");
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  EXPECT_EQ(hook_seen().init_param, (LPARAM)&ofn);
  EXPECT_EQ(hook_seen().messages, (std::vector<UINT>{WM_INITDIALOG, comdlg_help_message()}));
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  // A typed relative path without extension gets the default one; a
  // missing file is refused with a message and the dialog stays.
  name[0] = 0;
  harness_script_push([] { type_name("sub/nothere"); });
  // The surrounding spaces are dropped before the extension is added, giving sub/c.ca4.
  harness_script_push([] { type_name(" sub/c "); });
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::string(name), root + "/sub/c.ca4");
  ASSERT_EQ(harness_msgbox_log().size(), 1u);
  EXPECT_NE(harness_msgbox_log()[0].text.find("nothere.ca4\nFile not found."), std::string::npos);
}

TEST_F(FileDialogTest, CancelChangesNothing) {
  strcpy(name, "keep");
  ofn.nFilterIndex = 2;
  // Typing changes the dialog's field only. The caller's buffer must still read "keep" after
  // Escape.
  harness_script_push([] { harness_type("other"); });
  harness_script_push([] { harness_key(VK_ESCAPE); });
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_STREQ(name, "keep");
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  EXPECT_EQ(ofn.nFileOffset, 0u);
  EXPECT_EQ(dialog(), nullptr);
  EXPECT_EQ(read_file_text(root + "/a.ca4"), "x");
}

TEST_F(FileDialogTest, FilterChangeDirectoriesAndPatterns) {
  // Collects five lists in script order: files under *.txt, files and directories in sub, files
  // after the typed pattern, and files back in the root.
  std::vector<std::vector<std::string>> seen;
  harness_script_push([] {
    HWND combo = GetDlgItem(dialog(), cmb1);
    SetFocus(combo);
    harness_key(VK_DOWN);  // the second filter
  });
  harness_script_push([&] {
    seen.push_back(items(lst1));
    // Entering sub keeps the *.txt filter, so its only file, c.ca4, is not listed.
    double_click_item(lst2, "sub");
  });
  harness_script_push([&] {
    seen.push_back(items(lst1));
    seen.push_back(items(lst2));
    // A name with a wildcard does not close the dialog but becomes the pattern for the list. It
    // matches c.ca4, as case is ignored.
    type_name("*.CA4");
  });
  harness_script_push([&] {
    seen.push_back(items(lst1));
    type_name("..");
  });
  harness_script_push([&] {
    seen.push_back(items(lst1));
    type_name("notes");  // the default extension would be added: not there
  });
  harness_script_push([&] { type_name("notes.txt"); });
  ofn.Flags |= OFN_FILEMUSTEXIST;
  ASSERT_TRUE(GetOpenFileNameA(&ofn));
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], (std::vector<std::string>{"notes.txt"}));
  EXPECT_TRUE(seen[1].empty());
  EXPECT_EQ(seen[2], (std::vector<std::string>{".."}));
  EXPECT_EQ(seen[3], (std::vector<std::string>{"c.ca4"}));
  EXPECT_EQ(seen[4], (std::vector<std::string>{"a.ca4", "B.ca4"}));  // the typed pattern stays
  EXPECT_EQ(std::string(name), root + "/notes.txt");
  // The typed pattern leaves the filter choice alone, so the index is still that of the second
  // filter.
  EXPECT_EQ(ofn.nFilterIndex, 2u);
}

TEST_F(FileDialogTest, SaveAsAsksBeforeReplacingAndChecksThePath) {
  ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_NOREADONLYRETURN;
  strcpy(name, "a");
  // Answers are used in the order they are queued, one for each box, so they must match the order
  // in which the scripts below cause them.
  harness_msgbox_answer_next(IDOK);  // the missing directory
  harness_msgbox_answer_next(IDNO);  // do not replace a.ca4
  harness_msgbox_answer_next(IDYES);
  harness_script_push([] { type_name("missing/x"); });
  harness_script_push([] { type_name("a"); });
  // After the No, the field still holds the name. Return alone submits it again, which brings up
  // the third box, answered Yes.
  harness_script_push([] { harness_key(VK_RETURN); });
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(std::string(name), root + "/a.ca4");
  ASSERT_EQ(harness_msgbox_log().size(), 3u);
  EXPECT_NE(harness_msgbox_log()[0].text.find("Path does not exist"), std::string::npos);
  EXPECT_EQ(harness_msgbox_log()[1].text, "a.ca4 already exists.\nDo you want to replace it?");
  EXPECT_EQ(read_file_text(root + "/a.ca4"), "x");  // the dialog writes nothing
  // A new name is taken without asking.
  harness_script_push([] { type_name("new"); });
  ASSERT_TRUE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(std::string(name), root + "/new.ca4");
  EXPECT_EQ(harness_msgbox_log().size(), 3u);
}

TEST_F(FileDialogTest, HarnessAnswersAndBadCalls) {
  ofn.Flags |= OFN_FILEMUSTEXIST;
  // One answer is used per call: a good file, a cancel, a missing file and a directory, matching
  // the four calls below.
  harness_comdlg_choose_file("B.ca4");
  harness_comdlg_cancel_next();
  harness_comdlg_choose_file("nothere");
  harness_comdlg_choose_file(root + "/sub");  // a directory is no answer
  EXPECT_TRUE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(std::string(name), root + "/B.ca4");
  name[0] = 0;
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_STREQ(name, "");
  // The directory is refused without a message, so only the missing file adds a box.
  EXPECT_EQ(harness_msgbox_log().size(), 1u);  // the missing file was reported
  ASSERT_EQ(harness_comdlg_log().size(), 4u);
  EXPECT_EQ(harness_comdlg_log()[0].kind, ComdlgKind::Open);
  EXPECT_EQ(harness_comdlg_log()[0].title, "Open");

  // A buffer too small for the path, and a structure of the wrong size.
  char tiny[8] = "";
  ofn.lpstrFile = tiny;
  ofn.nMaxFile = sizeof tiny;
  harness_comdlg_choose_file("a.ca4");
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)FNERR_BUFFERTOOSMALL);
  // When the buffer is too small, its first two bytes receive the size needed. That is the root, 6
  // characters for /a.ca4 and 1 for the terminator, hence root.size() + 7.
  WORD need;
  memcpy(&need, tiny, sizeof need);
  EXPECT_EQ(need, root.size() + 7);
  ofn.lStructSize = 76;
  EXPECT_FALSE(GetSaveFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
}

TEST(FileNames, PatternsAndFilters) {
  struct Case {
    const char* name;
    const char* patterns;
    bool match;
  };
  // *.* also matches a name without a dot. In abcabd the star must try again after the first "ab"
  // is followed by c, not d, and settle on the last three letters.
  for (const Case& c : std::vector<Case>{{"a.CA4", "*.ca4", true},
                                         {"a.ca4", "*.txt;*.ca4", true},
                                         {"a.ca", "*.ca4", false},
                                         {"README", "*.*", true},
                                         {"x1.dat", "x?.dat", true},
                                         {"x12.dat", "x?.dat", false},
                                         {"abcabd", "*abd", true},
                                         {"any", "", true}})
    EXPECT_EQ(comdlg_name_matches(c.name, c.patterns), c.match) << c.name << " " << c.patterns;
  auto f = comdlg_parse_filter(kFilter);
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[1].label, "Text (*.txt)");
  EXPECT_EQ(f[1].patterns, "*.txt");
  // Steps are applied from left to right: .. leads from /a/b to /a, then c is added, . changes
  // nothing and d is added.
  EXPECT_EQ(comdlg_resolve("/a/b", "../c/./d"), "/a/c/d");
  // An absolute name replaces the base, and its trailing slash is dropped.
  EXPECT_EQ(comdlg_resolve("/a/b", "/x/"), "/x");
  // The dot in the directory a.b does not count as an extension; only the last part of the path is
  // looked at.
  EXPECT_EQ(comdlg_add_extension("/a.b/c", "ca4"), "/a.b/c.ca4");
  EXPECT_EQ(comdlg_add_extension("/a/c.txt", "ca4"), "/a/c.txt");
}

}  // namespace
