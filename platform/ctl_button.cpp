// The "Button" class: push buttons (the default one drawn with a double
// frame), check boxes, radio buttons and group boxes. Pressed by the left
// button (released over it) or by Space; auto check boxes toggle, auto radio
// buttons turn the others of their group off; BN_CLICKED goes to the parent.
#include "platform/ctl_common.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/user_class.h"
#include "platform/user_dialog.h"
#include "platform/user_dialog_internal.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include <algorithm>
#include <strings.h>

namespace {

constexpr int kMark = 13;  // size of the check box and of the radio circle

// Each button window has one record, fetched with ctl_record<Button>. `pushed` is only the look,
// while `mouse_down` and `space_down` say which input holds the press, so the pointer can slide
// off the button and back without ending it. Handlers fetch the record again after calls that may
// run other windows' code, since the button may be destroyed meanwhile.
struct Button {
  HFONT font = nullptr;
  // Holds 0, 1 or 2 (unchecked, checked, indeterminate); the auto three-state step in clicked()
  // counts on these values.
  int check = BST_UNCHECKED;
  bool pushed = false;  // drawn pressed
  bool mouse_down = false;  // the left button went down on it and is held
  bool space_down = false;
  bool focused = false;
};

// The type is a number in the low style bits, not a set of flags, so it is masked and compared
// whole: BS_AUTOCHECKBOX is 3 and shares a bit with BS_DEFPUSHBUTTON, which is 1.
DWORD type_of(DWORD style) { return style & BS_TYPEMASK; }
bool is_push(DWORD t) { return t == BS_PUSHBUTTON || t == BS_DEFPUSHBUTTON; }
bool is_check(DWORD t) {
  return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE;
}
bool is_radio_type(DWORD t) { return t == BS_RADIOBUTTON || t == BS_AUTORADIOBUTTON; }

void redraw(HWND h) { InvalidateRect(h, nullptr, TRUE); }

// The text rect of a check box or radio button, right of the mark.
RECT label_rect(const RECT& client) {
  return {client.left + kMark + 4, client.top, client.right, client.bottom};
}

// Measures the text first and then places it by hand: with r from 0 to 80 and a text 30 wide,
// centring gives 25 to 55. The second DrawTextA can therefore use DT_LEFT for both alignments.
void draw_label(HDC dc, HWND h, RECT r, UINT align, bool enabled, bool focused) {
  char text[256];
  int n = GetWindowTextA(h, text, sizeof text);
  ctl_text_colour(dc, enabled, COLOR_BTNTEXT);
  RECT measured = r;
  DrawTextA(dc, text, n, &measured, align | DT_SINGLELINE | DT_CALCRECT);
  int w = measured.right - measured.left, th = measured.bottom - measured.top;
  RECT t = r;
  if (align & DT_CENTER) t.left = (r.left + r.right - w) / 2;
  t.right = std::min<LONG>(r.right, t.left + w);
  t.top = (r.top + r.bottom - th) / 2;
  t.bottom = t.top + th;
  DrawTextA(dc, text, n, &t, DT_LEFT | DT_SINGLELINE);
  // The dotted frame hugs the text, not the whole label area, and an empty label gets none. Push
  // buttons pass false here because paint() draws their focus frame inside the face.
  if (focused && n > 0) {
    RECT f{t.left - 1, t.top, std::min<LONG>(r.right, t.right + 1),
           std::min<LONG>(r.bottom, t.bottom + 1)};
    DrawFocusRect(dc, &f);
  }
}

void paint(HWND h, Button* b) {
  DWORD style = ctl_style(h);
  DWORD t = type_of(style);
  // The constructor begins the paint and the destructor ends it, so every early return below still
  // closes it.
  CtlPaint p(h, b->font, COLOR_BTNFACE);
  if (!p.dc) return;
  HDC dc = p.dc;
  RECT c = p.client;
  if (is_push(t)) {
    ctl_button_face(dc, c, b->pushed);
    if (t == BS_DEFPUSHBUTTON) {
      RECT in = c;
      InflateRect(&in, -1, -1);
      ctl_frame(dc, in, COLOR_WINDOWFRAME);
    }
    RECT text = c;
    if (b->pushed) OffsetRect(&text, 1, 1);
    draw_label(dc, h, text, DT_CENTER, p.enabled, false);
    if (b->focused) {
      RECT f = c;
      InflateRect(&f, -4, -4);
      DrawFocusRect(dc, &f);
    }
    return;
  }
  // WM_ERASEBKGND draws nothing, so this fill is what clears the old picture for the kinds without
  // a button face.
  FillRect(dc, &c, p.background);
  if (t == BS_GROUPBOX) {
    char text[256];
    int n = GetWindowTextA(h, text, sizeof text);
    int lh = ctl_line_height(b->font);
    // The frame starts half a text line down, so that its top edge runs through the middle of the
    // caption: with a line of 16 it begins 8 below the top.
    RECT box{c.left, c.top + lh / 2, c.right, c.bottom};
    ctl_frame(dc, box, COLOR_WINDOWFRAME);
    if (n > 0) {
      RECT tr{c.left + 6, c.top, c.right - 6, c.top + lh};
      RECT m = tr;
      DrawTextA(dc, text, n, &m, DT_SINGLELINE | DT_CALCRECT);
      tr.right = std::min(tr.right, m.right + 2);
      // The gap in the frame is widened by two pixels on the left for the fill, then moved back so
      // the caption itself still starts 6 from the edge.
      tr.left -= 2;
      FillRect(dc, &tr, p.background);
      tr.left += 2;
      ctl_text_colour(dc, p.enabled);
      DrawTextA(dc, text, n, &tr, DT_SINGLELINE);
    }
    return;
  }
  int top = (c.top + c.bottom - kMark) / 2;
  RECT mark{c.left, top, c.left + kMark, top + kMark};
  if (is_check(t)) {
    ctl_fill(dc, mark, b->pushed ? COLOR_BTNFACE : COLOR_WINDOW);
    ctl_frame(dc, mark, p.enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT);
    if (b->check) {
      // A cross, greyed for the third state.
      int colour =
          (b->check == BST_INDETERMINATE || !p.enabled) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT;
      // Two diagonals of single pixels, for i from 3 to 9; they meet at i = 6, the centre of the
      // 13 pixel box.
      for (int i = 3; i < kMark - 3; i++) {
        ctl_fill(dc, RECT{mark.left + i, mark.top + i, mark.left + i + 1, mark.top + i + 1},
                 colour);
        ctl_fill(dc, RECT{mark.right - 1 - i, mark.top + i, mark.right - i, mark.top + i + 1},
                 colour);
      }
    }
  } else {
    HBRUSH br = GetSysColorBrush(b->pushed ? COLOR_BTNFACE : COLOR_WINDOW);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(p.enabled ? COLOR_WINDOWFRAME : COLOR_GRAYTEXT));
    HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, pen);
    Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
    if (b->check) {
      SelectObject(dc, GetSysColorBrush(p.enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, mark.left + 4, mark.top + 4, mark.right - 3, mark.bottom - 3);
    }
    // The old objects go back first, because a pen must not be deleted while it is selected. The
    // brushes are system ones and are not deleted.
    SelectObject(dc, ob);
    SelectObject(dc, op);
    DeleteObject(pen);
  }
  draw_label(dc, h, label_rect(c), DT_LEFT, p.enabled, b->focused);
}

// Sends no notification, so a program that sets the state with BM_SETCHECK does not get a
// BN_CLICKED back.
void set_check(HWND h, Button* b, int state) {
  if (b->check == state) return;
  b->check = state;
  redraw(h);
}

// The press was completed: the auto kinds change their state, then the
// parent hears of it.
void clicked(HWND h) {
  Button* b = ctl_record<Button>(h);
  if (!b) return;
  DWORD t = type_of(ctl_style(h));
  if (t == BS_AUTOCHECKBOX) {
    set_check(h, b, b->check ? BST_UNCHECKED : BST_CHECKED);
  } else if (t == BS_AUTO3STATE) {
    // Steps 0, 1, 2 and back to 0: unchecked, checked, indeterminate.
    set_check(h, b, (b->check + 1) % 3);
  } else if (t == BS_AUTORADIOBUTTON) {
    // The others are cleared before this one is set and before the parent is told, so the parent
    // finds exactly one radio button of the group checked. Other kinds of control in the group are
    // left alone.
    for (HWND other : dlg_group_members(h))
      if (other != h && ctl_is_radio(other)) SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
    set_check(h, b, BST_CHECKED);
  }
  // Must stay last: the parent handles this before the call returns and may destroy the button,
  // after which `b` is no longer valid. The non-auto kinds reach this point with their state
  // unchanged.
  ctl_notify(h, BN_CLICKED);
}

void set_pushed(HWND h, Button* b, bool on) {
  // Mouse moves call this again and again during a press; only a real change causes a repaint.
  if (b->pushed == on) return;
  b->pushed = on;
  redraw(h);
}

bool inside(HWND h, LPARAM lp) {
  RECT c;
  GetClientRect(h, &c);
  // The coordinates are read as signed, since under capture the pointer can be left of or above
  // the button and give negative values.
  POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  return PtInRect(&c, p);
}

LRESULT CALLBACK button_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT done = 0;
  Button* b = ctl_lifecycle<Button>(h, msg, wp, lp, &done);
  // Without a record there is nothing to work on, and `done` holds the answer to the message.
  if (!b) return done;
  DWORD t = type_of(ctl_style(h));
  switch (msg) {
    case WM_PAINT: paint(h, b); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETFONT:
      b->font = (HFONT)wp;
      if (LOWORD(lp)) redraw(h);
      return 0;
    case WM_GETFONT: return (LRESULT)b->font;
    case WM_SETTEXT: {
      LRESULT r = DefWindowProcA(h, msg, wp, lp);
      redraw(h);
      return r;
    }
    case WM_ENABLE:
      // Disabling drops a press under way, so the later release finds no flag set and does not
      // click.
      if (!wp) {
        b->mouse_down = b->space_down = false;
        b->pushed = false;
      }
      redraw(h);
      return 0;
    case WM_GETDLGCODE:
      if (t == BS_GROUPBOX) return DLGC_STATIC;
      if (t == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (t == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (is_radio_type(t)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case WM_NCHITTEST:
      // A group box only frames the controls inside it.
      return t == BS_GROUPBOX ? (LRESULT)HTTRANSPARENT : DefWindowProcA(h, msg, wp, lp);
    case BM_GETCHECK: return (is_check(t) || is_radio_type(t)) ? b->check : (int)BST_UNCHECKED;
    case BM_SETCHECK:
      if (is_check(t) || is_radio_type(t)) {
        int state = (int)wp;
        if (state != BST_CHECKED && state != BST_INDETERMINATE) state = BST_UNCHECKED;
        // A two-state button cannot hold the third state: wp = 2 sent to a BS_AUTOCHECKBOX stores
        // 1.
        if (state == BST_INDETERMINATE && t != BS_3STATE && t != BS_AUTO3STATE) state = BST_CHECKED;
        set_check(h, b, state);
      }
      return 0;
    // The parts use separate bits, so a checked box with the focus answers 1 | 8 = 9.
    case BM_GETSTATE: return b->check | (b->pushed ? BST_PUSHED : 0) | (b->focused ? BST_FOCUS : 0);
    case BM_SETSTATE: set_pushed(h, b, wp != 0); return 0;
    case BM_SETSTYLE: {
      // Only the low 16 bits, the button's own styles, are replaced; the window styles above them,
      // such as visible and child, stay.
      DWORD style = (ctl_style(h) & ~0xFFFFu) | (DWORD)(wp & 0xFFFF);
      SetWindowLongA(h, GWL_STYLE, (LONG)style);
      if (LOWORD(lp)) redraw(h);
      return 0;
    }
    case BM_CLICK:
      if (IsWindowEnabled(h)) clicked(h);
      return 0;
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so the second press of a fast pair arrives as this message and
    // must count as an ordinary press.
    case WM_LBUTTONDBLCLK:
      if (t == BS_GROUPBOX) return 0;
      if (GetFocus() != h) SetFocus(h);
      if (!(b = ctl_record<Button>(h))) return 0;
      b->mouse_down = true;
      // With the capture, the release reaches this window even when the pointer has left it.
      SetCapture(h);
      set_pushed(h, b, true);
      return 0;
    case WM_MOUSEMOVE:
      if (b->mouse_down && GetCapture() == h) set_pushed(h, b, inside(h, lp));
      return 0;
    case WM_LBUTTONUP:
      if (b->mouse_down) {
        // Decided before the flags are cleared. `mouse_down` then goes before the capture, so the
        // WM_CAPTURECHANGED that follows finds no press to cancel, and clicked() runs last because
        // it may end the window.
        bool was_in = inside(h, lp) && b->pushed;
        b->mouse_down = false;
        set_pushed(h, b, false);
        if (GetCapture() == h) ReleaseCapture();
        if (was_in) clicked(h);
      }
      return 0;
    case WM_CAPTURECHANGED:
      if ((HWND)lp != h && b->mouse_down) {
        b->mouse_down = false;
        // Losing the capture ends the mouse press without a click, but the button stays drawn
        // pressed while Space still holds it.
        set_pushed(h, b, b->space_down);
      }
      return 0;
    case WM_KEYDOWN:
      if (wp == VK_SPACE && t != BS_GROUPBOX) {
        // Bit 30 tells that the key was already down, so auto-repeat does not start the press
        // again.
        if (!(lp & (1 << 30))) {
          b->space_down = true;
          set_pushed(h, b, true);
        }
        return 0;
      }
      return DefWindowProcA(h, msg, wp, lp);
    case WM_KEYUP:
      // A Space pressed in another window and released here does not click, because this window
      // never saw it go down.
      if (wp == VK_SPACE && b->space_down) {
        b->space_down = false;
        set_pushed(h, b, false);
        clicked(h);
        return 0;
      }
      return DefWindowProcA(h, msg, wp, lp);
    case WM_CHAR: return 0;
    case WM_SETFOCUS:
      b->focused = true;
      redraw(h);
      if (is_push(t)) dlg_show_default(GetParent(h), h);
      return 0;
    case WM_KILLFOCUS: {
      // Focus going to another push button takes the default look there itself.
      HWND to = (HWND)wp;
      bool to_push = to && GetParent(to) == GetParent(h) && ctl_is_button(to) &&
                     is_push(type_of(ctl_style(to)));
      if (is_push(t) && !to_push) dlg_show_default(GetParent(h), nullptr);
      if (!(b = ctl_record<Button>(h))) return 0;
      b->focused = false;
      // Losing the focus cancels a Space press without a click.
      if (b->space_down) {
        b->space_down = false;
        b->pushed = false;
      }
      redraw(h);
      return 0;
    }
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace

bool ctl_is_button(HWND h) {
  // A longer class name is cut to 15 characters, which still cannot match the six of "Button".
  // Case is ignored, as in class names generally.
  char name[16];
  return GetClassNameA(h, name, sizeof name) && strcasecmp(name, "Button") == 0;
}

bool ctl_is_radio(HWND h) { return ctl_is_button(h) && is_radio_type(type_of(ctl_style(h))); }

void ctl_register_button() { ctl_register_class("Button", button_proc, CS_DBLCLKS, IDC_ARROW); }
