// Shared pieces of the standard controls.
#include "platform/ctl_common.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/user_class.h"
#include "platform/user_cursor.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include <algorithm>
#include <cstring>

namespace {
// True only while ctl_register_classes() runs; g_registered becomes true at its end and stays so,
// making later calls return at once.
bool g_registering = false;
bool g_registered = false;
}  // namespace

void ctl_register_classes() {
  // Class lookups happen during registration: the flag stops the recursion.
  if (g_registered || g_registering) return;
  g_registering = true;
  ctl_register_button();
  ctl_register_static();
  ctl_register_edit();
  ctl_register_listbox();
  ctl_register_combobox();
  ctl_register_scrollbar();
  g_registering = false;
  g_registered = true;
}

const char* ctl_class_for_atom(WORD atom) {
  static constexpr const char* names[] = {"Button",  "Edit",      "Static",
                                          "ListBox", "ScrollBar", "ComboBox"};
  // The predefined class atoms run from 0x80 to 0x85 and the order of the table follows them: 0x82
  // gives index 2, "Static".
  if (atom < 0x80 || atom > 0x85) return nullptr;
  return names[atom - 0x80];
}

void ctl_register_class(const char* name, WNDPROC proc, UINT style, LPCSTR cursor) {
  WNDCLASSA wc{};
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  // Room for one pointer at offset 0 of each window, where ctl_set_record() keeps the control's
  // record. A class registered without it would have nowhere to store its state.
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = LoadCursorA(nullptr, cursor);
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

void* ctl_record_raw(HWND hwnd) { return (void*)GetWindowLongPtrA(hwnd, 0); }
void ctl_set_record(HWND hwnd, void* record) { SetWindowLongPtrA(hwnd, 0, (LONG_PTR)record); }

void ctl_notify(HWND ctl, int code) {
  HWND parent = GetParent(ctl);
  if (!parent) return;
  // The parent handles this before the call returns and may destroy the control, so callers must
  // not use their record afterwards without fetching it again.
  SendMessageA(parent, WM_COMMAND, MAKEWPARAM((WORD)GetDlgCtrlID(ctl), (WORD)code), (LPARAM)ctl);
}

DWORD ctl_style(HWND ctl) { return (DWORD)GetWindowLongA(ctl, GWL_STYLE); }

HFONT ctl_font_or_default(HFONT font) { return font ? font : (HFONT)GetStockObject(SYSTEM_FONT); }

TEXTMETRICA ctl_font_metrics(HFONT font) {
  HDC dc = GetDC(nullptr);
  // A font can be measured only while selected into a device context; the screen's is borrowed and
  // gets its old font back before release.
  HGDIOBJ old = SelectObject(dc, ctl_font_or_default(font));
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm;
}

// At least 1 even when the metrics stay zero, so callers can use it as a row height.
int ctl_line_height(HFONT font) { return std::max<int>(1, ctl_font_metrics(font).tmHeight); }

CtlPaint::CtlPaint(HWND h, HFONT font, int background_colour) : hwnd(h) {
  dc = BeginPaint(hwnd, &ps);
  GetClientRect(hwnd, &client);
  // Filled in before the check of `dc`, so both fields are valid even when painting could not
  // begin.
  enabled = IsWindowEnabled(hwnd);
  if (!dc) return;
  old_font = SelectObject(dc, ctl_font_or_default(font));
  SetBkMode(dc, TRANSPARENT);
  HWND parent = GetParent(hwnd);
  // Asked after the font and background mode are set, so the parent can still change them on this
  // context. Its brush wins over the default colour, and neither brush is deleted here.
  if (parent) background = (HBRUSH)SendMessageA(parent, WM_CTLCOLOR, (WPARAM)dc, (LPARAM)hwnd);
  if (!background) background = GetSysColorBrush(background_colour);
}

CtlPaint::~CtlPaint() {
  if (dc && old_font) SelectObject(dc, old_font);
  // Runs even without a context, since each BeginPaint needs its EndPaint.
  EndPaint(hwnd, &ps);
}

void ctl_text_colour(HDC dc, bool enabled, int colour) {
  SetTextColor(dc, GetSysColor(enabled ? colour : COLOR_GRAYTEXT));
}

void ctl_fill(HDC dc, const RECT& r, int colour) {
  if (!IsRectEmpty(&r)) FillRect(dc, &r, GetSysColorBrush(colour));
}

void ctl_frame(HDC dc, const RECT& r, int colour) {
  if (!IsRectEmpty(&r)) FrameRect(dc, &r, GetSysColorBrush(colour));
}

void ctl_button_face(HDC dc, const RECT& r, bool pressed) {
  ctl_fill(dc, r, pressed ? COLOR_BTNSHADOW : COLOR_BTNFACE);
  ctl_frame(dc, r, COLOR_WINDOWFRAME);
}

// Built from lines that grow by two pixels from the tip; `dir` is 0 up, 1 down, 2 left and
// otherwise right. A 16 by 16 rect gives s = 4, so lines of 1, 3, 5 and 7 pixels.
void ctl_arrow(HDC dc, const RECT& r, int dir, bool enabled) {
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  int s = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
  int colour = enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
  for (int i = 0; i < s; i++) {
    RECT line;
    switch (dir) {
      case 0: line = {cx - i, cy - s / 2 + i, cx + i + 1, cy - s / 2 + i + 1}; break;
      case 1: line = {cx - i, cy + s / 2 - i, cx + i + 1, cy + s / 2 - i + 1}; break;
      case 2: line = {cx - s / 2 + i, cy - i, cx - s / 2 + i + 1, cy + i + 1}; break;
      default: line = {cx + s / 2 - i, cy - i, cx + s / 2 - i + 1, cy + i + 1}; break;
    }
    ctl_fill(dc, line, colour);
  }
}

BOOL DrawFocusRect(HDC dc, const RECT* r) {
  if (!dc || !r || IsRectEmpty(r)) return FALSE;
  // Every other pixel of the outline, so that it reads as dotted.
  auto dot = [dc](int x, int y) {
    RECT p{x, y, x + 1, y + 1};
    // Inverting makes a second call with the same rect remove the frame again.
    InvertRect(dc, &p);
  };
  for (int x = r->left; x < r->right; x += 2) {
    dot(x, r->top);
    // In a rect one pixel high both edges are the same row, and a second inversion would wipe out
    // the first.
    if (r->bottom - 1 > r->top) dot(x, r->bottom - 1);
  }
  // Starts two down and stops before the bottom row, so that no corner pixel is inverted twice.
  for (int y = r->top + 2; y < r->bottom - 1; y += 2) {
    dot(r->left, y);
    if (r->right - 1 > r->left) dot(r->right - 1, y);
  }
  return TRUE;
}

LRESULT ctl_copy_text(const std::string& text, WPARAM size, LPARAM buffer) {
  // A size of 0 has to leave here, because size - 1 below would wrap to a huge number. With size
  // 5, "Button" is copied as "Butt" and 4 is returned.
  if (!size || !buffer) return 0;
  size_t n = std::min(text.size(), (size_t)size - 1);
  memcpy((char*)buffer, text.data(), n);
  ((char*)buffer)[n] = 0;
  return (LRESULT)n;
}

int ctl_scroll_target(WPARAM wp, int top, int page, int last) {
  switch (LOWORD(wp)) {
    case SB_LINEUP: top--; break;
    case SB_LINEDOWN: top++; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = (short)HIWORD(wp); break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = last; break;
    // -1 means that the code asks for no movement, as SB_ENDSCROLL does; real targets are never
    // negative.
    default: return -1;
  }
  // Page Up from 3 with a page of 10 gives -7 and ends at 0. The inner maximum keeps the upper
  // bound from falling below the lower one when `last` is negative.
  return std::clamp(top, 0, std::max(0, last));
}
