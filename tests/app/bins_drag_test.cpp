// Dragging a part out of a bin places a copy of it into the workspace.
#include <gtest/gtest.h>

#include "app/workspace/workspace.h"
#include "tests/app/bins_fixture.h"

namespace {

// Plays a whole drag from a single dispatched press. The motions and the release are queued
// beforehand, so they are already waiting when e_dispatch delivers the press, and the result can
// be checked as soon as it returns.
TEST_F(BinsTest, DraggingAPartOutPlacesACopy) {
  WorkSpace* ws = create_workspace(&WorkSpace_class, a_root_area());
  ASSERT_NE(ws, nullptr);
  layout_windows(1, 0, nullptr, nullptr);
  harness_pump();
  Library* bin = bin_by_number(1);
  ASSERT_FALSE(win_of(bin)->flags & A_HIDDEN);
  auto* part = static_cast<Element*>(bin->children);
  ASSERT_NE(part, nullptr);
  const int kind = get_component_kind(part);
  const int in_bin = count(bin);
  int px, py;
  a_middle(part, &px, &py);
  Area* root = a_root_area();
  // Events carry root positions, so the part's middle is converted from its own coordinates.
  c_shift(part, px, py, root, &px, &py);
  Window* cw = win_of(ws);
  int tx = cw->rect.x + cw->rect.w / 2, ty = cw->rect.y + cw->rect.h / 2;
  add_input(E_MOTION, (px + tx) / 2, (py + ty) / 2);
  add_input(E_MOTION, tx, ty);
  add_input(E_LEFT_UP, tx, ty);
  Event m{};
  m.type = E_MOTION;
  m.root_x = px;
  m.root_y = py;
  // Goes in front of the queued drag, so the read below takes this motion at the press point and
  // leaves the drag's events waiting.
  script().push_front(m);
  Event seen;
  i_get_event(E_MOTION, &seen, 0);
  Event ev{};
  ev.type = E_LEFT_DOWN;
  ev.root_x = ev.x = px;
  ev.root_y = ev.y = py;
  ev.time = script_time();
  e_dispatch(&ev, root);
  int placed = 0;
  for (Area* a = ws->children; a; a = static_cast<Area*>(a->next))
    if (get_component_kind(a) == kind) placed++;
  EXPECT_EQ(placed, 1);
  // An unchanged count shows that the part was copied, not moved.
  EXPECT_EQ(count(bin), in_bin);
  // The circuit window goes before the models its part uses.
  set_current_workspace(nullptr);
  o_free(cw);
}

}  // namespace
