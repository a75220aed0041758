// Resetting the harness between tests.
#include "platform/harness/harness.h"

void harness_reset() {
  harness_take_quit(nullptr);
  harness_script_reset();
  harness_msgbox_reset();
  harness_clock_uninstall();
}
