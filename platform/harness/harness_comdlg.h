// Auto-answers for the common dialogs: a dialog the code under test opens is
// answered at once with the next queued answer and logged, instead of being
// shown. A file name answer is checked as a typed name would be (missing
// file, overwrite prompt through the message boxes, ...): a name the
// dialog would not take ends it as cancelled. With nothing queued the
// dialog is shown as usual.
#pragma once
#include <string>
#include <vector>
#include "platform/comdlg_common.h"

struct HarnessCommonDialog {
  ComdlgKind kind;
  std::string title;
  bool answered;  // false: it was shown as usual
};

// The next Open or Save As dialog takes this name (absolute, or relative to
// the directory it starts in).
void harness_comdlg_choose_file(const std::string& name);
// The next colour dialog gives this colour.
void harness_comdlg_choose_colour(COLORREF colour);
// The next print set-up chooses this printer ("" keeps the current one) and
// output file ("" keeps the default name).
void harness_comdlg_choose_printer(const std::string& printer, const std::string& output = "");
// The next common dialog of any kind is cancelled.
void harness_comdlg_cancel_next();
// Every common dialog opened since the last reset, in order.
const std::vector<HarnessCommonDialog>& harness_comdlg_log();
// Removes the answer hook and forgets answers and log.
void harness_comdlg_reset();
