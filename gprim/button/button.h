// Toolkit-drawn push buttons in panels: in a radio panel exactly one button
// is on, in a toggle panel at most one; the panel writes the value of the
// button that is on (0: none) into the caller's variable.
#pragma once

#include <cstdint>

#include "gprim/area/area.h"

struct Button;
typedef void (*ButtonFn)(Button* button);

constexpr int32_t A_TOGGLE = 0x200;  // a second press turns the button off

struct Button : Area {
  ButtonFn press;
  ButtonFn draw_fn;  // NULL: the default framed look
  ButtonFn on_look;  // draws and removes the on look; NULL: the default
  int32_t value;  // 1-based position in its panel
};

struct ButtonPanel : Area {
  int* selection;
};

// A row of button_panel_create's table: the button's rect in the panel and
// its functions.
struct ButtonDef {
  int32_t x, y, width, height;
  ButtonFn press;
  ButtonFn draw;
  ButtonFn on_look;
};

extern AreaClass Button_class;
extern AreaClass ButtonPanel_class;
void button_class_init(ClassRec* rec);

Button* button_create(AreaClass* cls, Area* parent, const Rect* rect, int value);
ButtonPanel* button_panel_create(AreaClass* panel_cls, AreaClass* button_cls, Area* parent,
                                 const Rect* rect, int toggle, const ButtonDef* items, int count,
                                 int initial, int* selection);
int button_select(Button* button);
int button_off(Button* button);
