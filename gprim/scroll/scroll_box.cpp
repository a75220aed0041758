// Scroll boxes: a platform scroll bar in a toolkit window, bound to a pane.
#include "gprim/core/internal_error.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/startup/startup.h"
#include "gprim/window/window.h"
#include "platform/ctl_types.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"

namespace {
constexpr const char* MODULE = "sbox";

void box_destroy(Object* obj) {
  auto* box = static_cast<ScrollBox*>(obj);
  // The pane must forget this box, or its next spane_update_bars would use a destroyed one.
  if (box->pane) {
    if (box->pane->first == box) box->pane->first = nullptr;
    if (box->pane->second == box) box->pane->second = nullptr;
  }
  if (box->hwnd) {
    if (Window* w = win_of(box)) win_remove_child(w, box->hwnd);
    // The system destroys child windows along with their parent, so the handle may be dead by now.
    if (IsWindow(box->hwnd)) DestroyWindow(box->hwnd);
    box->hwnd = nullptr;
  }
  area_destroy(obj);
}

Object* box_clone(Object* obj) {
  Object* copy = area_clone(obj);
  if (!copy) return nullptr;
  auto* from = static_cast<ScrollBox*>(obj);
  auto* to = static_cast<ScrollBox*>(copy);
  to->axis = from->axis;
  for (int i = 0; i < 4; ++i) to->words[i] = from->words[i];
  // The copy gets neither the pane nor the window: with a shared handle, destroying one box would
  // destroy the other's scroll bar. sbox_update ignores a box without a window.
  to->pane = nullptr;
  to->hwnd = nullptr;
  return copy;
}

ScrollMetrics box_metrics(ScrollBox* box) {
  ScrollPane* pane = box->pane;
  Area* child = pane ? pane->children : nullptr;
  // An unbound box, or a pane without a child, yields a range of 0.
  if (!child) return ScrollMetrics{0, 0, 0, 0};
  return (box->axis & SB_AXIS_H)
             ? win_scroll_metrics(child->rect.w, pane->rect.w, child->rect.x, 0, 0)
             : win_scroll_metrics(child->rect.h, pane->rect.h, child->rect.y, 1, 0);
}
}  // namespace

ScrollBoxClass ScrollBox_class = {{{&Area_class, sbox_class_init, sizeof(ScrollBox), "ScrollBox",
                                    nullptr, nullptr, nullptr, nullptr, 0},
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr},
                                  nullptr};

void sbox_class_init(ClassRec* rec) {
  area_class_init(rec);
  rec->destroy = box_destroy;
  rec->clone = box_clone;
  // Null means the usual pane scrolling; a derived class can set its own function to take over
  // horizontal messages in sbox_scroll_message.
  static_cast<ScrollBoxClass*>(rec)->scroll = nullptr;
}

ScrollBox* sbox_create(ScrollBoxClass* cls, Area* area, const Rect* rect, int axis) {
  if (!cl_valid(cls, &ScrollBox_class)) internal_error("", MODULE, 21);
  if (!o_valid(area, &Area_class)) internal_error("", MODULE, 22);
  Window* w = win_of(area);
  // The area must already be in a window that has a platform handle, since the scroll bar is
  // created as its child.
  if (!w || !w->hwnd) return nullptr;
  RECT r = win_area_to_client(w, area, rect);
  auto* box = static_cast<ScrollBox*>(a_create(cls, area, rect));
  if (!box) return nullptr;
  box->axis = (int16_t)axis;
  // Set before the scroll bar is made, because the failure path below frees the box and
  // box_destroy reads pane.
  box->pane = nullptr;
  for (int& word : box->words) word = 0;
  box->hwnd = CreateWindowExA(0, "SCROLLBAR", "",
                              WS_CHILD | WS_VISIBLE | (axis == SB_AXIS_H ? SBS_HORZ : SBS_VERT),
                              r.left, r.top, r.right - r.left, r.bottom - r.top, w->hwnd,
                              (HMENU)(uintptr_t)0xFFFF, g_instance(), nullptr);
  // If the window exists but cannot be registered, o_free still destroys it through box_destroy.
  if (!box->hwnd || !win_add_child(w, box->hwnd, box)) {
    o_free(box);
    return nullptr;
  }
  return box;
}

void sbox_update(ScrollBox* box) {
  if (!box || !box->hwnd) return;
  ScrollMetrics m = box_metrics(box);
  // The range is set without a redraw so that the bar is painted once, with the position.
  SetScrollRange(box->hwnd, SB_CTL, 0, m.range, FALSE);
  SetScrollPos(box->hwnd, SB_CTL, m.pos, TRUE);
}

int sbox_scroll_message(HWND window, int horizontal, int code, int thumb, HWND control) {
  Object* owner = win_child_owner(win_from_hwnd(window), control);
  // A result of 0 means that the control is not a scroll box; 1 means the message was dealt with,
  // even when nothing moved.
  if (!owner || !o_is_a(owner, &ScrollBox_class)) return 0;
  auto* box = static_cast<ScrollBox*>(owner);
  auto* cls = static_cast<ScrollBoxClass*>(box->cls);
  if (cls->scroll && horizontal) {
    cls->scroll(window, code, control);
    return 1;
  }
  if (!box->pane) return 1;
  ScrollMetrics m = box_metrics(box);
  int pos = win_scroll_target(m, code, thumb, !(box->axis & SB_AXIS_NO_LIVE));
  // A negative target means that this code asks for no move.
  if (pos < 0) return 1;
  // Going from 30 to 50 gives 20: a vertical bar moves the child by dy 20, a horizontal one by dx
  // -20.
  int delta = pos - m.pos;
  // Scrolling down moves the child up (y grows upward); right moves it left.
  int dx = (box->axis & SB_AXIS_H) ? -delta : 0, dy = (box->axis & SB_AXIS_H) ? 0 : delta;
  // spane_scroll trims the move and updates the bound bars, so the position is not set here.
  spane_scroll(box->pane, &dx, &dy);
  return 1;
}
