// Controls: the common record, adding to a dialog, lookup, focus and
// enabling, on the stored state while closed and on the platform control
// while open.
#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/core/list.h"
#include "gprim/core/memory.h"
#include "gprim/dialog/dialog.h"
#include "gprim/misc/strings.h"
#include "gprim/window/window.h"
#include "platform/user_dialog.h"
#include "platform/user_focus.h"
#include "platform/user_window.h"

namespace {
constexpr const char* MODULE = "ctrl";
}

// The platform window is looked up before anything is torn down, because ctrl_hwnd finds a
// window-made control through the child list that win_remove_child then shortens. Only a control
// marked CF_IN_WINDOW destroys its own platform window here; one in a dialog goes with the
// dialog's window. focus_destroy runs last, since the steps before it still use the object.
void ctrl_destroy(Object* obj) {
  auto* c = static_cast<Ctrl*>(obj);
  if (c->text) mem_free(c->text);
  c->text = nullptr;
  if (c->cflags & CF_IN_WINDOW) {
    if (Window* w = win_of(c)) {
      HWND h = ctrl_hwnd(c);
      if (h) {
        win_remove_child(w, h);
        DestroyWindow(h);
      }
    }
  }
  focus_destroy(obj);
}

namespace {
HWND own_window(Area* obj) { return ctrl_hwnd(static_cast<Ctrl*>(obj)); }
}  // namespace

// The focus class fills the record first, so the slots set afterwards override what it put there.
// The four control slots start as null, which means "nothing to do": the dialog and window code
// tests setup, command and finish before calling them.
void ctrl_class_init(ClassRec* rec) {
  focus_class_init(rec);
  auto* c = static_cast<CtrlClass*>(rec);
  rec->destroy = ctrl_destroy;
  rec->clone = method_no_clone;
  c->placed = nullptr;
  c->setup = nullptr;
  c->command = nullptr;
  c->finish = nullptr;
  c->window = own_window;
}

CtrlClass Ctrl_class = {
    {{{&Focus_class, ctrl_class_init, sizeof(Ctrl), "Ctrl", nullptr, nullptr, nullptr, nullptr, 0},
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr},
     nullptr,
     nullptr,
     nullptr},
    nullptr,
    nullptr,
    nullptr,
    nullptr};

Dlog* ctrl_dialog(Ctrl* ctrl) {
  Area* p = ctrl ? ctrl->parent : nullptr;
  return p && o_is_a(p, &Dlog_class) ? static_cast<Dlog*>(p) : nullptr;
}

// A dialog's control is found by its id and only while the dialog has a window, so null doubles as
// the "closed" answer that ctrl_focus and ctrl_enable rely on. A control made in a toolkit window
// has no Dlog parent and is found as an owner in that window's child list.
HWND ctrl_hwnd(Ctrl* ctrl) {
  if (!ctrl) return nullptr;
  if (Dlog* d = ctrl_dialog(ctrl)) return d->hwnd ? GetDlgItem(d->hwnd, ctrl->id) : nullptr;
  Window* w = win_of(ctrl);
  for (ChildList* c = w ? w->controls : nullptr; c; c = static_cast<ChildList*>(c->next))
    if (c->owner == ctrl) return c->hwnd;
  return nullptr;
}

Ctrl* ctrl_add(CtrlClass* cls, Dlog* dlog, int value, const char* text, int flags, int style,
               int type) {
  if (!o_valid(dlog, &Dlog_class)) internal_error("", MODULE, __LINE__);
  Rect empty{0, 0, 0, 0};
  auto* c = static_cast<Ctrl*>(a_create(cls, dlog, &empty));
  if (!c) raise_no_memory();
  a_append(c, dlog);  // controls keep the order they were added in
  a_show(c);
  if (text && *text) {
    c->text = strdup(text);
    if (!c->text) {
      o_free(c);
      raise_no_memory();
    }
  }
  c->value = value;
  c->cflags = flags;
  c->style = style;
  c->type = (uint8_t)type;
  // Ids 1 and 2 are the platform's IDOK and IDCANCEL, so Enter and Esc reach these buttons as
  // ordinary commands. Other ids come from the number of controls added before, the two special
  // ones included: after a default and a cancel button the next control gets 102.
  if (flags & CF_DEFAULT) c->id = 1;
  else if (flags & CF_CANCEL) c->id = 2;
  else c->id = (uint16_t)(100 + dlog->count);
  dlog->count++;
  return c;
}

int ctrl_value(Ctrl* ctrl) { return ctrl->value; }
int cbutton_end_with_value(Ctrl* ctrl) { return ctrl->value; }
const char* ctrl_item_string(void* item) { return static_cast<const char*>(item); }

// The search goes in the order of adding, so of several controls with the same value the first one
// added is returned.
Ctrl* dlg_find(Dlog* dlog, int value) {
  for (Area* a = dlog->children; a; a = static_cast<Area*>(a->next))
    if (o_is_a(a, &Ctrl_class) && static_cast<Ctrl*>(a)->value == value)
      return static_cast<Ctrl*>(a);
  return nullptr;
}

Ctrl* dlg_find_id(Dlog* dlog, int id) {
  for (Area* a = dlog->children; a; a = static_cast<Area*>(a->next))
    if (o_is_a(a, &Ctrl_class) && static_cast<Ctrl*>(a)->id == id) return static_cast<Ctrl*>(a);
  return nullptr;
}

// The one place where a control is given the keyboard focus: an open one
// takes it now, a closed one when its dialog opens.
void ctrl_focus(Ctrl* ctrl) {
  if (ctrl_hwnd(ctrl)) {
    focus_set(ctrl);
    return;
  }
  // init_dialog reads this when the dialog opens; a later call while it is closed replaces the
  // earlier choice.
  if (Dlog* d = ctrl_dialog(ctrl)) d->first_focus = ctrl;
}

void ctrl_enable(Ctrl* ctrl, int on) {
  // The flag is kept even while the control is closed, and init_dialog disables the platform
  // control and its label from it.
  if (on) ctrl->flags |= A_SENSITIVE;
  else ctrl->flags &= ~A_SENSITIVE;
  if (HWND h = ctrl_hwnd(ctrl)) {
    EnableWindow(h, on ? TRUE : FALSE);
    if (ctrl->label_hwnd) EnableWindow(ctrl->label_hwnd, on ? TRUE : FALSE);
  }
}
