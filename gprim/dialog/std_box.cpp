// Message boxes by kind over the active window, captioned with the
// program's title; the confirmation; the one-line input box.
#include "gprim/dialog/std_box.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gprim/core/memory.h"
#include "gprim/core/messages.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/std_message.h"
#include "gprim/misc/strings.h"
#include "gprim/startup/startup.h"
#include "platform/user_focus.h"
#include "platform/user_msgbox.h"
#include "platform/user_window.h"

namespace {
constexpr int OUT_OF_MEMORY_TEXT = 2000;

// The box's answer, or 0 when it could not be shown (the out-of-memory box
// has been shown instead, its answer in *fallback).
int box(const char* text, unsigned type, int* fallback) {
  AppDesc* app = g_app();
  int r =
      MessageBoxA(GetActiveWindow(), text ? text : "", app && app->title ? app->title : "", type);
  if (r == 0)
    *fallback = MessageBoxA(nullptr, load_text(OUT_OF_MEMORY_TEXT), nullptr,
                            MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
  return r;
}

}  // namespace

int std_box(const char* text, unsigned type) {
  int fallback = 0;
  int r = box(text, type, &fallback);
  return r ? r : fallback;
}

void std_info(const char* text) { std_box(text, MB_OK | MB_ICONINFORMATION); }
void std_error(const char* text) { std_box(text, MB_OK | MB_ICONERROR); }

int std_yes_no(const char* text) {
  int fallback = 0;
  return box(text, MB_YESNO | MB_ICONQUESTION, &fallback) == IDYES;
}

int std_ok_cancel(const char* text) {
  int fallback = 0;
  // A box that was never shown must not read as OK.
  return box(text, MB_OKCANCEL | MB_ICONEXCLAMATION, &fallback) == IDOK;
}

int std_confirm(const char* subject) {
  const char* format = tk_msg(100);
  if (!format || !m_format_ok(format, "s")) format = "%s";
  // Sized from the subject, so that a long name is never cut or overrun.
  std::string text(std::strlen(format) + std::strlen(subject ? subject : "") + 1, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(text.data(), text.size(), format, subject ? subject : "");
#pragma GCC diagnostic pop
  int fallback = 0;
  switch (box(text.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION, &fallback)) {
    case IDYES: return 0;
    case IDNO: return 1;
    default: return 2;
  }
}

int std_ask3(const char* text, const char* yes, const char* no, const char* cancel) {
  const char* buttons[] = {yes, no, cancel};
  AppDesc* app = g_app();
  int r = std_message(app && app->title ? app->title : "", text, buttons, 3, 0, 2, MSG_BUTTONS_ROW);
  return r == 0 || r == 1 ? r : 2;
}

int std_input(const char* title, const char* label, const char* initial, int chars, char** result) {
  *result = nullptr;
  Area* held = focus_save();
  Dlog* d = nullptr;
  int confirmed = 0;
  try {
    d = dlog_create(title, 1, nullptr);
    CText* field = ctext_add(d, 1, label, chars, initial, nullptr);
    cbutton_add(d, 2, tk_msg(3), CF_DEFAULT, cbutton_end_with_value);
    cbutton_add(d, 3, tk_msg(0), CF_CANCEL, cbutton_end_with_value);
    dlg_button_column(static_cast<Ctrl*>(field->next), 2);
    ctrl_focus(field);
    if (dlog_run(d) == 2) {
      *result = strdup(ctext_get(field));
      if (!*result) raise_no_memory();
      confirmed = 1;
    }
  } catch (const NoMemory&) {
    if (*result) mem_free(*result);
    *result = nullptr;
    confirmed = 0;
  }
  if (d) o_free(d);
  focus_restore(held);
  return confirmed;
}
