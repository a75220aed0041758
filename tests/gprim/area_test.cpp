// The area tree: linking and walking, frames, damage cut by opaque areas,
// the paint order, showing and hiding, reshaping, raising, freeze and thaw,
// cloning and painting into bitmaps.
#include "tests/gprim/area_test_util.h"

#include <algorithm>

#include "gprim/core/internal_error.h"

namespace {

using Names = std::vector<std::string>;

// Calls a_create directly, because make clears A_HIDDEN and would skip the state checked here.
// Name and colour are set before a_show, since test_area_draw reads both on the first paint.
TEST_F(AreaTest, CreateLeavesTheAreaHiddenUntilShown) {
  Rect r = {10, 10, 20, 20};
  auto* a = static_cast<TestArea*>(a_create(&TestArea_class, root, &r));
  a->name = "a";
  a->colour = 12;
  EXPECT_EQ(a->flags, A_HIDDEN | A_SENSITIVE);
  EXPECT_EQ(root->children, a);
  a_flush_damage();
  EXPECT_EQ(a->draws, 0);
  // The fixture clears the screen to 0 and the area paints 12, so 0 here means nothing was
  // painted. The earlier flush has no damage to work on while the area is hidden.
  EXPECT_EQ(px(15, 15), 0);
  a_show(a);
  EXPECT_TRUE(a_repaint_pending());
  a_flush_damage();
  EXPECT_FALSE(a_repaint_pending());
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(px(15, 15), 12);
  EXPECT_EQ(px(30, 30), 0);  // right and top edges are outside
  // The last pixel covered is 10 + 20 - 1 = 29 in both directions.
  EXPECT_EQ(px(29, 29), 12);
}

// An area made with a parent goes to the front of its child list, so b, made after a, comes first.
// a_append links at the back, and a_insert puts an area behind the given sibling, or in front of
// all of them when that sibling is null. Both moves here are made on areas that are already
// linked.
TEST_F(AreaTest, ChildListsRunFrontToBack) {
  TestArea* a = make("a", root, {0, 0, 10, 10}, -1);
  TestArea* b = make("b", root, {0, 0, 10, 10}, -1);  // frontmost
  TestArea* c = make("c", nullptr, {0, 0, 10, 10}, -1);
  a_append(c, root);
  EXPECT_EQ(root->children, b);
  EXPECT_EQ(b->next, a);
  EXPECT_EQ(a->next, c);
  a_insert(c, root, b);  // behind b
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(c->next, a);
  a_insert(a, root, nullptr);  // frontmost
  EXPECT_EQ(root->children, a);
  EXPECT_EQ(a_head(c), a);
  // An area without a parent has no child list to search and is its own head.
  EXPECT_EQ(a_head(root), root);

  TestArea* cc = make("cc", c, {1, 1, 2, 2}, -1);
  // Pre-order: root, a, b, c, cc.
  Names order;
  // a_traverse takes the area visited last and gives the next one in pre-order, null at the end.
  // Starting from the root's successor keeps the root out of the names, which matters because it
  // is a HostArea and has no name to read through the cast.
  for (Area* x = a_traverse(root); x; x = a_traverse(x))
    order.push_back(static_cast<TestArea*>(x)->name);
  EXPECT_EQ(order, (Names{"a", "b", "c", "cc"}));
  EXPECT_EQ(a_root(cc), root);
  EXPECT_TRUE(a_is_child(cc, c));
  EXPECT_TRUE(a_is_child(cc, root));
  EXPECT_TRUE(a_is_child(cc, cc));
  EXPECT_FALSE(a_is_child(c, cc));
  EXPECT_TRUE(a_disp(cc));
  // Only c is hidden and the flags of cc stay as they were, so a_disp has to look at every level
  // above the area.
  c->flags |= A_HIDDEN;
  EXPECT_FALSE(a_disp(cc));
  // Once unlinked, c is out of reach of the root that TearDown frees, so the test frees it itself.
  // Its hidden flag is cleared first, so that the missing root is the only reason left for a_disp
  // to say no.
  a_orphan(c);
  EXPECT_EQ(c->parent, nullptr);
  c->flags &= ~A_HIDDEN;
  EXPECT_FALSE(a_disp(cc));  // its top is not the root
  o_free(c);
  // Empties the child list but leaves the root itself alive, as TearDown still frees it with
  // o_free.
  a_free(root);
  EXPECT_EQ(root->children, nullptr);
}

// The origin of c on the root is (30 + 5, 40 + 6) = (35, 46), and the expected values below follow
// from it.
TEST_F(AreaTest, FramesConvertThroughTheParentChain) {
  TestArea* p = make("p", root, {30, 40, 100, 80}, -1);
  TestArea* c = make("c", p, {5, 6, 50, 40}, -1);
  TestArea* s = make("s", root, {10, 20, 10, 10}, -1);
  Rect r;
  // Seen from its own frame an area starts at (0, 0), wherever its parent has put it.
  a_get_rect(c, c, &r);
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{0, 0, 50, 40}));
  int x, y;
  c_shift(c, 1, 2, root, &x, &y);  // grandparent: both origins added
  EXPECT_EQ(x, 36);
  EXPECT_EQ(y, 48);
  // The way back subtracts the same origins: (36 - 35, 48 - 46) = (1, 2).
  c_shift(root, 36, 48, c, &x, &y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  // The two areas share only the root, so the point goes up to (35, 46) and then down by the
  // origin of s: (35 - 10, 46 - 20) = (25, 26).
  c_shift(c, 0, 0, s, &x, &y);  // through the root
  EXPECT_EQ(x, 25);
  EXPECT_EQ(y, 26);
  Rect in = {1, 1, 3, 4}, out;
  // Only the corner is shifted, by c's place in p: (1 + 5, 1 + 6). Width and height pass through
  // unchanged.
  c_shift_rect(c, &in, p, &out);
  EXPECT_EQ((std::vector<int>{out.x, out.y, out.w, out.h}), (std::vector<int>{6, 7, 3, 4}));
  a_get_position(c, root, &x, &y);
  EXPECT_EQ(x, 35);
  EXPECT_EQ(y, 46);
  Rect odd = {0, 0, 7, 5};
  // Odd sizes round down: 7 / 2 = 3 and 5 / 2 = 2.
  a_shape(s, &odd);
  a_middle(s, &x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 2);
}

// The answer is 1 for wholly inside, -1 for a partial overlap and 0 for apart. Columns of p run
// from 0 to 99, so a rect starting at 100 shares no pixel with it and still counts as overlap. One
// from -10 to -6 leaves a gap and is apart.
TEST_F(AreaTest, InAreaTellsInsideOverlapAndApart) {
  TestArea* p = make("p", root, {0, 0, 100, 100}, -1, 0, false);
  struct Case {
    Rect r;
    int expected;
  } cases[] = {
      {{10, 10, 20, 20}, 1}, {{90, 90, 20, 20}, -1}, {{100, 0, 5, 5}, -1},  // touching
      {{150, 0, 5, 5}, 0},   {{-10, -10, 5, 5}, 0},
  };
  // Both areas are children of the root, so their rects compare in one frame. They are made
  // hidden, so the answer cannot depend on being displayed.
  for (const Case& k : cases) {
    TestArea* c = make("c", root, k.r, -1, 0, false);
    EXPECT_EQ(a_in_area(c, p), k.expected) << k.r.x << "," << k.r.y;
    o_free(c);
  }
}

// The nearest area of a class up the parent chain, the area itself first;
// the host of an area is the root when no window lies between.
TEST_F(AreaTest, FindAncestorStartsAtTheAreaAndStopsAtTheNearest) {
  // Two TestAreas are nested above a plain Area, so a search that went on past the first match
  // would return outer instead of inner.
  TestArea* outer = make("outer", root, {0, 0, 100, 100}, -1, 0, false);
  TestArea* inner = make("inner", outer, {10, 10, 50, 50}, -1, 0, false);
  Rect small{1, 1, 5, 5};
  Area* plain = a_create(&Area_class, inner, &small);
  EXPECT_EQ(a_find_ancestor(plain, &TestArea_class), static_cast<Area*>(inner));
  EXPECT_EQ(a_find_ancestor(inner, &TestArea_class), static_cast<Area*>(inner));
  EXPECT_EQ(a_find_ancestor(plain, &Area_class), plain);
  EXPECT_EQ(a_find_ancestor(outer, &HostArea_class), root);
  EXPECT_EQ(a_host(plain), root);
  // An area with no parent ends the search at once, and the result is null rather than an error.
  // It belongs to no tree, so it is freed by hand.
  Area* loose = a_create(&Area_class, nullptr, &small);
  EXPECT_EQ(a_find_ancestor(loose, &TestArea_class), nullptr);
  o_free(loose);
  o_free(outer);
}

// a_constrain pushes an area back inside its parent, which is 100 by 80. The right edge would be
// at 90 + 20 = 110, so x becomes 100 - 20 = 80, and y rises from -5 to 0.
TEST_F(AreaTest, PlacingAreas) {
  TestArea* p = make("p", root, {10, 10, 100, 80}, -1, 0, false);
  TestArea* c = make("c", p, {90, -5, 20, 10}, -1);
  a_constrain(c);
  EXPECT_EQ(c->rect.x, 80);
  EXPECT_EQ(c->rect.y, 0);
  // With a width of 150 in a parent of 100 both edges cannot fit, and the left one wins: x goes to
  // 0 instead of 100 - 150 = -50.
  Rect big = {-5, 5, 150, 10};
  a_shape(c, &big);
  a_constrain(c);
  EXPECT_EQ(c->rect.x, 0);  // larger than its parent
  EXPECT_EQ(c->rect.y, 5);
  Rect small = {0, 0, 10, 6};
  a_shape(c, &small);
  // Half the size is taken off the wanted centre: 50 - 10 / 2 = 45 and 40 - 6 / 2 = 37.
  a_centre(c, 50, 40);
  EXPECT_EQ(c->rect.x, 45);
  EXPECT_EQ(c->rect.y, 37);
  // Its point (2, 3) onto the root's point (70, 60).
  a_position(c, 2, 3, root, 70, 60);
  // Converting the same point back to the root checks the placement without naming the rect. With
  // p at (10, 10) the rect's corner is (70 - 10 - 2, 60 - 10 - 3) = (58, 47).
  int x, y;
  c_shift(c, 2, 3, root, &x, &y);
  EXPECT_EQ(x, 70);
  EXPECT_EQ(y, 60);
  a_move_by(c, 1, -1);
  c_shift(c, 2, 3, root, &x, &y);
  EXPECT_EQ(x, 71);
  EXPECT_EQ(y, 59);
}

// a_shift gives an area a new parent and recomputes its rect. On the root c sits at (25, 25), and
// in the frame of q that is (25 - 50, 25 - 10) = (-25, 15). A negative origin is kept, not
// constrained. The last argument is the sibling it goes behind.
TEST_F(AreaTest, ShiftKeepsThePlaceOnTheScreen) {
  TestArea* p = make("p", root, {20, 20, 100, 100}, -1);
  TestArea* q = make("q", root, {50, 10, 100, 100}, -1);
  TestArea* c = make("c", p, {5, 5, 10, 10}, 4);
  TestArea* d = make("d", q, {0, 0, 5, 5}, -1);
  a_shift(c, q, d);
  EXPECT_EQ(c->parent, q);
  EXPECT_EQ(d->next, c);
  EXPECT_EQ(c->rect.x, -25);
  EXPECT_EQ(c->rect.y, 15);
  EXPECT_FALSE(c->flags & A_HIDDEN);
  // A behind-child of another parent is misuse.
  EXPECT_THROW(a_shift(c, p, d), GbStop);
}

// GbStop is how an internal error reaches a test. The first case has no common root to convert
// through, and the second closes an area that was never opened.
TEST_F(AreaTest, DifferentTreesAndUnopenedCloseAreInternalErrors) {
  Rect r = {0, 0, 10, 10};
  Area* other = a_create(&Area_class, nullptr, &r);
  int x, y;
  EXPECT_THROW(c_shift(other, 0, 0, root, &x, &y), GbStop);
  EXPECT_THROW(a_close(other), GbStop);
  // Object stands alone here, without the fields of an Area behind it, so the class has to be
  // checked before a_show reads or changes any flag.
  Object not_area{&ListNode_class};
  EXPECT_THROW(a_show(reinterpret_cast<Area*>(&not_area)), GbStop);
  o_free(other);
}

// back covers 20 to 79 and front 50 to 109, so they share 50 to 79. Damage is cut when it is
// recorded, not when it is flushed, which is why a_repaint_pending can already answer here.
TEST_F(AreaTest, OpaqueAreaInFrontHidesDamageBehindIt) {
  TestArea* back = make("back", root, {20, 20, 60, 60}, 2, A_OPAQUE);
  TestArea* front = make("front", root, {50, 50, 60, 60}, 4, A_OPAQUE);
  paint_all();
  EXPECT_EQ(px(60, 60), 4);
  EXPECT_EQ(px(30, 30), 2);

  // Inside the overlap: nothing of the back area is painted.
  Rect overlap = {35, 35, 10, 10};  // back's frame: (55..65) on the root
  a_damage(back, &overlap);
  EXPECT_FALSE(a_repaint_pending());
  a_flush_damage();
  EXPECT_EQ(back->draws, 1);
  EXPECT_EQ(front->draws, 1);

  // Outside it: only that part is painted again.
  screen_row(ROOT_H - 1 - 25)[25] = 9;  // damaged below
  screen_row(ROOT_H - 1 - 40)[40] = 9;  // left alone
  Rect outside = {2, 2, 10, 10};
  a_damage(back, &outside);
  a_flush_damage();
  EXPECT_EQ(back->draws, 2);
  EXPECT_EQ(front->draws, 1);
  EXPECT_EQ(px(25, 25), 2);
  EXPECT_EQ(px(40, 40), 9);

  // A see-through area in front hides nothing.
  front->flags |= A_SEE_THROUGH;
  // The same rect that vanished above now stays as damage, though front is still marked A_OPAQUE.
  a_damage(back, &overlap);
  EXPECT_TRUE(a_repaint_pending());
  a_drop_damage();
}

// c reaches from 50 to 79 on the root but p ends at 59, leaving 10 by 10.
TEST_F(AreaTest, DamageIsCutToEveryLevel) {
  TestArea* p = make("p", root, {10, 10, 50, 50}, -1, A_OPAQUE);
  TestArea* c = make("c", p, {40, 40, 30, 30}, 3);
  Rect all = {0, 0, 30, 30};
  a_damage(c, &all);
  Rect b;
  ASSERT_TRUE(a_damage_bounds(&b));
  // Cut to the parent's extent: (50..60) on the root.
  EXPECT_EQ((std::vector<int>{b.x, b.y, b.w, b.h}), (std::vector<int>{50, 50, 10, 10}));
  a_drop_damage();
  // With its parent hidden none of c can be seen, so nothing is recorded, although c itself is not
  // marked hidden.
  p->flags |= A_HIDDEN;
  a_damage(c, &all);
  EXPECT_FALSE(a_repaint_pending());
}

// paint_all clears the record, so the order below comes from the second pass alone. Seen from the
// front the children are o1, n, bg.
TEST_F(AreaTest, OpaqueChildrenInFrontPaintFirstAndTheRestBackToFront) {
  TestArea* bg = make("bg", root, {0, 0, ROOT_W, ROOT_H}, 7, A_OPAQUE);
  TestArea* n = make("n", root, {40, 40, 60, 60}, 10);  // not opaque
  TestArea* o1 = make("o1", root, {80, 80, 40, 40}, 12, A_OPAQUE);  // frontmost
  (void)bg;
  (void)o1;
  paint_all();
  a_damage_all(root);
  a_flush_damage();
  // o1 first (front, opaque); the pass stops at n; then back to front:
  // bg, n.
  EXPECT_EQ(paint_order(), (Names{"o1", "bg", "n"}));
  // n was painted after o1 and covers this point too, so 12 can only survive if the part under o1
  // was cut out of n's paint.
  EXPECT_EQ(px(90, 90), 12);  // o1 over n
  EXPECT_EQ(px(50, 50), 10);  // n over bg
  EXPECT_EQ(px(10, 10), 7);
  EXPECT_EQ(n->draws, 2);
}

// An opaque child is normally painted before its parent, whose paint is then kept off it. With
// A_BACKGROUND_FIRST the parent paints first and the child goes on top. The pixels end up the
// same, so only the order tells the two apart.
TEST_F(AreaTest, BackgroundFirstParentsDrawBeforeTheirChildren) {
  TestArea* p = make("p", root, {10, 10, 100, 100}, 3, A_OPAQUE);
  TestArea* c = make("c", p, {10, 10, 20, 20}, 5, A_OPAQUE);
  (void)c;
  paint_all();
  a_damage_all(root);
  a_flush_damage();
  EXPECT_EQ(paint_order(), (Names{"c", "p"}));
  p->flags |= A_BACKGROUND_FIRST;
  paint_order().clear();
  a_damage_all(root);
  a_flush_damage();
  EXPECT_EQ(paint_order(), (Names{"p", "c"}));
  EXPECT_EQ(px(25, 25), 5);
  EXPECT_EQ(px(50, 50), 3);
}

// The flag is set directly instead of through a_hide, so no damage comes from the hiding. A plain
// Area never enters the paint order; the check is that bg is still painted exactly once behind
// both children.
TEST_F(AreaTest, HiddenAndTrivialChildrenArePassedOver) {
  TestArea* bg = make("bg", root, {0, 0, ROOT_W, ROOT_H}, 7, A_OPAQUE);
  TestArea* h = make("h", root, {10, 10, 20, 20}, 9, A_OPAQUE);
  h->flags |= A_HIDDEN;
  Rect r = {40, 40, 20, 20};
  Area* trivial = a_create(&Area_class, root, &r);  // draws nothing, not opaque
  a_show(trivial);
  (void)bg;
  paint_all();
  a_damage_all(root);
  a_flush_damage();
  EXPECT_EQ(paint_order(), (Names{"bg"}));
  EXPECT_EQ(px(15, 15), 7);
  EXPECT_EQ(h->draws, 0);
}

// bg counts one paint for paint_all and one for the hole that the hidden area leaves.
TEST_F(AreaTest, HidingDamagesWhatTheAreaCovered) {
  TestArea* bg = make("bg", root, {0, 0, ROOT_W, ROOT_H}, 7, A_OPAQUE);
  TestArea* a = make("a", root, {20, 20, 30, 30}, 12, A_OPAQUE);
  paint_all();
  EXPECT_EQ(px(30, 30), 12);
  a_hide(a);
  EXPECT_TRUE(a_repaint_pending());
  a_flush_damage();
  EXPECT_EQ(px(30, 30), 7);
  EXPECT_EQ(bg->draws, 2);
  a_show(a);
  a_flush_damage();
  EXPECT_EQ(px(30, 30), 12);
}

// Overlays bypass damage: showing calls the draw slot with mode 1 at once, hiding calls it with
// mode 0. The overlay is made hidden and after paint_all, so a_show causes its first draw. Its
// visible child gets its own erase call.
TEST_F(AreaTest, OverlaysDrawAndEraseThemselvesAtOnce) {
  TestArea* bg = make("bg", root, {0, 0, ROOT_W, ROOT_H}, 7, A_OPAQUE);
  paint_all();
  TestArea* o = make("o", root, {20, 20, 10, 10}, -1, A_OVERLAY, false);
  TestArea* oc = make("oc", o, {1, 1, 3, 3}, -1);
  a_show(o);
  EXPECT_FALSE(a_repaint_pending());
  EXPECT_EQ(o->draws, 1);
  a_hide(o);
  EXPECT_FALSE(a_repaint_pending());
  EXPECT_EQ(o->erases, 1);
  EXPECT_EQ(oc->erases, 1);
  EXPECT_EQ(bg->draws, 1);  // nothing behind was painted
  // While damage waits, an overlay turns into damage like any area.
  a_damage_all(bg);
  // The draw count stays at 1 because the overlay now waits for the flush, like the damage already
  // there.
  a_show(o);
  EXPECT_EQ(o->draws, 1);
  a_drop_damage();
}

// An opaque area owns all its pixels, so a move can copy them. The move finishes its own
// repainting and leaves nothing for a flush.
TEST_F(AreaTest, MovingAnOpaqueAreaScrollsItsPixels) {
  TestArea* bg = make("bg", root, {0, 0, ROOT_W, ROOT_H}, 7);
  TestArea* a = make("a", root, {20, 20, 30, 30}, 12, A_OPAQUE);
  paint_all();
  int draws = a->draws;
  a_move(a, 60, 30);
  EXPECT_FALSE(a_repaint_pending());
  EXPECT_EQ(a->draws, draws);  // moved, not repainted
  EXPECT_EQ(px(65, 35), 12);
  // The far corner of the new place, 60 + 29 and 30 + 29, shows that the whole area was copied.
  EXPECT_EQ(px(89, 59), 12);
  EXPECT_EQ(px(25, 25), 7);  // the old place shows what was behind
  EXPECT_EQ(px(55, 35), 7);
  // The vacated place needs at least one more paint of bg, and how many it takes is left open.
  EXPECT_GE(bg->draws, 2);
}

// Without A_OPAQUE the pixels may belong to what lies behind, so they are not copied and the area
// draws again. It moves from columns 20-49 to 30-59, so x = 25 lies only in the old place and x =
// 55 only in the new one.
TEST_F(AreaTest, MovingOtherAreasRepaintsBothPlaces) {
  TestArea* bg = make("bg", root, {0, 0, ROOT_W, ROOT_H}, 7, A_OPAQUE);
  TestArea* a = make("a", root, {20, 20, 30, 30}, 12);
  paint_all();
  a_move(a, 30, 20);
  EXPECT_FALSE(a_repaint_pending());
  EXPECT_EQ(a->draws, 2);
  EXPECT_EQ(px(25, 25), 7);
  EXPECT_EQ(px(55, 25), 12);
  (void)bg;
}

TEST_F(AreaTest, ShapeWhilePendingOrUndisplayedOnlyDamagesOrStores) {
  TestArea* a = make("a", root, {20, 20, 30, 30}, 12);
  paint_all();
  Rect other = {0, 0, 5, 5};
  // Without a parent the area is not displayed, so a_shape just stores the rect.
  Area* lone = a_create(&Area_class, nullptr, &other);
  Rect moved = {3, 3, 5, 5};
  a_shape(lone, &moved);
  EXPECT_EQ(lone->rect.x, 3);
  EXPECT_FALSE(a_repaint_pending());
  o_free(lone);

  // Damage elsewhere makes the move wait. The bounds join the old place (20 to 49), the new one
  // (60 to 89) and the tiny rect (100 to 101): 20 to 101 is 82 wide.
  Rect tiny = {100, 100, 2, 2};
  a_damage(root, &tiny);
  a_move(a, 60, 60);
  Rect b;
  ASSERT_TRUE(a_damage_bounds(&b));
  EXPECT_EQ((std::vector<int>{b.x, b.y, b.w, b.h}), (std::vector<int>{20, 20, 82, 82}));
  a_drop_damage();

  // An open area must keep its shape until it is closed, and a_shape stops instead of moving it.
  ASSERT_TRUE(a_open(a));
  Rect r = {0, 0, 1, 1};
  EXPECT_THROW(a_shape(a, &r), GbStop);
  a_close(a);
}

// The two overlap from 40 to 59. Only a gains visible pixels there, so b is not painted again, and
// raising an area that is already in front costs no paint.
TEST_F(AreaTest, UpFrontRepaintsOnlyWhatBecomesVisible) {
  TestArea* a = make("a", root, {20, 20, 40, 40}, 12, A_OPAQUE);
  TestArea* b = make("b", root, {40, 40, 40, 40}, 4, A_OPAQUE);
  paint_all();
  EXPECT_EQ(px(45, 45), 4);
  a_up_front(a);
  EXPECT_EQ(root->children, a);
  EXPECT_EQ(px(45, 45), 12);
  EXPECT_EQ(a->draws, 2);
  EXPECT_EQ(b->draws, 1);
  a_up_front(a);  // already frontmost
  EXPECT_EQ(a->draws, 2);
}

// a_freeze saves the rect and hides the area without damage, so moves in between stay quiet.
// a_thaw compares the rects: 20 to 29 and 50 to 59 across, 20 to 29 and 40 to 49 up, join to 40 by
// 30.
TEST_F(AreaTest, FreezeMoveThawDamagesTheUnionOfBothRects) {
  TestArea* a = make("a", root, {20, 20, 10, 10}, 12);
  paint_all();
  AreaFreeze saved;
  a_freeze(a, &saved);
  EXPECT_TRUE(a->flags & A_HIDDEN);
  EXPECT_FALSE(a_repaint_pending());
  a_move(a, 50, 40);
  EXPECT_FALSE(a_repaint_pending());
  a_thaw(a, &saved, 0);
  Rect b;
  ASSERT_TRUE(a_damage_bounds(&b));
  EXPECT_EQ((std::vector<int>{b.x, b.y, b.w, b.h}), (std::vector<int>{20, 20, 40, 30}));
  a_flush_damage();
  EXPECT_EQ(px(55, 45), 12);

  // Unchanged rect: the explicit rect (flag 1) or the whole area (flag 2).
  a_freeze(a, &saved);
  // The rect is in the area's own frame. The area is now at (50, 40), so it comes out at (51, 42).
  saved.explicit_rect = {1, 2, 3, 4};
  a_thaw(a, &saved, 1);
  ASSERT_TRUE(a_damage_bounds(&b));
  EXPECT_EQ((std::vector<int>{b.x, b.y, b.w, b.h}), (std::vector<int>{51, 42, 3, 4}));
  a_drop_damage();
  a_freeze(a, &saved);
  a_thaw(a, &saved, 2);
  ASSERT_TRUE(a_damage_bounds(&b));
  EXPECT_EQ((std::vector<int>{b.x, b.y, b.w, b.h}), (std::vector<int>{50, 40, 10, 10}));
  a_drop_damage();
  // Hidden before the freeze: the thaw leaves it hidden.
  a_hide(a);
  a_drop_damage();
  a_freeze(a, &saved);
  // Flag 2 asks for the whole area, but the saved hidden state takes precedence.
  a_thaw(a, &saved, 2);
  EXPECT_TRUE(a->flags & A_HIDDEN);
  EXPECT_FALSE(a_repaint_pending());
}

// Damage far away is enough to hold back a_fill_rect, which adds its rect, (22, 23) on the root,
// to the damage instead of painting.
TEST_F(AreaTest, DrawingWhileARepaintIsPendingOnlyDamages) {
  TestArea* a = make("a", root, {20, 20, 30, 30}, -1);
  paint_all();
  Rect tiny = {150, 100, 1, 1};
  a_damage(root, &tiny);
  Rect r = {2, 3, 4, 5};
  a_fill_rect(a, &r, pen_colour(9));
  EXPECT_EQ(px(23, 24), 0);
  Rect b;
  ASSERT_TRUE(a_damage_bounds(&b));
  EXPECT_EQ(b.x, 22);
  EXPECT_EQ(b.y, 23);
  // The flush calls the draw slot and does not replay the fill. This area paints nothing with
  // colour -1, so the fill is made again.
  a_flush_damage();
  a_fill_rect(a, &r, pen_colour(9));
  EXPECT_EQ(px(23, 24), 9);
  a_invert(a);
  EXPECT_EQ(px(23, 24), 9 ^ 15);  // foreground 0 XOR background 15
}

TEST_F(AreaTest, WithoutMemoryADrawStaysDamageUntilTheNextFlush) {
  TestArea* a = make("a", root, {20, 20, 30, 30}, 12);
  paint_all();
  // Fill the heap, the reserve too, with no new arenas to be had.
  mem_test_arena_limit(mem_arena_count());
  int old = mem_set_level(1);
  std::vector<void*> filler;
  // Each size is taken until none is left and then halved, so that small gaps between blocks are
  // used up too.
  for (unsigned size = 4096; size >= 8; size /= 2)
    while (void* p = mem_alloc(size, "filler")) filler.push_back(p);
  mem_set_level(old);
  // With no memory the draw slot is not called. The request is kept as damage instead of being
  // lost.
  a_draw(a);
  EXPECT_EQ(a->draws, 1);
  EXPECT_TRUE(a_repaint_pending());
  // The memory goes back and the limit is reset before the flush, which would otherwise fail in
  // the same way.
  for (void* p : filler) mem_free(p);
  mem_test_arena_limit(-1);
  a_flush_damage();
  EXPECT_EQ(a->draws, 2);
  EXPECT_FALSE(a_repaint_pending());
}

// c1 is visible, and c2 is hidden and appended behind it, so the copy must keep both the order and
// each child's own state. Only the top of the copy is forced hidden, and the highlight is not
// carried over.
TEST_F(AreaTest, CloneCopiesTheSubtreeHidden) {
  TestArea* a = make("a", root, {20, 20, 30, 30}, 12, A_OPAQUE);
  TestArea* c1 = make("c1", a, {1, 1, 5, 5}, 1);
  TestArea* c2 = make("c2", nullptr, {7, 7, 5, 5}, 2, 0, false);
  a_append(c2, a);
  a_high(a, 1);
  auto* copy = static_cast<Area*>(o_copy(a));
  ASSERT_NE(copy, nullptr);
  // The copy joins the original's parent as the frontmost child, so TearDown frees it with the
  // root.
  EXPECT_EQ(root->children, copy);
  EXPECT_EQ(copy->flags & (A_HIDDEN | A_HIGHLIGHTED | A_OPAQUE), A_HIDDEN | A_OPAQUE);
  EXPECT_TRUE(r_equal(&copy->rect, &a->rect));
  ASSERT_NE(copy->children, nullptr);
  Area* k1 = copy->children;
  Area* k2 = static_cast<Area*>(k1->next);
  ASSERT_NE(k2, nullptr);
  EXPECT_TRUE(r_equal(&k1->rect, &c1->rect));
  EXPECT_FALSE(k1->flags & A_HIDDEN);
  EXPECT_TRUE(r_equal(&k2->rect, &c2->rect));
  EXPECT_TRUE(k2->flags & A_HIDDEN);
  EXPECT_EQ(k1->parent, copy);
}

TEST_F(AreaTest, PaintingIntoABitmapTakesTheSourceRect) {
  TestArea* a = make("a", root, {20, 20, 40, 40}, 3, A_OPAQUE);
  make("c", a, {10, 10, 10, 10}, 12, A_OPAQUE);
  Bitmap* bm = b_create(BM_16, 30, 30);
  ASSERT_NE(bm, nullptr);
  Rect tiny = {150, 100, 1, 1};
  a_damage(root, &tiny);  // pending damage is set aside
  Rect source = {5, 5, 30, 30};
  // The source corner (5, 5) lands on bitmap pixel (0, 0). The child covers 10 to 19 in the area
  // and so 5 to 14 in the bitmap: 14 is its last pixel and 15 is the parent's again.
  ASSERT_TRUE(a_to_bitmap(a, bm, &source));
  EXPECT_EQ(b_get_pixel(bm, 0, 0), 3);
  EXPECT_EQ(b_get_pixel(bm, 6, 6), 12);  // the child at (10, 10) of the area
  EXPECT_EQ(b_get_pixel(bm, 14, 14), 12);
  EXPECT_EQ(b_get_pixel(bm, 15, 15), 3);
  EXPECT_EQ(b_get_pixel(bm, 29, 29), 3);
  EXPECT_TRUE(a_repaint_pending());
  // paint_all was never called here, so the screen still holds the clear colour.
  EXPECT_EQ(px(25, 25), 0);  // nothing on the screen
  a_drop_damage();
  b_free(bm);
}

// Bitmap rects count y from the bottom, device rects from the top. In a height of 30 the top is 30
// - 3 - 5 = 22 and the bottom 30 - 3 = 27.
TEST_F(AreaTest, DeviceRectsOfABitmap) {
  Bitmap* bm = b_create(BM_2, 40, 30);
  ASSERT_NE(bm, nullptr);
  Rect r = {2, 3, 10, 5};
  RECT d;
  rect_to_device(bm, &r, &d);
  EXPECT_EQ((std::vector<int>{d.left, d.top, d.right, d.bottom}),
            (std::vector<int>{2, 22, 12, 27}));
  Rect back;
  device_to_rect(bm, &d, &back);
  EXPECT_TRUE(r_equal(&back, &r));
  b_free(bm);
}

// Mixes the cases tested singly above: an opaque window with a plain and an opaque child, and a
// plain area over it. inner starts at (-20, -20), outside its parent, and has A_UNCLIPPED, so its
// paint is not held to the parent's rect.
TEST_F(AreaTest, GoldenPictureOfNestedOpaqueAndPlainAreas) {
  make("bg", root, {0, 0, ROOT_W, ROOT_H}, 8, A_OPAQUE);
  TestArea* win = make("win", root, {20, 15, 120, 100}, 15, A_OPAQUE);
  make("plain", win, {10, 10, 60, 40}, 10);
  make("front", win, {50, 30, 50, 50}, 4, A_OPAQUE);
  TestArea* over = make("over", root, {110, 70, 70, 60}, 12);
  make("inner", over, {-20, -20, 40, 40}, 14, A_UNCLIPPED);
  paint_all();
  RECT r = {0, 0, ROOT_W, ROOT_H};
  GoldenResult g = golden_compare_screen(VYR_FIXTURES "/golden/area_paint_order.png", &r);
  EXPECT_TRUE(g.ok) << g.message;
}

}  // namespace
