// The top line's area, window and contents.
#include "app/topline/top_line.h"

#include "app/circuit/app_services.h"
#include "app/program/sim_control.h"
#include "app/topline/power_switch.h"
#include "app/topline/progress.h"
#include "gprim/scroll/margin.h"
#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/draw/port.h"
#include "gprim/window/window.h"

// Builds the top line in a window of its own, fills it, and keeps it fitted when the main window
// is resized. y grows upward, so the line starts at the root's height less 51. The class
// initialiser saves the inherited methods before installing its own, and the event, colour and
// destroy methods here call the saved ones. g_top_line is set before the contents are made and
// g_bin_row while they are; destroying the registered line clears both, so the getters then return
// null.
int32_t C_TopLine = -1;
int32_t C_LightWin = -1;

namespace {

constexpr const char* MODULE = "w_init";
constexpr int16_t TOP_LINE_WINDOW_FLAGS = 0x60;

TopLine* g_top_line = nullptr;
Area* g_bin_row = nullptr;

void (*g_super_colours)(Area*, GPort*) = nullptr;
int (*g_super_event)(Area*, Event*) = nullptr;
void (*g_super_destroy)(Object*) = nullptr;

// A left press clears the selection, takes the focus and is consumed; other events go to the
// inherited handler, or give 0 when there is none.
int top_line_event(Area* area, Event* ev) {
  if (ev->type == E_LEFT_DOWN) {
    if (app_services.deselect_all) app_services.deselect_all();
    focus_set(area);
    return 1;
  }
  return g_super_event ? g_super_event(area, ev) : 0;
}

void top_line_draw(Area* area, int) {
  Rect all{0, 0, area->rect.w, area->rect.h};
  a_fill_rect(area, &all, C_TopLine == -1 ? PEN_BG : pen_colour(C_TopLine));
}

void top_line_colours(Area* area, GPort* port) {
  if (g_super_colours) g_super_colours(area, port);
  // The inherited method has already run, so this replaces the background and keeps the port's
  // foreground.
  if (C_LightWin != -1) gp_set_colours(port, port->foreground, C_LightWin);
}

void top_line_destroy(Object* obj) {
  // set_top_line may have registered another line, so the globals are cleared just for the
  // registered one.
  if (g_top_line == obj) {
    g_top_line = nullptr;
    g_bin_row = nullptr;
  }
  g_super_destroy(obj);
}

// Fails when a part of the top line cannot be made.
bool fill_top_line(TopLine* t, int root_w) {
  // y 0 is the lower edge: the bin row takes the bottom 22 of the 51 units.
  Rect bins{0, 0, root_w, BIN_ROW_HEIGHT};
  g_bin_row = a_create(&Area_class, t, &bins);
  if (!g_bin_row) return false;
  g_bin_row->flags |= A_OPAQUE;
  a_show(g_bin_row);
  // An absent hook is skipped, but one that returns false fails the whole line.
  if (app_services.create_shelf_instruments && !app_services.create_shelf_instruments(t))
    return false;
  return create_sim_switch(t, root_w) != 0;
}

}  // namespace

FocusClass TopLine_class = {{{&Focus_class, top_line_class_init, sizeof(TopLine), "TopLine",
                              nullptr, nullptr, nullptr, nullptr, 0},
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

void top_line_class_init(ClassRec* rec) {
  focus_class_init(rec);
  auto* c = static_cast<FocusClass*>(rec);
  // Read after focus_class_init has filled the record and before the overrides go in; taken later,
  // a saved pointer would be the override and call itself without end.
  g_super_event = c->event;
  g_super_colours = c->colours;
  g_super_destroy = rec->destroy;
  rec->destroy = top_line_destroy;
  rec->clone = method_no_clone;
  c->event = top_line_event;
  c->draw = top_line_draw;
  c->colours = top_line_colours;
}

TopLine* create_top_line(FocusClass* cls, Area* root, Font* part_font) {
  if (!cls || !cl_is_a(cls, &TopLine_class) || !root || !o_is_a(root, &Area_class))
    internal_error("", MODULE, __LINE__);
  const int root_w = root->rect.w;
  Rect r{0, root->rect.h - TOP_LINE_HEIGHT, root_w, TOP_LINE_HEIGHT};
  auto* t = static_cast<TopLine*>(a_create(cls, root, &r));
  if (!t) return nullptr;
  t->flags |= A_OPAQUE;
  t->part_font = part_font;
  for (Area*& slot : t->instruments) slot = nullptr;
  Window* w = win_create(&Window_class, t, TOP_LINE_WINDOW_FLAGS);
  if (!w) {
    o_free(t);
    return nullptr;
  }
  set_top_line(t);
  set_status_font(part_font);
  if (!fill_top_line(t, root_w)) {
    o_free(w);  // the top line and everything in it go with the window
    return nullptr;
  }
  a_show(t);
  a_show(w);
  return t;
}

TopLine* build_top_line(Area* root, Font* part_font) {
  TopLine* t = create_top_line(&TopLine_class, root, part_font);
  if (t && sim_control_hooks.reset_instruments) sim_control_hooks.reset_instruments();
  return t;
}

void top_line_resized(Rect* old_root, Rect* new_root) {
  TopLine* t = g_top_line;
  if (!t || !old_root || !new_root) return;
  // Widening the root from 640 to 800 gives dw = 160, which keeps the right-hand children at the
  // same distance from the right edge.
  const int dw = new_root->w - old_root->w;
  Rect r{0, new_root->h - TOP_LINE_HEIGHT, new_root->w, TOP_LINE_HEIGHT};
  if (Window* w = win_of(t->parent)) win_move(w, &r);
  else a_shape(t, &r);
  if (g_bin_row) {
    Rect bins = g_bin_row->rect;
    bins.w = new_root->w;
    a_shape(g_bin_row, &bins);
  }
  if (dw == 0) return;
  if (Area* s = get_power_switch()) a_move_by(s, dw, 0);
  if (Area* p = get_progress()) a_move_by(p, dw, 0);
}

TopLine* get_top_line() { return g_top_line; }

void set_top_line(TopLine* top_line) { g_top_line = top_line; }

int is_top_line(Object* obj) { return obj && o_is_a(obj, &TopLine_class); }

Area* get_bin_row() { return g_bin_row; }
