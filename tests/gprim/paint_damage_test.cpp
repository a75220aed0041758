// Damage made while a flush paints: the paint's own drawing still reaches
// the screen, the new damage is painted by the next flush.
#include "tests/gprim/area_test_util.h"

namespace {

// Set by a test: the area the next draw damages first (once), as another
// part of the program might while it is painted (a readout changing).
Area* damage_on_draw = nullptr;

// How a drawing area paints itself after the damage.
enum class Paints { Fill, Line, Polyline };

struct DrawingArea : TestArea {
  Paints paints;
};

void drawing_area_draw(Area* a, int mode) {
  if (mode == 0) return;
  auto* d = static_cast<DrawingArea*>(a);
  d->draws++;
  if (Area* other = damage_on_draw) {
    damage_on_draw = nullptr;
    a_damage_all(other);
  }
  switch (d->paints) {
    case Paints::Fill: a_paint(a, pen_colour(d->colour)); break;
    case Paints::Line:
      for (int y = 0; y < a->rect.h; y++) a_line(a, 0, y, a->rect.w - 1, y, pen_colour(d->colour));
      break;
    case Paints::Polyline: {
      POINT row[2] = {{0, 2}, {a->rect.w - 1, 2}};
      a_polyline(a, row, 2, pen_colour(d->colour));
      break;
    }
  }
}

void drawing_area_class_init(ClassRec* rec) {
  test_area_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = drawing_area_draw;
}

AreaClass DrawingArea_class = {{&TestArea_class, drawing_area_class_init, sizeof(DrawingArea),
                                "DrawingArea", nullptr, nullptr, nullptr, nullptr, 0},
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr};

class PaintDamageTest : public AreaTest {
 protected:
  void TearDown() override {
    damage_on_draw = nullptr;
    AreaTest::TearDown();
  }
  DrawingArea* drawing(Rect r, int colour, Paints paints) {
    auto* a = static_cast<DrawingArea*>(a_create(&DrawingArea_class, root, &r));
    EXPECT_NE(a, nullptr);
    a->name = "drawing";
    a->colour = colour;
    a->paints = paints;
    a->flags &= ~A_HIDDEN;
    return a;
  }
};

TEST_F(PaintDamageTest, DrawingOfAPaintedAreaShowsThoughDamageBecamePending) {
  for (Paints paints : {Paints::Fill, Paints::Line, Paints::Polyline}) {
    SCOPED_TRACE(int(paints));
    screen_clear(0);
    DrawingArea* a = drawing({10, 10, 30, 20}, 12, paints);
    TestArea* elsewhere = make("elsewhere", root, {100, 100, 20, 20}, 9);
    a_flush_damage();
    damage_on_draw = elsewhere;
    a_damage_all(a);
    a_flush_damage();
    EXPECT_EQ(px(12, 12), 12);
    // The damage made during the paint waits for the next flush.
    EXPECT_TRUE(a_repaint_pending());
    int before = elsewhere->draws;
    a_flush_damage();
    EXPECT_EQ(elsewhere->draws, before + 1);
    EXPECT_FALSE(a_repaint_pending());
    o_free(elsewhere);
    o_free(a);
    a_drop_damage();
  }
}

TEST_F(PaintDamageTest, DrawingOutsideAPaintIsStillLeftToThePendingRepaint) {
  TestArea* a = make("a", root, {10, 10, 30, 20}, -1);
  a_flush_damage();
  a_damage_all(a);
  a_paint(a, pen_colour(12));  // not being painted: damage only
  EXPECT_EQ(px(12, 12), 0);
  a->colour = 12;
  a_flush_damage();
  EXPECT_EQ(px(12, 12), 12);
}

TEST_F(PaintDamageTest, ALineLeftToThePendingRepaintIsInItsDamage) {
  TestArea* a = make("a", root, {10, 10, 60, 40}, -1);
  a_flush_damage();
  Rect corner{150, 120, 10, 10};
  a_damage(root, &corner);
  POINT line[3] = {{5, 5}, {40, 30}, {20, 35}};
  a_polyline(a, line, 3, pen_colour(12));
  EXPECT_EQ(px(15, 15), 0);
  Rect b;
  ASSERT_TRUE(a_damage_bounds(&b));
  // The line's bounds in the root's frame: (15, 15) to (50, 45).
  EXPECT_LE(b.x, 15);
  EXPECT_LE(b.y, 15);
  EXPECT_GE(b.x + b.w, 51);
  EXPECT_GE(b.y + b.h, 46);
}

}  // namespace
