// Auto-answers for message boxes: a box the code under test opens is
// answered at once with the next queued answer (or the standing default)
// and logged, instead of being shown and waiting for input.
#pragma once
#include <string>
#include <vector>
#include "platform/user_types.h"

struct HarnessMessageBox {
  HWND owner;
  std::string text, caption;
  UINT type;  // MB_ flags
  int answer;  // the button id given, 0 when the box was shown as usual
};

// Queues the answer (IDOK, IDYES ...) for the next box.
void harness_msgbox_answer_next(int id);
// The answer when nothing is queued; 0 shows the box as usual (then the
// script of harness_script.h must answer it with input).
void harness_msgbox_set_default(int id);
// Every box opened since the last reset, in order.
const std::vector<HarnessMessageBox>& harness_msgbox_log();
void harness_msgbox_clear();
// Removes the answer hook and forgets answers and log.
void harness_msgbox_reset();
