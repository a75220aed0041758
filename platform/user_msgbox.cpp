// Message boxes: a captioned pop-up window of the layer's own with an icon,
// the text and a row of buttons, run in its own modal loop.
#include "platform/gdi_dc.h"
#include "platform/user_keyboard.h"
#include "platform/user_cursor.h"
#include "platform/user_introspect.h"
#include "platform/user_msgbox.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/screen.h"
#include "platform/user_class.h"
#include "platform/user_focus.h"
#include "platform/user_hooks.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "platform/user_wnd.h"
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Shows a modal message box and returns the id of the chosen button. MessageBoxA first offers the
// question to the answer hook; failing that it lays out a Box on its own stack, creates the window
// and ties the two together through the window's user data. The window procedure turns mouse and
// key input into changes of that Box, and a nonzero result is what ends the modal loop. After the
// loop the owner, the focus and the earlier modal-loop window are put back.
constexpr const char* kClass = "#MessageBox";
constexpr int kButtonW = 75, kButtonH = 23, kGap = 8, kMargin = 12, kIcon = 32;

// The static inside the function is built on first use, so the hook can be set at any time, even
// while other globals are still being constructed.
UserMessageBoxAnswer& answer_hook() {
  static UserMessageBoxAnswer h;
  return h;
}

namespace {
// The rectangle is in client coordinates and stays empty until MessageBoxA lays out the row. An
// '&' in the label marks the letter that picks the button.
struct Button {
  int id;
  const char* label;
  RECT rect;
};
}  // namespace

namespace {
// Lives on the stack of MessageBoxA, so the window may hold its address only while that call runs.
// A result of 0 means the box is still open.
struct Box {
  std::string text;
  UINT type = 0;
  std::vector<Button> buttons;
  int def = 0;  // index of the default button
  int escape = 0;  // result of Escape and the close box (0: none)
  int pressed = -1;  // button held down by the mouse
  bool pressed_in = false;
  RECT text_rect{};
  int result = 0;
};
}  // namespace

// The order here is the order on screen from left to right, and Box::def and Box::pressed index
// into it. An unknown type gets a single OK button, so the list is never empty.
std::vector<Button> buttons_for(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK", {}}, {IDCANCEL, "Cancel", {}}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort", {}}, {IDRETRY, "&Retry", {}}, {IDIGNORE, "&Ignore", {}}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes", {}}, {IDNO, "&No", {}}, {IDCANCEL, "Cancel", {}}};
    case MB_YESNO: return {{IDYES, "&Yes", {}}, {IDNO, "&No", {}}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry", {}}, {IDCANCEL, "Cancel", {}}};
    default: return {{IDOK, "OK", {}}};
  }
}

// Null until MessageBoxA has stored the pointer, and again once it has cleared it.
Box* box_of(HWND hwnd) { return (Box*)GetWindowLongPtrA(hwnd, GWLP_USERDATA); }

int hit_button(Box* b, POINT p) {
  for (size_t i = 0; i < b->buttons.size(); i++)
    if (PtInRect(&b->buttons[i].rect, p)) return (int)i;
  return -1;
}

// A result of 0 is ignored, which is how Escape does nothing in a Yes/No box. The window is not
// destroyed here: the modal loop sees the result and cleans up.
void finish(HWND hwnd, Box* b, int result) {
  if (!result) return;
  b->result = result;
  (void)hwnd;
}

void draw_icon(HDC dc, UINT type, int x, int y) {
  UINT icon = type & MB_ICONMASK;
  if (!icon) return;
  COLORREF colour = icon == MB_ICONHAND          ? RGB(255, 0, 0)
                    : icon == MB_ICONEXCLAMATION ? RGB(255, 255, 0)
                                                 : RGB(0, 0, 255);
  const char* mark = icon == MB_ICONHAND          ? "X"
                     : icon == MB_ICONQUESTION    ? "?"
                     : icon == MB_ICONEXCLAMATION ? "!"
                                                  : "i";
  HBRUSH br = CreateSolidBrush(colour);
  HGDIOBJ ob = SelectObject(dc, br);
  HGDIOBJ op = SelectObject(dc, GetStockObject(BLACK_PEN));
  Ellipse(dc, x, y, x + kIcon, y + kIcon);
  // The old brush goes back first, because a brush must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(br);
  RECT r{x, y, x + kIcon, y + kIcon};
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, icon == MB_ICONEXCLAMATION ? RGB(0, 0, 0) : RGB(255, 255, 255));
  DrawTextA(dc, mark, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void paint(HWND hwnd, Box* b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT cr;
  GetClientRect(hwnd, &cr);
  FillRect(dc, &cr, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ of = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  draw_icon(dc, b->type, kMargin, kMargin);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  RECT tr = b->text_rect;
  DrawTextA(dc, b->text.c_str(), (int)b->text.size(), &tr,
            DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  for (size_t i = 0; i < b->buttons.size(); i++) {
    Button& bt = b->buttons[i];
    // A held button springs back up while the pointer is off it, though it remains the pressed
    // one.
    bool down = (int)i == b->pressed && b->pressed_in;
    FillRect(dc, &bt.rect, GetSysColorBrush(down ? COLOR_BTNSHADOW : COLOR_BTNFACE));
    FrameRect(dc, &bt.rect, GetSysColorBrush(COLOR_WINDOWFRAME));
    if ((int)i == b->def) {
      // The default button gets a second frame one pixel further in, so its border looks two
      // pixels thick.
      RECT in = bt.rect;
      InflateRect(&in, -1, -1);
      FrameRect(dc, &in, GetSysColorBrush(COLOR_WINDOWFRAME));
    }
    RECT lr = bt.rect;
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    DrawTextA(dc, bt.label, -1, &lr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
  SelectObject(dc, of);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK box_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Box* b = box_of(hwnd);
  // Messages sent during creation and destruction arrive with no Box attached and take the default
  // path.
  if (!b) return DefWindowProcA(hwnd, msg, wp, lp);
  switch (msg) {
    case WM_PAINT: paint(hwnd, b); return 0;
    // Erasing is reported as done because paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      // The casts to short keep the sign: under capture the pointer can be left of or above the
      // client area, and 0xFFFF must read as -1.
      POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
      int i = hit_button(b, p);
      if (i >= 0) {
        b->pressed = i;
        b->pressed_in = true;
        b->def = i;
        // With capture the release reaches this window even when it happens outside.
        SetCapture(hwnd);
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (b->pressed >= 0) {
        POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
        bool in = hit_button(b, p) == b->pressed;
        if (in != b->pressed_in) {
          b->pressed_in = in;
          InvalidateRect(hwnd, nullptr, FALSE);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (b->pressed >= 0) {
        POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
        int i = b->pressed;
        b->pressed = -1;
        ReleaseCapture();
        InvalidateRect(hwnd, nullptr, FALSE);
        // The button counts only when it is released on the same one that was pressed.
        if (hit_button(b, p) == i) finish(hwnd, b, b->buttons[(size_t)i].id);
      }
      return 0;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_RETURN:
        case VK_SPACE: finish(hwnd, b, b->buttons[(size_t)b->def].id); return 0;
        case VK_ESCAPE: finish(hwnd, b, b->escape); return 0;
        case VK_TAB:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_LEFT:
        case VK_UP: {
          int n = (int)b->buttons.size();
          bool back =
              wp == VK_LEFT || wp == VK_UP || (wp == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000));
          // Stepping back adds n - 1 to avoid a negative remainder: with three buttons, going back
          // from 0 gives (0 + 2) % 3 = 2.
          b->def = (b->def + (back ? n - 1 : 1)) % n;
          InvalidateRect(hwnd, nullptr, FALSE);
          return 0;
        }
        default: return 0;
      }
    case WM_CHAR:
    case WM_SYSCHAR: {
      char c = (char)toupper((int)(unsigned char)wp);
      for (Button& bt : b->buttons) {
        // Labels without '&', here OK and Cancel, have no letter.
        const char* amp = strchr(bt.label, '&');
        if (amp && toupper((unsigned char)amp[1]) == c) {
          finish(hwnd, b, bt.id);
          return 0;
        }
      }
      return msg == WM_SYSCHAR ? DefWindowProcA(hwnd, msg, wp, lp) : 0;
    }
    // The close box acts as Escape, so it does nothing when the box has no escape result.
    case WM_CLOSE: finish(hwnd, b, b->escape); return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

void register_class() {
  static bool done = false;
  // The flag is set only when registration succeeds, so a failure is tried again at the next box.
  if (done) return;
  WNDCLASSA wc{};
  wc.lpfnWndProc = box_proc;
  wc.lpszClassName = kClass;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  done = RegisterClassA(&wc) != 0;
}

}  // namespace

void user_set_message_box_answer(UserMessageBoxAnswer answer) { answer_hook() = std::move(answer); }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (!text) text = "";
  if (!caption) caption = "Error";
  if (answer_hook()) {
    // The hook runs from a copy, so it may replace or clear the stored hook while it is running.
    // An answer of 0 lets the real box appear.
    UserMessageBoxAnswer hook = answer_hook();
    if (int r = hook(owner, text, caption, type)) return r;
  }
  register_class();
  Box box;
  box.text = text;
  box.type = type;
  box.buttons = buttons_for(type);
  int n = (int)box.buttons.size();
  // MB_DEFBUTTON2 is 0x100 and becomes index 1; the clamp brings it back to 0 when there is only
  // an OK button.
  box.def = std::clamp((int)((type & MB_DEFMASK) >> 8), 0, n - 1);
  for (Button& bt : box.buttons)
    if (bt.id == IDCANCEL) box.escape = IDCANCEL;
  if ((type & MB_TYPEMASK) == MB_OK) box.escape = IDOK;

  // Measure the text in the box font.
  HDC sdc = GetDC(nullptr);
  HGDIOBJ of = SelectObject(sdc, GetStockObject(SYSTEM_FONT));
  // The text wraps at two thirds of the screen but not below 200 pixels: a 640-pixel screen allows
  // 426. DT_CALCRECT then sets the rectangle to the size really needed.
  RECT tr{0, 0, std::max(200, screen_width() * 2 / 3), 0};
  DrawTextA(sdc, text, -1, &tr, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(sdc, of);
  ReleaseDC(nullptr, sdc);
  bool icon = type & MB_ICONMASK;
  int text_left = kMargin + (icon ? kIcon + kMargin : 0);
  int text_h = std::max<int>(tr.bottom - tr.top, icon ? kIcon : 0);
  int buttons_w = n * kButtonW + (n - 1) * kGap;
  // The row of buttons sets the least width: three take 3 * 75 + 2 * 8 = 241, and 265 with the
  // margins.
  int cw = std::max<int>(text_left + (tr.right - tr.left) + kMargin, buttons_w + 2 * kMargin);
  int ch = kMargin + text_h + kMargin + kButtonH + kMargin;
  box.text_rect = {text_left, kMargin, text_left + (tr.right - tr.left) + 1,
                   kMargin + (tr.bottom - tr.top)};
  // Text shorter than the icon is centred beside it: 16 pixels high moves down by 8.
  if (icon && tr.bottom - tr.top < kIcon)
    OffsetRect(&box.text_rect, 0, (kIcon - (tr.bottom - tr.top)) / 2);
  int bx = (cw - buttons_w) / 2, by = ch - kMargin - kButtonH;
  for (Button& bt : box.buttons) {
    bt.rect = {bx, by, bx + kButtonW, by + kButtonH};
    bx += kButtonW + kGap;
  }
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT wr{0, 0, cw, ch};
  AdjustWindowRectEx(&wr, style, FALSE, WS_EX_DLGMODALFRAME);
  int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
  // Centred over the owner's top-level window, or the screen; kept on the screen.
  Wnd* ow = user_wnd(owner);
  Wnd* top = ow ? user_top_level(ow) : nullptr;
  // A hidden owner gives no useful place, so the box is then centred on the screen.
  RECT over = top && user_is_visible(top) ? user_window_screen_rect(top)
                                          : RECT{0, 0, screen_width(), screen_height()};
  // The inner max keeps the upper limit from going below 0 when the box is wider than the screen;
  // it then starts at 0.
  int x = std::clamp<int>((over.left + over.right - ww) / 2, 0, std::max(0, screen_width() - ww));
  int y = std::clamp<int>((over.top + over.bottom - wh) / 2, 0, std::max(0, screen_height() - wh));
  HWND hwnd = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, kClass, caption, style, x, y, ww,
                              wh, top ? top->hwnd : nullptr, nullptr, nullptr, nullptr);
  // Nothing has been disabled or replaced yet, so there is nothing to undo.
  if (!hwnd) return 0;
  // Must come before ShowWindow and UpdateWindow, or the first paint would find no Box.
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)&box);
  HWND owner_top = top ? top->hwnd : nullptr;
  HWND old_focus = GetFocus();
  // An owner that was already disabled, say by an outer modal window, must stay disabled
  // afterwards.
  bool owner_was_enabled = owner_top && IsWindowEnabled(owner_top);
  if (owner_was_enabled) EnableWindow(owner_top, FALSE);
  ShowWindow(hwnd, SW_SHOW);
  SetFocus(hwnd);
  UpdateWindow(hwnd);
  HWND prev_loop = user_modal_loop_window();
  user_set_modal_loop_window(hwnd);
  // If something else destroys the window the loop ends too, and the function returns 0.
  while (!box.result && IsWindow(hwnd)) {
    if (!user_modal_step(MSGF_DIALOGBOX, nullptr, nullptr)) {
      // Nothing can ever answer (no display, no test hook): the default button.
      box.result = box.buttons[(size_t)box.def].id;
      break;
    }
  }
  user_set_modal_loop_window(prev_loop);
  // The owner is enabled before the box is destroyed so that it can take the activation back.
  if (owner_was_enabled && IsWindow(owner_top)) EnableWindow(owner_top, TRUE);
  if (IsWindow(hwnd)) {
    // Cut the link first: messages sent during destruction then go to DefWindowProcA and not to
    // the Box.
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    DestroyWindow(hwnd);
  }
  if (old_focus && IsWindow(old_focus)) SetFocus(old_focus);
  return box.result;
}
