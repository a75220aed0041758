// The tick registry: areas that want tick events, the most recent
// registration first.
#include "gprim/area/area.h"
#include "gprim/area/area_internal.h"
#include "gprim/area/event.h"
#include "gprim/core/list.h"
#include "gprim/core/memory.h"

namespace {
struct AreaNode : ListNode {  // a plain record (class word 0), tag "AreaNode"
  int32_t mask;
  Area* area;
};

struct TickState {
  ListNode* list = nullptr;
  int count = 0;
};
TickState& ticks() {
  static TickState s;
  return s;
}

AreaNode* find(Area* area) {
  for (ListNode* n = ticks().list; n; n = n->next)
    if (static_cast<AreaNode*>(n)->area == area) return static_cast<AreaNode*>(n);
  return nullptr;
}

int in_list(ListNode* node) {
  for (ListNode* n = ticks().list; n; n = n->next)
    if (n == node) return 1;
  return 0;
}
}  // namespace

int a_ticks(Area* area, int on) {
  area_check_arg(area, "a_ticks", __LINE__);
  TickState& t = ticks();
  AreaNode* node = find(area);
  if (on) {
    if (node) return 1;
    node = static_cast<AreaNode*>(mem_alloc(sizeof(AreaNode), "AreaNode"));
    if (!node) return 0;
    node->cls = nullptr;
    node->mask = E_TICK;
    node->area = area;
    t.list = l_add(t.list, node);
    t.count++;
    area->flags |= A_REGISTERED;
    return 1;
  }
  if (node) {
    t.list = l_delete(t.list, node);
    mem_free(node);
    t.count--;
  }
  area->flags &= ~A_REGISTERED;
  return 1;
}

int a_tick_count() { return ticks().count; }

int a_ticks_each(int type, int (*fn)(Area* area, void* data), void* data) {
  for (ListNode* n = ticks().list; n;) {
    ListNode* next = n->next;
    auto* node = static_cast<AreaNode*>(n);
    if (node->mask & type) {
      int r = fn(node->area, data);
      if (r) return r;
      // A handler may cancel registrations: go on only while the node we
      // would visit next is still registered.
      if (next && !in_list(next)) break;
    }
    n = next;
  }
  return 0;
}
