// Buttons and button panels.
#include "gprim/button/button.h"

#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/dialog/box_colours.h"
#include "gprim/draw/port.h"

namespace {

// Turns a left press into a change of the A_ON flag and keeps the caller's selection variable and
// the painted look in step with it. button_event finds the button that is on, turns it off through
// button_off and the new one on through turn_on, then calls the press function. The on look is
// drawn by inversion, so outside creation and painting each change of the flag goes with one call
// of show_on_look. In a panel with a selection variable, button_draw takes the flag from that
// variable, so a value the caller writes there shows at the next paint.
constexpr const char* MODULE = "button";

// Null for a button that stands alone or sits in some other kind of area; callers then treat the
// button as its own group.
ButtonPanel* panel_of(Button* b) {
  return b->parent && o_is_a(b->parent, &ButtonPanel_class) ? static_cast<ButtonPanel*>(b->parent)
                                                            : nullptr;
}

// Goes by the A_ON flags of the children, not by the selection variable, and stops at the first
// match.
Button* on_button(ButtonPanel* panel) {
  for (Area* c = panel->children; c; c = static_cast<Area*>(c->next))
    if ((c->flags & A_ON) && o_is_a(c, &Button_class)) return static_cast<Button*>(c);
  return nullptr;
}

// The 3-D edges: top and left in the light colour, bottom and right in the
// dark one (y grows upward: the top edge is the highest row). The text
// windows' 3-D frame is not in the toolkit, so buttons draw their own.
void edges_3d(Button* b, int top_left, int bottom_right) {
  // The last column and row lie inside the rect: a button 20 wide and 10 high gives r = 19 and t =
  // 9.
  int r = b->rect.w - 1, t = b->rect.h - 1;
  a_line(b, 0, t, r, t, top_left);
  a_line(b, 0, 0, 0, t, top_left);
  a_line(b, 0, 0, r, 0, bottom_right);
  a_line(b, r, 0, r, t, bottom_right);
}

// The default on look, drawn with inverting pens so that drawing it again
// removes it: with 3-D colours the edges swap light and dark and the inside
// inset by 1 inverts; else the inside inset by 2 inverts.
void show_on_look(Button* b) {
  // A custom on_look is called both to draw the look and to remove it. The flag is already changed
  // by then, so the function can read A_ON to tell the two apart.
  if (b->on_look) {
    b->on_look(b);
    return;
  }
  int inset = 2;
  if (box_has_3d()) {
    int swap = pen_xor(tk_box_colours.light, tk_box_colours.dark);
    edges_3d(b, swap, swap);
    inset = 1;
  }
  // With inset 2 a 20 by 10 button inverts a 16 by 6 inside at (2, 2); a button 4 wide leaves
  // width 0 and skips the fill.
  Rect inside{inset, inset, b->rect.w - 2 * inset, b->rect.h - 2 * inset};
  if (inside.w > 0 && inside.h > 0) a_fill_rect(b, &inside, PEN_INVERT);
}

void turn_on(Button* b) {
  b->flags |= A_ON;
  show_on_look(b);
  if (ButtonPanel* p = panel_of(b); p && p->selection) *p->selection = b->value;
}

int button_event(Area* area, Event* ev) {
  if (ev->type != E_LEFT_DOWN) return area_event(area, ev);
  auto* b = static_cast<Button*>(area);
  ButtonPanel* panel = panel_of(b);
  // Without a panel the button can only replace itself, so was_on is the button or null.
  Button* was_on = panel ? on_button(panel) : ((b->flags & A_ON) ? b : nullptr);
  // With button 2 on, pressing 2 turns it off and leaves the selection at 0, while pressing 3
  // turns 2 off and then 3 on, leaving 3.
  if (b->flags & A_TOGGLE) {
    if (was_on) button_off(was_on);
    if (was_on != b) turn_on(b);
  } else if (was_on != b) {
    // A press on a radio button that is already on skips this branch and changes no state.
    if (was_on) button_off(was_on);
    turn_on(b);
  }
  // Runs last, so the press function finds the flags and the selection variable updated, and it
  // runs even when the press changed nothing.
  if (b->press) b->press(b);
  return 1;
}

void button_draw(Area* area, int) {
  auto* b = static_cast<Button*>(area);
  ButtonPanel* panel = panel_of(b);
  // The panel's variable says which button is on; the flag follows it.
  if (panel && panel->selection) {
    // Without a selection variable this step is skipped and the flag set by the last press or
    // select stands.
    if (*panel->selection == b->value) b->flags |= A_ON;
    else b->flags &= ~A_ON;
  }
  if (b->draw_fn) b->draw_fn(b);
  else if (box_has_3d())
    edges_3d(b, pen_colour(tk_box_colours.light), pen_colour(tk_box_colours.dark));
  else a_frame(b, PEN_FG);
  // The default on look inverts what was drawn just above, so it has to come after the plain look.
  if (b->flags & A_ON) show_on_look(b);
}

int button_cursor(Area*) { return 1; }

void panel_class_init(ClassRec* rec) { area_class_init(rec); }

}  // namespace

AreaClass Button_class = {{&Area_class, button_class_init, sizeof(Button), "Button", nullptr,
                           nullptr, nullptr, nullptr, 0},
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};
AreaClass ButtonPanel_class = {{&Area_class, panel_class_init, sizeof(ButtonPanel), "ButtonPanel",
                                nullptr, nullptr, nullptr, nullptr, 0},
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr};

void button_class_init(ClassRec* rec) {
  // The base initialiser goes first; the slots set below then replace the ones it filled.
  area_class_init(rec);
  rec->cursor = button_cursor;
  auto* c = static_cast<AreaClass*>(rec);
  c->event = button_event;
  c->draw = button_draw;
}

Button* button_create(AreaClass* cls, Area* parent, const Rect* rect, int value) {
  if (!cls || !cl_is_a(cls, &Button_class)) internal_error("", MODULE, 146);
  auto* b = static_cast<Button*>(a_create(cls, parent, rect));
  if (b) b->value = value;
  return b;
}

ButtonPanel* button_panel_create(AreaClass* panel_cls, AreaClass* button_cls, Area* parent,
                                 const Rect* rect, int toggle, const ButtonDef* items, int count,
                                 int initial, int* selection) {
  if (!items) return nullptr;
  if (!panel_cls || !cl_is_a(panel_cls, &ButtonPanel_class)) internal_error("", MODULE, 192);
  auto* panel = static_cast<ButtonPanel*>(a_create(panel_cls, parent, rect));
  if (!panel) return nullptr;
  panel->selection = selection;
  // Cleared first, so an initial value that matches no button leaves 0, meaning none is on.
  if (selection) *selection = 0;
  for (int i = 0; i < count; ++i) {
    const ButtonDef& d = items[i];
    Rect r{d.x, d.y, d.width, d.height};
    // Values start at 1, which keeps 0 free for no selection: the third row of the table becomes
    // value 3.
    Button* b = button_create(button_cls, panel, &r, i + 1);
    if (!b) {
      o_free(panel);
      return nullptr;
    }
    b->press = d.press;
    b->draw_fn = d.draw;
    b->on_look = d.on_look;
    if (toggle) b->flags |= A_TOGGLE;
    if (b->value == initial) {
      // The flag is set without show_on_look because button_draw adds the look when the button is
      // painted.
      b->flags |= A_ON;
      if (selection) *selection = b->value;
    }
    a_show(b);
  }
  a_show(panel);
  return panel;
}

// Selects from code without calling the press function; 0 means a null button or one that was
// already on.
int button_select(Button* button) {
  if (!button || (button->flags & A_ON)) return 0;
  if (ButtonPanel* p = panel_of(button))
    if (Button* on = on_button(p)) button_off(on);
  turn_on(button);
  return 1;
}

int button_off(Button* button) {
  if (!button || !(button->flags & A_ON)) return 0;
  button->flags &= ~A_ON;
  show_on_look(button);
  // The variable is zeroed only while it still names this button, so a value already written for
  // another one survives.
  if (ButtonPanel* p = panel_of(button); p && p->selection && *p->selection == button->value)
    *p->selection = 0;
  return 1;
}
