// The one-level undo: one pending record names its target, the label of the
// undo command and the function that undoes; a newer record replaces it.
#pragma once

#include <cstdint>

#include "gprim/core/object.h"

struct MenuSpec;
struct MenuItem;
struct Undo;

typedef void (*UndoFn)(Undo* undo);

struct Undo : Object {
  Object* target;
  char* text;  // own copy, the undo command's label
  UndoFn fn;
  intptr_t data[2];  // the creator's
  Object* owned;  // destroyed with the record; may be NULL
};

extern ClassRec Undo_class;

Undo* undo_create(Object* target, const char* text, UndoFn fn);
// The pending record is destroyed and this one becomes pending.
void undo_set(Undo* undo);
// Drops the pending record when its target is the object.
void undo_forget(Object* target);
void undo_clear();
void undo_set_text(Undo* undo, const char* text);
Undo* undo_pending();
// The update function of an Undo menu row.
void undo_menu_update(MenuSpec* row, void* context, MenuItem* item);
// Runs the pending record's function.
void undo_run();
