// Start-up's mouse check: the raw-input state starts afresh and the program
// needs a mouse.
#include "gprim/area/cursor.h"
#include "gprim/area/event.h"
#include "platform/user_metrics.h"
#include "platform/user_types.h"

int mouse_check() {
  ip_reset_state();
  return GetSystemMetrics(SM_MOUSEPRESENT) != 0;
}
