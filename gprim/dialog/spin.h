// Spin fields: an edit box with up and down arrows that steps an integer
// between a minimum and a maximum and shows it as a fixed-point number in
// the user's decimal separator, or as a text the owner gives for each value.
// The platform window class "ASpin" is the field; CSpin puts it into
// dialogs and binds it to the caller's variable.
#pragma once

#include <cstdint>

#include "gprim/dialog/dialog.h"

// Messages of "ASpin" windows.
constexpr UINT SPM_SETRANGE = 0x5F5;  // lParam: low word minimum, high word maximum
constexpr UINT SPM_GETSTEP = 0x5F6;
constexpr UINT SPM_SETSTEP = 0x5F7;
constexpr UINT SPM_GETDECIMALS = 0x5F8;
constexpr UINT SPM_SETDECIMALS = 0x5F9;
constexpr UINT SPM_GETVALUE = 0x5FA;  // low word value, high word 1 when valid
constexpr UINT SPM_SETVALUE = 0x5FB;
constexpr UINT SPM_GETARROWS = 0x5FC;  // low word arrow column width, high word height
// Requests to the parent.
constexpr UINT WM_SPIN_FORMAT = 0xEE60;  // wParam id, lParam value -> char* text
constexpr UINT WM_SPIN_VALUE = 0xEE61;  // wParam id, lParam text -> 0x10000 + value, or 0

// Window style bits of "ASpin".
constexpr DWORD SPS_WRAP = 0x04;
constexpr DWORD SPS_OWNER = 0x20;
constexpr DWORD SPS_SWAPPED = 0x40;
constexpr DWORD SPS_READONLY = 0x800;

// Notifications (WM_COMMAND, code in the high word).
constexpr int SPN_SETFOCUS = 0x100, SPN_KILLFOCUS = 0x200, SPN_CHANGE = 0x300, SPN_ENDSPIN = 0x400,
              SPN_ERRSPACE = 0x500, SPN_MAXTEXT = 0x501, SPN_TAB = 0x658, SPN_BACKTAB = 0x659;

// The repeat of a held arrow: the first repeat after the delay, then one
// step per timer tick.
constexpr UINT SPIN_TIMER_ID = 1;
constexpr UINT SPIN_REPEAT_MS = 50;
constexpr DWORD SPIN_DELAY_MS = 400;

constexpr const char* SPIN_CLASS = "ASpin";
// The control id of a spin field's edit child.
constexpr int SPIN_EDIT_ID = 100;

struct CSpin;
typedef const char* (*SpinFormatFn)(Ctrl* ctrl, int value, void* table);
typedef void (*SpinChangeFn)(Ctrl* ctrl, int kind);  // 0 value changed, 1 spinning ended

struct CSpin : Ctrl {
  int32_t value;
  int32_t decimals;
  int32_t minimum, maximum, step;
  void* table;  // const char* per value, or the format function's data
  int* bound;
  int32_t chars;  // width in characters, also the text limit
  SpinFormatFn format;
  SpinChangeFn change;
  Font* font;
  int32_t last_reported;
};

extern CtrlClass CSpin_class;

// Flags of cspin_add.
constexpr int SPIN_WRAP = 1, SPIN_READONLY = 2, SPIN_SWAPPED = 4;

CSpin* cspin_add(Dlog* dlog, int value, const char* label, int chars, int initial, int decimals,
                 int min, int max, int step, int flags, void* table, SpinFormatFn format,
                 SpinChangeFn change, int* bound);
// Made at once in a toolkit window (the rect widened by one average width);
// NULL when it cannot be made.
CSpin* cspin_create(Area* parent, const Rect* rect, int value, int chars, int initial, int decimals,
                    int min, int max, int step, int flags, void* table, SpinFormatFn format,
                    SpinChangeFn change, int* bound, Font* font);
void cspin_set_value(CSpin* ctrl, int value);
void cspin_bind(CSpin* ctrl, int* variable);
void cspin_update(CSpin* ctrl);
int cspin_valid(CSpin* ctrl);
// The format function's text, else table[value], else NULL.
const char* cspin_format(Ctrl* ctrl, int value);
// The answer to WM_SPIN_VALUE: 0x10000 + the value whose text is text.
LRESULT cspin_parse_owner(Ctrl* ctrl, const char* text);

// A toolkit window's answers to the spin requests of its fields.
LRESULT ctrl_window_spin_request(HWND window, UINT msg, WPARAM id, LPARAM lp);

// Registers the window class (start-up); 0 on failure.
int spin_register_class(HINSTANCE instance);
LRESULT CALLBACK SpinWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// ---- Text and value (the field's arithmetic) ---------------------------------
// The user's decimal separator ([Intl] sDecimal of the profile, "." when unset).
char spin_decimal_separator();
// The fixed-point text of a value with decimals 0..4 into out (size bytes).
void spin_value_text(char* out, int size, int value, int decimals, char separator);
// Reads a text: 1 with the value when it is a number (blanks around, an
// optional sign, digits, the separator and fraction digits); 0 otherwise.
// An empty text gives 1 and the minimum.
int spin_text_value(const char* text, int decimals, char separator, int minimum, int* value);
// One step up (toward the maximum) or down; wraps when asked.
int spin_step_value(int value, int up, int step, int minimum, int maximum, int wrap);
