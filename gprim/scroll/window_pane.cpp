// Toolkit windows around a scroll pane: the content is scrolled inside the
// pane by the window's bars.
#include "gprim/scroll/scroll_pane.h"
#include "gprim/window/window.h"

namespace {
void tell_window(ScrollPane* pane) {
  Window* w = win_of(pane);
  if (w && w->notify) w->notify(w, WN_SCROLLED);
}

// The content back where it was, the pane gone.
void undo_pane(Area* content, Area* parent, const Rect& was, ScrollPane* pane) {
  if (parent) a_add(content, parent);
  content->rect = was;
  if (pane) o_free(pane);
}
}  // namespace

Window* win_create_with_pane(AreaClass* cls, Area* parent, const Rect* rect, Area* content,
                             int flags, const char* title) {
  if (!content) return nullptr;
  if (parent && content->parent != parent) a_add(content, parent);
  Window* w = nullptr;
  if (flags & (WF_HSCROLL | WF_VSCROLL)) {
    // The pane takes the rect; the content keeps its size inside it.
    Area* home = content->parent;
    Rect was = content->rect;
    if (!home) return nullptr;
    ScrollPane* pane = spane_create(&ScrollPane_class, home, rect ? rect : &was);
    if (!pane) return nullptr;
    pane->hook = tell_window;
    a_add(content, pane);
    a_move(content, 0, 0);
    w = win_create(cls, pane, flags);
    if (!w) {
      undo_pane(content, home, was, pane);
      return nullptr;
    }
    a_show(content);
    w->pane = pane;
    win_set_limits(w, w->min_w, w->min_h, content->rect.w, content->rect.h);
    win_update_bars(w);
  } else {
    if (rect) {
      if (content->parent) a_shape(content, rect);
      else content->rect = *rect;
    }
    w = win_create(cls, content, flags);
    if (!w) return nullptr;
  }
  if (flags & WF_CAPTION) win_set_title(w, title);
  return w;
}
