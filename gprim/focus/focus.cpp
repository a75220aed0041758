// The keyboard focus, its routing of keys and the per-focus menus.
#include "gprim/focus/focus.h"

#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/menu/menu.h"
#include "gprim/window/main_window.h"
#include "gprim/window/window.h"
#include "platform/user_focus.h"
#include "platform/user_menu.h"
#include "platform/user_window.h"

namespace {

constexpr const char* MODULE = "focusmgr";
// An object with this area flag is told it has the focus but never takes it
// (the spin field's edit child keeps the focus where it is).
constexpr int32_t A_FOCUS_STAYS = 0x400;

struct FocusState {
  Area* focus = nullptr;
  MenuBar* bar = nullptr;
  int suppress = 0;
};
FocusState& fs() {
  static FocusState s;
  return s;
}

FocusClass* focus_class(Area* obj) { return static_cast<FocusClass*>(obj->cls); }

void tell(Area* obj, int on) {
  if (!obj || !focus_is_a(obj)) return;
  if (auto fn = focus_class(obj)->focused) fn(obj, on);
}

// The window that takes the window manager's focus for the object: its
// toolkit window, or the main window for an object outside any (else its
// keys would reach no window at all).
HWND own_window(Area* obj) {
  if (!obj || !focus_is_a(obj) || !focus_class(obj)->window) return nullptr;
  return focus_class(obj)->window(obj);
}

HWND platform_window(Area* obj) {
  if (HWND own = own_window(obj)) return own;
  Area* host = a_host(obj);
  return host ? static_cast<HostArea*>(host)->hwnd : nullptr;
}

void set_platform_focus(HWND hwnd) {
  // Setting it again would tell the window it gained the focus once more.
  if (!fs().suppress && (!hwnd || GetFocus() != hwnd)) SetFocus(hwnd);
}

bool row_enabled(Area* owner, FocusMenu* row) { return !row->enable || row->enable(owner, row); }

FocusMenu* menus_of(Area* obj) {
  return obj && focus_is_a(obj) ? focus_class(obj)->menus : nullptr;
}

bool bar_has(MenuBar* bar, Area* owner, int row) {
  for (Area* c = bar->children; c; c = static_cast<Area*>(c->next)) {
    auto* m = static_cast<MenuName*>(c);
    if (m->owner == owner && m->row == row) return true;
  }
  return false;
}

// Removes the menus of Focus owners that may no longer stand in the bar and
// adds the new holder's; redraws the bar when anything changed.
void swap_menus(Area* holder) {
  MenuBar* bar = fs().bar;
  if (!bar) return;
  FocusMenu* table = menus_of(holder);
  bool changed = false;
  for (Area* c = bar->children; c;) {
    auto* m = static_cast<MenuName*>(c);
    c = static_cast<Area*>(c->next);
    if (!m->owner || !focus_is_a(m->owner)) continue;
    if (m->owner == holder && table && m->row >= 0 && row_enabled(holder, &table[m->row])) continue;
    o_free(m);
    if (bar->right_count > 0) bar->right_count--;
    changed = true;
  }
  for (int i = 0; table && table[i].title; ++i) {
    if (bar_has(bar, holder, i) || !row_enabled(holder, &table[i])) continue;
    if (MenuName* m = menubar_add(table[i].title, table[i].items, holder, 0)) {
      m->row = (int16_t)i;
      changed = true;
    }
  }
  if (changed) focus_menubar_redraw(bar);
}

}  // namespace

FocusClass Focus_class = {
    {{&Area_class, focus_class_init, sizeof(Focus), "Focus", nullptr, nullptr, nullptr, nullptr, 0},
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    nullptr,
    nullptr,
    nullptr};

void focus_class_init(ClassRec* rec) {
  area_class_init(rec);
  rec->destroy = focus_destroy;
  auto* c = static_cast<FocusClass*>(rec);
  c->focused = nullptr;
  c->menus = nullptr;
  c->window = nullptr;
}

void focus_destroy(Object* obj) {
  focus_drop(static_cast<Area*>(obj));
  area_destroy(obj);
}

int focus_is_a(Object* obj) { return obj && o_is_a(obj, &Focus_class); }

Area* focus_get() { return fs().focus; }

Area* focus_save() {
  Area* was = fs().focus;
  fs().focus = nullptr;
  return was;
}

void focus_restore(Area* obj) {
  fs().focus = obj;
  focus_refresh();
}

void focus_set(Area* obj) {
  FocusState& s = fs();
  if (obj && (obj->flags & A_FOCUS_STAYS)) {
    tell(obj, 1);
    return;
  }
  Area* old = s.focus;
  s.focus = obj;
  if (obj != old) {
    Window* old_win = old ? win_of(old) : nullptr;
    tell(old, 0);
    if (obj) {
      Window* new_win = win_of(obj);
      if (new_win != old_win) {
        if (old_win) win_set_active(old_win, 0);
        if (old_win) set_platform_focus(nullptr);
        if (new_win) win_set_active(new_win, 1);
        set_platform_focus(platform_window(obj));
      }
      // The holder may have dropped the focus when it was told (or been
      // destroyed): only a holder that still has it hears of it.
      if (s.focus == obj) tell(obj, 1);
    } else if (old_win) {
      win_set_active(old_win, 0);
      set_platform_focus(nullptr);
    }
  }
  // An object with a window of its own (a control) takes the window
  // manager's focus even inside the same toolkit window.
  if (s.focus && s.focus == obj)
    if (HWND own = own_window(obj)) set_platform_focus(own);
  swap_menus(s.focus);
}

void focus_refresh() {
  if (fs().focus) focus_set(fs().focus);
}

void focus_drop(Area* obj) {
  FocusState& s = fs();
  if (!obj || s.focus != obj) return;
  tell(obj, 0);
  s.focus = nullptr;
  swap_menus(nullptr);
}

int is_focus(Object* obj) { return obj && obj == fs().focus; }

void focus_suppress_platform(int on) { fs().suppress = on; }

int focus_key(Event* ev) {
  if (!ev || ev->type != E_KEY) return 0;
  int code = (uint16_t)ev->detail;
  if ((code < 32 || code >= 128) && menu_shortcut((KeyCode)code)) return 1;
  Area* f = fs().focus;
  if (!f || !(f->flags & A_SENSITIVE)) return 0;
  Area* running = a_running_area();
  if (!running || !a_is_child(f, running)) return 0;
  auto handler = a_class(f)->event;
  if (!handler) return 0;
  Event copy = *ev;
  return handler(f, &copy);
}

MenuBar* focus_menubar() { return fs().bar; }

void focus_menubar_set(MenuBar* bar) {
  FocusState& s = fs();
  if (bar == s.bar) return;
  focus_set(nullptr);
  s.bar = bar;
  if (HWND main = main_window()) SetMenu(main, bar ? bar->hmenu : nullptr);
  focus_menubar_redraw(bar);
}

void focus_menubar_drop(MenuBar* bar) {
  FocusState& s = fs();
  if (!bar || bar != s.bar) return;
  focus_set(nullptr);
  s.bar = nullptr;
}

void focus_menubar_redraw(MenuBar* bar) {
  if (!bar || bar != fs().bar) return;
  HWND main = main_window();
  if (!main) return;
  if (!IsWindow(main)) internal_error("", MODULE, 37);
  DrawMenuBar(main);
}
