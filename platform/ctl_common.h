// What the standard controls share: their registration, the per-window
// record behind window word 0, notifications to the parent, the font a
// control draws with, and the drawing pieces of the layer's one plain look.
#pragma once
#include "platform/ctl_types.h"
#include "platform/gdi_types.h"
#include <new>
#include <string>
#include "platform/user_message.h"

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

// The record's life, for the top of a control's procedure: made at
// WM_NCCREATE (and given back, so that the procedure can set it up), freed
// at WM_NCDESTROY. NULL when the message is done with: then *result holds
// its answer (a window without memory for its record is refused).
template <typename T>
T* ctl_lifecycle(HWND h, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  T* rec = ctl_record<T>(h);
  if (msg == WM_NCCREATE && !rec) {
    rec = new (std::nothrow) T;
    if (!rec) {
      *result = FALSE;
      return nullptr;
    }
    ctl_set_record(h, rec);
    return rec;
  }
  if (msg == WM_NCDESTROY && rec) {
    ctl_set_record(h, nullptr);
    delete rec;
    rec = nullptr;
  }
  if (!rec) *result = DefWindowProcA(h, msg, wp, lp);
  return rec;
}

// WM_COMMAND (id, code) with the control as lParam to its parent.
void ctl_notify(HWND ctl, int code);
DWORD ctl_style(HWND ctl);

// The font a control draws with: the one WM_SETFONT gave it, else the
// system font.
HFONT ctl_font_or_default(HFONT font);
TEXTMETRICA ctl_font_metrics(HFONT font);  // of the font or the system font
int ctl_line_height(HFONT font);  // its tmHeight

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

// Where the first shown row goes for a WM_VSCROLL code (the thumb's
// position in the high word): kept within 0..last; -1 for a code that
// moves nothing (SB_ENDSCROLL).
int ctl_scroll_target(WPARAM wp, int top, int page, int last);

// Text copies for WM_GETTEXT-shaped messages: at most size - 1 characters
// and the end mark; the count copied.
LRESULT ctl_copy_text(const std::string& text, WPARAM size, LPARAM buffer);

bool ctl_is_button(HWND h);
bool ctl_is_radio(HWND h);  // BS_RADIOBUTTON or BS_AUTORADIOBUTTON
