// Toolkit windows: creation, geometry, z-order, closing and the class.
#include "gprim/window/window.h"

#include <climits>
#include <cstring>

#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/list.h"
#include "gprim/window/main_window.h"
#include "gprim/core/memory.h"
#include "gprim/misc/strings.h"
#include "gprim/draw/port.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/startup_state.h"
#include "gprim/window/window_internal.h"
#include "platform/user_class.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {
// Joins two coordinate systems: toolkit areas, whose y grows upwards from the root's bottom, and
// platform child windows, whose y grows downwards. win_create measures the content, makes an area
// with room for the frame around it, moves the content inside and then creates the platform
// window. The Window keeps the handle in hwnd, and win_from_hwnd gets back to the Window through
// the platform window's extra bytes. Destruction runs through the destroy methods of the class
// records, from the derived class down to area_destroy.
constexpr const char* MODULE = "window";

void window_destroy(Object* obj) {
  Window* w = static_cast<Window*>(obj);
  // The handle is cleared and the back pointer zeroed before DestroyWindow, which sends messages
  // while it runs: win_from_hwnd then finds no Window, and win_move and win_reread return early.
  HWND h = w->hwnd;
  w->hwnd = nullptr;
  if (h && IsWindow(h)) {
    SetWindowLongPtrA(h, 0, 0);
    DestroyWindow(h);
  }
  // Frees the entries only, not the owner objects; next is read before its entry goes.
  for (ChildList* c = w->controls; c;) {
    ChildList* next = static_cast<ChildList*>(c->next);
    mem_free(c);
    c = next;
  }
  w->controls = nullptr;
  if (w->title) mem_free(w->title);
  w->title = nullptr;
  area_destroy(obj);
}

void window_draw(Area*, int) {}

void window_colours(Area* area, GPort* port) {
  host_area_colours(area, port);
  Window* w = static_cast<Window*>(area);
  // Set after host_area_colours so that these colours win. Any negative colour means the default
  // background, while 0 is a real colour.
  gp_set_colours(port, g_default_foreground, w->colour < 0 ? g_default_background : w->colour);
}

void zoom_destroy(Object* obj) {
  ZoomWindow* z = static_cast<ZoomWindow*>(obj);
  // A holder, when set, must still hold this very window. It is cleared before the window is
  // freed, so the caller's variable does not dangle.
  if (z->holder) {
    if (*z->holder != z) internal_error("", "zoomwind", 55);
    *z->holder = nullptr;
  }
  window_destroy(obj);
}

void zoom_class_init(ClassRec* rec) {
  window_class_init(rec);
  rec->destroy = zoom_destroy;
}

int close_event(Area* area, Event* ev) {
  if (ev->type == E_LEFT_DOWN) {
    Close* c = static_cast<Close*>(area);
    // The function may free the parent, as win_close_free does, so the area must not be touched
    // afterwards. The press counts as handled even when no function is set.
    if (c->close) c->close(area->parent, nullptr);
    return 1;
  }
  return area_event(area, ev);
}

void close_draw(Area* area, int) {
  Rect r{0, 0, area->rect.w, area->rect.h};
  a_fill_rect(area, &r, PEN_BG);
  a_frame_rect(area, &r, PEN_FG);
  // An 8 by 3 bar in the middle: in a 20 by 15 box it lies at (6, 6).
  Rect bar{(area->rect.w - 8) / 2, (area->rect.h - 3) / 2, 8, 3};
  a_frame_rect(area, &bar, PEN_FG);
}

void close_highlight(Area* area, int) {
  // Inset by one on each side, so the frame from close_draw stays as it is.
  Rect r{1, 1, area->rect.w - 2, area->rect.h - 2};
  a_fill_rect(area, &r, PEN_INVERT);
}

void close_class_init(ClassRec* rec) {
  area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  rec->clone = method_no_clone;
  c->event = close_event;
  c->draw = close_draw;
  c->highlight = close_highlight;
}

}  // namespace

AreaClass Window_class = {{&HostArea_class, window_class_init, sizeof(Window), "Window", nullptr,
                           nullptr, nullptr, nullptr, 0},
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};
AreaClass ZoomWindow_class = {{&Window_class, zoom_class_init, sizeof(ZoomWindow), "ZoomWindow",
                               nullptr, nullptr, nullptr, nullptr, 0},
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};
AreaClass Close_class = {
    {&Area_class, close_class_init, sizeof(Close), "Close", nullptr, nullptr, nullptr, nullptr, 0},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

// The base class fills the record first and the window's methods then replace some of its entries;
// the other order would lose them. zoom_class_init builds on this in the same way.
void window_class_init(ClassRec* rec) {
  host_area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  rec->destroy = window_destroy;
  rec->clone = method_no_clone;
  c->draw = window_draw;
  c->colours = window_colours;
}

void win_close_free(Object* parent, void*) { o_free(parent); }

// ---- Coordinates ------------------------------------------------------------------
RECT win_rect_to_client(const Rect& r) {
  // Flips y about the root's height: with a height of 600, {10, 20, 100, 50} becomes left 10, top
  // 530, right 110, bottom 580. win_client_to_rect is the exact inverse.
  int h = main_root_rect().h;
  return RECT{r.x, h - (r.y + r.h), r.x + r.w, h - r.y};
}

Rect win_client_to_rect(const RECT& r) {
  int h = main_root_rect().h;
  return Rect{r.left, h - r.bottom, r.right - r.left, r.bottom - r.top};
}

RECT win_screen_to_client(RECT r) {
  RECT c = main_client_screen_rect();
  return RECT{r.left - c.left, r.top - c.top, r.right - c.left, r.bottom - c.top};
}

// Also normalises the flags in place, so callers must go on with the changed value: plain turns
// float into ordinary, and a small caption drops the system box.
DWORD win_style(int* flags) {
  DWORD style;
  if (*flags & WF_PLAIN) {
    *flags = (*flags & ~WF_FLOAT) | WF_ORDINARY;
    style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  } else if (*flags & WF_THICK) {
    style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_THICKFRAME;
  } else {
    style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER;
  }
  if (*flags & WF_SMALLCAP) *flags &= ~WF_SYSBOX;
  if (*flags & WF_SYSBOX) style |= WS_SYSMENU;
  // The small caption is drawn by the window itself, not by the frame.
  if ((*flags & WF_CAPTION) && !(*flags & WF_SMALLCAP)) style |= WS_CAPTION;
  if (*flags & WF_VSCROLL) style |= WS_VSCROLL;
  if (*flags & WF_HSCROLL) style |= WS_HSCROLL;
  return style;
}

RECT win_outer_client_rect(RECT rc, DWORD style, int flags) {
  // AdjustWindowRect leaves scroll bars out of account, so their sizes are added here, each less
  // one pixel. The small caption belongs to the client area as the platform sees it and needs its
  // height plus one row.
  AdjustWindowRect(&rc, style, FALSE);
  if (flags & WF_VSCROLL) rc.right += GetSystemMetrics(SM_CXVSCROLL) - 1;
  if (flags & WF_HSCROLL) rc.bottom += GetSystemMetrics(SM_CYHSCROLL) - 1;
  if (flags & WF_SMALLCAP) rc.top -= g_caption_height() + 1;
  return rc;
}

void win_frame_size(int flags, int* top, int* left, int* bottom, int* right) {
  // win_style edits its argument, so it gets a copy. Growing an empty rect at the origin leaves
  // the bare margins: top and left come out negative and are negated.
  int f = flags;
  DWORD style = win_style(&f);
  RECT rc = win_outer_client_rect(RECT{0, 0, 0, 0}, style, f);
  if (top) *top = -rc.top;
  if (left) *left = -rc.left;
  if (bottom) *bottom = rc.bottom;
  if (right) *right = rc.right;
}

// ---- Creation ---------------------------------------------------------------------
Window* win_create(AreaClass* cls, Area* content, int flags) {
  if (!cls || !content || !cl_is_a(cls, &Window_class)) internal_error("", MODULE, __LINE__);
  // The caller's WF_ORDINARY only means "do not float" and is dropped; win_style sets it again for
  // plain windows. So 0x402 is kept as 0x02, 0x02 as 0x82, and 0x40 as 0x440.
  if (flags & WF_ORDINARY) flags &= ~WF_ORDINARY;
  else flags |= WF_FLOAT;
  DWORD style = win_style(&flags);
  Area* parent = content->parent;
  Area* root = a_root_area();
  if (!root) return nullptr;
  Rect in_root;
  a_get_rect(content, root, &in_root);
  // The content's present rect becomes the client area and the frame grows outwards from it, which
  // is how the content keeps its place.
  RECT outer = win_outer_client_rect(win_rect_to_client(in_root), style, flags);
  Rect outer_root = win_client_to_rect(outer);
  Rect outer_parent = outer_root;
  if (parent && parent != root) c_shift_rect(root, &outer_root, parent, &outer_parent);
  Window* w = static_cast<Window*>(a_create(cls, parent, &outer_parent));
  if (!w) return nullptr;
  w->flags |= A_OPAQUE;
  if (parent) {
    // The window takes the content's place among its siblings, so the content's predecessor is
    // looked up before the content moves inside. If that is the new window itself, null is passed,
    // as it cannot follow itself.
    ListNode* before = l_prev(parent->children, content);
    if (before == w) before = nullptr;
    a_insert(w, parent, static_cast<Area*>(before));
  }
  a_shift(content, w, nullptr);
  w->wflags = (int16_t)flags;
  w->content = content;
  w->title = nullptr;
  w->close = nullptr;
  w->resize = win_default_resize;
  w->min_w = w->min_h = w->max_w = w->max_h = 0;
  w->pane = nullptr;
  w->notify = nullptr;
  w->colour = -1;
  w->controls = nullptr;
  w->control_count = 0;
  if (flags & WF_SYSBOX) {
    Rect empty{0, 0, 0, 0};
    Close* c = static_cast<Close*>(a_create(&Close_class, w, &empty));
    if (!c) {
      // The content leaves the window before the window is freed, so it does not go down with it.
      a_shift(content, parent, w);
      o_free(w);
      return nullptr;
    }
    c->close = nullptr;
    w->close = c;
  }
  // The last argument hands w to the window procedure in the creation messages, which arrive
  // before this call returns and so before w->hwnd is set below.
  HWND h = CreateWindowExA(0, (flags & WF_SMALLCAP) ? WINDOW_CLASS_CAP : WINDOW_CLASS_MAIN, "",
                           style, outer.left, outer.top, outer.right - outer.left,
                           outer.bottom - outer.top, main_window(), nullptr, g_instance(), w);
  if (!h) {
    // Nothing is left behind: the content goes back where it was.
    a_shift(content, parent, w);
    o_free(w);
    return nullptr;
  }
  w->hwnd = h;
  // A plain window is created with WS_VISIBLE, so its area must not stay marked hidden. The others
  // start hidden on both sides.
  if (flags & WF_PLAIN) w->flags &= ~A_HIDDEN;
  win_reread(w);
  win_restack(w);
  a_show(content);
  return w;
}

void win_set_limits(Window* win, int min_w, int min_h, int max_w, int max_h) {
  win->min_w = (int16_t)min_w;
  win->min_h = (int16_t)min_h;
  win->max_w = (int16_t)max_w;
  win->max_h = (int16_t)max_h;
}

void win_set_close(Window* win, CloseFn fn) {
  // Without WF_SYSBOX there is no Close area, and the call does nothing.
  if (win->close) win->close->close = fn;
}

void win_set_title(Window* win, const char* text) {
  const char* t = text ? text : "";
  if (win->title && std::strcmp(win->title, t) == 0) return;
  // Copied before the old title is freed: when memory runs out the old title stays, and text may
  // even point into it.
  char* copy = strdup(t);
  if (!copy) return;
  if (win->title) mem_free(win->title);
  win->title = copy;
  if (win->hwnd) SetWindowTextA(win->hwnd, copy);
}

int win_is_a(Object* obj) { return obj && o_is_a(obj, &Window_class); }

Window* win_of(Area* area) { return static_cast<Window*>(a_find_ancestor(area, &Window_class)); }

Window* win_from_hwnd(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  // Only these two classes keep a Window pointer at offset 0, so the class name is checked before
  // the slot is read. The result can still be null, as during window_destroy.
  char name[32] = "";
  GetClassNameA(hwnd, name, sizeof name);
  if (std::strcmp(name, WINDOW_CLASS_MAIN) != 0 && std::strcmp(name, WINDOW_CLASS_CAP) != 0)
    return nullptr;
  return reinterpret_cast<Window*>(GetWindowLongPtrA(hwnd, 0));
}

void win_set_active(Window* win, int on) {
  if (!win->hwnd) return;
  if (!IsWindow(win->hwnd)) internal_error("", MODULE, 681);
  // The system does not activate child windows, so the caption is switched by sending the message
  // directly.
  SendMessageA(win->hwnd, WM_NCACTIVATE, on ? 1 : 0, 0);
}

void zoomwin_set_source(Window* win, Area* source) {
  if (!win || !o_is_a(win, &ZoomWindow_class)) internal_error("", "zoomwind", 37);
  static_cast<ZoomWindow*>(win)->source = source;
}

void zoomwin_place(ZoomWindow* win) {
  Area* parent = win->parent;
  if (!parent) return;
  // Bounded: a window cannot be moved beyond every sibling's rect.
  for (int guard = 0; guard < 1000; ++guard) {
    bool same = false;
    for (Area* s = parent->children; s; s = static_cast<Area*>(s->next))
      if (s != win && win_is_a(s) && r_equal(&s->rect, &win->rect)) same = true;
    if (!same) break;
    // win_move refreshes win->rect, which the next round compares. With siblings at (100, 300) and
    // (116, 296), a window of the same size starting at (100, 300) ends at (132, 292).
    Rect r = win->rect;
    r.x += 16;
    r.y -= 4;  // right and down on the screen
    win_move(win, &r);
  }
  // The growing animation comes with the drag and animation module.
}
