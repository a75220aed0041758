// The "Static" class: text left, centred or right (broken at blanks, '&'
// marking a mnemonic unless SS_NOPREFIX), simple frames and rectangles, a
// bitmap (SS_BITMAP, STM_SETIMAGE) and an icon handle (SS_ICON). Transparent
// to the mouse.
#include "platform/ctl_common.h"
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {

// Draws a label, rectangle, frame or bitmap according to the type bits of the window style.
// static_proc keeps the font and image handles in a per-window record that setters replace and
// paint reads. The text is not in the record: paint asks the window for it each time. The record
// has no destructor and does not free the handles, so they must stay valid while set.
struct Static {
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;
  HICON icon = nullptr;
};

void paint(HWND h, Static* s) {
  CtlPaint p(h, s->font, COLOR_BTNFACE);
  if (!p.dc) return;
  HDC dc = p.dc;
  const RECT& c = p.client;
  DWORD style = ctl_style(h);
  // The type is a number, not a set of flags, so it is masked out before comparing: style bits
  // 0x81 give type 0x01, SS_CENTER, with SS_NOPREFIX tested separately.
  DWORD type = style & SS_TYPEMASK;
  switch (type) {
    // The filled rectangles cover the whole client area, so they return before the background
    // fill.
    case SS_BLACKRECT: ctl_fill(dc, c, COLOR_WINDOWFRAME); return;
    case SS_GRAYRECT: ctl_fill(dc, c, COLOR_BTNSHADOW); return;
    case SS_WHITERECT: ctl_fill(dc, c, COLOR_WINDOW); return;
    case SS_BLACKFRAME: ctl_frame(dc, c, COLOR_WINDOWFRAME); return;
    default: break;
  }
  FillRect(dc, &c, p.background);
  if (type == SS_BITMAP) {
    SIZE sz{};
    // Without a bitmap, or when its size cannot be read, only the background shows. Otherwise it
    // is copied unscaled to the top left corner.
    if (s->bitmap && gdi_bitmap_size(s->bitmap, &sz)) {
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, s->bitmap);
      BitBlt(dc, 0, 0, sz.cx, sz.cy, mem, 0, 0, SRCCOPY);
      // The old object goes back first, so that the bitmap is no longer selected when the memory
      // DC is deleted and can be selected elsewhere.
      SelectObject(mem, old);
      DeleteDC(mem);
    }
    return;
  }
  if (type == SS_ICON) return;  // icons are drawn by their owners
  // Room for 1023 characters and the terminator; longer text is drawn cut off.
  char text[1024];
  int n = GetWindowTextA(h, text, sizeof text);
  UINT fmt = DT_EXPANDTABS;
  if (type == SS_CENTER) fmt |= DT_CENTER | DT_WORDBREAK;
  else if (type == SS_RIGHT) fmt |= DT_RIGHT | DT_WORDBREAK;
  else if (type == SS_LEFT) fmt |= DT_LEFT | DT_WORDBREAK;
  else fmt |= DT_LEFT | DT_SINGLELINE;
  if (style & SS_NOPREFIX) fmt |= DT_NOPREFIX;
  ctl_text_colour(dc, p.enabled);
  RECT r = c;
  DrawTextA(dc, text, n, &r, fmt);
}

LRESULT CALLBACK static_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT done = 0;
  Static* s = ctl_lifecycle<Static>(h, msg, wp, lp, &done);
  if (!s) return done;
  switch (msg) {
    case WM_PAINT: paint(h, s); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      s->font = (HFONT)wp;
      if (LOWORD(lp)) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return (LRESULT)s->font;
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default handler stores the new text before the repaint is requested. WM_ENABLE
      // repaints because the text colour depends on the enabled state.
      LRESULT r = msg == WM_SETTEXT ? DefWindowProcA(h, msg, wp, lp) : 0;
      InvalidateRect(h, nullptr, TRUE);
      return r;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    // Hit testing goes on to the window beneath, so clicks on a label reach what lies under it.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case STM_SETICON: {
      HICON old = s->icon;
      s->icon = (HICON)wp;
      InvalidateRect(h, nullptr, TRUE);
      return (LRESULT)old;
    }
    case STM_GETICON: return (LRESULT)s->icon;
    // Any kind other than IMAGE_BITMAP is stored as an icon. The previous handle is returned so
    // the caller can dispose of it. The style is not changed: a bitmap shows only if the type is
    // SS_BITMAP.
    case STM_SETIMAGE: {
      LRESULT old;
      if (wp == IMAGE_BITMAP) {
        old = (LRESULT)s->bitmap;
        s->bitmap = (HBITMAP)lp;
      } else {
        old = (LRESULT)s->icon;
        s->icon = (HICON)lp;
      }
      InvalidateRect(h, nullptr, TRUE);
      return old;
    }
    case STM_GETIMAGE: return wp == IMAGE_BITMAP ? (LRESULT)s->bitmap : (LRESULT)s->icon;
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

void ctl_register_static() { ctl_register_class("Static", static_proc, 0, IDC_ARROW); }
