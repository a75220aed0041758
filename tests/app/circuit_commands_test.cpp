// The circuit-file commands on the headless display: a missing, a foreign
// and a damaged file fall back to a new circuit with the file's error
// shown; Save As cancelled is told apart from a save; Save and Open keep
// the circuit and the circuit window's place; older forms are snapped;
// the modified level decides whether the save question is asked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "app/files/app_message.h"
#include "app/files/circuit_commands.h"
#include "app/workspace/workspace.h"
#include "app/files/circuit_records.h"
#include "app/files/kept_records.h"
#include "app/files/window_geometry_record.h"
#include "app/simulate/headless_run.h"
#include "app/topline/circuit_title.h"
#include "messages/wvyr_msg.h"
#include "platform/harness/harness_comdlg.h"
#include "platform/harness/harness_msgbox.h"
#include "tests/app/app_files_fixture.h"
#include "tests/app/topline_fixture.h"

namespace {

Area* g_ws = nullptr;
int g_snapped = 0;

// The workspace's part of closing a circuit: the question, then the
// elements go.
int clear_workspace(const char*) {
  if (!ask_save_circuit()) return 0;
  a_free(g_ws);
  forget_kept_records(g_ws);
  return 1;
}

void count_snap(Element*, Area*) { ++g_snapped; }

class CommandsTest : public TopLineTest {
 protected:
  void SetUp() override {
    TopLineTest::SetUp();
    std::string why;
    ASSERT_TRUE(simdrive_init(VYR_BINARY_DIR "/data", &why)) << why;
    ASSERT_TRUE(ds_make(&fs_program_dir, VYR_BINARY_DIR "/data"));
    // The commands enter the directories of the files chosen; each test
    // starts and ends where the program began.
    static const std::string start = [] {
      char cwd[FS_PATH_SIZE];
      return std::string(getcwd(cwd, sizeof cwd) ? cwd : "/");
    }();
    start_dir = start;
    dir = make_temp_dir("/tmp/vyr-cmd-");
    ASSERT_FALSE(dir.empty());
    Rect r{120, 60, 400, 300};
    g_ws = a_create(&Area_class, a_root_area(), &r);
    ASSERT_NE(g_ws, nullptr);
    win = win_create_with_pane(&Window_class, a_root_area(), &r, g_ws,
                               WF_CAPTION | WF_THICK | WF_ORDINARY, "circuit");
    ASSERT_NE(win, nullptr);
    a_show(win);
    set_circuit_workspace(g_ws);
    app_services.clear_circuit = clear_workspace;
    app_services.snap_element = count_snap;
    g_snapped = 0;
    g_shown.clear();
    g_answers.clear();
    app_message_set_hook(record_message);
    circuit_commands_install();
    clear_file_name();
    set_circuit_modified(0);
    harness_pump();
  }
  void TearDown() override {
    remove_geometry_record();
    app_message_set_hook(nullptr);
    app_services.clear_circuit = nullptr;
    app_services.snap_element = nullptr;
    set_circuit_workspace(nullptr);
    clear_file_name();
    set_circuit_modified(0);
    g_ws = nullptr;  // freed with the window
    harness_comdlg_reset();
    EXPECT_EQ(chdir(start_dir.c_str()), 0);
    remove_temp_dir(dir);
    TopLineTest::TearDown();
  }
  std::string path(const std::string& name) const { return dir + "/" + name; }
  static FileSpec spec_of(const std::string& p) {
    FileSpec s;
    EXPECT_TRUE(fs_parse_spec(&s, p.c_str()));
    return s;
  }
  static int elements() {
    int n = 0;
    for (Area* a = g_ws->children; a; a = static_cast<Area*>(a->next)) n += is_element(a);
    return n;
  }
  // The circuit's records as they would be saved.
  static std::string records() {
    FILE* f = std::tmpfile();
    if (!f) return "";
    std::string out;
    if (WriteWindowRecords(g_ws, f)) {
      std::rewind(f);
      for (int c; (c = std::fgetc(f)) != EOF;) out += char(c);
    }
    std::fclose(f);
    return out;
  }
  int open_example(const char* name) {
    FileSpec s = spec_of(std::string(VYR_SOURCE_DIR "/examples/") + name);
    return open_circuit(&s, s.name);
  }
  // What a new circuit holds.
  int new_circuit_elements() {
    EXPECT_EQ(new_circuit(), COMMAND_DONE);
    return elements();
  }
  std::string dir, start_dir;
  Window* win = nullptr;
};

TEST_F(CommandsTest, AFileThatCannotBeReadFallsBackToANewCircuit) {
  const int fresh = new_circuit_elements();
  ASSERT_EQ(open_example("divider.ca4"), COMMAND_DONE);
  const int divider = elements();
  ASSERT_GT(divider, fresh);
  FileSpec good = spec_of(path("good.ca4"));
  ASSERT_EQ(save_circuit_to(&good), COMMAND_DONE);
  std::string bytes = read_file_text(path("good.ca4"));
  ASSERT_TRUE(write_file_bytes(path("damaged.ca4"), bytes + "A"));  // the seed no longer fits
  ASSERT_TRUE(write_file_bytes(path("foreign.ca4"), "just some text\r\n"));
  for (const char* name : {"missing.ca4", "foreign.ca4", "damaged.ca4"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(open_example("divider.ca4"), COMMAND_DONE);
    mark_modified(1);
    set_circuit_modified(0);  // nothing to ask about
    g_shown.clear();
    FileSpec s = spec_of(path(name));
    EXPECT_EQ(open_circuit(&s, name), COMMAND_FAILED);
    EXPECT_FALSE(g_shown.empty());  // the file's error
    EXPECT_EQ(elements(), fresh);  // the new circuit's, nothing of the old or the failed
    EXPECT_FALSE(circuit_has_file());
    EXPECT_EQ(circuit_modified(), 0);
    EXPECT_EQ(std::string(get_circuit_title()), msg(MSG_UNTITLED));
  }
}

TEST_F(CommandsTest, SaveAsCancelledIsNotASave) {
  ASSERT_EQ(open_example("divider.ca4"), COMMAND_DONE);
  mark_modified(1);
  clear_file_name();
  harness_comdlg_cancel_next();
  EXPECT_EQ(save_circuit_as(), COMMAND_CANCELLED);
  harness_comdlg_cancel_next();
  EXPECT_EQ(save_circuit(), 0);  // Save without a file is Save As
  EXPECT_EQ(circuit_modified(), 1);
  EXPECT_FALSE(circuit_has_file());
  ASSERT_EQ(harness_comdlg_log().size(), 2u);
  EXPECT_EQ(harness_comdlg_log()[0].kind, ComdlgKind::Save);
  EXPECT_EQ(harness_comdlg_log()[0].title, msg(MSG_SAVE_AS_TITLE));
}

TEST_F(CommandsTest, SaveAndOpenKeepTheCircuitAndTheWindowsPlace) {
  ASSERT_EQ(open_example("divider.ca4"), COMMAND_DONE);
  EXPECT_STREQ(get_circuit_title(), "divider.ca4");
  EXPECT_STREQ(win->title, "divider.ca4");
  const int count = elements();
  Rect placed{60, 40, 500, 320};
  win_move(win, &placed);
  const Rect saved_at = win->rect;
  const std::string before = records();
  ASSERT_NE(before.find("\nZ 0 "), std::string::npos);
  harness_comdlg_choose_file(path("copy"));
  ASSERT_EQ(save_circuit_as(), COMMAND_DONE);
  EXPECT_STREQ(current_circuit_file()->name, "copy.ca4");
  EXPECT_STREQ(get_circuit_title(), "copy.ca4");
  EXPECT_STREQ(win->title, "copy.ca4");
  char main_title[300] = "";
  GetWindowTextA(main_window(), main_title, sizeof main_title);
  EXPECT_NE(std::strstr(main_title, "copy.ca4"), nullptr) << main_title;
  EXPECT_EQ(circuit_modified(), 0);
  // Save writes the current file again without the dialog; only the
  // question whether the file is to be written over is asked.
  mark_modified(1);
  g_answers.push_back(MSG_ANSWER_YES);
  EXPECT_EQ(save_circuit(), 1);
  EXPECT_EQ(harness_comdlg_log().size(), 1u);
  EXPECT_TRUE(g_answers.empty());

  Rect elsewhere{10, 10, 300, 200};
  win_move(win, &elsewhere);
  FileSpec copy = spec_of(path("copy.ca4"));
  ASSERT_EQ(open_circuit(&copy, "copy.ca4"), COMMAND_DONE);
  EXPECT_EQ(elements(), count);
  EXPECT_EQ(win->rect.x, saved_at.x);
  EXPECT_EQ(win->rect.y, saved_at.y);
  EXPECT_EQ(win->rect.w, saved_at.w);
  EXPECT_EQ(win->rect.h, saved_at.h);
  EXPECT_EQ(records(), before);  // the circuit and its Z record as they were
  EXPECT_EQ(g_snapped, 0);  // the current form is not snapped

  // The record as written: the window rect around the pane, 14 numbers.
  WindowGeometry g;
  ASSERT_TRUE(workspace_geometry(g_ws, &g));
  char line[300];
  ASSERT_TRUE(format_geometry_record(g, line, sizeof line));
  WindowGeometry back;
  ASSERT_TRUE(parse_geometry_record(line + 1, &back));
  EXPECT_EQ(back.window.w, g.window.w);
  EXPECT_FALSE(parse_geometry_record("0 1 2 3", &back));
}

TEST_F(CommandsTest, TheOpenDialogOpensTheChosenFileAndEntersItsDirectory) {
  ASSERT_EQ(open_example("divider.ca4"), COMMAND_DONE);
  FileSpec there = spec_of(path("there.ca4"));
  ASSERT_EQ(save_circuit_to(&there), COMMAND_DONE);
  const int count = elements();
  ASSERT_EQ(new_circuit(), COMMAND_DONE);
  harness_comdlg_cancel_next();
  EXPECT_EQ(open_circuit_dialog(), COMMAND_CANCELLED);
  harness_comdlg_choose_file(path("there.ca4"));
  EXPECT_EQ(open_circuit_dialog(), COMMAND_DONE);
  EXPECT_EQ(elements(), count);
  EXPECT_STREQ(current_circuit_file()->name, "there.ca4");
  EXPECT_STREQ(get_circuit_title(), "there.ca4");
  char now[FS_PATH_SIZE];
  ASSERT_NE(getcwd(now, sizeof now), nullptr);
  EXPECT_EQ(std::string(now), dir);
  ASSERT_EQ(harness_comdlg_log().size(), 2u);
  EXPECT_EQ(harness_comdlg_log()[0].kind, ComdlgKind::Open);
  EXPECT_EQ(harness_comdlg_log()[0].title, msg(MSG_OPEN_TITLE));
}

TEST_F(CommandsTest, OlderFormsAreSnappedAndRerouted) {
  ASSERT_EQ(open_example("divider.ca4"), COMMAND_DONE);
  const int count = elements();
  // The same records as plain text under another extension (form 3).
  FILE* f = std::fopen(path("plain.cir").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(WriteCircuitHead(f));
  ASSERT_TRUE(WriteWindowRecords(g_ws, f));
  std::fclose(f);
  FileSpec plain = spec_of(path("plain.cir"));
  g_snapped = 0;
  ASSERT_EQ(open_circuit(&plain, "plain.cir"), COMMAND_DONE);
  EXPECT_EQ(elements(), count);
  EXPECT_EQ(g_snapped, count);
}

TEST_F(CommandsTest, TheModifiedLevelDecidesTheSaveQuestion) {
  ASSERT_EQ(open_example("divider.ca4"), COMMAND_DONE);
  const int count = elements();
  // Unmodified: no question.
  EXPECT_EQ(ask_save_circuit(), 1);
  EXPECT_TRUE(harness_msgbox_log().empty());
  // Modified and cancelled: the circuit stays, and so does the level.
  mark_modified(1);
  harness_msgbox_answer_next(IDCANCEL);
  EXPECT_EQ(new_circuit(), COMMAND_CANCELLED);
  EXPECT_EQ(elements(), count);
  EXPECT_EQ(circuit_modified(), 1);
  ASSERT_EQ(harness_msgbox_log().size(), 1u);
  EXPECT_NE(harness_msgbox_log()[0].text.find(msg(MSG_SAVE_SUBJECT) + " divider.ca4"),
            std::string::npos);
  // Yes, and the Save As under it cancelled: nothing goes either.
  clear_file_name();
  harness_msgbox_answer_next(IDYES);
  harness_comdlg_cancel_next();
  EXPECT_EQ(ask_save_circuit(), 0);
  EXPECT_EQ(circuit_modified(), 1);
  // Yes and saved: the level is 0 and the new circuit comes.
  harness_msgbox_answer_next(IDYES);
  harness_comdlg_choose_file(path("kept"));
  EXPECT_EQ(new_circuit(), COMMAND_DONE);
  EXPECT_NE(read_file_text(path("kept.ca4")), "");
  EXPECT_EQ(circuit_modified(), 0);
  // No: the circuit goes unsaved.
  mark_modified(1);
  harness_msgbox_answer_next(IDNO);
  EXPECT_EQ(ask_save_circuit(), 1);
  EXPECT_EQ(circuit_modified(), 0);
}

}  // namespace
