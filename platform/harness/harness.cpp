// Resetting the harness between tests.
#include "platform/harness/harness.h"
#include "platform/harness/harness_printer.h"

// Delegates to the parts' own teardown calls, printer included; null goes to the quit call because
// nothing is read back.
void harness_reset() {
  harness_take_quit(nullptr);
  harness_script_reset();
  harness_msgbox_reset();
  harness_clock_uninstall();
  harness_printer_reset();
  harness_comdlg_reset();
}
