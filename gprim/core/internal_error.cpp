// The consistency-failure report, the fatal start-up exit and the text of
// access-violation records. All three end in the orderly stop.
#include "gprim/core/internal_error.h"

#include "gprim/core/messages.h"
#include "gprim/core/msgbox_hook.h"
#include "gprim/startup/stop.h"

#include <cstdarg>
#include <cstdio>
#include "messages/env_msg.h"

namespace {
constexpr const char* builtin_internal_format = "INTERNAL ERROR: %s.%d, contact QAW\n";
}  // namespace

const void* excerror_entry = nullptr;

void internal_error(const char*, const char* module, int line) {
  char text[128];
  const char* format = tk_msg(TK_MSG_INTERNAL_ERROR);
  // A message file's format is only used when it takes exactly these arguments.
  if (!format || !m_format_ok(format, "sd")) format = builtin_internal_format;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(text, sizeof text, format, module ? module : "?", line);
#pragma GCC diagnostic pop
  msgbox_show(text, g_short_name(), MSGBOX_ICONWARNING | MSGBOX_TASKMODAL);
  gb_stop(GB_EXIT_INTERNAL_ERROR);
}

void fatal(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  // Also on the error stream: a fatal error may come before there is a
  // screen to show a box on (the display cannot be opened).
  std::fprintf(stderr, "%s: %s\n", g_short_name() && *g_short_name() ? g_short_name() : "error",
               text);
  msgbox_show(text, g_short_name(), MSGBOX_ICONERROR | MSGBOX_TASKMODAL);
  // The program ends with status 1 whether or not the toolkit had started.
  if (g_started()) gb_stop(GB_EXIT_FATAL);
  throw GbStop{GB_EXIT_FATAL};
}

int excerror_format(const EXCEPTION_RECORD* rec, char* out, unsigned size) {
  if (!rec || rec->ExceptionCode != EXCEPTION_ACCESS_VIOLATION) return 0;
  uintptr_t where = (uintptr_t)rec->ExceptionAddress;
  if (excerror_entry) where -= (uintptr_t)excerror_entry;
  unsigned long offset = (unsigned long)where;
  if (rec->NumberParameters == 2 && rec->ExceptionInformation[1] != ~(uintptr_t)0) {
    std::snprintf(out, size, "access violation (%lX), %s %lX", offset,
                  rec->ExceptionInformation[0] ? "writing" : "reading",
                  (unsigned long)rec->ExceptionInformation[1]);
  } else {
    std::snprintf(out, size, "access violation (%lX)", offset);
  }
  return 1;
}

int excerror(EXCEPTION_RECORD* rec) {
  char text[80];
  if (!excerror_format(rec, text, sizeof text)) return 1;
  msgbox_show(text, g_short_name(), MSGBOX_ICONWARNING | MSGBOX_TASKMODAL);
  gb_stop(GB_EXIT_INTERNAL_ERROR);
}
