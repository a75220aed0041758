// The message hook of the files modules and its default.
#include "app/files/app_message.h"

#include <cstdio>

#include "gprim/core/messages.h"

namespace {

int default_hook(const AppMessage& msg) {
  std::fprintf(stderr, "%s message %d", msg.table == MSGT_TOOLKIT ? "toolkit" : "program",
               msg.number);
  for (const char* t : msg.text)
    if (t) std::fprintf(stderr, " [%s]", t);
  std::fputc('\n', stderr);
  // Cancel where the box offers it, else No. No is 0, which is also the result expected for
  // messages that ask nothing.
  if (msg.style == MSGS_YES_NO_CANCEL) return MSG_ANSWER_CANCEL;
  return MSG_ANSWER_NO;
}

AppMessageHook g_hook = default_hook;

}  // namespace

char** program_msg_table = nullptr;

const char* program_msg(int n) { return m_text(program_msg_table, n); }

std::string app_message_format(const char* text, const char* const* args, int count) {
  std::string kinds;
  // Counting stops at the first null, so an argument after a gap is ignored: {"a", null, "c"}
  // counts as one.
  for (int i = 0; i < count && args[i]; ++i) kinds += 's';
  std::string out = text ? text : "";
  if (!text) return out;
  // The text comes from a table, so its conversions are checked against the arguments before
  // snprintf may use it as a format.
  if (!kinds.empty() && m_format_ok(text, kinds.c_str())) {
    char buf[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buf, sizeof buf, text, args[0], kinds.size() > 1 ? args[1] : "",
                  kinds.size() > 2 ? args[2] : "");
#pragma GCC diagnostic pop
    return buf;
  }
  // Without matching conversions the arguments follow the text: "Saved" with "x" and "y" gives
  // "Saved x, y". Empty ones are left out.
  for (size_t i = 0; i < kinds.size(); ++i)
    if (*args[i]) out += std::string(i == 0 && !out.empty() ? " " : ", ") + args[i];
  return out;
}

std::string app_message_text(const AppMessage& m) {
  if (m.number < 0) return m.text[0] ? m.text[0] : "";
  const char* text = m.table == MSGT_TOOLKIT ? tk_msg(m.number) : program_msg(m.number);
  if (text && *text) return app_message_format(text, m.text, 3);
  // With no text in the table, number 34 and the detail "bad" give "message 34 bad".
  std::string n =
      (m.table == MSGT_TOOLKIT ? "toolkit message " : "message ") + std::to_string(m.number);
  return app_message_format(n.c_str(), m.text, 3);
}

AppMessageHook app_message_set_hook(AppMessageHook hook) {
  AppMessageHook old = g_hook;
  g_hook = hook ? hook : default_hook;
  // The default is reported as null, which restores it when passed back in.
  return old == default_hook ? nullptr : old;
}

int app_message(int table, int number, int style, const char* a, const char* b, const char* c,
                int value, int title) {
  // The struct holds title before value, the reverse of the parameters.
  AppMessage msg{table, number, style, title, value, {a, b, c}};
  return g_hook(msg);
}
