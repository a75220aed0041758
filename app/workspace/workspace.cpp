// The application window class, the workspace class with its mouse
// handling for selecting and editing wires, the circuit window and the
// current workspace.
#include "app/workspace/workspace.h"

#include <algorithm>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/editing/element_edit.h"
#include "app/editing/selection.h"
#include "app/program/sim_control.h"
#include "app/wires/wire.h"
#include "app/wires/wire_hit.h"
#include "app/wires/wire_rubber.h"
#include "app/workspace/grid.h"
#include "engine/analysis/run.h"
#include "gprim/area/cursor.h"
#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/drag/drag.h"
#include "gprim/draw/port.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/window/window.h"
#include "gprim/xline/xline.h"
#include "platform/user_metrics.h"

namespace {

// Defines the base class of the program's windows and the workspace class on top of it, and builds
// the circuit window around a workspace. Mouse presses in the workspace either stretch a selection
// rectangle or, when a wire lies under a left press, select, colour or drag that wire; events not
// handled there pass to vyr_wnd_event and on to Focus_class. The class init functions run base
// first and then replace handlers. current_workspace is shared: create_workspace sets it,
// workspace_destroy clears it, and the layout code finds the circuit window through it.
WorkSpace* current_workspace = nullptr;
void (*focus_colours)(Area*, GPort*) = nullptr;  // the colours VyrWnd inherits

void vyr_wnd_draw(Area* area, int) { a_paint(area, PEN_BG); }

void workspace_draw(Area* area, int) {
  // The background goes first, since painting it later would cover the dots.
  a_paint(area, PEN_BG);
  draw_grid(area);
}

void workspace_colours(Area* area, GPort* port) {
  if (focus_colours) focus_colours(area, port);
  // Only the background is replaced, and only for a C_Ws of 0 or more; a negative value leaves the
  // inherited colours.
  if (C_Ws >= 0) gp_set_colours(port, port->foreground, C_Ws);
}

// Frees the current workspace mark when that workspace goes.
void workspace_destroy(Object* obj) {
  // Left set, get_current_workspace and current_circuit_window would go on using a destroyed
  // workspace.
  if (obj == current_workspace) current_workspace = nullptr;
  focus_destroy(obj);
}

int meets(const Rect* a, const Rect* b) { return r_in_rect(a, b) != 0; }

// The elements whose rect meets r get on (1), off (0) or toggled (-1).
void select_in_rect(Area* ws, const Rect* r, int how) {
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) {
    // The element's own rect is tested here, not the bounds that find_wire_in_rect uses.
    if (!is_element(a) || !meets(&a->rect, r)) continue;
    auto* e = static_cast<Element*>(a);
    select_element(e, how < 0 ? !is_selected(e) : how);
  }
}

// A rubber-band rectangle from the press point until the button goes up.
void stretch_from_press(Area* ws, Event* ev, int end_type, Rect* out) {
  *out = Rect{ev->x, ev->y, 1, 1};
  stretch_rect(ws, ev->x, ev->y, ev->x, ev->y, out, end_type, PEN_INVERT);
}

// Dragging one run of a wire across its axis: an exclusive-or line shows
// where the run goes; the wire is changed when the button goes up.
struct RunDrag {
  WireRec* wire;
  WireSegment* segment;
  POINT from, to;  // the run in the workspace frame
  int horizontal;
  // The distance dragged so far across the run; 0 at the end means the wire stays as it is.
  int delta;
};

// Adds each step to delta, counting only the part across the run: for a horizontal run, steps (3,
// 2) and (1, 4) give 6, and the line is drawn 6 further along y. A call with a zero step inverts
// the same line again and so takes it off.
int run_drag_feedback(Area* ws, void* data, int dx, int dy, int) {
  auto* d = static_cast<RunDrag*>(data);
  // Draw and erase alike: the line is drawn at the present offset first.
  d->delta += d->horizontal ? dy : dx;
  int ox = d->horizontal ? 0 : d->delta, oy = d->horizontal ? d->delta : 0;
  a_line(ws, d->from.x + ox, d->from.y + oy, d->to.x + ox, d->to.y + oy, PEN_INVERT);
  return 0;
}

// The start and end of a run in the workspace frame.
void run_points(WireRec* w, WireSegment* seg, POINT* from, POINT* to) {
  int x, y;
  terminal_point(w->ends[0], &x, &y);
  for (auto* s = w->segments; s; s = static_cast<WireSegment*>(s->next)) {
    int nx = x + dir_dx(s->direction) * s->length, ny = y + dir_dy(s->direction) * s->length;
    if (s == seg) {
      *from = POINT{x, y};
      *to = POINT{nx, ny};
      return;
    }
    x = nx;
    y = ny;
  }
  *from = *to = POINT{x, y};
}

void drag_wire_segment(Area* ws, WireRec* w, WireSegment* seg) {
  RunDrag d{w, seg, {}, {}, dir_horizontal(seg->direction) ? 1 : 0, 0};
  run_points(w, seg, &d.from, &d.to);
  drag_run(ws, &d, nullptr, run_drag_feedback, E_LEFT_UP);
  if (d.delta) {
    // The path changed, not what it joins.
    shift_wire_run(w, seg, d.delta);
    mark_modified(MODIFIED_CHANGED);
  }
}

// Waits for the first motion or release to tell a click from a drag; motion reported at the press
// point still counts as a click. The probe may meet the wire without find_segment_at finding a
// run, and then a drag does nothing. The cursor shape pushed here is popped on every path.
void wire_click(Area* ws, Event* press, WireRec* w, const Rect* probe) {
  WireSegment *prev = nullptr, *seg = nullptr, *next = nullptr;
  int found = find_segment_at(w, probe, &prev, &seg, &next);
  t_shape_push(!found ? 6 : dir_horizontal(seg->direction) ? 15 : 16);
  Event ev;
  e_event(ws, E_MOTION | E_LEFT_UP, &ev);
  bool moved = ev.type == E_MOTION && (ev.x != press->x || ev.y != press->y);
  if (!moved || ev.type == E_LEFT_UP) {
    if (press->detail) {
      if (app_services.choose_wire_colour) app_services.choose_wire_colour(w);
      mark_modified(MODIFIED_CHANGED);
    } else {
      draw_wire(w, 1);
      int on = !wire_is_selected(w);
      // A wire's selection is kept as a flag on its end terminals, so both are changed together.
      for (Terminal* t : w->ends)
        if (t) t->flags = on ? (t->flags | E_SELECTED) : (t->flags & ~E_SELECTED);
      draw_wire(w, 1);
    }
  } else if (found) {
    drag_wire_segment(ws, w, seg);
  }
  t_shape_pop();
}

}  // namespace

// The event and draw handlers left null here are put in by vyr_wnd_class_init.
FocusClass VyrWnd_class = {{{&Focus_class, vyr_wnd_class_init, sizeof(VyrWnd), "VyrWnd", nullptr,
                             nullptr, nullptr, nullptr, 0},
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr},
                           nullptr,
                           nullptr,
                           nullptr};
// Having VyrWnd_class as its base is what lets create_vyr_wnd accept this class.
FocusClass WorkSpace_class = {{{&VyrWnd_class, workspace_class_init, sizeof(WorkSpace), "WorkSpace",
                                nullptr, nullptr, nullptr, nullptr, 0},
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr},
                              nullptr,
                              nullptr,
                              nullptr};

void vyr_wnd_class_init(ClassRec* rec) {
  focus_class_init(rec);
  auto* c = static_cast<FocusClass*>(rec);
  // Saved once, before workspace_class_init puts workspace_colours in the same slot. Were that
  // function saved here instead, it would call itself without end.
  if (!focus_colours) focus_colours = c->colours;
  c->event = vyr_wnd_event;
  c->draw = vyr_wnd_draw;
}

void workspace_class_init(ClassRec* rec) {
  // The base init must come first, as it writes the event and draw slots that are replaced below.
  vyr_wnd_class_init(rec);
  auto* c = static_cast<FocusClass*>(rec);
  rec->destroy = workspace_destroy;
  c->event = workspace_event;
  c->draw = workspace_draw;
  c->colours = workspace_colours;
}

int is_vyr_wnd(Area* area) { return area && area->cls && cl_is_a(area->cls, &VyrWnd_class); }
int is_workspace(Area* area) { return area && area->cls && cl_is_a(area->cls, &WorkSpace_class); }

void workspace_install_services() { app_services.is_workspace = is_workspace; }

int vyr_wnd_event(Area* area, Event* ev) {
  // A press elsewhere takes the one-line fields' cursor off.
  if (ev->type == E_LEFT_DOWN) hide_xcursor();
  if (ev->type == E_KEY && area == a_root_area() && app_services.key_switch &&
      app_services.key_switch(ev))
    return 1;
  // Null events drive the simulation: a requested restart waits here until no analysis is active,
  // and elements kept during a run are freed once the state is idle.
  if (ev->type == E_NULL) {
    if (SimState == SIMSTATE_RESTART && !analysis_active && app_services.start_simulation)
      app_services.start_simulation();
    if (SimState == SIMSTATE_IDLE) free_elements_after_run();
  }
  // Called through Focus_class itself, because the area's own class would lead back to this
  // function.
  return Focus_class.event ? Focus_class.event(area, ev) : 0;
}

int workspace_event(Area* area, Event* ev) {
  switch (ev->type) {
    case E_KEY: {
      static constexpr struct {
        int key, dx, dy;
      } arrows[] = {{0x125, -1, 0}, {0x127, 1, 0}, {0x126, 0, 1}, {0x128, 0, -1}};
      for (auto& k : arrows)
        if (ev->detail == k.key) {
          nudge_selection(area, k.dx, k.dy);
          return 1;
        }
      break;
    }
    case E_RIGHT_DOWN: {
      focus_set(area);
      Rect r;
      stretch_from_press(area, ev, E_RIGHT_UP, &r);
      // The earlier selection is kept and toggled, unlike a left press, which clears it first.
      select_in_rect(area, &r, -1);
      return 1;
    }
    case E_LEFT_DOWN: {
      deselect_all(area);
      focus_set(area);
      // The probe reaches 4 units to each side, so a wire need not be hit exactly: a press at
      // (100, 50) covers x 96 to 104 and y 46 to 54.
      Rect probe{ev->x - 4, ev->y - 4, 9, 9};
      int in_sides, out_sides;
      POINT in_pt, out_pt;
      WireRec* w = find_wire_in_rect(area, area, &probe, &in_sides, &out_sides, &in_pt, &out_pt);
      if (!w) {
        Rect r;
        stretch_from_press(area, ev, E_LEFT_UP, &r);
        select_in_rect(area, &r, 1);
      } else {
        wire_click(area, ev, w, &probe);
      }
      return 1;
    }
    default: break;
  }
  return vyr_wnd_event(area, ev);
}

Area* create_vyr_wnd(FocusClass* cls, Area* parent, const Rect* rect) {
  if (!parent || !o_is_a(parent, &Area_class)) internal_error("", "window", __LINE__);
  if (!cls || !cl_is_a(cls, &VyrWnd_class)) internal_error("", "window", __LINE__);
  Area* a = a_create(cls, parent, rect);
  if (a) a->flags |= A_OPAQUE;
  return a;
}

// With a frame of 8 and a scroll bar of 17 this gives 33, and compute_layout then makes each bin
// column 111 wide.
int layout_frame_width() {
  return 2 * GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXVSCROLL);
}

namespace {
// The workspace's starting place in the pane: centred on a root of that size.
void start_place(int root_w, int root_h, int* x, int* y) {
  *x = std::min(0, (root_w - layout_frame_width() - 2081) / 2);
  *y = std::min(0, (root_h - 692) / 2);
}
}  // namespace

WorkSpace* create_workspace(FocusClass* cls, Area* root) {
  if (!root || !o_is_a(root, &Area_class)) internal_error("", "w_init", __LINE__);
  if (!cls || !cl_is_a(cls, &WorkSpace_class)) internal_error("", "w_init", __LINE__);
  const int fv = layout_frame_width();
  const int rw = root->rect.w, rh = root->rect.h;
  Rect wr{fv + 80, 1, rw - fv - 81, rh - 52};
  r_expand(&wr, -1, -1);
  // A very small root would give a zero or negative size; 4 is also the lower limit set on the
  // window below.
  wr.w = std::max(wr.w, 4);
  wr.h = std::max(wr.h, 4);
  ScrollPane* pane = spane_create(&ScrollPane_class, root, &wr);
  if (!pane) return nullptr;
  Rect sr{0, 0, WORKSPACE_W, WORKSPACE_H};
  auto* ws = static_cast<WorkSpace*>(create_vyr_wnd(cls, pane, &sr));
  if (!ws) {
    // The pane is already a child of the root, so it has to be freed here or it would stay behind
    // empty.
    o_free(pane);
    return nullptr;
  }
  ws->words[0] = ws->words[1] = 0;
  int x, y;
  // The 2081 and 692 are the workspace's size plus the 81 and 52 taken off the root for the pane.
  // With a root of 1280 x 600 and a frame width of 33, x is -417 and y is -46; a root 800 high
  // would give 54, which is cut to 0.
  start_place(rw, rh, &x, &y);
  ws->rect.x = x;
  ws->rect.y = y;
  a_show(ws);
  constexpr int CIRCUIT_WINDOW_FLAGS =
      WF_ORDINARY | 0x200 | WF_VSCROLL | WF_HSCROLL | WF_THICK | WF_CAPTION;
  Window* w = win_create(&Window_class, pane, CIRCUIT_WINDOW_FLAGS);
  if (!w) {
    // The pane (and the workspace in it) goes with nothing left behind.
    o_free(pane);
    return nullptr;
  }
  w->pane = pane;
  win_set_limits(w, 4, 4, 0x7FFF, 0x7FFF);
  // Set only once the pane, workspace and window all exist, so a failed call leaves the former
  // current workspace in place.
  set_current_workspace(ws);
  win_update_bars(w);
  a_show(w);
  return ws;
}

// Uses the root's present size, so after a resize the place differs from the one create_workspace
// chose. ws must not be null; layout_windows checks this before calling.
void recentre_workspace(WorkSpace* ws) {
  Area* root = a_root(ws);
  int x, y;
  start_place(root->rect.w, root->rect.h, &x, &y);
  a_move(ws, x, y);
  // The type is checked before the cast because a workspace can have a parent that is no scroll
  // pane.
  if (ws->parent && o_is_a(ws->parent, &ScrollPane_class))
    spane_update_bars(static_cast<ScrollPane*>(ws->parent));
}

WorkSpace* get_current_workspace() { return current_workspace; }
void set_current_workspace(WorkSpace* ws) { current_workspace = ws; }
Window* current_circuit_window() { return current_workspace ? win_of(current_workspace) : nullptr; }
