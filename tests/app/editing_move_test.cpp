// Moving a part with its wires following, rotating it, selecting with a
// band and deleting (with the stray connectors a deletion leaves), the
// arrow-key nudge, and cut, copy and paste through the clipboard.
#include <gtest/gtest.h>

#include "app/editing/clipboard_edit.h"
#include "gprim/clip/clip.h"
#include "tests/app/editing_fixture.h"
#include "tests/app/wire_fixture.h"

namespace {

class MoveTest : public EditingTest {
 protected:
  Component *a = nullptr, *b = nullptr;
  WireRec* w = nullptr;
  // Wires the right end of a to the left end of b, leaving the outer terminals free. Placing and
  // joining mark the circuit as modified, so the flag is cleared to let a test see its own change
  // alone.
  void joined_pair() {
    a = placed(KIND_RESISTOR, 4, 60);
    b = placed(KIND_RESISTOR, 150, 60);
    w = join(term(a, 1), term(b, 0));
    ASSERT_NE(w, nullptr);
    set_circuit_modified(0);
  }
  // Gives the element at the other end of the wire, or null for an unwired terminal. Tests ask
  // this instead of keeping a wire pointer, since an edit may replace the wire record.
  static Element* far_element(Terminal* t) {
    return t->wire ? terminal_element(other_wire_end(t->wire, t)) : nullptr;
  }
};

TEST_F(MoveTest, AMovedPartTakesItsWiresAlong) {
  joined_pair();
  // The press is 18 right and 8 up from b's corner at (150, 60), so it takes hold of b. The
  // pointer moves by (0, 40), which puts the corner at y 100.
  drag(168, 68, 168, 108);
  EXPECT_EQ(b->rect.x, 150);
  EXPECT_EQ(b->rect.y, 100);
  ASSERT_NE(term(b, 0)->wire, nullptr);
  EXPECT_EQ(far_element(term(b, 0)), a);
  expect_path_joins_ends(term(b, 0)->wire);
  EXPECT_TRUE(is_selected(b));
  EXPECT_EQ(circuit_modified(), 1);
  expect_screen_consistent();
}

TEST_F(MoveTest, AMoveWithAltDetachesAndReroutesTheWires) {
  joined_pair();
  // The move is (-8, -48), taking b from (150, 60) to (142, 12).
  drag(168, 68, 160, 20, MOD_ALT);
  EXPECT_EQ(b->rect.x, 142);
  EXPECT_EQ(b->rect.y, 12);
  ASSERT_NE(term(b, 0)->wire, nullptr);
  EXPECT_EQ(far_element(term(b, 0)), a);
  expect_path_joins_ends(term(b, 0)->wire);
  expect_screen_consistent();
}

TEST_F(MoveTest, MovingOffEveryWindowGoesBackUnlessItMayBeRemoved) {
  joined_pair();
  // Out of the root: no window takes it, no shelf: it stays.
  drag(168, 68, 400, 400);
  // A drop that no window accepts has to restore the part completely: its parent, its position and
  // its wire to a.
  EXPECT_EQ(b->parent, ws);
  EXPECT_EQ(b->rect.x, 150);
  EXPECT_EQ(far_element(term(b, 0)), a);
  expect_path_joins_ends(term(b, 0)->wire);
  expect_screen_consistent();
}

TEST_F(MoveTest, RotatingTurnsThePartAndKeepsItsWires) {
  joined_pair();
  int before = b->rotation;
  // Turns the part it is given without looking at the selection, unlike rotate_selection below.
  rotate_component(b);
  EXPECT_NE(b->rotation, before);
  EXPECT_EQ(far_element(term(b, 0)), a);
  expect_path_joins_ends(term(b, 0)->wire);
  // Nothing selected: message 45.
  deselect_all(ws);
  rotate_selection(ws);
  // back() on an empty vector is undefined, so the test has to stop here if no message came.
  ASSERT_FALSE(shown_messages().empty());
  EXPECT_EQ(shown_messages().back(), 45);
  select_element(a, 1);
  rotate_selection(ws);
  EXPECT_NE(a->rotation, 0);
  expect_screen_consistent();
}

TEST_F(MoveTest, ArrowKeysNudgeTheSelection) {
  joined_pair();
  select_element(b, 1);
  Event key{};
  key.type = E_KEY;
  key.detail = 0x126;  // up
  // The key goes straight to the workspace's handler, without a pointer position or a tracking
  // loop. The result 1 means the key was used.
  EXPECT_EQ(workspace_event(ws, &key), 1);
  key.detail = 0x125;  // left
  workspace_event(ws, &key);
  // One unit for each key: left takes x from 150 to 149, and up takes y from 60 to 61, as y grows
  // upwards. The unselected a stays where it is.
  EXPECT_EQ(b->rect.x, 149);
  EXPECT_EQ(b->rect.y, 61);
  EXPECT_EQ(a->rect.x, 4);
  expect_path_joins_ends(term(b, 0)->wire);
  expect_screen_consistent();
}

TEST_F(MoveTest, ABandSelectsAndDeleteRemovesTheSelection) {
  joined_pair();
  Component* c = placed(KIND_RESISTOR, 60, 110);
  // The motion and release are queued before the press, because the press starts the loop that
  // reads them. The band runs from (2, 50) to (100, 90): a lies in it, b starts at x 150 and c at
  // y 110.
  add_input(E_MOTION, 100, 90);
  add_input(E_LEFT_UP, 100, 90);
  press(2, 50);
  EXPECT_TRUE(is_selected(a));
  EXPECT_FALSE(is_selected(b));
  EXPECT_FALSE(is_selected(c));
  EXPECT_EQ(delete_selection(ws, 0, 0), 1);
  EXPECT_EQ(element_count(), 2);
  // The wire went with a, and the terminal that stays behind no longer points to it.
  EXPECT_EQ(term(b, 0)->wire, nullptr);
  // Nothing selected now: message 45 and nothing happens.
  EXPECT_EQ(delete_selection(ws, 0, 0), 0);
  EXPECT_EQ(shown_messages().back(), 45);
  expect_screen_consistent();
}

TEST_F(MoveTest, DeletingLeavesNoStraightThroughConnector) {
  a = placed(KIND_RESISTOR, 4, 60);
  b = placed(KIND_RESISTOR, 150, 60);
  Component* k = placed(KIND_CONNECTOR, 90, 61);
  // Turned by one step so that its terminals lie one above the other and one of them faces the
  // connector below.
  Component* c = placed(KIND_RESISTOR, 80, 110, 1);
  join(term(a, 1), term(k, 3));
  join(term(k, 1), term(b, 0));
  Terminal* up = term(k, 0);
  // Which terminal number ends up at the bottom depends on the rotation, so it is found by its
  // side.
  Terminal* ct = term(c, 1)->side == SIDE_BOTTOM ? term(c, 1) : term(c, 0);
  join(up, ct);
  ASSERT_EQ(element_count(), 4);
  select_element(c, 1);
  EXPECT_EQ(delete_selection(ws, 0, 0), 1);
  // The connector was left with a straight pass-through: it went, and a
  // and b are joined directly.
  EXPECT_EQ(element_count(), 2);
  EXPECT_EQ(far_element(term(a, 1)), b);
  expect_screen_consistent();
}

TEST_F(MoveTest, DraggingTheSelectionMovesTheGroupAndReroutesWiresLeavingIt) {
  joined_pair();
  Component* c = placed(KIND_RESISTOR, 60, 110);
  Component* d = placed(KIND_RESISTOR, 130, 110);
  join(term(c, 1), term(d, 0));
  // Of the wires in play, c to d lies inside the selection and moves as a whole, while d to b has
  // one end that stays and needs a new route.
  join(term(d, 1), term(b, 1));
  select_element(c, 1);
  select_element(d, 1);
  // The press takes hold of c, but as c is part of the selection, d moves by the same (0, 10).
  drag(78, 118, 78, 128);
  EXPECT_EQ(c->rect.y, 120);
  EXPECT_EQ(d->rect.y, 120);
  EXPECT_EQ(far_element(term(c, 1)), d);
  EXPECT_EQ(far_element(term(d, 1)), b);
  expect_path_joins_ends(term(c, 1)->wire);
  expect_path_joins_ends(term(d, 1)->wire);
  expect_screen_consistent();
}

class ClipTest : public MoveTest {
 protected:
  void SetUp() override {
    MoveTest::SetUp();
    clip_init("VyrTestElements");
  }
  void TearDown() override {
    // The clipboard outlives the workspace, so it is emptied here to keep the copied parts from
    // reaching the next test.
    clip_empty();
    MoveTest::TearDown();
  }
  // Finds pasted parts by leaving out those already known. They come in the order of the
  // workspace's child list, so callers must not assume which copy belongs to which original.
  std::vector<Component*> others(std::initializer_list<Element*> known) {
    std::vector<Component*> out;
    for (Area* x = ws->children; x; x = static_cast<Area*>(x->next))
      if (is_component(x) && std::find(known.begin(), known.end(), x) == known.end())
        out.push_back(static_cast<Component*>(x));
    return out;
  }
};

TEST_F(ClipTest, PastingTwicePutsTheSecondCopyEightUnitsLower) {
  joined_pair();
  select_element(a, 1);
  select_element(b, 1);
  ASSERT_EQ(clipboard_copy(ws), 1);
  clipboard_paste(ws);
  auto first = others({a, b});
  ASSERT_EQ(first.size(), 2u);
  // Pasting moves the selection from the originals to the copies.
  for (Component* c : first) EXPECT_TRUE(is_selected(c));
  EXPECT_FALSE(is_selected(a));
  // The copies keep the wire between them.
  Element* x = first[0];
  Element* y = first[1];
  // Either copy may come first: the copy of a has its wire at terminal 1, the copy of b at
  // terminal 0.
  bool joined = far_element(term(x, 1)) == y || far_element(term(x, 0)) == y;
  EXPECT_TRUE(joined);
  clipboard_paste(ws);
  auto all = others({a, b});
  ASSERT_EQ(all.size(), 4u);
  auto second = others({a, b, first[0], first[1]});
  ASSERT_EQ(second.size(), 2u);
  // The order within a pair is not fixed, so the lower edge of each pair is compared. Smaller y is
  // further down, hence the minus.
  int lowest_first = std::min(first[0]->rect.y, first[1]->rect.y);
  int lowest_second = std::min(second[0]->rect.y, second[1]->rect.y);
  EXPECT_EQ(lowest_second, lowest_first - PASTE_STEP_DOWN);
  expect_screen_consistent();
}

TEST_F(ClipTest, CutRemovesAndPasteBringsBack) {
  joined_pair();
  select_element(b, 1);
  // The last argument makes this a cut: the part goes to the clipboard before it is removed. Plain
  // deletion passes 0.
  EXPECT_EQ(delete_selection(ws, 0, 1), 1);
  EXPECT_EQ(element_count(), 1);
  clipboard_paste(ws);
  EXPECT_EQ(element_count(), 2);
  // The wire to a was not copied along.
  auto pasted = others({a});
  ASSERT_EQ(pasted.size(), 1u);
  // Only wires with both ends among the copied parts are kept, and a was not selected.
  EXPECT_EQ(term(pasted[0], 0)->wire, nullptr);
  expect_screen_consistent();
}

}  // namespace

namespace {

int ammeter_is_instrument(Element* e) { return get_component_kind(e) == KIND_AMMETER ? 1 : 0; }
// Makes every workspace count as a subcircuit definition, so the test's own workspace refuses
// instruments.
int definitions(Area* a) { return is_workspace(a); }
int shelved = 0;
// Takes ownership of the element: it counts the call and frees the element, which must not be used
// afterwards.
void to_shelf(Element* e) {
  shelved++;
  o_free(e);
}

class DropTest : public EditingTest {
 protected:
  Area* shelf = nullptr;
  void SetUp() override {
    EditingTest::SetUp();
    shelved = 0;
    // A plain window across the top 40 units of the root, serving as the bin that parts are
    // dragged out of.
    shelf = make("shelf", root, Rect{0, ROOT_H - 40, ROOT_W, 40}, 7);
    a_show(shelf);
  }
  void TearDown() override {
    // The base TearDown clears many of the services but not this one, so it is reset here.
    app_services.instrument_to_shelf = nullptr;
    EditingTest::TearDown();
  }
};

TEST_F(DropTest, APartDraggedOutOfABinIsPlacedAsACopy) {
  Component* source =
      create_component(&Component_class, shelf, 10, 10, &part_kinds[KIND_RESISTOR], 0);
  ASSERT_NE(source, nullptr);
  a_show(source);
  // The source lies at (10, 10) in the shelf, which is (10, ROOT_H - 30) in the root. The press is
  // therefore 15 right and 8 up inside it.
  drag(25, ROOT_H - 22, 60, 50);
  // The part in the bin stays where it was. What lands in the workspace is a new component,
  // selected and marked as placed.
  EXPECT_EQ(source->parent, shelf);
  ASSERT_EQ(element_count(), 1);
  auto* copy = static_cast<Element*>(static_cast<Area*>(ws->children));
  EXPECT_EQ(get_component_kind(copy), KIND_RESISTOR);
  EXPECT_TRUE(is_selected(copy));
  EXPECT_EQ(copy->flags & E_PLACED, E_PLACED);
  EXPECT_EQ(circuit_modified(), 1);
  expect_screen_consistent();
}

TEST_F(DropTest, AnInstrumentDroppedIntoADefinitionGoesBackToTheShelf) {
  // All three services are needed: the first makes the ammeter an instrument, the second makes the
  // target refuse it, and the third receives what was refused.
  app_services.is_instrument = ammeter_is_instrument;
  app_services.is_subcircuit_definition = definitions;
  app_services.instrument_to_shelf = to_shelf;
  Component* source =
      create_component(&Component_class, shelf, 10, 10, &part_kinds[KIND_AMMETER], 0);
  ASSERT_NE(source, nullptr);
  a_show(source);
  drag(25, ROOT_H - 22, 60, 50);
  // The dropped instrument must not remain in the workspace, and it is handed to the shelf exactly
  // once, as a second call would free it again.
  EXPECT_EQ(element_count(), 0);
  EXPECT_EQ(shelved, 1);
  app_services.is_subcircuit_definition = nullptr;
}

}  // namespace
