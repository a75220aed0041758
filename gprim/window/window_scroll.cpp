// Scrolling of toolkit windows: the arithmetic of lines and pages, and the
// window's scroll bars set from its pane.
#include "gprim/window/window.h"
#include "gprim/text/xpane.h"
#include "gprim/window/window_internal.h"
#include "platform/user_nonclient.h"
#include "gprim/core/toolkit_services.h"

ScrollMetrics win_scroll_metrics(int child_size, int pane_size, int child_offset, int vertical,
                                 int text_lines) {
  ScrollMetrics m{0, 0, 0, 0};
  if (pane_size <= 0) return m;
  m.range = child_size - pane_size;
  m.pos = vertical ? m.range + child_offset : -child_offset;
  if (m.range <= 0) {
    m.range = 0;
    m.pos = 0;
    return m;
  }
  int pages = (child_size + pane_size - 1) / pane_size;
  int divisor = (vertical && text_lines > 0) ? text_lines : 3 * pages;
  m.line = m.range / divisor;
  m.page = m.range / pages;
  // A step of at least one pixel, so that the arrows always move a short range.
  if (m.line < 1) m.line = 1;
  if (m.page < 1) m.page = 1;
  return m;
}

int win_scroll_target(const ScrollMetrics& m, int code, int thumb, int live_tracking) {
  int pos;
  switch (code) {
    case SB_LINEUP: pos = m.pos - m.line; break;
    case SB_LINEDOWN: pos = m.pos + m.line; break;
    case SB_PAGEUP: pos = m.pos - m.page; break;
    case SB_PAGEDOWN: pos = m.pos + m.page; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = m.range; break;
    case SB_THUMBPOSITION: pos = thumb; break;
    case SB_THUMBTRACK:
      if (!live_tracking) return -1;
      pos = thumb;
      break;
    default: return -1;
  }
  if (pos < 0) pos = 0;
  if (pos > m.range) pos = m.range;
  return pos;
}

namespace {
ScrollMetrics pane_metrics(Window* win, int vertical) {
  Area* pane = win->pane;
  Area* child = pane ? pane->children : nullptr;
  if (!child) return ScrollMetrics{0, 0, 0, 0};
  // A text pane scrolls by its lines.
  const int lines = o_is_a(child, &XPane_class) ? xpane_count_lines(static_cast<XPane*>(child)) : 0;
  return vertical ? win_scroll_metrics(child->rect.h, pane->rect.h, child->rect.y, 1, lines)
                  : win_scroll_metrics(child->rect.w, pane->rect.w, child->rect.x, 0, 0);
}

void set_bar(HWND hwnd, int bar, const ScrollMetrics& m) {
  if (m.range <= 0) {
    SetScrollRange(hwnd, bar, 0, 0, FALSE);
    SetScrollPos(hwnd, bar, 0, TRUE);
  } else {
    SetScrollRange(hwnd, bar, 0, m.range, FALSE);
    SetScrollPos(hwnd, bar, m.pos, TRUE);
  }
}
}  // namespace

void win_update_bars(Window* win) {
  if (!win || !win->hwnd || !win->pane) return;
  if (win->wflags & WF_VSCROLL) set_bar(win->hwnd, SB_VERT, pane_metrics(win, 1));
  if (win->wflags & WF_HSCROLL) set_bar(win->hwnd, SB_HORZ, pane_metrics(win, 0));
}

void win_scroll_message(Window* win, int vertical, int code, int thumb) {
  if (!win->pane || !win->pane->children) return;
  ScrollMetrics m = pane_metrics(win, vertical);
  int pos = win_scroll_target(m, code, thumb, 1);
  if (pos < 0) return;
  SetScrollPos(win->hwnd, vertical ? SB_VERT : SB_HORZ, pos, TRUE);
  int delta = pos - m.pos;
  if (!delta) return;
  // Scrolling down moves the child up (y grows upward); right moves it left.
  int dx = vertical ? 0 : -delta, dy = vertical ? delta : 0;
  // The scrolling service tells the window itself (through the pane's
  // hook), so that every way of scrolling a pane notifies once.
  if (tk_services.pane_scroll) {
    tk_services.pane_scroll(win->pane, dx, dy);
  } else {
    a_move_by(win->pane->children, dx, dy);
    a_damage_all(win->pane);
    if (win->notify) win->notify(win, WN_SCROLLED);
  }
}
