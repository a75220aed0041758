// Dependencies between objects (told when either side notifies, and freed
// when either is destroyed) and weak pointers cleared when the target dies.
#pragma once
#include "gprim/core/object.h"

constexpr int DEP_DESTROYED = 1;

typedef void (*DepFn)(void* self, void* other, int msg, int arg);

struct Dependency : ListNode {
  void* a;
  void* b;
  DepFn on_a;  // called when a notifies; may be NULL
  DepFn on_b;  // called when b notifies; may be NULL
};

struct WeakRef {
  WeakRef* next;
  void* target;
};

extern ClassRec Dependency_class;

int dep_add(void* a, void* b, DepFn on_a, DepFn on_b);
int dep_notify(void* obj, int msg, int arg);
int dep_remove_all(void* obj);
int dep_remove(void* a, void* b);

WeakRef* weak_add(WeakRef* cell, void* target);
void weak_remove(WeakRef* cell);
void weak_set(WeakRef* cell, void* target);
void* weak_get(WeakRef* cell);
