// Checks that a toolkit call ends in the internal-error report.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "gprim/core/msgbox_hook.h"
#include "gprim/startup/stop.h"

// The text of the latest message box, caught instead of shown.
inline std::string last_report;

inline int capture_box(const char* text, const char*, unsigned) {
  last_report = text;
  return 1;
}

// Runs f, which must end in the internal-error report naming module.
template <class F>
void expect_internal_error(F f, const char* module) {
  last_report.clear();
  MsgBoxHook old = msgbox_set_hook(capture_box);
  EXPECT_THROW(f(), GbStop);
  msgbox_set_hook(old);
  EXPECT_NE(last_report.find(std::string(module) + "."), std::string::npos) << last_report;
}
