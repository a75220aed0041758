// Drawing wires by hand: terminal to terminal, onto a wire (a junction),
// picking a wire up and dropping it on empty space, and what wiring tells a
// run in progress.
#include <gtest/gtest.h>

#include "app/wires/hand_wiring.h"
#include "platform/harness/harness_input.h"
#include "tests/app/editing_fixture.h"
#include "tests/app/wire_fixture.h"

namespace {

// The element that scope_hook reports as an instrument. It is null except in the test that sets
// it, and TearDown clears it so that no later test compares against an element that is gone.
Element* scope = nullptr;
// The answer is the instrument's index plus one, so index 2 gives 3 and 0 is left to mean no
// instrument.
int scope_hook(Element* e) { return e == scope ? 3 : 0; }  // index 2: an oscilloscope

class HandWiringTest : public EditingTest {
 protected:
  // The run flag goes down before the base teardown, which therefore already finds no analysis
  // active.
  void TearDown() override {
    scope = nullptr;
    analysis_active = 0;
    EditingTest::TearDown();
  }
  // Presses on the terminal and releases at (x, y).
  void wire_to(Terminal* from, int x, int y) {
    int fx, fy;
    point_of(from, &fx, &fy);
    drag(fx, fy, x, y);
  }
  // Aims at the exact point of the target terminal. Passing the same terminal twice gives a press
  // and a release on one spot.
  void wire_between(Terminal* from, Terminal* to) {
    int x, y;
    point_of(to, &x, &y);
    wire_to(from, x, y);
  }
  // Follows the wire to its opposite end and returns the element owning that terminal, or null
  // when nothing is wired.
  static Element* far_element(Terminal* t) {
    return t->wire ? terminal_element(other_wire_end(t->wire, t)) : nullptr;
  }
};

TEST_F(HandWiringTest, ReleasingOnAnotherTerminalJoinsThem) {
  Component* a = placed(KIND_RESISTOR, 4, 60);
  Component* b = placed(KIND_RESISTOR, 150, 60);
  // Cleared after placing the parts, so the checks below see the effect of the wiring alone.
  set_circuit_modified(0);
  resets = 0;
  wire_between(term(a, 1), term(b, 0));
  ASSERT_NE(term(a, 1)->wire, nullptr);
  EXPECT_EQ(term(a, 1)->wire, term(b, 0)->wire);
  expect_path_joins_ends(term(a, 1)->wire);
  EXPECT_EQ(circuit_modified(), 1);
  EXPECT_EQ(resets, 1);  // changed for the simulator
  expect_screen_consistent();
}

TEST_F(HandWiringTest, ReleasingOnAWireMakesAJunctionWiredTowardTheStart) {
  Component* a = placed(KIND_RESISTOR, 4, 60);
  Component* b = placed(KIND_RESISTOR, 150, 60);
  WireRec* w = join(term(a, 1), term(b, 0));
  ASSERT_NE(w, nullptr);
  Component* c = placed(KIND_RESISTOR, 80, 100, 1);
  // The bottom terminal is looked up by its side, so the test does not depend on which index it
  // has once the part is placed.
  Terminal* low = term(c, 0)->side == SIDE_BOTTOM ? term(c, 0) : term(c, 1);
  int wx0, wy, wx1, wy1;
  terminal_point(term(a, 1), &wx0, &wy);
  terminal_point(term(b, 0), &wx1, &wy1);
  // Both ends must be at one height, or the point between them need not lie on the wire.
  ASSERT_EQ(wy, wy1);
  // The drop is 7 right of the middle: with ends at x 40 and 150 it would be (40 + 150) / 2 + 7 =
  // 102.
  wire_to(low, (wx0 + wx1) / 2 + 7, wy);
  ASSERT_NE(low->wire, nullptr);
  Element* k = far_element(low);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(get_component_kind(k), KIND_CONNECTOR);
  // Its terminal facing the start is the top one.
  EXPECT_EQ(other_wire_end(low->wire, low)->side, SIDE_TOP);
  // The old wire was split at the junction.
  EXPECT_EQ(far_element(term(a, 1)), k);
  EXPECT_EQ(far_element(term(b, 0)), k);
  expect_path_joins_ends(low->wire);
  expect_screen_consistent();
}

TEST_F(HandWiringTest, DroppingAPickedUpWireOnEmptySpaceDeletesIt) {
  Component* a = placed(KIND_RESISTOR, 4, 60);
  Component* b = placed(KIND_RESISTOR, 150, 60);
  join(term(a, 1), term(b, 0));
  // The press lands on a terminal that already has a wire, so it picks up that end instead of
  // starting a new wire. Both terminals must end up free, not just the one pressed.
  wire_to(term(b, 0), 100, 130);
  EXPECT_EQ(term(a, 1)->wire, nullptr);
  EXPECT_EQ(term(b, 0)->wire, nullptr);
  expect_screen_consistent();
}

TEST_F(HandWiringTest, DroppingAPickedUpWireBackReroutesTheSameConnection) {
  Component* a = placed(KIND_RESISTOR, 4, 60);
  Component* b = placed(KIND_RESISTOR, 150, 60);
  join(term(a, 1), term(b, 0));
  resets = 0;
  wire_between(term(b, 0), term(b, 0));
  EXPECT_EQ(far_element(term(a, 1)), b);
  // The same two terminals are joined as before, so the simulator must not be told of a change.
  EXPECT_EQ(resets, 0);
  expect_screen_consistent();
}

TEST_F(HandWiringTest, WiringToAnEndThatDoesNotLoadLeavesARunAlone) {
  Component* a = placed(KIND_RESISTOR, 4, 60);
  Component* meter = placed(KIND_VOLTMETER, 150, 60);
  Component* probe = placed(KIND_RESISTOR, 150, 110);
  Component* other = placed(KIND_RESISTOR, 4, 110);
  // Set before the hook is installed, because with a null scope the hook would answer 3 for a null
  // element.
  scope = probe;
  app_services.is_instrument = scope_hook;
  // A run in progress that edits restart.
  opt_concurrent = 1;
  // No analysis really runs here: these globals stand in for one, and the effect of wiring is read
  // back from SimState.
  analysis_active = 1;
  SimState = SIMSTATE_RUNNING;
  struct Case {
    Terminal *from, *to;
    int restarts;
  } cases[] = {
      {term(a, 1), term(meter, 0), 0},  // a voltmeter part
      {term(other, 1), term(probe, 0), 0},  // what the hook calls an oscilloscope
      {term(a, 0), term(other, 0), 1},  // two parts
  };
  for (const Case& c : cases) {
    // Set again for each case, since a restart requested by one wire would otherwise still show at
    // the next.
    SimState = SIMSTATE_RUNNING;
    wire_between(c.from, c.to);
    EXPECT_EQ(c.from->wire, c.to->wire);
    EXPECT_EQ(SimState, c.restarts ? SIMSTATE_RESTART : SIMSTATE_RUNNING);
  }
  EXPECT_EQ(element_does_not_load(meter), 1);
  EXPECT_EQ(element_does_not_load(a), 0);
  EXPECT_EQ(element_does_not_load(nullptr), 1);
}

TEST_F(HandWiringTest, WithAltAPressOnATerminalMovesTheElement) {
  Component* a = placed(KIND_RESISTOR, 4, 60);
  Component* b = placed(KIND_RESISTOR, 150, 60);
  join(term(a, 1), term(b, 0));
  harness_key_down(VK_MENU);
  // The key press is pumped through before the drag begins, so Alt already counts as down when the
  // mouse button goes down on the terminal.
  harness_pump();
  int x, y;
  point_of(term(b, 0), &x, &y);
  drag(x, y, x, y + 30);
  harness_key_up(VK_MENU);
  harness_pump();
  // The part started at y 60 and was dragged by 30. Its wire has to follow, still joined to the
  // other resistor.
  EXPECT_EQ(b->rect.y, 90);
  EXPECT_EQ(far_element(term(b, 0)), a);
  expect_path_joins_ends(term(b, 0)->wire);
  expect_screen_consistent();
}

}  // namespace
