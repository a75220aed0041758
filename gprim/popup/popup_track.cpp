// Tracking a toolkit popup: the modal loop that follows the mouse over the
// popup and its open submenus, opens cascades, scrolls long lists while the
// button is held over a scroll mark, lets a popup be dragged by its frame,
// and ends with the chosen row.
#include <vector>

#include "gprim/area/cursor.h"
#include "gprim/area/event.h"
#include "gprim/core/depmgr.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/object.h"
#include "gprim/popup/popup.h"

namespace {
constexpr const char* MODULE = "mbarpop";
constexpr int SCROLL_GAP_CS = 9;  // a held scroll mark scrolls when more than this passed
constexpr int SHAPE_DEFAULT = -1;
constexpr int SHAPE_OVER_FRAME = 1;
constexpr int ESCAPE = 27;

// One entry per running tracking loop.
struct Tracking {
  // Weak references, because a command or a nested destroy may free a popup while the loop still
  // runs; menu_at then gives NULL instead of a stale pointer.
  WeakRef top{}, active{}, under{};
  Tracking* outer = nullptr;
};
Tracking* tracking = nullptr;

Menu* menu_at(WeakRef& ref) { return static_cast<Menu*>(weak_get(&ref)); }

bool in_menu(Menu* m, const Event& ev) {
  Rect r;
  a_get_rect(m, a_root(m), &r);
  return r_contains(&r, ev.root_x, ev.root_y) != 0;
}

// The deepest open popup that the pointer hits, and the shown row in it.
Menu* popup_under(Menu* top, const Event& ev, MenuItem** row) {
  *row = nullptr;
  std::vector<Menu*> chain;
  for (Menu* m = top; m; m = m->submenu) chain.push_back(m);
  // Goes from the deepest submenu back to the top, because a submenu may cover part of its parent.
  // A popup hit outside its rows leaves the row NULL, which menu_popup takes as the frame.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Menu* m = *it;
    if (!in_menu(m, ev)) continue;
    for (Area* a = m->children; a; a = static_cast<Area*>(a->next)) {
      // Hidden list rows share the rect of a shown slot and would otherwise be hit in its place.
      if (a->flags & A_HIDDEN) continue;
      Rect r;
      a_get_rect(a, a_root(a), &r);
      if (r_contains(&r, ev.root_x, ev.root_y)) {
        *row = static_cast<MenuItem*>(a);
        break;
      }
    }
    return m;
  }
  return nullptr;
}

// The references move on before the free: the parent becomes active, and for the top popup active
// becomes NULL, which ends the loop.
void close_menu(Tracking& t, Menu* m) {
  if (!m) return;
  if (m == menu_at(t.active)) weak_set(&t.active, m->parent_menu);
  if (m == menu_at(t.top)) weak_set(&t.top, nullptr);
  o_free(m);
}

// Hides without freeing, so the row and item are still there for the command that runs next.
void hide_chain(Menu* m) {
  for (; m; m = m->submenu) a_hide(m);
}

// Highlights row s of popup m and opens its submenu when it has one.
void open_row(Menu* m, MenuItem* s) {
  if (m->submenu) {
    Menu* sub = m->submenu;
    // Staying on the same row keeps its submenu and closes just what is open beyond it. Another
    // row frees the submenu, and menu_destroy clears m->submenu, which lets the code below open a
    // new one.
    if (m->highlighted == s) {
      if (sub->submenu) o_free(sub->submenu);
    } else {
      o_free(sub);
    }
  }
  if (m->highlighted != s) {
    if (m->highlighted) a_high(m->highlighted, 0);
    m->highlighted = s;
    if (s) a_high(s, 1);
  }
  if (!s || m->submenu) return;
  MenuSpec* row = s->spec;
  if (menu_kind(row) != MK_SUBMENU) return;
  bool made = false;
  if (!row->sub.table && (row->flags & MF_ROW_STATIC) && row->update) {
    // A static row without a table builds one at this moment. The third argument is the Menu here,
    // not an item as in the other updates.
    row->update(row, m->context, reinterpret_cast<MenuItem*>(m));
    made = row->sub.table != nullptr;
  }
  MenuSpec* table = row->sub.table;
  // With the pointer cleared, the table has one owner and the next opening builds a fresh one.
  if (made) row->sub.table = nullptr;  // the popup takes it over
  if (!table) {
    // Nothing to open, so the row loses its highlight and the next motion over it tries again.
    a_high(s, 0);
    m->highlighted = nullptr;
    return;
  }
  Rect sr;
  a_get_rect(s, m->parent, &sr);
  int disabled = (row->flags & MF_ROW_DISABLED) != 0;
  Menu* sub = menu_layout(m->parent, 0, 0, MENU_AT_POINT, table, m->context, m->tag, m->font,
                          m->mflags, 0, disabled);
  if (!sub) {
    if (made) row->sub.table = table;  // the row keeps what it made
    return;
  }
  if (made) sub->owned = table;
  int x = sr.x + sr.w;
  // Lines the first row of the submenu up with this row, the 2 making up for the frame: a row at
  // 100 of height 16 and a submenu 70 high give 48, so the submenu ends at 118 and its first row
  // at 116.
  int y = sr.y + sr.h - sub->rect.h + 2;
  Rect r = {x, y, sub->rect.w, sub->rect.h};
  Rect bounds = {0, 0, m->parent->rect.w, m->parent->rect.h};
  r_constrain(&r, &bounds);
  a_move(sub, r.x, r.y);
  sub->parent_menu = m;
  m->submenu = sub;
}

// Drags a popup by its frame until the left button is released.
void drag_popup(Menu* m, const Event& start) {
  int x0 = start.root_x, y0 = start.root_y;
  Rect r0 = m->rect;
  for (;;) {
    Event ev;
    a_flush_damage();
    i_get_event(E_MOTION | E_LEFT_UP, &ev, 0);
    // Works from the starting point rather than the last event, so a move that was adjusted does
    // not add up to drift.
    a_move(m, r0.x + ev.root_x - x0, r0.y + ev.root_y - y0);
    if (ev.type == E_LEFT_UP) break;
  }
}

bool scroll_mark(MenuItem* item) {
  int k = item ? menu_kind(item->spec) : 0;
  return k == MK_SCROLL_UP || k == MK_SCROLL_DOWN;
}

void scroll_by_mark(Menu* m, MenuItem* item) {
  menu_scroll(m, menu_kind(item->spec) == MK_SCROLL_UP ? -1 : 1);
}

MenuSpec chosen_copy;  // the result for a dynamic row
}  // namespace

MenuSpec* menu_popup(Area* parent, int x, int y, int placement, MenuSpec* table, void* context,
                     int32_t tag, Font* font, int32_t flags, int min_width) {
  Menu* first =
      menu_layout(parent, x, y, placement, table, context, tag, font, flags, min_width, 0);
  if (!first) return nullptr;
  Tracking t;
  weak_add(&t.top, first);
  weak_add(&t.active, first);
  weak_add(&t.under, nullptr);
  t.outer = tracking;
  tracking = &t;
  t_shape_push(SHAPE_DEFAULT);
  // Armed means a release counts as a choice. It starts true because the button that opened the
  // popup may still be down.
  bool armed = true;
  int32_t last_scroll = 0;
  MenuSpec* result = nullptr;
  bool done = false;
  while (!done) {
    a_flush_damage();
    Event ev;
    i_get_event(E_ALL, &ev, 0);
    Menu* top = menu_at(t.top);
    // The popup may have been freed from outside while waiting for the event.
    if (!top) break;
    if (!o_is_a(top, &Menu_class)) internal_error("tracked popup is no Menu", MODULE, __LINE__);
    MenuItem* item = nullptr;
    Menu* pm = popup_under(top, ev, &item);
    weak_set(&t.under, pm);
    t_shape_set(pm && !item && !i_left_down() ? SHAPE_OVER_FRAME : SHAPE_DEFAULT);
    switch (ev.type) {
      case E_LEFT_DOWN:
        armed = true;
        if (!pm) {
          close_menu(t, top);
          queue_event(&ev);  // the press acts on what lies beneath
          done = true;
        } else if (item) {
          weak_set(&t.active, pm);
          open_row(pm, item);
          if (scroll_mark(item)) {
            scroll_by_mark(pm, item);
            last_scroll = ev.time;
          }
        } else {
          drag_popup(pm, ev);
          // drag_popup has used up the release, so there is none left to wait for.
          armed = false;
        }
        break;
      case E_MOTION:
        if (armed && pm && item) open_row(pm, item);
        break;
      case E_LEFT_UP: {
        if (!armed) break;
        armed = false;
        Menu* active = menu_at(t.active);
        MenuSpec* row = item ? menu_item_row(item) : nullptr;
        int kind = row ? menu_kind(row) : 0;
        // A release here leaves the popup open but disarmed, and rows respond again after the next
        // press.
        if (row && (kind == MK_SUBMENU || scroll_mark(item))) break;
        if (row &&
            (kind == MK_COMMAND || kind == MK_COLOUR || kind == MK_LIST || kind == MK_STAY)) {
          bool disabled = (row->flags & MF_ROW_DISABLED) != 0;
          MenuRowFn command = disabled ? nullptr : row->command;
          // active is the popup of the last press on a row, or the first popup. A MK_STAY row in a
          // submenu reached by dragging therefore closes like a command.
          bool stay = (row->flags & MF_ROW_KEEP_OPEN) || (kind == MK_STAY && pm == active);
          if (!stay) {
            if (pm == active) hide_chain(active);
            else if (active && active->submenu) hide_chain(active->submenu);
            a_flush_damage();
          }
          if (item->parent_row) {
            // Closing the popup frees its rows, so the command and the caller get this copy.
            chosen_copy = *row;
            row = &chosen_copy;
          }
          if (command) command(row, pm->context, item);
          if (!stay) {
            close_menu(t, menu_at(t.active));
            // After a submenu its parent has become active and the loop goes on with it; after the
            // top popup nothing is active and the choice is returned.
            if (!menu_at(t.active)) {
              result = row;
              done = true;
            }
          } else if (command && menu_at(t.top)) {
            menu_refresh(menu_at(t.top));
          }
          break;
        }
        // A release anywhere else.
        if (active && pm == active) close_menu(t, active);
        else if (active && active->submenu) o_free(active->submenu);
        if (!menu_at(t.active)) done = true;
        break;
      }
      case E_KEY:
        if (ev.detail == ESCAPE) {
          close_menu(t, top);
          done = true;
        }
        break;
      case E_NULL:
        // Idle events repeat the scrolling while the button is held: after a scroll at time 100,
        // an event at 109 does nothing and one at 110 scrolls.
        if (armed && scroll_mark(item) && ev.time - last_scroll > SCROLL_GAP_CS) {
          scroll_by_mark(pm, item);
          last_scroll = ev.time;
        }
        break;
      default: break;
    }
  }
  if (Menu* top = menu_at(t.top)) close_menu(t, top);
  a_flush_damage();
  t_shape_pop();
  // The references live on this stack frame and must be taken off before it goes.
  weak_remove(&t.top);
  weak_remove(&t.active);
  weak_remove(&t.under);
  tracking = t.outer;
  return result;
}
