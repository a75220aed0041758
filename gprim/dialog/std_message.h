// The general message dialog: lines of text, any number of buttons and an
// optional one-line field.
#pragma once

// Layout flags: bits 0-1 place the buttons (0 a column at the right, 1 a
// row below, 2 a column below centred on the last control, 3 a column right
// of the first line); 4 centres the lines; 8 centres lines and field on
// each other.
constexpr int MSG_BUTTONS_RIGHT = 0, MSG_BUTTONS_ROW = 1, MSG_BUTTONS_BELOW = 2,
              MSG_BUTTONS_BESIDE = 3;
constexpr int MSG_CENTRE_LINES = 4, MSG_CENTRE_FIELD = 8;

// The index of the button pressed, or -2 when the dialog ended without one
// (or memory ran out).
int std_message(const char* title, const char* text, const char* const* buttons, int count,
                int default_index, int cancel_index, int flags);
// With a field when chars > 0 and result is given: *result is a new copy of
// its text (mem_free) when the default button ended the dialog, else NULL.
int std_message_input(const char* title, const char* text, const char* field_label,
                      const char* initial, int chars, char** result, const char* const* buttons,
                      int count, int default_index, int cancel_index, int flags);
