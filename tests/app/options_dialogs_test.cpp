// The analysis and display options dialogs driven by injected input, their
// values kept through the R and S records of a save and a reopening, the
// damaged records, and what the restriction flags switch off.
#include "tests/app/print_fixture.h"

#include <cstdio>

#include "app/files/app_message.h"
#include "app/files/circuit_file.h"
#include "app/files/circuit_records.h"
#include "app/options/circuit_options.h"
#include "app/options/options_dialogs.h"
#include "app/program/sim_control.h"
#include "app/workspace/grid.h"
#include "engine/analysis/sim_host.h"
#include "gprim/dialog/dialog.h"
#include "platform/ctl_types.h"
#include "platform/harness/harness_script.h"
#include "platform/user_message.h"

namespace {

// Each dialog test queues a script step, opens the dialog, and lets the step change controls by
// window message and press OK. The checks then read the fixture's settings object and the global
// grid, text and restriction state. Save tests write that state to a temporary file and reset it
// before reading back, so a value that returns has to come from the records. Messages raised on
// the way are answered No, and their numbers are collected here for comparison.
std::vector<int> g_said;
int note_message(const AppMessage& m) {
  g_said.push_back(m.number);
  return MSG_ANSWER_NO;
}

class Options : public CircuitWindowTest {
 protected:
  SimSettings settings;
  // The settings object is installed before a dialog or record reader needs it. The modified mark
  // is cleared last, so a 1 seen later was caused by the test itself.
  void SetUp() override {
    CircuitWindowTest::SetUp();
    circuit_options_install(&settings);
    g_said.clear();
    app_message_set_hook(note_message);
    set_circuit_modified(0);
  }
  // The installed settings object is a fixture member, so it is removed before the fixture goes
  // away. The grid is global and would otherwise carry over into the next test.
  void TearDown() override {
    app_message_set_hook(nullptr);
    circuit_options_remove();
    set_grid(0, 0);
    CircuitWindowTest::TearDown();
  }
  // Looks the control up by its value in the running dialog, then turns its id into a window
  // handle. The result is null when no dialog runs or the value is not found.
  static HWND control(int value) {
    Dlog* d = dlog_running();
    Ctrl* c = d ? dlg_find(d, value) : nullptr;
    return c ? GetDlgItem(d->hwnd, c->id) : nullptr;
  }
  // BM_SETCHECK changes the mark without sending a click notification, so dialog code that reacts
  // to clicks does not run. Use press as well when that reaction matters.
  static void check(int value, int on) {
    SendMessageA(control(value), BM_SETCHECK, on ? BST_CHECKED : 0, 0);
  }
  static void choose(int value, int position) {
    SendMessageA(control(value), CB_SETCURSEL, WPARAM(position), 0);
  }
  static void type(int value, const char* text) { SetWindowTextA(control(value), text); }
  // Sends the notification a clicked button would send, and leaves the check mark alone. A failed
  // ASSERT here returns from press but does not stop the caller.
  static void press(int value) {
    Dlog* d = dlog_running();
    ASSERT_NE(d, nullptr);
    Ctrl* c = dlg_find(d, value);
    ASSERT_NE(c, nullptr);
    SendMessageA(d->hwnd, WM_COMMAND, MAKEWPARAM(c->id, BN_CLICKED),
                 (LPARAM)GetDlgItem(d->hwnd, c->id));
  }
  // The step must be queued before dialog() is called, because that call does not return until the
  // dialog has closed. OK is pressed in the same step, so input must do its work and take its
  // samples while the dialog is still up.
  template <class Fn>
  int run(int (*dialog)(), Fn input) {
    harness_script_wait(2);
    harness_script_push([input] {
      input();
      press(DLG_OK);
    });
    return dialog();
  }
  // The circuit's R and S records written, the settings reset, read back.
  void save_and_reopen() {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(WriteWindowRecords(ws, f));
    std::rewind(f);
    default_analysis_settings(&settings);
    set_grid(0, 0);
    // The texts are reset to shown, so a hidden one found after reading was restored by the
    // record.
    show_labels = show_models = show_values = 1;
    restriction_flags = 0;
    EXPECT_TRUE(read_records(ws, f, nullptr, CIRCUIT_FORM_PLAIN));
    std::fclose(f);
  }
  // Feeds hand-written records to the same reader a saved circuit goes through. The reader must
  // return true even for damaged records; those show through messages and defaults.
  void read_text(const std::string& text) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::rewind(f);
    EXPECT_TRUE(read_records(ws, f, nullptr, CIRCUIT_FORM_PLAIN));
    std::fclose(f);
  }
};

TEST_F(Options, DefaultsAreThoseOfACircuitNotYetRead) {
  EXPECT_EQ(settings.analysis_type, 0);
  EXPECT_EQ(settings.steady_state_check, 1);
  EXPECT_EQ(settings.tolerance_choice, 3);
  EXPECT_DOUBLE_EQ(settings.tolerance, 1e-3);
  EXPECT_EQ(settings.time_points, 100);
  EXPECT_EQ(settings.bode_points, 100);
  // The limit is kept in bytes: 10 << 20 is 10,485,760, while the dialog's field takes the 10.
  EXPECT_EQ(settings.result_memory, 10LL << 20);
}

// Lists are chosen by position and stored as the value behind it: tolerance position 5 becomes
// 1e-5, time points position 11 becomes 2000, and Bode points position 0 becomes 50. The memory
// text "25" becomes 25 << 20, or 26,214,400 bytes.
TEST_F(Options, AnalysisDialogTakesItsValuesAndTheyOutliveASave) {
  ASSERT_EQ(run(analysis_options_dialog,
                [] {
                  // BM_SETCHECK does not clear the other radio buttons of a group, so the old
                  // choice is unchecked by hand.
                  check(AO_DC_POINT, 0);
                  check(AO_TRANSIENT, 1);
                  check(AO_PAUSE, 1);
                  choose(AO_TOLERANCE, 5);
                  choose(AO_TIME_POINTS, 11);
                  choose(AO_BODE_POINTS, 0);
                  type(AO_MEMORY, "25");
                }),
            1);
  EXPECT_EQ(settings.analysis_type, 1);
  EXPECT_EQ(settings.pause_after_screen, 1);
  EXPECT_EQ(settings.tolerance_choice, 5);
  EXPECT_DOUBLE_EQ(settings.tolerance, 1e-5);
  EXPECT_EQ(settings.time_points, 2000);
  EXPECT_EQ(settings.bode_points, 50);
  EXPECT_EQ(settings.result_memory, 25LL << 20);
  EXPECT_EQ(circuit_modified(), 1);
  save_and_reopen();
  EXPECT_EQ(settings.analysis_type, 1);
  EXPECT_EQ(settings.pause_after_screen, 1);
  EXPECT_EQ(settings.tolerance_choice, 5);
  EXPECT_EQ(settings.time_points, 2000);
  EXPECT_EQ(settings.result_memory, 25LL << 20);
}

TEST_F(Options, PhasorBoxFollowsTheAnalysisTypeAtOnce) {
  settings.phasor_option = 1;
  int enabled_after = -1;
  ASSERT_EQ(run(analysis_options_dialog,
                [&enabled_after] {
                  EXPECT_TRUE(IsWindowEnabled(control(AO_PHASOR)));
                  // A click checks the radio button, then notifies.
                  check(AO_DC_POINT, 0);
                  check(AO_TRANSIENT, 1);
                  press(AO_TRANSIENT);
                  // Sampled here because the dialog is gone once run presses OK.
                  enabled_after = IsWindowEnabled(control(AO_PHASOR)) ? 1 : 0;
                }),
            1);
  EXPECT_EQ(enabled_after, 0);
  EXPECT_EQ(settings.phasor_option, 1);  // its stored value stays
}

// The tolerance is changed together with the bad memory text, so its staying at 3 shows that
// nothing is stored unless every field is accepted. Letters, a sign, a fraction and a number that
// is too large are each refused with message 727.
TEST_F(Options, RefusedMemoryLeavesEveryValueAsItWas) {
  for (const char* bad : {"abc", "-1", "12.5", "99999999"}) {
    g_said.clear();
    EXPECT_EQ(run(analysis_options_dialog,
                  [bad] {
                    choose(AO_TOLERANCE, 7);
                    type(AO_MEMORY, bad);
                  }),
              0)
        << bad;
    EXPECT_EQ(g_said, std::vector<int>{727});
    EXPECT_EQ(settings.tolerance_choice, 3);
    EXPECT_EQ(settings.result_memory, 10LL << 20);
  }
  long long bytes = -1;
  // Zero is a valid limit. The -1 beforehand shows that the call really wrote the 0.
  EXPECT_TRUE(result_memory_from_text("0", &bytes));
  EXPECT_EQ(bytes, 0);
}

TEST_F(Options, DisplayDialogAppliesGridAndTextsAndTheyOutliveASave) {
  ASSERT_EQ(run(display_options_dialog,
                [] {
                  check(DO_GRID_STEP, 1);
                  check(DO_GRID_VISIBLE, 1);
                  check(DO_MODELS, 0);
                }),
            1);
  EXPECT_EQ(grid_step(), 1);
  EXPECT_EQ(grid_shown(), 1);
  EXPECT_EQ(show_models, 0);
  EXPECT_EQ(show_labels, 1);
  EXPECT_EQ(circuit_modified(), 1);
  save_and_reopen();
  EXPECT_EQ(grid_step(), 1);
  EXPECT_EQ(grid_shown(), 1);
  EXPECT_EQ(show_models, 0);
  EXPECT_EQ(show_values, 1);
}

// OK returns 1 even with nothing changed, but the modified mark follows a changed value and not
// the button.
TEST_F(Options, UnchangedDisplayLeavesTheCircuitUnmodified) {
  ASSERT_EQ(run(display_options_dialog, [] {}), 1);
  EXPECT_EQ(circuit_modified(), 0);
}

TEST_F(Options, RestrictionsAndPasswordRoundTripWithoutBeingShown) {
  char line[80];
  ASSERT_TRUE(format_restrictions_record(0x10 | 0x20, "secret", line, sizeof line));
  read_text(line);
  EXPECT_EQ(restriction_flags, 0x30);
  EXPECT_TRUE(restriction_password_pending());
  EXPECT_TRUE(restriction_password_set());
  EXPECT_FALSE(restriction_allows(RESTRICT_HIDE_FAULTS));
  EXPECT_TRUE(g_said.empty());
  // The flags are zeroed between writing and reading, so the 0x30 below comes from the file.
  save_and_reopen();
  EXPECT_EQ(restriction_flags, 0x30);
  EXPECT_TRUE(restriction_password_set());
  clear_restrictions();
  EXPECT_EQ(restriction_flags, 0);
  EXPECT_FALSE(restriction_password_set());
  EXPECT_FALSE(restriction_password_pending());
}

// 192 is 0xC0, the bits 128 and 64. Writing adds bit 4, giving 196, while the flags in memory stay
// 0xC0.
TEST_F(Options, BothBinBitsAreWrittenWithTheOlderBitToo) {
  read_text("S 192 \"\"\r\n");
  EXPECT_EQ(restriction_flags, 0xC0);
  FILE* f = std::tmpfile();
  ASSERT_TRUE(WriteWindowRecords(ws, f));
  std::rewind(f);
  char buf[512] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_NE(std::string(buf, n).find("S 196 "), std::string::npos) << buf;
}

// The R record has too few fields and the S record no number, which gives one message each, in
// file order. Starting from 2000 shows that the 100 is a default put back, not a value left alone.
TEST_F(Options, DamagedRecordsGiveDefaultsAndTheRestLoads) {
  settings.time_points = 2000;
  read_text("R 1 2\r\nS x\r\n");
  EXPECT_EQ(g_said, (std::vector<int>{725, 726}));
  EXPECT_EQ(settings.time_points, 100);
  EXPECT_EQ(restriction_flags, 0);
}

}  // namespace

namespace {

Area* g_bin_windows[3] = {};

// Window 0 is the first library and windows 1 and 2 are the other bins. Each call sets the whole
// state anew, so going from both bits to one shows windows again as well as hiding them.
TEST_F(Options, BinBitsHideTheFirstLibraryTheOtherBinsOrAll) {
  Rect r{0, 0, 50, 50};
  for (Area*& w : g_bin_windows) {
    w = a_create(&Area_class, a_root_area(), &r);
    ASSERT_NE(w, nullptr);
  }
  app_services.parts_bin_count = [] { return 3; };
  app_services.parts_bin_window = [](int i) { return g_bin_windows[i]; };
  auto hidden = [] {
    std::vector<int> h;
    for (Area* w : g_bin_windows) h.push_back((w->flags & A_HIDDEN) ? 1 : 0);
    return h;
  };
  apply_restrictions(RESTRICT_FIRST_LIBRARY | RESTRICT_OTHER_BINS);
  EXPECT_EQ(hidden(), (std::vector<int>{1, 1, 1}));
  apply_restrictions(RESTRICT_FIRST_LIBRARY);
  EXPECT_EQ(hidden(), (std::vector<int>{1, 0, 0}));
  apply_restrictions(RESTRICT_OTHER_BINS);
  EXPECT_EQ(hidden(), (std::vector<int>{0, 1, 1}));
  apply_restrictions(0);
  EXPECT_EQ(hidden(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(restriction_flags, 0);
  // The services are detached before the windows are freed, so they cannot hand out a freed
  // window.
  app_services.parts_bin_count = nullptr;
  app_services.parts_bin_window = nullptr;
  for (Area*& w : g_bin_windows) {
    o_free(w);
    w = nullptr;
  }
}

}  // namespace
