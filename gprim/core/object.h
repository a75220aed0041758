// Objects and classes: class records with method slots, creation by class,
// destruction through the destroy slot and kind-of tests.
#pragma once
#include <cstdint>

struct ClassRec;
struct Object;
struct Area;

struct ClassRec {
  ClassRec* super;  // NULL only for Object
  void (*init)(ClassRec* rec);  // class initialiser; never NULL
  int32_t size;  // bytes of an instance
  const char* name;  // class name, also the allocation tag
  void (*destroy)(Object* obj);  // called only by o_free
  Object* (*clone)(Object* obj);  // called only by o_copy
  int (*check)(Object* obj);  // deep validity test, nonzero = sound
  int (*cursor)(Area* area);  // cursor shape; NULL = the arrow
  int32_t initialised;  // set once the initialiser chain has run
};

struct Object {
  ClassRec* cls;
};

struct ListNode : Object {
  ListNode* next;
};

// Class records of this module.
extern ClassRec Object_class;
extern ClassRec ListNode_class;

// Deep checks through the check slot run only above level 0.
extern int o_check_level;

Object* o_new(ClassRec* cls);
void o_free(Object* obj);
Object* o_copy(Object* obj);
int o_is_a(Object* obj, ClassRec* cls);
int o_valid(Object* obj, ClassRec* cls);
int cl_is_a(ClassRec* cls, ClassRec* base);
int cl_valid(ClassRec* cls, ClassRec* base);
int cl_check(ClassRec* cls, ClassRec* base, const char* module, int line);
int o_check(Object* obj, ClassRec* cls, const char* module, int line);

// Runs the initialiser chain of a class record (root first) if not yet run.
void cl_init(ClassRec* cls);

// Shared slot functions.
void method_nop(Object* obj);
int method_true(Object* obj);
int method_false(Object* obj);
// Clone slot of classes whose instances must not be copied.
Object* method_no_clone(Object* obj);

// Slots of Object, for initialisers that chain to them.
void object_class_init(ClassRec* rec);
void object_destroy(Object* obj);
Object* object_clone(Object* obj);
