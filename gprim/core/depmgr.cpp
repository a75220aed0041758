// The dependency registry and the weak-pointer cells. Both are global lists,
// newest first; a notification that is running guards the dependency list.
#include "gprim/core/depmgr.h"

#include "gprim/core/internal_error.h"

namespace {
// Keeps links between pairs of objects and calls their functions when either side notifies, and
// clears weak cells when their target is destroyed. dep_notify walks the links with notifying set,
// and during that time no link is freed. An object destroyed by a callback has its links blanked
// instead, and drop_dead_links frees them after the walk. Links are allocated here, while weak
// cells are the caller's memory, merely threaded into a list.
constexpr const char* MOD = "depmgr";

Dependency* deps = nullptr;
WeakRef* weaks = nullptr;
// While this is set dep_remove and dep_remove_all return 0 without touching the list, and a nested
// dep_notify calls no functions.
bool notifying = false;
// Links whose object was destroyed during a notification, to be dropped
// once it has finished.
bool dead_links = false;

void dependency_class_init(ClassRec* rec) { object_class_init(rec); }

// The link must be out of the list already, since its next pointer is gone afterwards.
void free_link(Dependency* d) { d->cls->destroy(d); }

bool is_dead(const Dependency* d) { return !d->a && !d->b && !d->on_a && !d->on_b; }

void drop_dead_links() {
  dead_links = false;
  // p points at the pointer that leads to the current link, so the head is removed in the same way
  // as any later link.
  Dependency** p = &deps;
  while (*p) {
    Dependency* d = *p;
    if (is_dead(d)) {
      *p = static_cast<Dependency*>(d->next);
      free_link(d);
    } else {
      p = reinterpret_cast<Dependency**>(&d->next);
    }
  }
}

// The cells stay registered and can be given a new target later.
void clear_weak_targets(void* obj) {
  for (WeakRef* w = weaks; w; w = w->next) {
    if (w->target == obj) w->target = nullptr;
  }
}
}  // namespace

ClassRec Dependency_class = {&ListNode_class,
                             dependency_class_init,
                             sizeof(Dependency),
                             "Dependency",
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             0};

int dep_add(void* a, void* b, DepFn on_a, DepFn on_b) {
  auto* d = static_cast<Dependency*>(o_new(&Dependency_class));
  if (!d) return 0;
  d->a = a;
  d->b = b;
  d->on_a = on_a;
  d->on_b = on_b;
  // Added at the head, so a link made by a callback lies behind the running walk and is first told
  // at the next notification.
  d->next = deps;
  deps = d;
  return 1;
}

int dep_notify(void* obj, int msg, int arg) {
  int count = 0;
  if (!notifying) {
    notifying = true;
    // Resets the flag when this block ends, also when a callback unwinds through it. It has to
    // happen before dep_remove_all below, which refuses to work while the flag is set.
    struct Done {
      ~Done() { notifying = false; }
    } done;
    for (Dependency* d = deps; d;) {
      Dependency* next = static_cast<Dependency*>(d->next);
      // Dead links wait for drop_dead_links.
      if (!is_dead(d)) {
        if (d->a == obj) {
          count++;
          if (d->on_a) d->on_a(obj, d->b, msg, arg);
        }
        // Read again after on_a: if that call destroyed the object, the link is blank by now and
        // on_b is skipped. A link from an object to itself counts twice.
        if (d->b == obj) {
          count++;
          if (d->on_b) d->on_b(obj, d->a, msg, arg);
        }
      }
      d = next;
    }
  } else if (msg == DEP_DESTROYED && obj) {
    // An object destroyed from inside a callback: its links can not be
    // freed while the list is walked, but they must not name it any more.
    for (Dependency* d = deps; d; d = static_cast<Dependency*>(d->next)) {
      if (d->a == obj || d->b == obj) {
        // Both ends and both functions go, so the surviving side is not told through this link
        // either.
        d->a = d->b = nullptr;
        d->on_a = d->on_b = nullptr;
        dead_links = true;
      }
    }
  }
  if (msg == DEP_DESTROYED) {
    if (count) dep_remove_all(obj);
    // Comes after the callbacks, which can therefore still reach the object through a weak cell;
    // nested destructions clear their cells too.
    clear_weak_targets(obj);
  }
  // A nested call still finds notifying set and leaves the cleanup to the outer one.
  if (!notifying && dead_links) drop_dead_links();
  return count;
}

int dep_remove_all(void* obj) {
  // A null would match each link that has an empty side, so it is refused.
  if (!obj || notifying) return 0;
  int count = 0;
  Dependency** p = &deps;
  while (*p) {
    Dependency* d = *p;
    if (d->a == obj || d->b == obj) {
      *p = static_cast<Dependency*>(d->next);
      free_link(d);
      count++;
    } else {
      p = reinterpret_cast<Dependency**>(&d->next);
    }
  }
  return count;
}

int dep_remove(void* a, void* b) {
  if (!a || !b || notifying) return 0;
  int count = 0;
  Dependency** p = &deps;
  while (*p) {
    Dependency* d = *p;
    // Direction matters: a link added as (a, b) is not found as (b, a). Duplicates all go, and
    // each is counted.
    if (d->a == a && d->b == b) {
      *p = static_cast<Dependency*>(d->next);
      free_link(d);
      count++;
    } else {
      p = reinterpret_cast<Dependency**>(&d->next);
    }
  }
  return count;
}

WeakRef* weak_add(WeakRef* cell, void* target) {
  if (!cell) internal_error("", MOD, __LINE__);
  // A cell registered twice would make the list a loop.
  for (WeakRef* w = weaks; w; w = w->next) {
    // A cell that is already registered keeps its place and just takes the new target.
    if (w == cell) {
      cell->target = target;
      return cell;
    }
  }
  cell->next = weaks;
  cell->target = target;
  weaks = cell;
  return cell;
}

// Has to be called before the cell's memory goes away, since the list runs through it; a cell that
// is not registered is an internal error.
void weak_remove(WeakRef* cell) {
  if (!cell) internal_error("", MOD, __LINE__);
  for (WeakRef** p = &weaks; *p; p = &(*p)->next) {
    if (*p == cell) {
      *p = cell->next;
      cell->next = nullptr;
      cell->target = nullptr;
      return;
    }
  }
  internal_error("", MOD, __LINE__);
}

// Does not register the cell: only one added with weak_add is cleared when its target is
// destroyed.
void weak_set(WeakRef* cell, void* target) {
  if (!cell) internal_error("", MOD, __LINE__);
  cell->target = target;
}

void* weak_get(WeakRef* cell) {
  if (!cell) internal_error("", MOD, __LINE__);
  return cell->target;
}
