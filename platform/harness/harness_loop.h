// Running the message loop from tests: deliver what is waiting (the idle
// script of harness_script.h runs at each empty poll, so a whole script is
// played by one call), and let virtual time pass with timers firing.
#pragma once
#include "platform/win_types.h"

// Takes, translates and dispatches messages until the queue stays empty
// (the script and idle function have nothing more to give) or WM_QUIT is
// taken. Returns the number of messages dispatched; stops after `limit`
// messages (a loop that never drains).
int harness_pump(int limit = 100000);
// Whether a WM_QUIT was taken by harness_pump since the last call, and its
// exit code.
bool harness_take_quit(int* exit_code = nullptr);
// Moves the virtual clock (installing it when needed) forward by ms in
// steps of step_ms, pumping after each step, so timers fire as they would.
void harness_run_for(DWORD ms, DWORD step_ms = 10);
