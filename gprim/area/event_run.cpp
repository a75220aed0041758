// Modal loops: e_run reads and dispatches events for one area until a
// handler answers 2, e_stop is called or the area goes (destroyed or
// hidden); null events become ticks while areas want them; damage is
// flushed after every event.
#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"

namespace {
struct RunState {
  int stop = 0;
  int depth = 0;
};
RunState& rs() {
  static RunState s;
  return s;
}

// Pops the loop's frame however the loop ends (a stop unwinds through it).
struct RunGuard {
  RunFrame frame;
  RunGuard(Area* area) {
    area_push_running(&frame, area);
    rs().depth++;
  }
  ~RunGuard() {
    rs().depth--;
    area_pop_running(&frame);
  }
};

// Whether the loop of the frame must end after a dispatch: its area was
// destroyed, or it or an ancestor was hidden.
int area_gone(const RunFrame& f) { return !f.area || !area_shown_chain(f.area); }
}  // namespace

Area* e_run(Area* area) {
  area_check_arg(area, "e_run", __LINE__);
  a_show(area);
  rs().stop = 0;
  int outermost = rs().depth == 0;
  RunGuard guard(area);
  Area* result = area;
  int idle = a_tick_count() == 0;
  for (;;) {
    if (rs().stop) {
      rs().stop = 0;
      break;
    }
    Event ev;
    i_get_event(E_ALL, &ev, (idle ? I_IDLE : 0) | (outermost ? I_OUTERMOST : 0) | I_WAIT);
    // Reading pumps messages, whose handlers may already have removed the
    // area: then there is nothing to dispatch to.
    if (area_gone(guard.frame)) break;
    int r = e_dispatch(&ev, area);
    if (r == 2 || area_gone(guard.frame)) {
      result = r == 2 || !guard.frame.area ? ev.target : area;
      break;
    }
    if (ev.type == E_NULL && a_tick_count() > 0) {
      Event tick = ev;
      tick.type = E_TICK;
      r = e_dispatch(&tick, area);
      if (r == 2 || area_gone(guard.frame)) {
        result = r == 2 || !guard.frame.area ? tick.target : area;
        break;
      }
    }
    a_flush_damage();
    idle = ev.type == E_NULL && a_tick_count() == 0;
  }
  a_flush_damage();
  return result;
}

void e_stop() { rs().stop = 1; }

int e_run_depth() { return rs().depth; }

void e_event(Area* area, int mask, Event* out) {
  area_check_arg(area, "e_event", __LINE__);
  if (!out) internal_error("e_event: NULL event", "e_event", __LINE__);
  i_get_event(mask, out, 0);
  Area* root = a_root(area);
  Event probe = *out;
  probe.x = probe.root_x;
  probe.y = probe.root_y;
  Area* hit = e_hit(&probe, root);
  out->target = hit;
  if (hit) {
    e_shift(hit, &probe, area, &probe);
    out->x = probe.x;
    out->y = probe.y;
  } else {
    c_shift(root, out->root_x, out->root_y, area, &out->x, &out->y);
  }
}
