// The last error and its secondary code, and their texts. The first error
// set wins until error_reset.
//
// The secondary code is the C library's errno; its texts follow the errno
// names (no such file, too many open files, access refused, busy). Error -100
// names the directory that could not be written, since there are no drive
// letters here: toolkit message 80 takes it as its one %s.
#include "gprim/core/error.h"

#include "gprim/files/filespec.h"
#include "gprim/core/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include "messages/env_msg.h"

namespace {
int last = 0;
int secondary = 0;
char failed_dir[260];
char drive_text[400];

int secondary_message(int e) {
  switch (e) {
    case ENOENT: return 9;
    case ENOTDIR: return 10;
    case EMFILE:
    case ENFILE: return 11;
    case EACCES:
    case EPERM:
    case EROFS: return 78;
    case EBUSY:
    case ETXTBSY: return 79;
    default: return 45;
  }
}

int code_message(int code) {
  switch (code) {
    case -7: return 15;
    case -1: return 46;
    case -2: return 47;
    case -3: return 48;
    case -4: return 49;
    case -101: return 9;
    case -102: return 81;
    case -103: return 21;
    case 1: return 44;
    case 3: return 43;
    case 32:
    case 33: return 79;
    default: return code > 0 ? 45 : 0;
  }
}
}  // namespace

namespace {
// Kept for the text of error -100.
void error_keep_dir(const char* dir) {
  std::snprintf(failed_dir, sizeof failed_dir, "%s", dir ? dir : "");
}
}  // namespace

void error_reset() {
  last = 0;
  secondary = 0;
}

void error_set(int code) {
  if (!last) last = code;
}

int error_last() { return last; }
int error_secondary() { return secondary; }

void error_from_errno() {
  if (last) return;
  int e = errno;
  const char* format = tk_msg(TK_MSG_RUNTIME_FAILURE);
  if (!format || !m_format_ok(format, "d")) format = "run-time library error %d\n";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::fprintf(stderr, format, e);
#pragma GCC diagnostic pop
  if (!secondary) secondary = e;
}

const char* error_text() {
  if (last == ERR_WRITE_DIR) {
    const char* format = tk_msg(TK_MSG_WRITE_DIR);
    if (!format || !m_format_ok(format, "s")) format = "Cannot write to %s";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(drive_text, sizeof drive_text, format, failed_dir);
#pragma GCC diagnostic pop
    return drive_text;
  }
  int n = code_message(last);
  if (n) return tk_msg(n);
  if (secondary) return tk_msg(secondary_message(secondary));
  return nullptr;
}

void error_drive(FileSpec* spec) {
  // The first error wins, and with it the directory it names.
  if (last) return;
  error_keep_dir(spec ? spec->dir.path : "");
  error_set(ERR_WRITE_DIR);
}
