// Taking an instrument off the shelf: a copy of a shelved icon is the icon
// itself, moved into the main area where it stood, so that the drag that
// asked for it can go on and drop it anywhere; a placed icon has no copy.
// A double press on the icon opens its face. (One test: the instruments and
// their shelf live as long as the program.)
#include "gprim/area/area.h"
#include "gprim/window/window.h"
#include "instruments/inst_face.h"
#include "instruments/instrument.h"
#include "instruments/instrument_faces.h"
#include "tests/instruments/face_fixture.h"

namespace {

using ShelfCopy = FaceDisplayTest;

TEST_F(ShelfCopy, ACopyOfAShelvedIconIsTheIconAndItsDoublePressOpensTheFace) {
  ASSERT_EQ(load_instrument_files(a_root_area()), "");
  Rect r{10, 400, 600, 60};
  Area* shelf = a_create(&Area_class, a_root_area(), &r);
  ASSERT_NE(shelf, nullptr);
  a_show(shelf);
  ASSERT_EQ(create_instruments(shelf), 1);
  Instrument* meter = instrument_at(0);
  ASSERT_NE(meter, nullptr);
  int x0 = 0, y0 = 0;
  a_get_position(meter, a_root_area(), &x0, &y0);

  Object* copy = o_copy(meter);
  ASSERT_EQ(copy, static_cast<Object*>(meter));
  EXPECT_EQ(meter->parent, a_root_area());
  EXPECT_TRUE(meter->flags & A_HIDDEN);
  int x1 = -1, y1 = -1;
  a_get_position(meter, a_root_area(), &x1, &y1);
  EXPECT_EQ(x1, x0);
  EXPECT_EQ(y1, y0);

  // Off the shelf there is nothing to copy.
  EXPECT_EQ(o_copy(meter), nullptr);
  shelve_instrument(meter);
  EXPECT_EQ(meter->parent, shelf);

  // A double press opens the face; shelving the icon takes it away.
  Window* win = face_window(meter->face);
  ASSERT_NE(win, nullptr);
  ASSERT_TRUE(win->flags & A_HIDDEN);
  ElementClass* c = e_class(meter);
  ASSERT_NE(c->open, nullptr);
  c->open(meter);
  EXPECT_FALSE(win->flags & A_HIDDEN);
  c->open(meter);  // open already: stays open
  EXPECT_FALSE(win->flags & A_HIDDEN);
  shelve_instrument(meter);
  EXPECT_TRUE(win->flags & A_HIDDEN);
}

}  // namespace
