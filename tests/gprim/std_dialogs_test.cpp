// The standard dialogs over the common dialogs and the picture buttons:
// Open and Save As answered by the harness (and the data-file search after
// the Open dialog moved the current directory), the colour choices, a
// dialog with a picture button, and the About box's memory line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "gprim/dialog/col_dlg.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/picture_window.h"
#include "gprim/dialog/std_about.h"
#include "gprim/dialog/std_file.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/palette.h"
#include "gprim/files/filespec.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/global_memory.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_resource.h"
#include "tests/gprim/toolkit_window_env.h"
#include "tests/platform/temp_dir.h"

namespace {

// Each test queues its answers first, because the dialog calls return only when the dialog has
// ended. The common dialogs take a queued file, colour or cancel, while the toolkit's own dialogs
// are driven by script steps that run while they are open. Results are then checked from the
// return value, the harness logs and what the steps recorded. The fixture gives each test a
// temporary directory and a palette.
class StdDialogs : public ToolkitWindowTest {
 protected:
  void SetUp() override {
    ToolkitWindowTest::SetUp();
    ASSERT_TRUE(picture_register_class(nullptr));
    ASSERT_TRUE(gb_palette_init(gb_default_colours, PALETTE_SIZE));
    harness_set_stall_limit(5000);
    dir = make_temp_dir("/tmp/vyr-stddlg-");
    ASSERT_FALSE(dir.empty());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    old_cwd = cwd;
  }
  void TearDown() override {
    // The Open test leaves the process inside the temporary directory, so the old directory is
    // restored before that tree is removed.
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    // The program directory is a global that outlives the test; emptying it keeps later tests from
    // searching a removed directory.
    fs_program_dir.path[0] = 0;
    remove_temp_dir(dir);
    gb_palette_free();
    UnregisterClassA(PICTURE_CLASS, nullptr);
    ToolkitWindowTest::TearDown();
  }
  // Creates the missing parent directories, writes the name itself as the file's content and
  // returns the full path.
  std::string put(const std::string& name) {
    std::string p = dir + "/" + name;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    write_file_bytes(p, name);
    return p;
  }
  // A spec that gives no path becomes an empty string, so the unfilled buffer is never read.
  static std::string path_of(const FileSpec& s) {
    char p[FS_PATH_SIZE];
    return fs_spec_path(&s, p) ? p : "";
  }
  std::string dir, old_cwd;
};

// Goes from the control's value to its id and then to its window. A value the dialog does not have
// gives null, which the swatch test uses for counting.
HWND item_of(Dlog* d, int value) {
  Ctrl* c = dlg_find(d, value);
  return c ? GetDlgItem(d->hwnd, c->id) : nullptr;
}
POINT centre(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(StdDialogs, OpenMovesTheCurrentDirectoryButNotWhereDataFilesAreFound) {
  std::string circuit = put("work/a.ca4");
  put("work/data.dat");  // a user's file of the same name as the program's
  put("prog/data.dat");
  // With the program directory at prog, data.dat exists both there and in work, which the Open
  // dialog is about to make current.
  ASSERT_TRUE(ds_make(&fs_program_dir, (dir + "/prog").c_str()));
  FileSpec start{}, result{};
  ASSERT_TRUE(ds_make(&start.dir, dir.c_str()));
  harness_comdlg_choose_file(circuit);
  ASSERT_EQ(std_open_file("Open circuit", &start, &result, "Circuits|*.ca4|", 0, "ca4"), 1);
  EXPECT_EQ(path_of(result), circuit);
  char cwd[FS_PATH_SIZE];
  // An empty name expands to the current directory.
  ASSERT_TRUE(fs_full_path("", cwd));
  EXPECT_EQ(std::string(cwd), dir + "/work");
  FileSpec found{};
  // A search that began in the current directory would find work/data.dat instead.
  ASSERT_TRUE(fs_search(&found, "data.dat"));
  EXPECT_EQ(path_of(found), dir + "/prog/data.dat");

  // Cancelled, or a file that is not there: 0 and the result untouched.
  harness_comdlg_cancel_next();
  EXPECT_EQ(std_open_file("Open circuit", &start, &result, "Circuits|*.ca4|", 0, "ca4"), 0);
  harness_comdlg_choose_file(dir + "/work/missing.ca4");
  // The answer is queued beforehand because the message box appears inside the call below.
  harness_msgbox_answer_next(IDOK);  // "File not found"
  EXPECT_EQ(std_open_file("Open circuit", &start, &result, nullptr, 0, nullptr), 0);
  EXPECT_EQ(harness_msgbox_log().size(), 1u);
  EXPECT_EQ(path_of(result), circuit);
  // The cancelled and the failed attempts are logged as well as the successful one.
  ASSERT_EQ(harness_comdlg_log().size(), 3u);
  EXPECT_EQ(harness_comdlg_log()[0].kind, ComdlgKind::Open);
  EXPECT_EQ(harness_comdlg_log()[0].title, "Open circuit");
}

TEST_F(StdDialogs, SaveAsTakesANameInTheStartDirectory) {
  FileSpec start{}, result{};
  ASSERT_TRUE(ds_make(&start.dir, dir.c_str()));
  ASSERT_TRUE(ds_make(&fs_program_dir, dir.c_str()));
  // The default extension ca4 is added, giving new.ca4 in the start directory in place of the
  // suggested old.ca4.
  harness_comdlg_choose_file("new");  // typed without extension
  ASSERT_EQ(std_save_file("Save As", &start, "old.ca4", &result, "Circuits|*.ca4|", 0, "ca4"), 1);
  EXPECT_EQ(path_of(result), dir + "/new.ca4");
  // Save As leaves the current directory alone.
  char cwd[FS_PATH_SIZE];
  ASSERT_TRUE(fs_full_path("", cwd));
  EXPECT_EQ(std::string(cwd), old_cwd);
  harness_comdlg_choose_file("table.b");
  // The result is the filter's position counted from 0, so .b gives 1. Cancelling gives -1 here,
  // as 0 would stand for the first filter.
  EXPECT_EQ(std_save_file_typed("Export", &start, &result, "A|*.a;B|*.b;", 0), 1);
  EXPECT_EQ(path_of(result), dir + "/table.b");
  harness_comdlg_cancel_next();
  EXPECT_EQ(std_save_file_typed("Export", &start, &result, "A|*.a|", 0), -1);
  EXPECT_EQ(harness_comdlg_log().back().kind, ComdlgKind::Save);
}

TEST_F(StdDialogs, TheSwatchDialogShowsAtMostSixteenAndGivesThePosition) {
  int indices[20];
  for (int i = 0; i < 20; ++i) indices[i] = i % 16;
  // Stays -1 if the script step never runs, which tells that apart from a dialog without swatches.
  int shown = -1;
  harness_script_wait(2);
  harness_script_push([&] {
    Dlog* d = dlog_running();
    ASSERT_NE(d, nullptr);
    shown = 0;
    // Swatches carry the values 200 and up by position. Each one found adds 1, so 20 colours
    // offered must still count 16.
    for (int i = 0; i < 20; ++i) shown += item_of(d, 200 + i) != nullptr;
    // The initial swatch has the focus.
    EXPECT_EQ(GetFocus(), item_of(d, 205));
    POINT p = centre(item_of(d, 203));
    harness_click(p.x, p.y);
  });
  // Swatch 203 was clicked, and 203 less 200 gives position 3.
  EXPECT_EQ(col_dlg("Colour", indices, 20, 5), 3);
  EXPECT_EQ(shown, 16);
  harness_script_wait(2);
  harness_script_push([] { harness_key(VK_ESCAPE); });
  // Escape and the Cancel button both give -1, because 0 is the position of the first swatch.
  EXPECT_EQ(col_dlg("Colour", indices, 4, 0), -1);
  harness_script_wait(2);
  harness_script_push([] {
    POINT p = centre(item_of(dlog_running(), DLG_CANCEL));
    harness_click(p.x, p.y);
  });
  EXPECT_EQ(col_dlg("Colour", indices, 4, 0), -1);
}

TEST_F(StdDialogs, TheColourDialogOfColourRowsGivesTheNearestPaletteIndex) {
  const PalColour& red = gb_palette_colours[12];
  // The chosen red differs by 3 from the palette entry, so an exact comparison would not find
  // index 12.
  harness_comdlg_choose_colour(RGB(red.red + 3, red.green, red.blue));
  EXPECT_EQ(colour_choose(4), 12);
  harness_comdlg_cancel_next();
  EXPECT_EQ(colour_choose(99), -1);
  EXPECT_EQ(harness_comdlg_log().back().kind, ComdlgKind::Colour);
}

int picture_presses = 0;
// A result other than 0 ends the dialog with that number. A single press returns 0 and keeps it
// open; a double press returns the control's value, 7, which dlog_run hands back.
int end_on_double(Ctrl* c, int twice) {
  ++picture_presses;
  return twice ? c->value : 0;
}

TEST_F(StdDialogs, APictureButtonTogglesReportsAndEndsOnADoublePress) {
  Bitmap* b = b_create(BM_16, 20, 12);
  ASSERT_NE(b, nullptr);
  Dlog* d = dlog_create("Picture", 1, nullptr);
  cpic_add(d, 7, b, end_on_double, 0);
  picture_presses = 0;
  LRESULT state = -1;
  RECT size{};
  harness_script_wait(2);
  // The first step fills in the window and the point, and the later steps reuse them. They are
  // declared out here so that they last until dlog_run has returned.
  HWND pic = nullptr;
  POINT p{};
  harness_script_push([&] {
    pic = item_of(d, 7);
    ASSERT_NE(pic, nullptr);
    GetClientRect(pic, &size);
    p = centre(pic);
    harness_click(p.x, p.y);
  });
  harness_script_push([&] {
    state = SendMessageA(pic, PIM_GETSTATE, 0, 0);
    // A press that leaves the button before the release takes itself back.
    harness_mouse_down(p.x, p.y);
    harness_mouse_move(p.x + 200, p.y);
    harness_mouse_up(p.x + 200, p.y);
  });
  harness_script_push([&] {
    // Still 1 from the first click: the press released outside neither toggled the button nor
    // called the callback.
    EXPECT_EQ(SendMessageA(pic, PIM_GETSTATE, 0, 0), 1);
    harness_double_click(p.x, p.y);
  });
  EXPECT_EQ(dlog_run(d), 7);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(picture_presses, 2);  // the first click, then the double press
  // The button adds its border and two more pixels on each side. With a border of 1 that is 6 in
  // all, making a picture 20 wide into a button 26 wide.
  int side = 2 * (GetSystemMetrics(SM_CXBORDER) + 2);
  EXPECT_EQ(size.right, 20 + side);
  EXPECT_EQ(size.bottom, 12 + side);
  // The dialog goes before the bitmap its button shows; the test still owns the bitmap and frees
  // it itself.
  o_free(d);
  b_free(b);
}

TEST_F(StdDialogs, TheAboutBoxShowsTheFreeMemoryInANormalWeightFont) {
  // An empty string means success. The resource file has to stay open until the About box has
  // closed.
  ASSERT_EQ(user_resource_open(VYR_BINARY_DIR "/data/wvyr.rsc"), "");
  std::string line;
  LONG weight = 0;
  harness_script_wait(2);
  harness_script_push([&] {
    HWND about = GetActiveWindow();
    char text[128] = "";
    GetDlgItemTextA(about, 107, text, sizeof text);
    line = text;
    LOGFONTA lf{};
    GetObjectA((HFONT)SendDlgItemMessageA(about, 105, WM_GETFONT, 0, 0), sizeof lf, &lf);
    weight = lf.lfWeight;
    // Return closes the box, which lets std_about come back.
    harness_key(VK_RETURN);
  });
  std_about();
  user_resource_close();
  // The first digit must not be 0, so a line reporting no free memory fails.
  EXPECT_TRUE(std::regex_match(line, std::regex("[1-9][0-9]* KB Free"))) << line;
  EXPECT_EQ(weight, 400);
  MEMORYSTATUS ms{};
  GlobalMemoryStatus(&ms);
  unsigned long long kb = std::strtoull(line.c_str(), nullptr, 10);
  // Free memory changes between the two readings, so only an upper bound is checked: it cannot
  // exceed the total, rounded to KB with the added 500.
  EXPECT_LE(kb, ((unsigned long long)ms.dwTotalVirtual + 500) / 1024);
}

}  // namespace
