// The idle hook of the harness: a queue of scripted actions, one per empty
// poll, then the test's idle function, then the stall guard.
#include "platform/harness/harness_script.h"
#include <cstdio>
#include <cstdlib>
#include <deque>
#include "platform/harness/harness_clock.h"
#include "platform/user_hooks.h"

namespace {

struct ScriptState {
  std::deque<HarnessAction> actions;
  HarnessAction idle;
  unsigned stall_limit = 100000;
  bool limit_set = false;  // by the test: applies on the real clock too
  HarnessAction on_stall;
  unsigned empty_in_row = 0;
  unsigned long polls = 0;
  bool installed = false;
};

ScriptState& st() {
  static ScriptState s;
  return s;
}

void on_empty_poll() {
  ScriptState& s = st();
  ++s.polls;
  if (!s.actions.empty()) {
    // Taken off first: the action may run a nested loop that polls again.
    HarnessAction a = std::move(s.actions.front());
    s.actions.pop_front();
    s.empty_in_row = 0;
    if (a) a();
    return;
  }
  if (s.idle) {
    s.empty_in_row = 0;
    s.idle();
    return;
  }
  if (!s.limit_set && !harness_clock_installed()) return;
  if (s.stall_limit && ++s.empty_in_row >= s.stall_limit) {
    s.empty_in_row = 0;
    if (s.on_stall) {
      s.on_stall();
    } else {
      fprintf(stderr,
              "test harness: %u empty polls with nothing scripted: a loop waits for input "
              "the test never gives\n",
              s.stall_limit);
      abort();
    }
  }
}

}  // namespace

void harness_install_idle_hook() {
  ScriptState& s = st();
  if (s.installed) return;
  user_set_idle_hook(on_empty_poll);
  s.installed = true;
}

void harness_script_push(HarnessAction action) {
  harness_install_idle_hook();
  st().actions.push_back(std::move(action));
}

void harness_script_wait(int polls) {
  for (int i = 0; i < polls; ++i) harness_script_push(nullptr);
}

void harness_script_advance_clock(DWORD ms) {
  harness_script_push([ms] { harness_clock_advance(ms); });
}

void harness_script_clear() { st().actions.clear(); }
size_t harness_script_pending() { return st().actions.size(); }

void harness_set_idle(HarnessAction idle) {
  harness_install_idle_hook();
  st().idle = std::move(idle);
}

void harness_set_stall_limit(unsigned polls, HarnessAction on_stall) {
  harness_install_idle_hook();
  st().stall_limit = polls;
  st().limit_set = true;
  st().on_stall = std::move(on_stall);
  st().empty_in_row = 0;
}

unsigned long harness_idle_polls() { return st().polls; }

// Used by harness_reset (harness.cpp).
void harness_script_reset() {
  ScriptState& s = st();
  if (s.installed) user_set_idle_hook(nullptr);
  s = ScriptState{};
}
