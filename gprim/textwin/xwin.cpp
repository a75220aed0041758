// Text windows around text panes.
#include "gprim/textwin/xwin.h"

#include "gprim/core/internal_error.h"
#include "gprim/scroll/scroll_pane.h"

namespace {
constexpr const char* MODULE = "xwin";

ScrollPane* scroll_pane_of(XPane* pane) {
  Area* p = pane->parent;
  return p && o_is_a(p, &ScrollPane_class) ? static_cast<ScrollPane*>(p) : nullptr;
}

// Does nothing until the scroll pane is entered as the window's pane, so the calls made while a
// window is being built depend on that assignment.
void update_bars(ScrollPane* sp) {
  Window* win = win_of(sp);
  if (win && win->pane == sp) win_update_bars(win);
}
}  // namespace

XPane* xwin_pane(Window* win) {
  if (!win || !win_is_a(win)) internal_error("", MODULE, __LINE__);
  Area* content = win->content;
  if (content && o_is_a(content, &ScrollPane_class)) content = content->children;
  return content && o_is_a(content, &XPane_class) ? static_cast<XPane*>(content) : nullptr;
}

int xwin_text_resized(XPane* pane, int width, int height) {
  ScrollPane* sp = scroll_pane_of(pane);
  if (!sp) return xpane_default_size(pane, width, height);
  // The pane keeps its top edge (y grows upward).
  spane_place_content(sp, pane->rect.x, pane->rect.y + pane->rect.h - height, width, height);
  xpane_relines(pane);
  a_damage_all(sp);
  xscroll(pane);
  update_bars(sp);
  return 1;
}

void xwin_resized(Area* content, const Rect* client) {
  if (!content || !client) internal_error("", MODULE, __LINE__);
  Window* win = win_of(content);
  XPane* pane = win ? xwin_pane(win) : nullptr;
  if (!pane || !o_is_a(content, &ScrollPane_class)) {
    win_default_resize(content, client);
    return;
  }
  // The text wraps at the window's width and grows downward without end.
  pane->min_w = pane->max_w = client->w;
  pane->min_h = client->h;
  pane->max_h = XWIN_UNLIMITED;
  xpane_relines(pane);
  int w, h;
  xpane_preferred_size(pane, &w, &h);
  // Read before a_shape gives the content its new rect. Moving the pane by the height difference
  // keeps its top at the same distance from the top of the view.
  const int old_h = content->rect.h;
  a_shape(content, client);
  a_move_by(pane, 0, client->h - old_h);
  // In a window made by xwin_create this is xwin_text_resized, which places the pane and updates
  // the bars.
  if (pane->size_fn) pane->size_fn(pane, w, h);
  a_damage_all(content);
}

Window* xwin_create(AreaClass* window_class, XPaneClass* pane_class, Area* parent, const Rect* rect,
                    const char* text, const char* title, int flags) {
  if (!window_class || !pane_class || !parent || !rect || !text)
    internal_error("", MODULE, __LINE__);
  Rect inner{0, 0, rect->w, rect->h};
  ScrollPane* sp = spane_create(&ScrollPane_class, parent, rect);
  XPane* pane = sp ? xpane_create(pane_class, sp, &inner, text) : nullptr;
  Window* win = pane ? win_create(window_class, sp, flags) : nullptr;
  if (!win) {
    // The pane goes with its scroll pane.
    o_free(sp);
    return nullptr;
  }
  a_show(pane);
  // Must come before the first xwin_resized below, because update_bars ignores a scroll pane that
  // is not the window's pane.
  win->pane = sp;
  win_set_limits(win, 0, 0, 0, 0);
  pane->size_fn = xwin_text_resized;
  if (flags & WF_THICK) win->resize = xwin_resized;
  if (flags & WF_SYSBOX) win_set_close(win, win_close_free);
  if (flags & WF_CAPTION) win_set_title(win, title);
  win_move(win, &win->rect);
  if (flags & WF_THICK) {
    // A copy, because xwin_resized reshapes the scroll pane while it still reads the client rect
    // through the pointer.
    Rect client = sp->rect;
    xwin_resized(sp, &client);
  }
  update_bars(sp);
  a_show(win);
  return win;
}
