// The help viewer: one top-level window of the layer with the topic's
// title, its text wrapped to the width and a vertical scroll bar.
#include "platform/help_viewer.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/help_file.h"
#include "platform/screen.h"
#include "platform/user_class.h"
#include "platform/user_cursor.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_msgbox.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include <algorithm>
#include <string>

namespace {

// Shows one help topic at a time in a single scrollable window that later calls reuse. A help call
// loads the file, picks a topic by the command and copies it into the one shared viewer state,
// then creates or retitles the window. Text height and scroll position are computed together for
// the current client width; painting and scrolling rely on them, so they must be refreshed
// whenever the topic or the size changes. Closing the window clears its handle, and the next call
// creates a new one.
constexpr const char* kClass = "#HelpViewer";
constexpr int kMargin = 8;

struct Viewer {
  HWND hwnd = nullptr;
  // An own copy, since the loaded help file is gone when WinHelpA returns while the window goes on
  // painting.
  HelpTopic topic;
  int scroll = 0;  // pixels scrolled down
  int text_height = 0;  // of the whole topic at the current width
};

Viewer& viewer() {
  static Viewer v;
  return v;
}

// At least 1, so that a font without usable metrics still gives a positive line.
int line_height(HDC dc) {
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  return std::max<int>(1, tm.tmHeight + tm.tmExternalLeading);
}

// The title and text laid out at the client width: heights of both.
int measure(HDC dc, const Viewer& v, int width, int* title_h) {
  // The width is kept at 1 or more, so a window narrower than its two margins still gives a valid
  // rectangle to wrap in.
  RECT t{0, 0, std::max(1, width - 2 * kMargin), 0};
  DrawTextA(dc, v.topic.title.c_str(), -1, &t, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  RECT b{0, 0, std::max(1, width - 2 * kMargin), 0};
  DrawTextA(dc, v.topic.text.c_str(), -1, &b,
            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  *title_h = t.bottom - t.top;
  // Margin, title, one empty line, text, margin: a title of 16, a line of 16 and a text of 320
  // make 8 + 16 + 16 + 320 + 8 = 368. paint() places the parts by the same sum, so the two must
  // change together.
  return kMargin + *title_h + line_height(dc) + (b.bottom - b.top) + kMargin;
}

void update_bar(Viewer& v) {
  RECT cr;
  GetClientRect(v.hwnd, &cr);
  HDC dc = GetDC(v.hwnd);
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  int title_h = 0;
  v.text_height = measure(dc, v, cr.right, &title_h);
  SelectObject(dc, old);
  ReleaseDC(v.hwnd, dc);
  int page = std::max(1, (int)cr.bottom);
  // Needs the new height: after the window grows or the text gets shorter, the old position could
  // lie beyond the end.
  v.scroll = std::clamp(v.scroll, 0, std::max(0, v.text_height - page));
  // The range is inclusive, hence the height less 1. With a height of 1000 and a page of 300 the
  // bar's last position is 999 - 300 + 1 = 700, the same limit as the clamp above.
  SCROLLINFO si{sizeof si,  SIF_RANGE | SIF_PAGE | SIF_POS,
                0,          std::max(0, v.text_height - 1),
                (UINT)page, v.scroll,
                0};
  SetScrollInfo(v.hwnd, SB_VERT, &si, TRUE);
}

void paint(Viewer& v) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(v.hwnd, &ps);
  if (!dc) return;
  RECT cr;
  GetClientRect(v.hwnd, &cr);
  FillRect(dc, &cr, GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetBkMode(dc, TRANSPARENT);
  int title_h = 0;
  measure(dc, v, cr.right, &title_h);
  SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  // Scrolling is done by moving the drawing up: the title starts at the margin less the scroll
  // position and may lie above the window.
  RECT t{kMargin, kMargin - v.scroll, cr.right - kMargin, kMargin - v.scroll + title_h};
  DrawTextA(dc, v.topic.title.c_str(), -1, &t, DT_WORDBREAK | DT_NOPREFIX);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  // The bottom is far beyond any text, so the rectangle does not cut it off; the window's own
  // clipping does.
  RECT b{kMargin, t.bottom + line_height(dc), cr.right - kMargin, 1 << 28};
  DrawTextA(dc, v.topic.text.c_str(), -1, &b, DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
  SelectObject(dc, old);
  EndPaint(v.hwnd, &ps);
}

// Callers may pass any position, as it is clamped here: the text height stands for the end, a
// negative value for the top. It uses the stored height, so update_bar() must have run for the
// current topic and width. An unchanged position causes no repaint.
void scroll_to(Viewer& v, int pos) {
  RECT cr;
  GetClientRect(v.hwnd, &cr);
  int limit = std::max(0, v.text_height - (int)cr.bottom);
  pos = std::clamp(pos, 0, limit);
  if (pos == v.scroll) return;
  v.scroll = pos;
  SetScrollPos(v.hwnd, SB_VERT, pos, TRUE);
  InvalidateRect(v.hwnd, nullptr, FALSE);
}

LRESULT CALLBACK viewer_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  Viewer& v = viewer();
  // While CreateWindowExA runs, messages arrive before the handle is stored, and after WM_DESTROY
  // some still follow; both kinds get the default handling.
  if (hwnd != v.hwnd) return DefWindowProcA(hwnd, msg, wp, lp);
  int line = 16;
  RECT cr;
  GetClientRect(hwnd, &cr);
  switch (msg) {
    case WM_PAINT: paint(v); return 0;
    // Claims the background as erased, because paint() fills the whole client area itself; erasing
    // first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      update_bar(v);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_VSCROLL:
      switch (LOWORD(wp)) {
        case SB_LINEUP: scroll_to(v, v.scroll - line); break;
        case SB_LINEDOWN: scroll_to(v, v.scroll + line); break;
        // A page keeps one line of the old view in sight: a client height of 300 moves 284 pixels.
        // In a very low window it still moves a full line.
        case SB_PAGEUP: scroll_to(v, v.scroll - std::max(line, (int)cr.bottom - line)); break;
        case SB_PAGEDOWN: scroll_to(v, v.scroll + std::max(line, (int)cr.bottom - line)); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: scroll_to(v, (short)HIWORD(wp)); break;
        case SB_TOP: scroll_to(v, 0); break;
        case SB_BOTTOM: scroll_to(v, v.text_height); break;
        default: break;
      }
      return 0;
    case WM_MOUSEWHEEL:
      // The high word is signed and positive when the wheel turns away from the user. One notch of
      // 120 scrolls up 3 lines, 48 pixels; -240 scrolls down 96.
      scroll_to(v, v.scroll - (short)HIWORD(wp) / WHEEL_DELTA * 3 * line);
      return 0;
    case WM_KEYDOWN:
      switch (wp) {
        case VK_UP: scroll_to(v, v.scroll - line); break;
        case VK_DOWN: scroll_to(v, v.scroll + line); break;
        case VK_PRIOR: scroll_to(v, v.scroll - (int)cr.bottom + line); break;
        case VK_NEXT: scroll_to(v, v.scroll + (int)cr.bottom - line); break;
        case VK_HOME: scroll_to(v, 0); break;
        case VK_END: scroll_to(v, v.text_height); break;
        case VK_ESCAPE: DestroyWindow(hwnd); break;
        default: break;
      }
      return 0;
    // Also reached through Escape and HELP_QUIT, as DestroyWindow sends this message. Clearing the
    // handle makes the next help call create a fresh window.
    case WM_DESTROY: v.hwnd = nullptr; return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
  }
}

// Only a success is remembered, so a failed registration is tried again at the next call.
bool register_class() {
  static bool done = false;
  if (done) return true;
  WNDCLASSA wc{};
  wc.lpfnWndProc = viewer_proc;
  wc.lpszClassName = kClass;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  done = RegisterClassA(&wc) != 0;
  return done;
}

// The topic and scroll position are set first because update_bar() measures the stored topic.
void show(Viewer& v, HWND owner, const HelpTopic& t) {
  v.topic = t;
  v.scroll = 0;
  std::string caption = "Help - " + t.title;
  if (!IsWindow(v.hwnd)) {
    if (!register_class()) return;
    int w = std::min(480, screen_width()), h = std::min(400, screen_height());
    // Places the window near the top right: on a 1024 by 768 screen it is 480 by 400 at x 528, y
    // 40. On small screens the size shrinks to fit and x and y stop at 0.
    int x = std::max(0, screen_width() - w - 16),
        y = std::min(40, std::max(0, screen_height() - h));
    v.hwnd = CreateWindowExA(0, kClass, caption.c_str(), WS_OVERLAPPEDWINDOW | WS_VSCROLL, x, y, w,
                             h, owner, nullptr, nullptr, nullptr);
    if (!v.hwnd) return;
  } else {
    // An open window keeps its place, size and first owner; only its caption and contents change.
    SetWindowTextA(v.hwnd, caption.c_str());
  }
  // Needed for a new window too: its size messages during creation did not reach the viewer's own
  // handling, as the handle was not yet stored.
  update_bar(v);
  InvalidateRect(v.hwnd, nullptr, FALSE);
  ShowWindow(v.hwnd, SW_SHOW);
  SetWindowPos(v.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(v.hwnd);
}

}  // namespace

BOOL WinHelpA(HWND owner, LPCSTR file, UINT command, ULONG_PTR data) {
  Viewer& v = viewer();
  // Handled before the file is read, so closing works without a valid file name.
  if (command == HELP_QUIT) {
    if (IsWindow(v.hwnd)) DestroyWindow(v.hwnd);
    v.hwnd = nullptr;
    return TRUE;
  }
  // The file is read afresh on each call: it is small, and a file fixed
  // meanwhile is seen at once.
  HelpFile help;
  std::string error;
  if (!help_load(file, &help, &error)) {
    MessageBoxA(owner, error.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  const HelpTopic* t = nullptr;
  switch (command) {
    case HELP_CONTEXT:
    case HELP_CONTEXTPOPUP: t = help.by_context((long)data); break;
    case HELP_KEY:
    case HELP_PARTIALKEY:
      // The meaning of data depends on the command: here it is a pointer to the keyword, for the
      // context commands the number itself.
      t = help.by_keyword(data ? (const char*)data : "", command == HELP_PARTIALKEY);
      break;
    case HELP_CONTENTS:
    case HELP_FINDER:
    case HELP_FORCEFILE:
    case HELP_HELPONHELP: t = help.contents(); break;
    case HELP_SETCONTENTS: return TRUE;  // the contents is always context 1
    default: return FALSE;
  }
  if (!t) return FALSE;
  show(v, owner, *t);
  // show() reports nothing, so whether a window exists afterwards tells if it worked.
  return IsWindow(v.hwnd) ? TRUE : FALSE;
}

HWND user_help_window() { return IsWindow(viewer().hwnd) ? viewer().hwnd : nullptr; }
// -1 cannot be mistaken for a topic, since the parser refuses negative context numbers.
long user_help_topic() { return user_help_window() ? viewer().topic.context : -1; }
