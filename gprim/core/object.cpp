// Class records, creation by class, destruction and copying through the
// class's slots, and the kind-of tests.
#include "gprim/core/object.h"

#include "gprim/core/depmgr.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"

#ifndef VYR_CHECK_LEVEL
#define VYR_CHECK_LEVEL 0
#endif

namespace {
constexpr const char* MOD = "object";
// A super chain longer than this is taken to be a loop.
constexpr int MAX_DEPTH = 256;

// A list node takes over Object's slots unchanged, so destroying one frees that node alone and
// leaves whatever next points to.
void listnode_class_init(ClassRec* rec) { object_class_init(rec); }
}  // namespace

int o_check_level = VYR_CHECK_LEVEL;

// The slots start out NULL here and are filled by cl_init, which o_new runs before it makes the
// first instance.
ClassRec Object_class = {nullptr, object_class_init, sizeof(Object), "Object", nullptr,
                         nullptr, nullptr,           nullptr,        0};
ClassRec ListNode_class = {&Object_class,
                           listnode_class_init,
                           sizeof(ListNode),
                           "ListNode",
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           0};

void method_nop(Object*) {}
int method_true(Object*) { return 1; }
int method_false(Object*) { return 0; }

Object* method_no_clone(Object*) { internal_error("", MOD, __LINE__); }

// An initialiser that chains here must do so before setting its own slots, since all four are
// overwritten.
void object_class_init(ClassRec* rec) {
  rec->destroy = object_destroy;
  rec->clone = object_clone;
  rec->check = method_true;
  rec->cursor = nullptr;
}

// This returns the instance's memory, so a destroy slot that chains here has to release its own
// fields first.
void object_destroy(Object* obj) {
  obj->cls = nullptr;
  mem_free(obj);
}

// The result is a blank instance of the same class, not a field-by-field copy: a cloned ListNode
// has a NULL next. NULL comes back when memory runs out.
Object* object_clone(Object* obj) { return o_new(obj->cls); }

void cl_init(ClassRec* cls) {
  if (!cls) internal_error("", MOD, __LINE__);
  if (cls->initialised) return;
  // Root first: collect the chain of records not yet initialised.
  ClassRec* chain[MAX_DEPTH];
  int n = 0;
  // The walk stops at the first initialised record because its ancestors were done before it. With
  // Object ready, a first ListNode collects just one record.
  for (ClassRec* r = cls; r && !r->initialised; r = r->super) {
    if (n == MAX_DEPTH) internal_error("", MOD, __LINE__);
    chain[n++] = r;
  }
  while (n > 0) {
    ClassRec* r = chain[--n];
    if (!r->init) internal_error("", MOD, __LINE__);
    r->init(r);
    r->initialised = 1;
  }
}

Object* o_new(ClassRec* cls) {
  if (!cls) internal_error("", MOD, __LINE__);
  cl_init(cls);
  // An instance must at least hold its class word.
  if (cls->size < (int32_t)sizeof(Object)) internal_error("", MOD, __LINE__);
  // The block arrives zero-filled, so every field beyond the class word starts as zero or NULL.
  auto* obj = static_cast<Object*>(mem_alloc((unsigned)cls->size, cls->name));
  if (!obj) return nullptr;
  obj->cls = cls;
  return obj;
}

void o_free(Object* obj) {
  if (!obj) return;
  if (!obj->cls || !obj->cls->destroy) internal_error("", MOD, __LINE__);
  // Dependents are told while the object still has its class and fields; after the destroy slot
  // runs the pointer is dead.
  dep_notify(obj, DEP_DESTROYED, 0);
  obj->cls->destroy(obj);
}

Object* o_copy(Object* obj) {
  o_valid(obj, &Object_class);
  if (!obj->cls->clone) internal_error("", MOD, __LINE__);
  return obj->cls->clone(obj);
}

// A class counts as a kind of itself, since the walk starts at cls.
int cl_is_a(ClassRec* cls, ClassRec* base) {
  if (!cls || !base) internal_error("", MOD, __LINE__);
  int depth = 0;
  for (ClassRec* r = cls; r; r = r->super) {
    if (r == base) return 1;
    if (++depth > MAX_DEPTH) internal_error("", MOD, __LINE__);
  }
  return 0;
}

int o_is_a(Object* obj, ClassRec* cls) {
  if (!obj) internal_error("", MOD, __LINE__);
  return cl_is_a(obj->cls, cls);
}

int o_valid(Object* obj, ClassRec* cls) {
  if (!obj || !cls) internal_error("", MOD, __LINE__);
  if (!obj->cls || !cl_is_a(obj->cls, cls)) internal_error("", MOD, __LINE__);
  if (o_check_level > 0 && obj->cls->check && !obj->cls->check(obj)) {
    internal_error("", MOD, __LINE__);
  }
  return 1;
}

// Answers 0 for a bad record instead of raising an error. The walk goes on to the root after base
// is found, so a damaged ancestor above base also fails.
int cl_valid(ClassRec* cls, ClassRec* base) {
  if (!cls || !base) return 0;
  int found = 0;
  int depth = 0;
  for (ClassRec* r = cls; r; r = r->super) {
    if (++depth > MAX_DEPTH) return 0;
    if (!r->init || !r->name) return 0;
    // Empty slots are normal until the initialiser has run, so they are tested only afterwards.
    if (r->initialised && (!r->destroy || !r->clone)) return 0;
    // An instance begins with its superclass's fields and cannot be smaller: with 8-byte pointers,
    // ListNode's 16 bytes against Object's 8.
    if (r->super && r->size < r->super->size) return 0;
    if (r == base) found = 1;
  }
  return found;
}

int cl_check(ClassRec* cls, ClassRec* base, const char* module, int line) {
  if (!cls) internal_error("cl_check: NULL class", module, line);
  if (!base) internal_error("cl_check: NULL superclass", module, line);
  if (!cl_valid(cls, base)) internal_error("cl_check: bad class", module, line);
  return 1;
}

// Makes the same tests as o_valid, but a bad class or failed deep check is reported at the module
// and line the caller passed.
int o_check(Object* obj, ClassRec* cls, const char* module, int line) {
  if (!obj || !cls) internal_error("o_check: NULL argument", MOD, __LINE__);
  if (!obj->cls || !cl_is_a(obj->cls, cls))
    internal_error("o_check: object has bad class", module, line);
  if (o_check_level > 0 && obj->cls->check && !obj->cls->check(obj)) {
    internal_error("o_check: bad object", module, line);
  }
  return 1;
}
