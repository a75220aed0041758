// Shared set-up of the dialog tests: the circuit window of the printing
// tests with a model directory, the messages recorded (questions answered
// from a queue), the modified level's simulation marks counted, and helpers
// that work the controls of the running dialog.
#pragma once
#include <sys/stat.h>

#include <string>
#include <vector>

#include "app/files/app_message.h"
#include "app/program/sim_control.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/picture_window.h"
#include "gprim/dialog/spin.h"
#include "platform/ctl_types.h"
#include "platform/harness/harness_script.h"
#include "platform/user_message.h"
#include "tests/app/print_fixture.h"

struct DialogMessage {
  int number;
  int style;
  std::string text;
};

inline std::vector<DialogMessage> g_dialog_messages;
inline std::vector<int> g_dialog_answers;  // answers to questions; then No
inline int g_simulation_marks = 0;  // level-3 marks seen (instruments reset)

inline int record_dialog_message(const AppMessage& m) {
  g_dialog_messages.push_back({m.number, m.style, m.text[0] ? m.text[0] : ""});
  if (m.style == MSGS_YES_NO || m.style == MSGS_YES_NO_CANCEL) {
    if (g_dialog_answers.empty()) return MSG_ANSWER_NO;
    int a = g_dialog_answers.front();
    g_dialog_answers.erase(g_dialog_answers.begin());
    return a;
  }
  return 0;
}

class DialogTest : public CircuitWindowTest {
 protected:
  void SetUp() override {
    CircuitWindowTest::SetUp();
    ASSERT_EQ(mkdir((dir + "/models").c_str(), 0700), 0);
    ASSERT_TRUE(spin_register_class(nullptr));
    ASSERT_TRUE(picture_register_class(nullptr));
    g_dialog_messages.clear();
    g_dialog_answers.clear();
    g_simulation_marks = 0;
    app_message_set_hook(record_dialog_message);
    sim_control_hooks.reset_instruments = [] { ++g_simulation_marks; };
    set_circuit_modified(0);
    harness_set_stall_limit(5000);
  }
  void TearDown() override {
    sim_control_hooks.reset_instruments = nullptr;
    app_message_set_hook(nullptr);
    set_circuit_modified(0);
    UnregisterClassA(PICTURE_CLASS, nullptr);
    UnregisterClassA(SPIN_CLASS, nullptr);
    CircuitWindowTest::TearDown();
  }
  std::vector<int> message_numbers() const {
    std::vector<int> n;
    for (const auto& m : g_dialog_messages) n.push_back(m.number);
    return n;
  }

  // ---- the running dialog's controls ----
  static Ctrl* control(int value) {
    Dlog* d = dlog_running();
    return d ? dlg_find(d, value) : nullptr;
  }
  static HWND window_of(int value) {
    Ctrl* c = control(value);
    return c ? GetDlgItem(dlog_running()->hwnd, c->id) : nullptr;
  }
  static void press(int value) {
    Dlog* d = dlog_running();
    ASSERT_NE(d, nullptr);
    Ctrl* c = dlg_find(d, value);
    ASSERT_NE(c, nullptr) << value;
    SendMessageA(d->hwnd, WM_COMMAND, MAKEWPARAM(c->id, BN_CLICKED), (LPARAM)window_of(value));
  }
  // Posted, for a button that opens a dialog of its own: the script's next
  // step then runs in that dialog's loop.
  static void press_later(int value) {
    Dlog* d = dlog_running();
    ASSERT_NE(d, nullptr);
    Ctrl* c = dlg_find(d, value);
    ASSERT_NE(c, nullptr) << value;
    PostMessageA(d->hwnd, WM_COMMAND, MAKEWPARAM(c->id, BN_CLICKED), (LPARAM)window_of(value));
  }
  static void set_text(int value, const char* text) {
    Ctrl* c = control(value);
    ASSERT_NE(c, nullptr) << value;
    ctext_set(static_cast<CText*>(c), text);
  }
  static std::string text_of(int value) {
    Ctrl* c = control(value);
    return c ? ctext_get(static_cast<CText*>(c)) : "(none)";
  }
  static void set_spin(int value, int v) {
    Ctrl* c = control(value);
    ASSERT_NE(c, nullptr) << value;
    cspin_set_value(static_cast<CSpin*>(c), v);
  }
  static void tick(int value, bool on) {
    HWND h = window_of(value);
    ASSERT_NE(h, nullptr) << value;
    SendMessageA(h, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  static void select_row(int value, int row) {
    Dlog* d = dlog_running();
    ASSERT_NE(d, nullptr);
    HWND h = window_of(value);
    ASSERT_NE(h, nullptr) << value;
    SendMessageA(h, LB_SETCURSEL, (WPARAM)row, 0);
    SendMessageA(d->hwnd, WM_COMMAND, MAKEWPARAM(control(value)->id, LBN_SELCHANGE), (LPARAM)h);
  }
  static bool enabled(int value) {
    HWND h = window_of(value);
    return h && IsWindowEnabled(h);
  }
  // The one-line input box's field (std_input) and its OK button.
  static void answer_input(const char* text) {
    set_text(1, text);
    press(2);
  }
  // Runs the steps one per empty poll, after the dialog has opened.
  static void script(std::initializer_list<std::function<void()>> steps) {
    harness_script_wait(2);
    for (const auto& s : steps) {
      harness_script_push(s);
      harness_script_wait(1);
    }
  }
};
