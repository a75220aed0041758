// A broken-down C library time as the kernel's SYSTEMTIME record, shared by
// the local clock and the file-time conversion.
#pragma once
#include <ctime>

#include "platform/kernel_misc.h"

inline void system_time_from_tm(const struct tm& tm, WORD milliseconds, SYSTEMTIME* out) {
  out->wYear = (WORD)(tm.tm_year + 1900);
  out->wMonth = (WORD)(tm.tm_mon + 1);
  out->wDayOfWeek = (WORD)tm.tm_wday;
  out->wDay = (WORD)tm.tm_mday;
  out->wHour = (WORD)tm.tm_hour;
  out->wMinute = (WORD)tm.tm_min;
  out->wSecond = (WORD)tm.tm_sec;
  out->wMilliseconds = milliseconds;
}
