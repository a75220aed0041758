// The program's run control.
#include "app/topline/program_sim_host.h"

#include <cstdio>

#include "app/circuit/display_settings.h"
#include "app/program/sim_control.h"
#include "app/topline/power_switch.h"
#include "app/topline/progress.h"
#include "gprim/dialog/std_box.h"
#include "gprim/startup/startup.h"

namespace {

// Message 0 is the empty text of the status display.
const char* status_text_of(int msg) { return msg ? program_string(msg) : ""; }

// A single slot: a second save replaces what the first one kept.
StatusRecord g_paused_status;

void status_save() { save_status(&g_paused_status); }
void status_restore() { restore_status(&g_paused_status); }
void status_show_message(int msg) { set_status(PROGRESS_SHOWN, status_text_of(msg)); }

}  // namespace

// Without a poll hook no events are handled and the answer is 0.
int ProgramSimHost::poll_sim_events() {
  return sim_control_hooks.poll ? sim_control_hooks.poll() : 0;
}

int ProgramSimHost::poll_sim_events_until(double limit_cs) {
  return sim_control_hooks.poll_until ? sim_control_hooks.poll_until(limit_cs) : 0;
}

// Ticks are centiseconds, the unit of the limit passed to poll_sim_events_until.
double ProgramSimHost::tick_cs() { return double(gb_time(nullptr)); }

void ProgramSimHost::set_status(int mode, int msg) { ::set_status(mode, status_text_of(msg)); }

// A time arriving within 25 centiseconds of the last one shown is dropped, so the run may call
// this freely.
void ProgramSimHost::show_sim_time(double t) { show_status_time_throttled(t); }

// The leading :: reaches the global function; without it the method would call itself without end.
void ProgramSimHost::stop_simulation() { ::stop_simulation(); }

void ProgramSimHost::pause_simulation(int on) { ::pause_simulation(on); }

int ProgramSimHost::msg_info(int msg) {
  ::std_info(program_string(msg));
  return 1;
}

int ProgramSimHost::msg_yes_no(int msg) { return std_yes_no(program_string(msg)); }

int ProgramSimHost::msg_buttons(int title_msg, int text_msg, const int* buttons, int count,
                                int default_button) {
  // Three choices are the box's three buttons; other counts take the default.
  if (count != 3 || !buttons) return default_button;
  // The box takes one text, so title and question are joined by a line break and cut to 1023
  // characters.
  char text[1024];
  std::snprintf(text, sizeof text, "%s\n%s", program_string(title_msg), program_string(text_msg));
  return std_ask3(text, program_string(buttons[0]), program_string(buttons[1]),
                  program_string(buttons[2]));
}

void ProgramSimHost::std_info(const char* text) { ::std_info(text ? text : ""); }

void ProgramSimHost::set_status_value(int msg) { ::set_status_value(status_text_of(msg)); }

void ProgramSimHost::show_sim_frequency(double hz) { show_status_frequency(hz); }

// Built on the first call; later calls return the same object.
ProgramSimHost& program_sim_host() {
  static ProgramSimHost host;
  return host;
}

// The poll and poll_until hooks are not set here; until they are filled, the host's polls return
// 0.
void install_program_sim_host() {
  set_sim_host(&program_sim_host());
  sim_control_hooks.status_save = status_save;
  sim_control_hooks.status_restore = status_restore;
  sim_control_hooks.status_show_message = status_show_message;
}
