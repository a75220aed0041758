// Toolkit windows: rects, moves, the resize function and the z-order rule.
#include <cstdlib>

#include "gprim/core/internal_error.h"
#include "gprim/window/main_window.h"
#include "gprim/window/window.h"
#include "gprim/window/window_internal.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {
// Keeps each window's toolkit rect in step with its platform window, which has the last word.
// win_move only asks the platform for a place; win_reread then fetches the real one and, when the
// size changed, has win_update_rect lay out the content. The three variables below are shared by
// all windows: two stop these calls from re-entering each other, and batch collects the moves of
// win_reposition_all.
constexpr const char* MODULE = "window";
bool rereading = false;
bool resizing = false;
// Not null only while win_reposition_all is gathering moves.
HDWP batch = nullptr;

Rect root_rect_of(Area* a) {
  Rect r;
  a_get_rect(a, a_root_area(), &r);
  return r;
}

// A rect of the root's frame in the window's parent's frame.
Rect to_parent(Window* win, const Rect& in_root) {
  Area* root = a_root_area();
  Rect out = in_root;
  if (win->parent && win->parent != root) c_shift_rect(root, &in_root, win->parent, &out);
  return out;
}
}  // namespace

void win_place_scrolled(Rect* child, const Rect* old_client, const Rect* client) {
  if (child->w < client->w) {
    child->x = (client->w - child->w) / 2;
  } else {
    // The order matters little to the result: a child 300 wide in a pane 200 wide may lie from
    // -100 to 0, so -150 becomes -100.
    if (child->x < client->w - child->w) child->x = client->w - child->w;
    if (child->x > 0) child->x = 0;
  }
  // The top stays where it was (measured from the pane's top).
  int top_from_pane_top = (old_client ? old_client->h : client->h) - (child->y + child->h);
  // With an old height of 100, a child at y -20 and 150 high has 30 rows hidden above. A new
  // height of 140 gives y 20, which is clamped to 0 below and leaves 10 hidden.
  child->y = client->h - top_from_pane_top - child->h;
  if (child->h < client->h) {
    child->y = client->h - child->h;
  } else {
    if (child->y < client->h - child->h) child->y = client->h - child->h;
    if (child->y > 0) child->y = 0;
  }
}

void win_default_resize(Area* content, const Rect* client) {
  Window* win = content ? win_of(content->parent) : nullptr;
  if (win && win->pane == content && content->children) {
    Area* child = content->children;
    Rect r = child->rect;
    // The child is placed while content->rect still holds the old size; a_shape below replaces it.
    Rect old = content->rect;
    win_place_scrolled(&r, &old, client);
    child->rect = r;
  }
  a_shape(content, client);
  // Setting the bars can change the client area and lead back here, so resizing lets only the
  // outermost call do it.
  if (win && win->pane == content && !resizing) {
    resizing = true;
    win_update_bars(win);
    win_reread(win);
    resizing = false;
  }
}

// The offset is measured from the window's bottom left corner, so a caption at the top does not
// count in y, but a horizontal scroll bar does.
Rect win_client_in_window(Window* win) {
  RECT c{};
  GetClientRect(win->hwnd, &c);
  POINT o{0, 0};
  ClientToScreen(win->hwnd, &o);
  RECT cs = win_screen_to_client(RECT{o.x, o.y, o.x + c.right, o.y + c.bottom});
  Rect client_root = win_client_to_rect(cs);
  Rect win_root = root_rect_of(win);
  return Rect{client_root.x - win_root.x, client_root.y - win_root.y, client_root.w, client_root.h};
}

// Leaves dx and dy untouched for other areas and for windows without a handle, so the caller must
// set them first.
void win_content_offset(Area* area, int* dx, int* dy) {
  if (!win_is_a(area)) return;
  Window* win = static_cast<Window*>(area);
  if (!win->hwnd) return;
  Rect client = win_client_in_window(win);
  *dx = client.x;
  *dy = client.y;
}

void win_update_rect(Window* win, const Rect* rect) {
  Rect old = win->rect;
  // Must come before win_client_in_window, which subtracts the window's current rect.
  win->rect = *rect;
  Rect client = win_client_in_window(win);
  if (win->content) {
    if (win->resize) win->resize(win->content, &client);
    else a_shape(win->content, &client);
  }
  bool sized = old.w != rect->w || old.h != rect->h;
  if (win->notify) win->notify(win, sized ? WN_RESIZED : WN_MOVED);
  if (!(win->flags & A_HIDDEN)) InvalidateRect(win->hwnd, nullptr, FALSE);
}

void win_reread(Window* win) {
  // A minimised window is skipped, as its platform rect is not its normal place. The guard covers
  // all windows, so calls made from resize or notify return at once.
  if (rereading || !win->hwnd || IsIconic(win->hwnd)) return;
  rereading = true;
  RECT wr{};
  GetWindowRect(win->hwnd, &wr);
  Rect r = to_parent(win, win_client_to_rect(win_screen_to_client(wr)));
  // A content still at 0 by 0 is laid out even when the window's size is unchanged; a mere move
  // leaves the content alone.
  if (r.w != win->rect.w || r.h != win->rect.h || !win->content ||
      (win->content->rect.w == 0 && win->content->rect.h == 0)) {
    win_update_rect(win, &r);
  } else if (r.x != win->rect.x || r.y != win->rect.y) {
    win->rect = r;
    if (win->notify) win->notify(win, WN_MOVED);
  }
  rereading = false;
}

void win_move(Window* win, const Rect* rect) {
  if (!win->hwnd) return;
  Area* root = a_root_area();
  Rect in_root = *rect;
  if (win->parent && win->parent != root) c_shift_rect(win->parent, rect, root, &in_root);
  RECT r = win_rect_to_client(in_root);
  UINT flags =
      SWP_NOZORDER | SWP_NOACTIVATE | ((win->flags & A_HIDDEN) ? 0u : (UINT)SWP_SHOWWINDOW);
  if (batch) {
    HDWP next = DeferWindowPos(batch, win->hwnd, nullptr, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, flags);
    // Each call may return a different handle, and only the newest is valid. After a null, this
    // and the later moves are made directly.
    batch = next;
    if (!next)
      SetWindowPos(win->hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
  } else {
    SetWindowPos(win->hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
  }
  win_reread(win);
}

void win_shape_hook(Area* window, const Rect* r) {
  if (win_is_a(window)) win_move(static_cast<Window*>(window), r);
  else window->rect = *r;
}

void win_reposition_all(Area* root) {
  if (!root) return;
  // Needed because toolkit rects count from the bottom: when the root grows from 600 to 700, a
  // window at y 20 and 50 high must go from top 530 to 630.
  batch = BeginDeferWindowPos(1);
  for (Area* a = root->children; a; a = static_cast<Area*>(a->next)) {
    if (!win_is_a(a)) continue;
    Rect r = a->rect;
    win_move(static_cast<Window*>(a), &r);
  }
  HDWP b = batch;
  batch = nullptr;
  if (b && !EndDeferWindowPos(b)) {
    for (Area* a = root->children; a; a = static_cast<Area*>(a->next)) {
      if (!win_is_a(a)) continue;
      Rect r = a->rect;
      win_move(static_cast<Window*>(a), &r);
    }
  }
  // Batched windows move only when the batch ends, so their rects are read again here.
  for (Area* a = root->children; a; a = static_cast<Area*>(a->next))
    if (win_is_a(a)) win_reread(static_cast<Window*>(a));
}

void win_restack(Window* win) {
  if (!win_is_a(win)) internal_error("", MODULE, 709);
  if (win->wflags & WF_PLAIN || !win->hwnd) return;
  const UINT flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
  if (win->wflags & WF_ORDINARY) {
    SetWindowPos(win->hwnd, HWND_BOTTOM, 0, 0, 0, 0, flags);
    return;
  }
  // The lowest floating window, walking the main window's children from the top.
  Window* lowest = nullptr;
  // The walk goes downwards, so the last match is the lowest.
  for (HWND h = GetWindow(main_window(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
    Window* w = win_from_hwnd(h);
    if (w && w != win && (w->wflags & WF_FLOAT)) lowest = w;
  }
  if ((win->wflags & WF_FLOAT) || !lowest) {
    // Every ancestor is raised too, or the window's branch would stay behind another one.
    for (Area* a = win; a && a->parent; a = a->parent) a_up_front(a);
    SetWindowPos(win->hwnd, HWND_TOP, 0, 0, 0, 0, flags);
    return;
  }
  // Right behind the lowest floating window's branch, under the nearest common ancestor.
  Area* mine = win;
  Area* theirs = lowest;
  // Climbs until both branches have the same parent. If win lies in A, and A and lowest lie in the
  // root, A is put behind lowest. If lowest lies inside win, both ends are win and nothing is
  // reordered.
  for (Area* a = win; a; a = a->parent) {
    Area* b = lowest;
    while (b && b->parent != a->parent) b = b->parent;
    if (b && a->parent) {
      mine = a;
      theirs = b;
      break;
    }
  }
  if (mine != theirs && mine->parent) {
    a_insert(mine, mine->parent, theirs);
    a_damage_all(mine);
  }
  SetWindowPos(win->hwnd, lowest->hwnd, 0, 0, 0, 0, flags);
}
