// Shared set-up of the workspace, editing and hand-wiring tests: the part
// kinds loaded, a root area on a plain window with a real WorkSpace filling
// it, and scripted raw input so that the tracking loops (drags, rubber
// bands, hand wiring) run on injected events.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/display_settings.h"
#include "app/circuit/terminal.h"
#include "app/editing/element_edit.h"
#include "app/editing/selection.h"
#include "app/files/app_message.h"
#include "app/program/sim_control.h"
#include "app/wires/wire.h"
#include "app/wires/wire_routing.h"
#include "app/workspace/grid.h"
#include "app/workspace/workspace.h"
#include "engine/analysis/run.h"
#include "tests/app/parts_fixture.h"
#include "tests/gprim/area_test_util.h"

inline std::deque<Event>& script() {
  static std::deque<Event> s;
  return s;
}
inline int& script_x() {
  static int x = 0;
  return x;
}
inline int& script_y() {
  static int y = 0;
  return y;
}
inline int& script_time() {
  static int t = 1000;
  return t;
}
// A queued event's time, when set, is the pause in centiseconds before it;
// else 5 pass.
inline int scripted_input(Event* out, int) {
  Event ev{};
  ev.type = E_NULL;
  if (!script().empty()) {
    ev = script().front();
    script().pop_front();
  }
  if (ev.type != E_NULL) {
    script_x() = ev.root_x;
    script_y() = ev.root_y;
  }
  ev.root_x = ev.x = script_x();
  ev.root_y = ev.y = script_y();
  ev.time = (script_time() += ev.time > 0 ? ev.time : 5);
  *out = ev;
  return ev.type != E_NULL;
}
inline void add_input(int type, int x, int y, int detail = 0, int modifiers = 0) {
  Event ev{};
  ev.type = int16_t(type);
  ev.root_x = x;
  ev.root_y = y;
  ev.detail = int16_t(detail);
  ev.modifiers = modifiers;
  script().push_back(ev);
}

// Messages shown by number.
inline std::vector<int>& shown_messages() {
  static std::vector<int> m;
  return m;
}
inline int answer_for_questions = MSG_ANSWER_YES;
inline int record_message(const AppMessage& msg) {
  shown_messages().push_back(msg.number);
  return msg.style >= MSGS_YES_NO ? answer_for_questions : 0;
}

// Instrument resets: what a level-3 change does while no run is in progress.
inline int resets = 0;
inline void count_reset() { resets++; }

class EditingTest : public AreaTest {
 protected:
  Area* ws = nullptr;

  void SetUp() override {
    ASSERT_TRUE(load_test_parts());
    AreaTest::SetUp();
    script().clear();
    shown_messages().clear();
    answer_for_questions = MSG_ANSWER_YES;
    i_set_hook(scripted_input);
    app_message_set_hook(record_message);
    app_services.is_workspace = is_workspace;
    app_install_services();
    show_labels = show_models = show_values = 0;
    Rect r{0, 0, ROOT_W, ROOT_H};
    ws = create_vyr_wnd(&WorkSpace_class, root, &r);
    ASSERT_NE(ws, nullptr);
    a_show(ws);
    set_current_workspace(static_cast<WorkSpace*>(ws));
    set_circuit_modified(0);
    resets = 0;
    sim_control_hooks.reset_instruments = count_reset;
    paint_all();
  }
  void TearDown() override {
    sim_control_hooks.reset_instruments = nullptr;
    SimState = SIMSTATE_IDLE;
    free_elements_after_run();
    set_grid(0, 0);
    free_grid_pattern();
    set_current_workspace(nullptr);
    app_message_set_hook(nullptr);
    for (auto* entry : {&app_services.is_instrument}) *entry = nullptr;
    app_services.is_subcircuit_definition = nullptr;
    app_services.choose_wire_colour = nullptr;
    app_services.save_circuit = nullptr;
    app_services.set_circuit_title = nullptr;
    app_services.instrument_shelf = nullptr;
    app_services.multimeter_measures_voltage = nullptr;
    app_services.is_workspace = nullptr;
    opt_concurrent = 0;
    show_labels = show_models = show_values = 1;
    AreaTest::TearDown();
  }

  // A component in the root (as a bin hands it over), not yet placed.
  Component* loose(int kind, int x, int y, int rotation = 0) {
    Component* c = create_component(&Component_class, root, x, y, &part_kinds[kind], rotation);
    EXPECT_NE(c, nullptr);
    return c;
  }
  // A component placed into the workspace at (x, y).
  Component* placed(int kind, int x, int y, int rotation = 0) {
    Component* c = loose(kind, x, y, rotation);
    EXPECT_EQ(place_element(c, ws, ws), 1);
    return c;
  }
  static Terminal* term(Element* e, int id) { return find_terminal(e, id); }
  static void point_of(Terminal* t, int* x, int* y) { terminal_point(t, x, y); }

  // Makes (x, y) the pointer's last position.
  void pointer_at(int x, int y) {
    Event m{};
    m.type = E_MOTION;
    m.root_x = x;
    m.root_y = y;
    script().push_front(m);
    Event ev;
    i_get_event(E_MOTION, &ev, 0);
  }
  // A press at (x, y) dispatched from the root; the events queued with
  // add_input before are what the tracking loop it starts reads.
  int press(int x, int y, int detail = 0, int modifiers = 0, int type = E_LEFT_DOWN) {
    pointer_at(x, y);
    Event ev{};
    ev.type = int16_t(type);
    ev.root_x = ev.x = x;
    ev.root_y = ev.y = y;
    ev.detail = int16_t(detail);
    ev.modifiers = modifiers;
    ev.time = script_time();
    return e_dispatch(&ev, root);
  }
  // A press at from, motion to to, release there.
  int drag(int fx, int fy, int tx, int ty, int modifiers = 0) {
    add_input(E_MOTION, (fx + tx) / 2, (fy + ty) / 2);
    add_input(E_MOTION, tx, ty);
    add_input(E_LEFT_UP, tx, ty);
    return press(fx, fy, 0, modifiers);
  }
  int element_count() {
    int n = 0;
    for (Area* a = ws->children; a; a = static_cast<Area*>(a->next)) n += is_element(a);
    return n;
  }
  // The screen after everything settles is what a full repaint gives.
  void expect_screen_consistent() {
    const RECT all = {0, 0, ROOT_W, ROOT_H};
    a_flush_damage();
    IndexedImage now = png_grab_screen(&all);
    a_damage_all(root);
    a_flush_damage();
    IndexedImage fresh = png_grab_screen(&all);
    int differ = 0, first = -1;
    for (size_t i = 0; i < now.pixels.size() && i < fresh.pixels.size(); i++)
      if (now.pixels[i] != fresh.pixels[i]) {
        if (first < 0) first = int(i);
        differ++;
      }
    EXPECT_EQ(differ, 0) << "first at x " << first % ROOT_W << " y " << ROOT_H - 1 - first / ROOT_W;
  }
};

// Joins two terminals by the router.
inline WireRec* join(Terminal* a, Terminal* b) {
  route_wire(a, b, 0);
  return a->wire;
}
