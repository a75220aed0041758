// The toolkit's message-box hook; the default writes to the error stream.
#include "gprim/core/msgbox_hook.h"

#include <cstdio>

namespace {
MsgBoxHook current = msgbox_stderr;
}

int msgbox_stderr(const char* text, const char* caption, unsigned) {
  std::fprintf(stderr, "%s: %s\n", caption && *caption ? caption : "message", text ? text : "");
  return 1;  // IDOK
}

MsgBoxHook msgbox_set_hook(MsgBoxHook hook) {
  MsgBoxHook old = current;
  current = hook ? hook : msgbox_stderr;
  return old;
}

int msgbox_show(const char* text, const char* caption, unsigned flags) {
  return current(text, caption, flags);
}
