// A text field's edit commands, scroll-bar fit and toolkit-drawn look.
#include "gprim/dialog/ctext_edit.h"

#include <algorithm>
#include <cstring>

#include "gprim/clip/clip.h"
#include "gprim/core/memory.h"
#include "gprim/draw/font.h"
#include "gprim/menu/menu.h"
#include "platform/ctl_types.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_text.h"
#include "platform/user_message.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {
// Sends the edit commands to the open edit control as platform messages, so a closed field ignores
// them, and ctext_enable_item works out which of them a menu row may offer. ctext_fit_scroll_bar
// shows the vertical bar only while the lines do not fit. ctext_draw paints the field in the
// toolkit's look, with the lines read back from the control.
constexpr int LINE_MAX = 1024;

bool writable(HWND h) { return !(GetWindowLongA(h, GWL_STYLE) & ES_READONLY); }

int font_height(CText* t, HWND h) {
  if (t->font && t->font->height > 0) return t->font->height;
  HDC dc = GetDC(h);
  TEXTMETRICA tm{};
  HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageA(h, WM_GETFONT, 0, 0));
  GetTextMetricsA(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(h, dc);
  // Never less than 1, because ctext_fit_scroll_bar divides by it.
  return tm.tmHeight > 0 ? tm.tmHeight : 1;
}

// The memory a paste needs is there: a block of the clipboard text's size
// can be had (and is given back at once).
bool memory_for(const char* text) {
  void* probe = mem_alloc((unsigned)std::strlen(text) + 1, "ctext_paste");
  if (!probe) return false;
  mem_free(probe);
  return true;
}
}  // namespace

void ctext_select_all(CText* ctrl) {
  if (HWND h = ctrl_hwnd(ctrl)) {
    SendMessageA(h, EM_SETSEL, 0, -1);
    SendMessageA(h, EM_SCROLLCARET, 0, 0);
  }
}
void ctext_copy(CText* ctrl) {
  if (HWND h = ctrl_hwnd(ctrl)) SendMessageA(h, WM_COPY, 0, 0);
}
void ctext_cut(CText* ctrl) {
  if (HWND h = ctrl_hwnd(ctrl)) SendMessageA(h, WM_CUT, 0, 0);
}
void ctext_clear(CText* ctrl) {
  if (HWND h = ctrl_hwnd(ctrl)) SendMessageA(h, WM_CLEAR, 0, 0);
}
void ctext_paste(CText* ctrl) {
  if (HWND h = ctrl_hwnd(ctrl)) SendMessageA(h, WM_PASTE, 0, 0);
}
void ctext_replace_selection(CText* ctrl, const char* text) {
  if (HWND h = ctrl_hwnd(ctrl)) SendMessageA(h, EM_REPLACESEL, 1, (LPARAM)(text ? text : ""));
}
int ctext_has_selection(CText* ctrl) {
  HWND h = ctrl_hwnd(ctrl);
  if (!h) return 0;
  DWORD from = 0, to = 0;
  SendMessageA(h, EM_GETSEL, (WPARAM)&from, (LPARAM)&to);
  return to > from;
}

void ctext_enable_item(MenuSpec* row, CText* ctrl, int command) {
  HWND h = ctrl_hwnd(ctrl);
  int on = 0;
  // Commands 0 and 3 need a selection in a writable field, 1 needs just a selection, and 4 is on
  // even for a closed field. An unknown command turns the row off.
  switch (command) {
    case 0:
    case 3: on = h && ctext_has_selection(ctrl) && writable(h); break;
    case 1: on = ctext_has_selection(ctrl); break;
    case 2: {
      // Pasting also needs the focus; the cheap tests come first, so the clipboard is read only
      // when they pass. Its text is a block to be freed here.
      if (!h || !is_focus(ctrl) || !writable(h)) break;
      char* text = clip_get_text();
      on = text && memory_for(text);
      if (text) mem_free(text);
      break;
    }
    case 4: on = 1; break;
    default: break;
  }
  menu_item_enable(row, on);
}

void ctext_fit_scroll_bar(CText* ctrl, HWND control) {
  // The field's own style says whether it has the bar; the window's style
  // loses WS_VSCROLL while the bar is hidden.
  if (!control || !(ctrl->style & WS_VSCROLL)) return;
  RECT r{};
  SendMessageA(control, EM_GETRECT, 0, (LPARAM)&r);
  // Only whole lines count: 50 pixels with a 16-pixel font hold 3, so a fourth line brings up the
  // bar.
  int fit = (r.bottom - r.top) / font_height(ctrl, control);
  int lines = (int)SendMessageA(control, EM_GETLINECOUNT, 0, 0);
  bool show = lines > fit;
  ShowScrollBar(control, SB_VERT, show);
  if (!show) {
    // Without a bar the user could not scroll back, so lines hidden above are brought into view
    // again.
    int first = (int)SendMessageA(control, EM_GETFIRSTVISIBLELINE, 0, 0);
    if (first > 0) SendMessageA(control, EM_LINESCROLL, 0, -first);
  }
}

void ctext_draw(Area* area, int) {
  auto* t = static_cast<CText*>(area);
  a_paint(area, 1);
  int w = area->rect.w, h = area->rect.h;
  if (t->style & WS_BORDER) {
    Rect outline{0, 0, w, h};
    a_frame_rect(area, &outline, 0);
  }
  HWND control = ctrl_hwnd(t);
  Font* font = t->font;
  if (!control || !font || font->height <= 0) return;
  int lines = (int)SendMessageA(control, EM_GETLINECOUNT, 0, 0);
  int lh = font->height;
  // Inside less 2 pixels on every side: the lines that fit there, the block
  // centred, each cut to the inside's width.
  int inside_h = h - 4, inside_w = w - 4;
  int shown = std::clamp(inside_h / lh, 0, lines);
  // y grows upwards here. With h = 52, a line height of 16 and 2 lines, the inside is 48 high and
  // top is 2 + (48 + 32) / 2 = 42; the lines start at 26 and 10, with 8 pixels spare above and
  // below.
  int top = 2 + (inside_h + shown * lh) / 2;
  char line[LINE_MAX + 1];
  for (int i = 0; i < shown; ++i) {
    *reinterpret_cast<WORD*>(line) = LINE_MAX;
    // EM_GETLINE takes the buffer's size from its first word and adds no terminator, so the size
    // is written anew for each line and n alone marks the end.
    int n = (int)SendMessageA(control, EM_GETLINE, (WPARAM)i, (LPARAM)line);
    n = std::clamp(n, 0, LINE_MAX);
    while (n > 0 && f_text_width(font, line, n) > inside_w) --n;
    a_text(area, 2, top - (i + 1) * lh, font, line, n, 0);
  }
}
