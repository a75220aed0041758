// Controls made at once inside a toolkit window: the platform control is a
// child of the window, entered in its child list, and the window hands its
// notifications and the spin fields' requests to the control objects.
#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/dialog/ctext_edit.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/dialog_font.h"
#include "gprim/dialog/spin.h"
#include "gprim/draw/font.h"
#include "gprim/misc/strings.h"
#include "gprim/startup/startup.h"
#include "gprim/window/window.h"
#include "platform/ctl_types.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {
// Types without a case of their own, CT_SPIN among them, get the toolkit's spin class.
const char* platform_class(int type) {
  switch (type) {
    case CT_BUTTON: return "Button";
    case CT_EDIT: return "Edit";
    case CT_STATIC: return "Static";
    case CT_LISTBOX: return "ListBox";
    case CT_SCROLLBAR: return "ScrollBar";
    case CT_COMBOBOX: return "ComboBox";
    case CT_PICTURE: return "APicture";
    default: return SPIN_CLASS;
  }
}

// The child list may also hold owners that are not controls, so the class is checked before the
// cast.
Ctrl* window_ctrl(Window* w, HWND control) {
  Object* o = win_child_owner(w, control);
  return o && o_is_a(o, &Ctrl_class) ? static_cast<Ctrl*>(o) : nullptr;
}

// Spin requests carry the control's id instead of its window handle, hence this second way to find
// the object.
Ctrl* window_ctrl_by_id(Window* w, int id) {
  for (ChildList* c = w ? w->controls : nullptr; c; c = static_cast<ChildList*>(c->next))
    if (c->owner && o_is_a(c->owner, &Ctrl_class) && static_cast<Ctrl*>(c->owner)->id == id)
      return static_cast<Ctrl*>(c->owner);
  return nullptr;
}
}  // namespace

// Makes the object first and its platform window second, as the window is given the object's id
// and pointer at creation. Null comes back when the parent has no open window or a step fails, and
// by then whatever was made has been released. A font passed in must already have its platform
// handle.
Ctrl* ctrl_create(CtrlClass* cls, Area* parent, const Rect* rect, int value, int flags, int style,
                  int type, Font* font) {
  if (font && !font->hfont) internal_error("", "ctrl", 134);
  Window* w = win_of(parent);
  if (!w || !w->hwnd) return nullptr;
  auto* c = static_cast<Ctrl*>(a_create(cls, parent, rect));
  if (!c) return nullptr;
  c->value = value;
  c->cflags = flags | CF_IN_WINDOW;
  c->style = style;
  c->type = (uint8_t)type;
  // Ids count up from 100 per window, so the first control gets 100 and the next 101. The counter
  // is not taken back when creation fails, which leaves a gap but no duplicate.
  c->id = (uint16_t)(100 + w->control_count++);
  RECT r = win_area_to_client(w, parent, rect);
  HWND h = CreateWindowExA(0, platform_class(type), "", (DWORD)style | WS_CHILD | WS_VISIBLE,
                           r.left, r.top, r.right - r.left, r.bottom - r.top, w->hwnd,
                           (HMENU)(uintptr_t)c->id, g_instance(), c);
  if (!h || !win_add_child(w, h, c)) {
    if (h) DestroyWindow(h);
    // The window is already gone or was never made, so the flag is cleared to keep ctrl_destroy
    // from looking for it and destroying it again.
    c->cflags &= ~CF_IN_WINDOW;
    o_free(c);
    return nullptr;
  }
  Font* f = font ? font : dlg_metrics().font;
  if (f && f->hfont) SendMessageA(h, WM_SETFONT, (WPARAM)f->hfont, 0);
  a_show(c);
  return c;
}

CText* ctext_create(Area* parent, const Rect* rect, int value, const char* label, const char* text,
                    CtrlChangeFn change, Font* font, int flags) {
  // The flags add up: 0 gives a bordered single line that scrolls sideways, while 6 (2 + 4) gives
  // a borderless multi-line field with a vertical scroll bar in which Enter starts a new line.
  DWORD style = (flags & 4) ? WS_TABSTOP : WS_BORDER | WS_TABSTOP;
  if (flags & 2) style |= ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | ES_WANTRETURN;
  else style |= ES_AUTOHSCROLL;
  if (flags & 1) style |= ES_READONLY;
  auto* t = static_cast<CText*>(
      ctrl_create(&CText_class, parent, rect, value, 0, (int)style, CT_EDIT, font));
  if (!t) return nullptr;
  t->change = change;
  t->font = font;
  // text holds the label and value_text the contents. A missing or empty label leaves text null,
  // so the check below counts a null as a failed copy only when there was a label to copy.
  t->text = label && *label ? strdup(label) : nullptr;
  t->value_text = strdup(text ? text : "");
  if ((label && *label && !t->text) || !t->value_text) {
    o_free(t);
    return nullptr;
  }
  SetWindowTextA(ctrl_hwnd(t), t->value_text);
  // A multi-line field is created with its scroll bar, so the bar is fitted once the text is in
  // and its lines can be counted.
  ctext_fit_scroll_bar(t, ctrl_hwnd(t));
  return t;
}

// The class's command result is dropped, because here there is no dialog for it to end; the null
// dialog argument tells the class the same. The answer is 1 for any control found, even if its
// class has no command slot.
int ctrl_window_command(HWND window, HWND control, int code) {
  Ctrl* c = window_ctrl(win_from_hwnd(window), control);
  if (!c) return 0;
  auto* cls = static_cast<CtrlClass*>(c->cls);
  if (cls->command) cls->command(nullptr, control, c, code);
  return 1;
}

// The result goes straight back as the message result: a pointer to the formatted text for
// WM_SPIN_FORMAT, otherwise the number parsed from the text that lp points to. An unknown id gives
// 0.
LRESULT ctrl_window_spin_request(HWND window, UINT msg, WPARAM id, LPARAM lp) {
  Ctrl* c = window_ctrl_by_id(win_from_hwnd(window), (int)id);
  if (!c) return 0;
  if (msg == WM_SPIN_FORMAT) return (LRESULT)cspin_format(c, (int)lp);
  return cspin_parse_owner(c, reinterpret_cast<const char*>(lp));
}

void ctrl_set_rect(Ctrl* ctrl, const Rect* rect) {
  // The rect is stored even when there is no platform control to move.
  ctrl->rect = *rect;
  Window* w = win_of(ctrl);
  HWND h = ctrl_hwnd(ctrl);
  if (!w || !h || !ctrl->parent) return;
  Rect in_parent = *rect;
  RECT r = win_area_to_client(w, ctrl->parent, &in_parent);
  // A hidden control is moved without the show flag, since SWP_SHOWWINDOW would make it appear on
  // a mere change of place.
  UINT flags =
      SWP_NOZORDER | SWP_NOACTIVATE | ((ctrl->flags & A_HIDDEN) ? 0u : (UINT)SWP_SHOWWINDOW);
  SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, flags);
}
