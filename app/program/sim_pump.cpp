// The event pump of a run.
#include "app/program/sim_pump.h"

#include <cmath>

#include "app/program/sim_control.h"
#include "app/program/start_up.h"
#include "app/topline/power_switch.h"
#include "gprim/scroll/margin.h"
#include "engine/analysis/result_sinks.h"
#include "engine/analysis/run.h"
#include "gprim/area/area.h"
#include "gprim/area/event.h"
#include "gprim/startup/startup.h"
#include "gprim/window/input_translate.h"
#include "platform/user_message.h"

namespace {

constexpr int MSG_END_RUN = 148;
constexpr int KEY_ESCAPE = 27;

int run_ending() {
  return SimState == SIMSTATE_STOP || SimState == SIMSTATE_ABORT || SimState == SIMSTATE_RESTART ||
         SimState == SIMSTATE_REDRAW_AGAIN;
}

// Asks whether the run is to end, with the oscilloscope's drawing released
// around the box; 1 for Yes.
int ask_end_run() {
  scope_sink().scope_release_drawing();
  const int yes = msg_yes_no(MSG_END_RUN);
  a_flush_damage();
  scope_sink().scope_open_drawing();
  return yes;
}

// Without Concurrent: the oldest key press is looked at; only Esc is taken.
// Input stays in the platform's queue, so nothing is lost or reordered.
int poll_escape() {
  MSG m{};
  if (!PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE) || m.wParam != VK_ESCAPE)
    return 0;
  PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE);
  // The character the key would make is not wanted either.
  PeekMessageA(&m, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE);
  return ask_end_run();
}

// Without Concurrent two more inputs are taken, or the run could only be
// ended by Esc: a press on the power switch stops the run as the switch
// says (the press itself is taken); a request to close the main window ends
// the run and stays queued, so that the window closes once the run is over.
int poll_switch_and_close() {
  MSG m{};
  if (PeekMessageA(&m, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) return 1;
  if (!PeekMessageA(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE)) return 0;
  Area* root = a_root_area();
  Area* power = get_power_switch();
  if (!root || !power) return 0;
  Event ev{};
  ip_screen_to_root(m.pt.x, m.pt.y, &ev.root_x, &ev.root_y);
  ev.x = ev.root_x;
  ev.y = ev.root_y;
  ev.type = E_LEFT_DOWN;
  if (e_hit(&ev, root) != power) return 0;
  PeekMessageA(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
  stop_simulation();
  return 0;
}

// With Concurrent: one event, handled as the event loop would.
int poll_concurrent() {
  Event ev;
  i_get_event(E_ALL, &ev, 0);
  if (ev.type == E_NULL) return 0;
  const bool motion = ev.type == E_MOTION;
  if (!motion) scope_sink().scope_release_drawing();
  int end = 0;
  if (ev.type == E_KEY && ev.detail == KEY_ESCAPE) {
    end = msg_yes_no(MSG_END_RUN);
  } else if (Area* root = a_root_area()) {
    e_dispatch(&ev, root);
  }
  a_flush_damage();
  if (!motion) scope_sink().scope_open_drawing();
  return end;
}

// While paused every event is handled, whatever the option says: the user
// must be able to resume or stop a paused run.
int poll_once() {
  if (opt_concurrent || SimState == SIMSTATE_PAUSED) return poll_concurrent();
  // What the run changed on the screen (live states, the status) is shown
  // as it goes, though no input is handled.
  a_flush_damage();
  if (poll_switch_and_close()) return 1;
  return poll_escape();
}

}  // namespace

int poll_sim_events() {
  do {
    if (run_ending()) return 1;
    if (poll_once()) return 1;
  } while (SimState == SIMSTATE_PAUSED && (user_wait_time(10), true));
  return run_ending();
}

int poll_sim_events_until(double limit_cs) {
  for (;;) {
    if (poll_sim_events()) return 1;
    const double now = gb_time(nullptr);
    if (now >= limit_cs) return 0;
    // Sleep until the next clock point; input wakes the wait early.
    const double left_ms = std::ceil((limit_cs - now) * 10.0);
    user_wait_time(left_ms > 1000 ? 1000 : (DWORD)left_ms);
  }
}
