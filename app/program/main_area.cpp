// The main window's area.
#include "app/program/main_area.h"

#include "app/workspace/grid.h"
#include "app/workspace/workspace.h"
#include "gprim/area/area.h"
#include "gprim/draw/port.h"

namespace {

// Gives an existing root area the program's own look and event handling by swapping its class;
// drawing fills the area, then rules a line along its bottom row.
void main_area_draw(Area* area, int) {
  Rect all{0, 0, area->rect.w, area->rect.h};
  a_fill_rect(area, &all, C_Screen == -1 ? PEN_BG : pen_colour(C_Screen));
  a_line(area, 0, area->rect.h - 1, area->rect.w - 1, area->rect.h - 1, PEN_FG);
}

void main_area_class_init(ClassRec* rec) {
  // The host class fills the record first; the two handlers set afterwards would otherwise be
  // overwritten.
  host_area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  c->event = vyr_wnd_event;
  c->draw = main_area_draw;
}

AreaClass MainArea_class = {{&HostArea_class, main_area_class_init, sizeof(HostArea), "MainArea",
                             nullptr, nullptr, nullptr, nullptr, 0},
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};

}  // namespace

void main_area_install(Area* root) {
  // Only an exact HostArea is converted, so a second call finds MainArea and does nothing.
  if (!root || root->cls != &HostArea_class) return;
  cl_init(&MainArea_class);
  root->cls = &MainArea_class;
  a_damage_all(root);
}
