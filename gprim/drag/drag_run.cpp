// The tracking loop shared by every drag: reads events until the end type
// comes, feeding the feedback function with the pointer's movement and
// scrolling a window's pane while the pointer lies outside it.
#include "gprim/area/event.h"
#include "gprim/core/toolkit_services.h"
#include "gprim/drag/drag.h"
#include "gprim/window/window.h"

namespace {

// The scroll pane the area lies in: its parent when a toolkit window names
// that as its pane.
Area* scroll_pane(Area* area) {
  Area* parent = area->parent;
  if (!parent) return nullptr;
  Window* w = win_of(parent);
  return w && w->pane == parent ? parent : nullptr;
}

// Scrolls the pane by (dx, dy) and answers what the area really moved.
void scroll(Area* pane, Area* area, int dx, int dy, int* moved_x, int* moved_y) {
  int x = area->rect.x, y = area->rect.y;
  if (tk_services.pane_scroll) tk_services.pane_scroll(pane, dx, dy);
  else a_move_by(area, dx, dy);
  *moved_x = area->rect.x - x;
  *moved_y = area->rect.y - y;
}

struct RunningMark {
  RunningMark() { drag_set_running(1); }
  ~RunningMark() { drag_set_running(0); }
};

}  // namespace

int drag_run(Area* area, void* state, DragStop stop, DragFeedback feedback, int end_type) {
  Area* root = a_root(area);
  Area* pane = scroll_pane(area);
  Rect bounds;
  if (pane) a_get_rect(pane, root, &bounds);
  else bounds = root->rect;
  int last_x, last_y;
  i_last_pos(&last_x, &last_y);
  a_flush_damage();
  feedback(area, state, 0, 0, 1);
  {
    // The mark goes however the loop ends (a stop unwinds through it).
    RunningMark mark;
    bool first = true, scrolled = false;
    for (;;) {
      Event ev;
      if (first) i_get_event(E_ALL, &ev, 0);
      else i_get_event(scrolled ? E_ALL : (E_ALL & ~E_NULL), &ev, I_IDLE);
      first = false;
      scrolled = false;
      if (ev.type == E_MOTION || ev.type == E_NULL) {
        int x = ev.type == E_MOTION ? ev.root_x : last_x;
        int y = ev.type == E_MOTION ? ev.root_y : last_y;
        int dx = x - last_x, dy = y - last_y;
        feedback(area, state, 0, 0, 0);
        if (pane) {
          int out_x, out_y;
          r_delta(&bounds, x, y, &out_x, &out_y);
          if (out_x || out_y) {
            int moved_x, moved_y;
            scroll(pane, area, -out_x, -out_y, &moved_x, &moved_y);
            dx -= moved_x;
            dy -= moved_y;
            scrolled = moved_x || moved_y;
          }
        }
        last_x = x;
        last_y = y;
        feedback(area, state, dx, dy, 1);
      }
      if (ev.type == end_type) break;
      if (stop) {
        Event local;
        e_shift(root, &ev, area, &local);
        if (stop(area, state, &local) == 2) break;
      }
    }
  }
  return feedback(area, state, 0, 0, 0);
}
