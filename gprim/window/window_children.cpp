// The platform child controls of a toolkit window, each entered with the
// object that stands for it, so that the window's messages find the object.
#include "gprim/core/list.h"
#include "gprim/core/memory.h"
#include "gprim/window/window.h"
#include "gprim/window/main_window.h"
#include "gprim/window/window_internal.h"
#include "platform/user_window.h"

// Keeps the window's list of controls, searched by handle; an entry owns neither the control nor
// its owner object, and window_destroy frees whatever entries are left.
int win_add_child(Window* win, HWND hwnd, Object* owner) {
  auto* c = static_cast<ChildList*>(mem_alloc(sizeof(ChildList), "ChildList"));
  if (!c) return 0;
  c->cls = &ListNode_class;
  c->next = nullptr;
  c->hwnd = hwnd;
  c->owner = owner;
  win->controls = static_cast<ChildList*>(l_append(win->controls, c));
  return 1;
}

void win_remove_child(Window* win, HWND hwnd) {
  for (ChildList* c = win->controls; c; c = static_cast<ChildList*>(c->next)) {
    // At most one entry goes per call, the first that matches; an unknown handle changes nothing.
    if (c->hwnd != hwnd) continue;
    win->controls = static_cast<ChildList*>(l_delete(win->controls, c));
    mem_free(c);
    return;
  }
}

// A null window is allowed and gives NULL.
Object* win_child_owner(Window* win, HWND hwnd) {
  for (ChildList* c = win ? win->controls : nullptr; c; c = static_cast<ChildList*>(c->next))
    if (c->hwnd == hwnd) return c->owner;
  return nullptr;
}

RECT win_area_to_client(Window* win, Area* area, const Rect* r) {
  Rect in_root = *r;
  Area* root = a_root_area();
  // The root's own rects need no shift.
  if (area != root) c_shift_rect(area, r, root, &in_root);
  RECT out = win_rect_to_client(in_root);
  // The RECT is mapped as two points, from the main window's client area to this window's.
  MapWindowPoints(main_window(), win->hwnd, reinterpret_cast<POINT*>(&out), 2);
  return out;
}
