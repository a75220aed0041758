// What the standard controls share: their registration, the per-window
// record behind window word 0, notifications to the parent, the font a
// control draws with, and the drawing pieces of the layer's one plain look.
#pragma once
#include "platform/ctl_types.h"
#include "platform/gdi_types.h"
#include <string>

// Registers the standard classes "Button", "Static", "Edit", "ListBox",
// "ComboBox", "ScrollBar" and the combo box's list popup (once).
void ctl_register_classes();
// The class name of a predefined class atom 0x80..0x85; NULL for another.
const char* ctl_class_for_atom(WORD atom);

void ctl_register_button();
void ctl_register_static();
void ctl_register_edit();
void ctl_register_listbox();
void ctl_register_combobox();
void ctl_register_scrollbar();
// One class of a standard control with a pointer-sized window word 0 for
// its record; class names compare without regard to case.
void ctl_register_class(const char* name, WNDPROC proc, UINT style, LPCSTR cursor);

// The record of a control lives behind window word 0 from WM_NCCREATE to
// WM_NCDESTROY.
template <typename T>
T* ctl_record(HWND hwnd);
void* ctl_record_raw(HWND hwnd);
void ctl_set_record(HWND hwnd, void* record);

template <typename T>
T* ctl_record(HWND hwnd) {
  return static_cast<T*>(ctl_record_raw(hwnd));
}

// WM_COMMAND (id, code) with the control as lParam to its parent.
void ctl_notify(HWND ctl, int code);
DWORD ctl_style(HWND ctl);

// The font a control draws with: the one WM_SETFONT gave it, else the
// system font.
HFONT ctl_font_or_default(HFONT font);
int ctl_line_height(HFONT font);  // tmHeight of the font

// A paint of a control: BeginPaint, the control's font selected, the
// background brush the parent chose (WM_CTLCOLOR) or the given colour.
struct CtlPaint {
  HWND hwnd;
  PAINTSTRUCT ps{};
  HDC dc = nullptr;
  HGDIOBJ old_font = nullptr;
  HBRUSH background = nullptr;
  RECT client{};
  bool enabled = true;
  CtlPaint(HWND hwnd, HFONT font, int background_colour);
  ~CtlPaint();
  CtlPaint(const CtlPaint&) = delete;
  CtlPaint& operator=(const CtlPaint&) = delete;
};

// Text in the control's look: greyed when disabled.
void ctl_text_colour(HDC dc, bool enabled, int colour = COLOR_WINDOWTEXT);
void ctl_fill(HDC dc, const RECT& r, int colour);
void ctl_frame(HDC dc, const RECT& r, int colour);
// A raised box for buttons (sunken when pressed).
void ctl_button_face(HDC dc, const RECT& r, bool pressed);
// A small triangle in the middle of r: 0 up, 1 down, 2 left, 3 right.
void ctl_arrow(HDC dc, const RECT& r, int direction, bool enabled);

// The dotted frame of the keyboard focus, drawn inverted (drawing it twice
// removes it).
BOOL DrawFocusRect(HDC dc, const RECT* r);

// Text copies for WM_GETTEXT-shaped messages: at most size - 1 characters
// and the end mark; the count copied.
LRESULT ctl_copy_text(const std::string& text, WPARAM size, LPARAM buffer);

bool ctl_is_button(HWND h);
bool ctl_is_radio(HWND h);  // BS_RADIOBUTTON or BS_AUTORADIOBUTTON
