// Cursor shapes: the stack of 32, busy mode, the shapes of area classes.
#include "tests/gprim/area_test_util.h"

#include "platform/user_cursor.h"

namespace {

// Drives the t_shape calls and compares the toolkit's idea of the current shape with the cursor
// the platform shows. The tests rely on starting from shape -1, the arrow, with an empty stack.
// Shape 0 hides the cursor, and busy mode overrides what is shown without losing what was asked
// for.
class CursorTest : public AreaTest {};

HCURSOR system(LPCSTR id) { return LoadCursorA(nullptr, id); }

TEST_F(CursorTest, ShapesMapToTheirCursors) {
  static const uint8_t and_mask[32 * 4] = {}, xor_mask[32 * 4] = {};
  // Shape 1 is looked up by this name, so the resource has to be registered before the loop.
  user_register_cursor_resource(nullptr, "MOVECUR", 1, 1, 32, 32, and_mask, xor_mask);
  struct Case {
    int shape;
    HCURSOR cursor;
  } cases[] = {
      {-1, system(IDC_ARROW)},    {-2, system(IDC_WAIT)},
      {-4, system(IDC_IBEAM)},    {2, system(IDC_SIZENWSE)},
      {18, system(IDC_SIZENWSE)}, {3, system(IDC_SIZENESW)},
      {99, system(IDC_ICON)},     {1, LoadCursorA(nullptr, "MOVECUR")},
      {19, system(IDC_ARROW)},  // a missing resource shows the arrow
  };
  for (const Case& c : cases) {
    t_shape_set(c.shape);
    EXPECT_EQ(user_shown_cursor(), c.cursor) << c.shape;
    EXPECT_EQ(t_shape_cursor(), c.cursor) << c.shape;
  }
  t_shape_set(0);
  EXPECT_EQ(user_shown_cursor(), nullptr);
}

TEST_F(CursorTest, SetReturnsTheLastNonzeroShapeAndSkipsTheCurrentOne) {
  EXPECT_EQ(t_shape_set(1), -1);
  EXPECT_EQ(t_shape_set(0), 1);
  // Gives 1 and not 0, because hiding the cursor does not replace the remembered shape.
  EXPECT_EQ(t_shape_set(-4), 1);
  // Asking for the current shape leaves the platform cursor alone.
  SetCursor(system(IDC_CROSS));
  EXPECT_EQ(t_shape_set(-4), -4);
  // The cross, set behind the toolkit's back, survives, which shows that the repeated request made
  // no platform call.
  EXPECT_EQ(user_shown_cursor(), system(IDC_CROSS));
}

TEST_F(CursorTest, PushingZeroWhileBusyHidesAndPoppingShowsTheWaitCursor) {
  t_shape_busy_on();
  EXPECT_EQ(user_shown_cursor(), system(IDC_WAIT));
  t_shape_push(0);
  EXPECT_EQ(user_shown_cursor(), nullptr);
  t_shape_pop();
  EXPECT_EQ(user_shown_cursor(), system(IDC_WAIT));
  // While busy every request shows the wait cursor.
  t_shape_set(1);
  EXPECT_EQ(user_shown_cursor(), system(IDC_WAIT));
  t_shape_set(-1);
  EXPECT_EQ(user_shown_cursor(), system(IDC_WAIT));
  // The -1 asked for during busy mode was kept, so the arrow appears as soon as busy mode ends.
  t_shape_busy_off();
  EXPECT_FALSE(t_shape_busy());
  EXPECT_EQ(user_shown_cursor(), system(IDC_ARROW));
}

TEST_F(CursorTest, TheStackHoldsThirtyTwo) {
  for (int i = 0; i < T_SHAPE_STACK_SIZE; i++) t_shape_push(i % 2 ? -4 : 0);
  EXPECT_EQ(t_shape_depth(), 32);
  // The refused 33rd push must leave the stack as it was: 32 pops then lead back to the starting
  // shape, and one more stops the program.
  EXPECT_THROW(t_shape_push(1), GbStop);
  for (int i = 0; i < T_SHAPE_STACK_SIZE; i++) t_shape_pop();
  EXPECT_EQ(t_shape_current(), -1);
  EXPECT_EQ(user_shown_cursor(), system(IDC_ARROW));
  EXPECT_THROW(t_shape_pop(), GbStop);
}

int sight_shape(Area*) { return -3; }

TEST_F(CursorTest, AnAreaShowsTheShapeOfItsClass) {
  static AreaClass Sight_class = {{&Area_class, area_class_init, sizeof(Area), "SightArea", nullptr,
                                   nullptr, nullptr, nullptr, 0},
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  nullptr};
  cl_init(&Sight_class);
  // Set after cl_init so that the class setup cannot overwrite it.
  Sight_class.cursor = sight_shape;
  Rect r = {10, 10, 20, 20};
  Area* a = a_create(&Sight_class, root, &r);
  a_show(a);
  a_set_cursor(a);
  EXPECT_EQ(t_shape_current(), -3);
  a_set_cursor(nullptr);
  EXPECT_EQ(t_shape_current(), -1);
  // Dispatch shows the shape of the area under the pointer.
  Event ev{};
  ev.type = E_MOTION;
  // The area covers x from 10 to 29, so 15 hits it and the later 100 falls on the root.
  ev.x = ev.root_x = 15;
  ev.y = ev.root_y = 15;
  e_dispatch(&ev, root);
  EXPECT_EQ(t_shape_current(), -3);
  ev.x = ev.root_x = 100;
  e_dispatch(&ev, root);
  EXPECT_EQ(t_shape_current(), -1);
  a_drop_damage();
}

}  // namespace
