// Information boxes of the extension host.
#include "ext/host/ext_message.h"

#include <cstdarg>
#include <cstdio>

#include "gprim/startup/startup.h"
#include "platform/user_focus.h"
#include "platform/user_msgbox.h"

// Shows a box owned by the window that has the focus, with null text or a missing title replaced
// by an empty string; the formatted variant builds its text on the stack first.
void ext_info_box(const char* text) {
  AppDesc* app = g_app();
  MessageBoxA(GetFocus(), text ? text : "", app && app->title ? app->title : "",
              MB_OK | MB_ICONINFORMATION);
}

void ext_info_boxf(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ext_info_box(text);
}
