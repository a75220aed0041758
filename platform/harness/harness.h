// The test harness of the platform layer, used only by tests: the virtual
// clock, input injection, scripted actions at empty polls, message-box
// answers and introspection of the window manager. Each topic has its own
// header; this one includes them all.
#pragma once
#include "platform/harness/harness_clock.h"
#include "platform/harness/harness_comdlg.h"
#include "platform/harness/harness_input.h"
#include "platform/harness/harness_inspect.h"
#include "platform/harness/harness_loop.h"
#include "platform/harness/harness_msgbox.h"
#include "platform/harness/harness_script.h"

// Undoes everything the harness installed: the idle hook and its script,
// the message-box and common-dialog answers, the virtual clock.
void harness_reset();
