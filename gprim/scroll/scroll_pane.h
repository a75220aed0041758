// Scroll panes and scroll boxes: a pane is a viewport onto its first child,
// which it keeps covering the viewport; a scroll box is a platform scroll bar
// bound to a pane. Either bar of a pane may be missing.
#pragma once

#include <cstdint>

#include "gprim/area/area.h"

struct ScrollBox;
struct ScrollPane;

typedef void (*PaneScrollHook)(ScrollPane* pane);

struct ScrollPane : Area {
  ScrollBox* first;
  ScrollBox* second;
  PaneScrollHook hook;  // after the child moved; NULL: none
};

// Axis flags of a scroll box.
constexpr int16_t SB_AXIS_H = 1;
constexpr int16_t SB_AXIS_V = 2;
constexpr int16_t SB_AXIS_NO_LIVE = 4;  // the thumb scrolls only when released

struct ScrollBox : Area {
  int16_t axis;
  ScrollPane* pane;
  int32_t words[4];  // copied by clone; free for the subclasses
  HWND hwnd;
};

// Class record of scroll boxes: the area slots, then scroll, which (when set)
// handles this bar's scroll messages instead of the default scrolling.
struct ScrollBoxClass : AreaClass {
  void (*scroll)(HWND window, int code, HWND control);
};

extern AreaClass ScrollPane_class;
extern ScrollBoxClass ScrollBox_class;
void spane_class_init(ClassRec* rec);
void sbox_class_init(ClassRec* rec);

ScrollPane* spane_create(AreaClass* cls, Area* parent, const Rect* rect);
void spane_set_bars(ScrollPane* pane, ScrollBox* first, ScrollBox* second);
// Moves the child by at most (*dx, *dy); the applied amounts come back.
void spane_scroll(ScrollPane* pane, int* dx, int* dy);
void spane_update_bars(ScrollPane* pane);
// The child gets at least the pane's size and a place that covers the pane.
void spane_place_content(ScrollPane* pane, int x, int y, int w, int h);
// Scrolls by the least amount that shows the rect (in the child's frame).
void spane_show_rect(ScrollPane* pane, const Rect* rect);
// Hit function for children of panes: with Alt held only the child's own
// children hit, so that an Alt press on an empty place reaches the pane.
int spane_alt_hit(Area* area, int x, int y);
// The scrolling entry of tk_services.pane_scroll.
void spane_service_scroll(Area* pane, int dx, int dy);

// NULL when the area lies in no toolkit window or the bar cannot be made.
ScrollBox* sbox_create(ScrollBoxClass* cls, Area* area, const Rect* rect, int axis);
void sbox_update(ScrollBox* box);
// A scroll message that came from a bar (WM_HSCROLL/WM_VSCROLL with a
// control; the class's scroll slot takes the horizontal ones): 1 when it
// was one of the window's scroll boxes.
int sbox_scroll_message(HWND window, int horizontal, int code, int thumb, HWND control);
