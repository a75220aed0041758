// The event queue and the reader: events a reader does not want yet wait in
// a queue of 16, oldest first; bursts of motion merge into one event with
// the summed movement.
#include <cstring>

#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"

namespace {
constexpr int QUEUE_SIZE = 16;

struct QueueState {
  Event q[QUEUE_SIZE];  // q[0] the oldest, q[count - 1] the newest
  int count = 0;
  RawEventHook hook = nullptr;
  int last_flags = 0;  // the flags of the latest raw read
};
QueueState& qs() {
  static QueueState s;
  return s;
}

void read_raw(Event* out, int flags) {
  QueueState& s = qs();
  *out = Event{};
  s.last_flags = flags;
  if (s.hook) s.hook(out, flags);
  else ip_event(out, flags);
  event_note_buttons(out);
}
}  // namespace

int i_last_read_flags() { return qs().last_flags; }

void queue_event(const Event* ev) {
  if (!ev) internal_error("queue_event: NULL event", "e_event", __LINE__);
  QueueState& s = qs();
  if (ev->type == E_NULL) return;
  if (ev->type == E_MOTION && s.count > 0 && s.q[s.count - 1].type == E_MOTION) {
    Event merged = *ev;
    merged.dx += s.q[s.count - 1].dx;
    merged.dy += s.q[s.count - 1].dy;
    s.q[s.count - 1] = merged;
    return;
  }
  if (s.count == QUEUE_SIZE) {
    memmove(&s.q[0], &s.q[1], sizeof(Event) * (QUEUE_SIZE - 1));
    s.count--;
  }
  s.q[s.count++] = *ev;
}

int unqueue_event(int mask, Event* out) {
  QueueState& s = qs();
  for (int i = 0; i < s.count; i++) {
    if (!(s.q[i].type & mask)) continue;
    if (out) *out = s.q[i];
    memmove(&s.q[i], &s.q[i + 1], sizeof(Event) * (s.count - i - 1));
    s.count--;
    return 1;
  }
  return 0;
}

int queue_count() { return qs().count; }
void queue_clear() { qs().count = 0; }

void i_set_hook(RawEventHook hook) { qs().hook = hook; }
RawEventHook i_get_hook() { return qs().hook; }

void i_get_event(int mask, Event* out, int flags) {
  if (!out) internal_error("i_get_event: NULL event", "e_event", __LINE__);
  if (!unqueue_event(mask, out)) {
    if (flags & I_IDLE) a_flush_damage();
    for (;;) {
      Event ev;
      read_raw(&ev, flags);
      if (ev.type & mask) {
        *out = ev;
        break;
      }
      queue_event(&ev);
    }
  }
  event_set_last(out);
}
