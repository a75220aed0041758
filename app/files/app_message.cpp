// The message hook of the files modules and its default.
#include "app/files/app_message.h"

#include <cstdio>

namespace {

int default_hook(const AppMessage& msg) {
  std::fprintf(stderr, "%s message %d", msg.table == MSGT_TOOLKIT ? "toolkit" : "program",
               msg.number);
  for (const char* t : msg.text)
    if (t) std::fprintf(stderr, " [%s]", t);
  std::fputc('\n', stderr);
  if (msg.style == MSGS_YES_NO_CANCEL) return MSG_ANSWER_CANCEL;
  return MSG_ANSWER_NO;
}

AppMessageHook g_hook = default_hook;

}  // namespace

AppMessageHook app_message_set_hook(AppMessageHook hook) {
  AppMessageHook old = g_hook;
  g_hook = hook ? hook : default_hook;
  return old == default_hook ? nullptr : old;
}

int app_message(int table, int number, int style, const char* a, const char* b, const char* c,
                int value, int title) {
  AppMessage msg{table, number, style, title, value, {a, b, c}};
  return g_hook(msg);
}
