// Shared helpers of the area, event and cursor tests: a plain top-level
// window standing in for the main window, a root HostArea on it, and a test
// area class that paints itself in one colour, records its paints and
// events, and answers events through a per-area handler.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gprim/area/area.h"
#include "gprim/draw/bitmap.h"
#include "gprim/area/cursor.h"
#include "gprim/area/event.h"
#include "gprim/core/memory.h"
#include "gprim/draw/port.h"
#include "gprim/draw/region.h"
#include "gprim/startup/stop.h"
#include "platform/harness/harness.h"
#include "platform/harness/png_dump.h"
#include "platform/screen.h"
#include "platform/user_class.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "tests/platform/silent_window.h"

// Root size of the tests.
constexpr int ROOT_W = 200;
constexpr int ROOT_H = 150;

struct TestArea : Area {
  int colour;  // painted with this palette index; -1 paints nothing
  int draws;  // draw slot calls with mode 1
  int erases;  // draw slot calls with mode 0
  int highlights;  // highlight slot calls
  const char* name;
};

struct Received {
  std::string who;
  int type;
  int x, y;
};

inline std::vector<Received>& received() {
  static std::vector<Received> r;
  return r;
}
inline std::vector<std::string>& paint_order() {
  static std::vector<std::string> p;
  return p;
}
// Per-area event handlers; areas without one record the event and return 0.
inline std::vector<std::pair<Area*, std::function<int(Area*, Event*)>>>& handlers() {
  static std::vector<std::pair<Area*, std::function<int(Area*, Event*)>>> h;
  return h;
}

inline void test_area_draw(Area* a, int mode) {
  auto* t = static_cast<TestArea*>(a);
  if (mode == 0) {
    t->erases++;
    return;
  }
  t->draws++;
  paint_order().push_back(t->name ? t->name : "?");
  if (t->colour >= 0) a_paint(a, pen_colour(t->colour));
}
inline void test_area_highlight(Area* a, int) { static_cast<TestArea*>(a)->highlights++; }
inline int test_area_event(Area* a, Event* ev) {
  auto* t = static_cast<TestArea*>(a);
  received().push_back({t->name ? t->name : "?", ev->type, ev->x, ev->y});
  for (auto& h : handlers())
    if (h.first == a) return h.second(a, ev);
  return 0;
}
inline void test_area_class_init(ClassRec* rec) {
  area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  c->draw = test_area_draw;
  c->highlight = test_area_highlight;
  c->event = test_area_event;
}
inline AreaClass TestArea_class = {{&Area_class, test_area_class_init, sizeof(TestArea), "TestArea",
                                    nullptr, nullptr, nullptr, nullptr, 0},
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr,
                                   nullptr};

class AreaTest : public ::testing::Test {
 protected:
  HWND hwnd = nullptr;
  Area* root = nullptr;

  void SetUp() override {
    harness_reset();
    harness_clock_install(100000);
    harness_msgbox_set_default(IDOK);
    screen_clear(0);
    received().clear();
    paint_order().clear();
    handlers().clear();
    hwnd = create_silent_popup("AreaTestRoot", ROOT_W, ROOT_H);
    ASSERT_NE(hwnd, nullptr);
    harness_pump();
    gb_set_screen_size(ROOT_W, ROOT_H);
    Rect r = {0, 0, ROOT_W, ROOT_H};
    root = a_create(&HostArea_class, nullptr, &r);
    ASSERT_NE(root, nullptr);
    static_cast<HostArea*>(root)->hwnd = hwnd;
    a_set_root_area(root);
    a_show(root);
    t_shape_reset();
  }

  void TearDown() override {
    a_drop_damage();
    if (a_root_area()) o_free(a_root_area());
    a_set_root_area(nullptr);
    queue_clear();
    i_set_hook(nullptr);
    if (hwnd) DestroyWindow(hwnd);
    harness_pump();
    handlers().clear();
    harness_reset();
  }

  TestArea* make(const char* name, Area* parent, Rect r, int colour, int32_t extra_flags = 0,
                 bool show = true) {
    auto* a = static_cast<TestArea*>(a_create(&TestArea_class, parent, &r));
    EXPECT_NE(a, nullptr);
    a->name = name;
    a->colour = colour;
    a->flags |= extra_flags;
    if (show) {
      a->flags &= ~A_HIDDEN;
    }
    return a;
  }

  // The screen pixel at a point of the root's frame.
  static int px(int x, int y) { return screen_row(ROOT_H - 1 - y)[x]; }

  // Repaints everything and clears the record.
  void paint_all() {
    a_damage_all(root);
    a_flush_damage();
    paint_order().clear();
  }
};
