// The circuit window on the toolkit's main window: its 2000 x 640 workspace
// starting centred, the window layout arithmetic, the zoom toggle, and the
// application window's handling of keys and null events.
#include <gtest/gtest.h>

#include "app/circuit/app_services.h"
#include "app/workspace/workspace.h"
#include "engine/analysis/run.h"
#include "gprim/area/event.h"
#include "gprim/window/window.h"
#include "tests/gprim/main_window_fixture.h"

namespace {

// The counters stand at file level because the app's services are plain function pointers, so a
// lambda with captures could not be installed. They carry over between tests, so the test that
// reads them sets both to 0 first.
int started = 0;
void count_start() { started++; }
int keys = 0;
// The comma expression counts the call and then answers 1, the result for a key that was taken.
int take_key(Event*) { return ++keys, 1; }

class CircuitWindowTest : public ToolkitMainWindow {
 protected:
  // The current workspace, the two services and SimState are global and outlive the fixture, so
  // they are put back here, before the base class takes the toolkit down. Left set, they would
  // reach into whichever test runs next.
  void TearDown() override {
    set_current_workspace(nullptr);
    app_services.start_simulation = nullptr;
    app_services.key_switch = nullptr;
    SimState = SIMSTATE_IDLE;
    ToolkitMainWindow::TearDown();
  }
};

TEST_F(CircuitWindowTest, TheWorkspaceStartsCentredInItsScrollingWindow) {
  Area* root = a_root_area();
  WorkSpace* ws = create_workspace(&WorkSpace_class, root);
  ASSERT_NE(ws, nullptr);
  EXPECT_EQ(get_current_workspace(), ws);
  Window* w = current_circuit_window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->pane, ws->parent);
  EXPECT_EQ(ws->rect.w, WORKSPACE_W);
  EXPECT_EQ(ws->rect.h, WORKSPACE_H);
  EXPECT_TRUE(ws->flags & A_OPAQUE);
  const int fv = layout_frame_width();
  // The offset is negative while the workspace is wider than the space for it, and min holds it at
  // 0 otherwise. With a root 1000 wide and a frame width of 4 it is (1000 - 4 - 2081) / 2 = -542,
  // as integer division drops the half.
  EXPECT_EQ(ws->rect.x, std::min(0, (root->rect.w - fv - 2081) / 2));
  EXPECT_EQ(ws->rect.y, std::min(0, (root->rect.h - 692) / 2));
  // The workspace is first moved away from the centre, so that recentring has something to undo.
  a_move(ws, -500, -100);
  recentre_workspace(ws);
  EXPECT_EQ(ws->rect.x, std::min(0, (root->rect.w - fv - 2081) / 2));
}

TEST_F(CircuitWindowTest, WithoutBinsTheCircuitWindowTakesTheWholeWidth) {
  Area* root = a_root_area();
  const int fv = layout_frame_width();
  WindowLayout l;
  Rect given{300, 1, 200, 200};
  compute_layout(&given, 0, nullptr, &l);
  EXPECT_EQ(l.bin_count, 0);
  const int R = root->rect.w - fv - 79;
  EXPECT_EQ(l.circuit.x, 1);
  EXPECT_EQ(l.circuit.y, 2);
  // The frame width cancels out: the sum is the root's width - 3, so a root 800 wide gives a
  // circuit window of 797.
  EXPECT_EQ(l.circuit.w, fv + R + 78 - 2);
  EXPECT_EQ(l.circuit.h, root->rect.h - 52 - 2);
  // A description window in the upper half takes the top of that space.
  Rect desc{0, root->rect.h - 120, 100, 80};
  // The circuit window loses the description's 80 and a gap of 2. In a root 600 high the circuit
  // spans 2 to 466 and the description 468 to 548.
  compute_layout(&given, 1, &desc, &l);
  EXPECT_EQ(l.description.h, 80);
  EXPECT_EQ(l.description.y + l.description.h, 2 + root->rect.h - 54);
  EXPECT_EQ(l.circuit.h, root->rect.h - 54 - 82);
  EXPECT_EQ(l.circuit.y, 2);
}

TEST_F(CircuitWindowTest, BinsStackOnTheSideTheirCentreIsOn) {
  Area* root = a_root_area();
  const int fv = layout_frame_width(), B = fv + 78;
  Area* left = area(root, 0, 0, 50, 50);
  Area* right = area(root, root->rect.w - 60, 0, 50, 50);
  Area* bins[] = {left, right};
  set_bin_windows(bins, 2);
  Rect given{200, 1, 300, 300};
  WindowLayout l;
  compute_layout(&given, 0, nullptr, &l);
  // The layout is already in l, so the bins can be withdrawn here, ahead of an ASSERT that might
  // leave the test early. A list left behind would change the layouts of the tests that expect no
  // bins.
  set_bin_windows(nullptr, 0);
  ASSERT_EQ(l.bin_count, 2);
  EXPECT_EQ(l.bins[0].x, 1);
  EXPECT_EQ(l.bins[0].w, B - 2);
  EXPECT_EQ(l.bins[1].x, root->rect.w - fv - 79 - B + 1);
  EXPECT_EQ(l.circuit.x, B + 1);
  EXPECT_EQ(l.circuit.x + l.circuit.w, fv + (root->rect.w - fv - 79 - B) + 78 - 1);
}

TEST_F(CircuitWindowTest, ZoomTogglesBetweenTheLayoutAndTheUsersRect) {
  WorkSpace* ws = create_workspace(&WorkSpace_class, a_root_area());
  ASSERT_NE(ws, nullptr);
  Window* w = current_circuit_window();
  Rect user{40, 40, 300, 200};
  w->rect = user;
  Rect out;
  EXPECT_EQ(circuit_window_zoom(w, &out), 0);
  WindowLayout l;
  compute_layout(&user, 0, nullptr, &l);
  EXPECT_TRUE(r_equal(&out, &l.circuit));
  // The zoom only hands back a rectangle and the test applies it. The second call therefore finds
  // the window standing at its layout, answers 1 and returns the remembered user's rectangle.
  w->rect = out;
  EXPECT_EQ(circuit_window_zoom(w, &out), 1);
  EXPECT_TRUE(r_equal(&out, &user));
}

TEST_F(CircuitWindowTest, AResizedMainWindowLaysOutAgain) {
  Area* root = a_root_area();
  WorkSpace* ws = create_workspace(&WorkSpace_class, root);
  ASSERT_NE(ws, nullptr);
  // The last two arguments are the size the root already has, and the first two differ from it by
  // 40 in width.
  main_window_resized(root->rect.w - 40, root->rect.h, root->rect.w, root->rect.h);
  // The circuit window stands where the layout puts it.
  WindowLayout l;
  compute_layout(nullptr, 0, nullptr, &l);
  Window* w = current_circuit_window();
  EXPECT_TRUE(r_equal(&w->rect, &l.circuit))
      << w->rect.x << " " << w->rect.y << " " << w->rect.w << " " << w->rect.h;
}

TEST_F(CircuitWindowTest, TheApplicationWindowStartsARequestedRunAndOffersKeys) {
  Rect r{0, 0, 50, 50};
  Area* root = a_root_area();
  Area* wnd = create_vyr_wnd(&VyrWnd_class, root, &r);
  ASSERT_NE(wnd, nullptr);
  EXPECT_TRUE(wnd->flags & A_OPAQUE);
  app_services.start_simulation = count_start;
  app_services.key_switch = take_key;
  started = keys = 0;
  Event ev{};
  ev.type = E_NULL;
  SimState = SIMSTATE_RESTART;
  vyr_wnd_event(wnd, &ev);
  EXPECT_EQ(started, 1);
  // count_start leaves SimState alone, so the test itself returns it to idle before showing that
  // another null event starts nothing.
  SimState = SIMSTATE_IDLE;
  vyr_wnd_event(wnd, &ev);
  EXPECT_EQ(started, 1);
  // Keys go to the hot keys only at the root.
  ev.type = E_KEY;
  ev.detail = 'a';
  vyr_wnd_event(wnd, &ev);
  EXPECT_EQ(keys, 0);
  EXPECT_EQ(vyr_wnd_event(root, &ev), 1);
  EXPECT_EQ(keys, 1);
  o_free(wnd);
}

}  // namespace
