// The undo record and the one pending record.
#include "gprim/undo/undo.h"

#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/core/messages.h"
#include "gprim/menu/menu.h"
#include "messages/env_msg.h"

namespace {

constexpr const char* MODULE = "undomgr";

Undo* pending = nullptr;

char* copy_text(const char* text) {
  // The terminator is copied too, hence the extra byte. Null means that there was no memory, and
  // the callers check for it.
  size_t len = std::strlen(text);
  auto* copy = static_cast<char*>(mem_alloc((unsigned)len + 1, "Undo"));
  if (copy) std::memcpy(copy, text, len + 1);
  return copy;
}

void undo_destroy(Object* obj) {
  auto* u = static_cast<Undo*>(obj);
  // Emptying the slot here covers every way a record is freed, so undo_set, undo_forget and
  // undo_clear need not reset it themselves.
  if (u == pending) pending = nullptr;
  mem_free(u->text);
  u->text = nullptr;
  Object* owned = u->owned;
  // Detached first, so the record no longer refers to the owned object while that object is being
  // destroyed.
  u->owned = nullptr;
  o_free(owned);
  object_destroy(obj);
}

void undo_class_init(ClassRec* rec) {
  object_class_init(rec);
  rec->destroy = undo_destroy;
  rec->clone = method_no_clone;
}

}  // namespace

ClassRec Undo_class = {&Object_class, undo_class_init, sizeof(Undo), "Undo", nullptr,
                       nullptr,       nullptr,         nullptr,      0};

Undo* undo_create(Object* target, const char* text, UndoFn fn) {
  if (!target || !o_is_a(target, &Object_class) || !text || !fn) internal_error("", MODULE, 27);
  auto* u = static_cast<Undo*>(o_new(&Undo_class));
  if (!u) return nullptr;
  u->target = target;
  u->fn = fn;
  u->data[0] = u->data[1] = 0;
  // Set before the text is copied, because a failed copy frees the record and undo_destroy then
  // reads this field.
  u->owned = nullptr;
  u->text = copy_text(text);
  if (!u->text) {
    o_free(u);
    return nullptr;
  }
  return u;
}

void undo_set(Undo* undo) {
  if (!undo || !o_is_a(undo, &Undo_class)) internal_error("", MODULE, 39);
  // Setting the record that is already pending must not free it, or the slot would be left with a
  // destroyed record.
  if (pending && pending != undo) o_free(pending);
  pending = undo;
}

void undo_forget(Object* target) {
  if (pending && pending->target == target) o_free(pending);
}

void undo_clear() { o_free(pending); }

void undo_set_text(Undo* undo, const char* text) {
  if (!undo || !o_is_a(undo, &Undo_class) || !text) internal_error("", MODULE, __LINE__);
  // Without memory for the new label the old one stays.
  if (char* copy = copy_text(text)) {
    mem_free(undo->text);
    undo->text = copy;
  }
}

Undo* undo_pending() { return pending; }

void undo_menu_update(MenuSpec* row, void*, MenuItem*) {
  menu_item_enable(row, pending != nullptr);
  // The row borrows the record's own label rather than a copy, so the pointer holds only as long
  // as the record keeps that text.
  row->text = pending ? pending->text : tk_msg(TK_MSG_CANT_UNDO);
}

void undo_run() {
  if (!pending) internal_error("", MODULE, 76);
  // The record is not dropped here: it stays pending after the call unless its function sets
  // another one or clears it.
  pending->fn(pending);
}
