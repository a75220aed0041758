// Message pumping for tests.
#include "platform/harness/harness_loop.h"
#include "platform/harness/harness_clock.h"
#include "platform/user_message.h"

namespace {
// Drains the message queue and lets virtual time pass. harness_run_for alternates clock steps with
// harness_pump, and a WM_QUIT met on the way is held in these two variables until
// harness_take_quit collects it.
bool g_quit = false;
int g_quit_code = 0;
}  // namespace

int harness_pump(int limit) {
  int dispatched = 0;
  MSG msg;
  while (dispatched < limit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      g_quit = true;
      g_quit_code = (int)msg.wParam;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    ++dispatched;
  }
  return dispatched;
}

bool harness_take_quit(int* exit_code) {
  bool q = g_quit;
  if (q && exit_code) *exit_code = g_quit_code;
  g_quit = false;
  return q;
}

void harness_run_for(DWORD ms, DWORD step_ms) {
  if (!harness_clock_installed()) harness_clock_install();
  // A zero step would never reduce ms, and the loop would not end.
  if (step_ms == 0) step_ms = 1;
  harness_pump();
  while (ms > 0) {
    // The last step is shortened to fit: 25 ms in steps of 10 runs as 10, 10, 5.
    DWORD step = ms < step_ms ? ms : step_ms;
    harness_clock_advance(step);
    ms -= step;
    harness_pump();
  }
}
