// The keyboard focus: one object of class Focus (or a subclass) for the
// whole program receives the key events no registered area took and no menu
// shortcut ran. Moving it tells the old and the new holder, shows which
// toolkit window is active, moves the window manager's focus and swaps the
// per-focus menus of the bar.
#pragma once

#include "gprim/area/area.h"
#include "platform/user_window.h"

struct Event;
struct MenuSpec;
struct MenuBar;
struct Focus;

// One per-focus menu of a Focus class: shown in the bar while an object of
// the class holds the focus and enable (NULL: always) answers nonzero.
struct FocusMenu {
  const char* title;  // NULL ends the table
  MenuSpec* items;
  int (*enable)(Area* owner, FocusMenu* row);
};

// The class record of Focus and its subclasses: the area slots, then these.
struct FocusClass : AreaClass {
  void (*focused)(Area* obj, int on);  // NULL: not told
  FocusMenu* menus;  // NULL: none
  // The object's own platform window for the keyboard (a control's);
  // NULL or a NULL answer: the window of its toolkit window.
  HWND (*window)(Area* obj);
};

struct Focus : Area {};

extern FocusClass Focus_class;
void focus_class_init(ClassRec* rec);
void focus_destroy(Object* obj);

// 1 when the object is a Focus (of any subclass).
int focus_is_a(Object* obj);

Area* focus_get();
// Takes the focus away without telling the holder (menus stay); returns it.
Area* focus_save();
// Makes obj the focus again without telling it, then re-applies the focus.
void focus_restore(Area* obj);
void focus_set(Area* obj);
void focus_refresh();
// When obj holds the focus: tells it, removes its menus, leaves no focus.
void focus_drop(Area* obj);
// The key filter of dispatch: nonzero ends the dispatch with that value.
int focus_key(Event* ev);
// 1 when the object holds the focus.
int is_focus(Object* obj);

// While set, focus_set leaves the window manager's focus alone.
void focus_suppress_platform(int on);

// The menu bar hooks of the menus.
void focus_menubar_set(MenuBar* bar);
void focus_menubar_drop(MenuBar* bar);
void focus_menubar_redraw(MenuBar* bar);
MenuBar* focus_menubar();
