// The standard message boxes by kind, the confirmation and the one-line
// input box.
#pragma once

// The button pressed (IDOK, IDYES, ...); when the box cannot be shown, the
// out-of-memory box's answer.
int std_box(const char* text, unsigned type);
void std_info(const char* text);
void std_error(const char* text);
// 1 for Yes (OK); a box that could not be shown answers No (Cancel).
int std_yes_no(const char* text);
int std_ok_cancel(const char* text);
// 0 Yes, 1 No, 2 otherwise: "Save changes to <subject>?" and the like.
int std_confirm(const char* subject);
// The same question on the text itself with the three button texts given
// (Yes, No, Cancel in that order): 0, 1, or 2 otherwise.
int std_ask3(const char* text, const char* yes, const char* no, const char* cancel);
// 1 when confirmed, with *result a new copy of the text (mem_free); else
// *result = NULL. Lack of memory cancels.
int std_input(const char* title, const char* label, const char* initial, int chars, char** result);
