// Driving nested modal loops without threads. The window manager calls an
// idle hook at every poll that finds the queue empty, in its own loops (move
// and size tracking, message boxes) as in the program's. The harness owns
// that hook: it runs the next scripted action, one per empty poll, and when
// the script is empty calls the test's own idle function, if any.
//
//   harness_script_push([] { harness_click(200, 150); });     // inside the box
//   harness_script_push([] { harness_key(VK_RETURN); });
//   run_the_dialog();   // returns once the script has pressed Enter
#pragma once
#include <cstddef>
#include <functional>
#include "platform/win_types.h"

using HarnessAction = std::function<void()>;

// Appends an action to the script.
void harness_script_push(HarnessAction action);
// An action that only lets `polls` empty polls go by (the code under test
// catches up: repaints, timers, a loop that starts later).
void harness_script_wait(int polls);
// An action that moves the virtual clock (harness_clock.h) forward.
void harness_script_advance_clock(DWORD ms);
void harness_script_clear();
size_t harness_script_pending();

// Called at every empty poll while the script is empty (an empty function
// removes it).
void harness_set_idle(HarnessAction idle);

// A guard against a loop that waits for input the test never gives: after
// this many empty polls in a row with an empty script and no idle function,
// `on_stall` runs (default: the test program stops with a message, rather
// than hanging). 0 turns the guard off. The count restarts whenever an
// action runs. Until a test sets a limit, the guard stops the program after
// 100000 such polls only while the virtual clock is installed (then nothing
// can change by itself); on the real clock a loop may rightly wait for a
// timer.
void harness_set_stall_limit(unsigned polls, HarnessAction on_stall = nullptr);
// Empty polls seen since the harness was installed (or reset).
unsigned long harness_idle_polls();

// Installs the harness's idle hook with the window manager (done by every
// harness_script_* call; harness_reset removes it).
void harness_install_idle_hook();

// Removes the idle hook and forgets the script, the idle function, the
// stall guard and the poll count.
void harness_script_reset();
