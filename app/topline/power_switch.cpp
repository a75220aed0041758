// The power switch: its pictures, its icon and the run it starts.
#include "app/topline/power_switch.h"

#include "app/circuit/display_settings.h"
#include "app/program/sim_control.h"
#include "app/topline/progress.h"
#include "engine/analysis/run.h"
#include "gprim/area/cursor.h"
#include "gprim/area/event.h"
#include "gprim/draw/bitmap.h"
#include "gprim/scroll/margin.h"
#include "messages/wvyr_msg.h"

namespace {

constexpr int SWITCH_W = 40, SWITCH_H = 23;
constexpr int PROGRESS_W = 140, PROGRESS_MAX_H = 100;

// Palette indices of the drawn pictures.
constexpr int BLACK = 0, DARK_GREY = 7, LIGHT_GREY = 8, GREEN = 10, WHITE = 15;

Icon* g_switch = nullptr;
Bitmap* g_drawn[2] = {nullptr, nullptr};  // running, idle
Bitmap* g_given[2] = {nullptr, nullptr};
bool g_shows_running = false;
bool g_run_in_progress = false;

void fill(Bitmap* b, int x0, int y0, int x1, int y1, int colour) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) b_set_pixel(b, x, y, colour);
}

void frame(Bitmap* b, int x0, int y0, int x1, int y1, int colour) {
  fill(b, x0, y0, x1, y0, colour);
  fill(b, x0, y1, x1, y1, colour);
  fill(b, x0, y0, x0, y1, colour);
  fill(b, x1, y0, x1, y1, colour);
}

// A slide switch: a slot with the knob at its left (idle) or its right
// (running), and a lamp that lights while running.
Bitmap* draw_picture(bool running) {
  Bitmap* b = b_create(BM_16, SWITCH_W, SWITCH_H);
  if (!b) return nullptr;
  fill(b, 0, 0, SWITCH_W - 1, SWITCH_H - 1, LIGHT_GREY);
  frame(b, 0, 0, SWITCH_W - 1, SWITCH_H - 1, BLACK);
  fill(b, 4, 8, 27, 14, DARK_GREY);
  const int kx = running ? 16 : 3;
  fill(b, kx, 4, kx + 12, 18, LIGHT_GREY);
  frame(b, kx, 4, kx + 12, 18, BLACK);
  fill(b, kx + 1, 17, kx + 11, 17, WHITE);
  fill(b, kx + 1, 5, kx + 1, 17, WHITE);
  fill(b, 31, 8, 36, 14, running ? GREEN : DARK_GREY);
  frame(b, 31, 8, 36, 14, BLACK);
  b_bits_changed(b);
  return b;
}

Bitmap* picture(bool running) {
  const int i = running ? 0 : 1;
  if (g_given[i]) return g_given[i];
  if (!g_drawn[i]) g_drawn[i] = draw_picture(running);
  return g_drawn[i];
}

void show_switch(bool running) {
  g_shows_running = running;
  if (!g_switch) return;
  if (Bitmap* b = picture(running)) g_switch->picture = b;
  a_draw(g_switch);
}

void switch_pressed(Icon*, Event* ev) {
  if (ev->type == E_LEFT_DOWN) toggle_simulation();
}

void (*g_icon_destroy)(Object*) = nullptr;

void power_switch_destroy(Object* obj) {
  if (g_switch == obj) g_switch = nullptr;
  g_icon_destroy(obj);
}

void power_switch_class_init(ClassRec* rec) {
  icon_class_init(rec);
  g_icon_destroy = rec->destroy;
  rec->destroy = power_switch_destroy;
}

AreaClass PowerSwitch_class = {{&Icon_class, power_switch_class_init, sizeof(Icon), "PowerSwitch",
                                nullptr, nullptr, nullptr, nullptr, 0},
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr};

// Ends the run's look however the run loop is left.
struct RunLook {
  RunLook() {
    g_run_in_progress = true;
    show_switch(true);
    t_shape_push(T_SHAPE_WAIT);
  }
  ~RunLook() {
    t_shape_pop();
    show_switch(false);
    g_run_in_progress = false;
  }
  RunLook(const RunLook&) = delete;
  RunLook& operator=(const RunLook&) = delete;
};

}  // namespace

int create_sim_switch(Area* top_line, int root_width) {
  Bitmap* idle = picture(false);
  Icon* icon = idle ? icon_create(&PowerSwitch_class, top_line, root_width - 50, 23, idle, nullptr,
                                  switch_pressed)
                    : nullptr;
  if (icon) icon->flags |= A_ON;  // the pictures are the module's
  int h = icon ? icon->rect.h : SWITCH_H;
  if (h > PROGRESS_MAX_H) h = PROGRESS_MAX_H;
  Rect r{root_width - 198, 23, PROGRESS_W, h};
  Progress* p = create_progress(&Progress_class, top_line, &r);
  if (!icon || !p) {
    if (icon) o_free(icon);
    if (p) o_free(p);
    return 0;
  }
  g_switch = icon;
  g_shows_running = false;
  a_show(p);
  return 1;
}

Icon* get_power_switch() { return g_switch; }

void set_power_switch_pictures(Bitmap* running, Bitmap* idle) {
  g_given[0] = running;
  g_given[1] = idle;
  show_switch(g_shows_running);
}

int power_switch_running() { return g_shows_running ? 1 : 0; }

void toggle_simulation() {
  // A press that arrives while the run's pump dispatches events only asks
  // the run to stop: a run never starts inside another.
  if (g_run_in_progress || SimState == SIMSTATE_RUNNING || SimState == SIMSTATE_SCOPE_REDRAW ||
      SimState == SIMSTATE_PAUSED) {
    stop_simulation();
    return;
  }
  RunLook look;
  run_simulation();
}

void start_simulation() { toggle_simulation(); }

void stop_simulation() {
  if (!g_shows_running) {
    SimState = SIMSTATE_RESTART;
    return;
  }
  // A paused run is resumed first, so that its remembered state does not
  // come back after it ended.
  if (simulation_paused()) pause_simulation(0);
  SimState = SIMSTATE_STOP;
  set_status(PROGRESS_SHOWN, program_text(MSG_STOPPING));
}
