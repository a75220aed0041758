// The rubber line of hand wiring dragged out of the circuit window scrolls
// the workspace, faster the longer the time between events.
#include <gtest/gtest.h>

#include "tests/app/editing_fixture.h"
#include "tests/gprim/main_window_fixture.h"

namespace {

class ScrollWiringTest : public ToolkitMainWindow {
 protected:
  WorkSpace* ws = nullptr;
  void SetUp() override {
    ASSERT_TRUE(load_test_parts());
    ToolkitMainWindow::SetUp();
    script().clear();
    i_set_hook(scripted_input);
    app_services.is_workspace = is_workspace;
    app_install_services();
    ws = create_workspace(&WorkSpace_class, a_root_area());
    ASSERT_NE(ws, nullptr);
  }
  void TearDown() override {
    i_set_hook(nullptr);
    queue_clear();
    set_current_workspace(nullptr);
    app_services.is_workspace = nullptr;
    ToolkitMainWindow::TearDown();
  }
  // Presses on the terminal, leaves the pane to the right and waits there.
  int scrolled_by(int pause_cs) {
    Component* c =
        create_component(&Component_class, a_root_area(), 0, 0, &part_kinds[KIND_RESISTOR], 0);
    EXPECT_NE(c, nullptr);
    Area* pane = ws->parent;
    Rect pr;
    a_get_rect(pane, a_root_area(), &pr);
    // In the middle of what the pane shows.
    int x, y;
    c_shift(a_root_area(), pr.x + pr.w / 2, pr.y + pr.h / 2, ws, &x, &y);
    a_shift(c, ws, nullptr);
    a_move(c, x, y);
    EXPECT_EQ(place_element(c, ws, ws), 1);
    int tx, ty, rx, ry;
    terminal_point(term_of(c), &tx, &ty);
    c_shift(ws, tx, ty, a_root_area(), &rx, &ry);
    int before = ws->rect.x;
    add_input(E_MOTION, pr.x + pr.w + 20, ry);
    for (int i = 0; i < 3; i++) {
      add_input(E_NULL, 0, 0);
      script().back().time = pause_cs;
    }
    add_input(E_LEFT_UP, pr.x + pr.w + 20, ry);
    Event press{};
    press.type = E_LEFT_DOWN;
    press.root_x = press.x = rx;
    press.root_y = press.y = ry;
    Event m{};
    m.type = E_MOTION;
    m.root_x = rx;
    m.root_y = ry;
    script().push_front(m);
    Event last;
    i_get_event(E_MOTION, &last, 0);
    e_dispatch(&press, a_root_area());
    int moved = before - ws->rect.x;
    o_free(c);
    recentre_workspace(ws);
    return moved;
  }
  static Terminal* term_of(Component* c) { return find_terminal(c, 1); }
};

TEST_F(ScrollWiringTest, TheCircuitScrollsFasterWithLongerPauses) {
  int slow = scrolled_by(5);
  int fast = scrolled_by(20);
  EXPECT_GT(slow, 0);
  EXPECT_GT(fast, slow);
}

}  // namespace
