// Placing elements into the workspace (the splice into a wire they land on,
// the refusal of instruments in subcircuit definitions), the workspace's
// mouse handling of wires, and closing the circuit.
#include <gtest/gtest.h>

#include <string>

#include "app/models/model_library.h"
#include "tests/app/editing_fixture.h"
#include "tests/app/wire_fixture.h"

namespace {

Element* the_instrument = nullptr;
int instrument_hook(Element* e) { return e == the_instrument ? 3 : 0; }
int every_area_is_a_definition(Area*) { return 1; }

WireRec* coloured = nullptr;
void colour_hook(WireRec* w) { coloured = w; }

std::string title_set;
void title_hook(const char* t) { title_set = t ? t : ""; }

class PlaceTest : public EditingTest {
 protected:
  void TearDown() override {
    the_instrument = nullptr;
    coloured = nullptr;
    EditingTest::TearDown();
  }
  // Two resistors joined by a straight wire along y = 65.
  WireRec* two_joined(Component** a, Component** b) {
    *a = placed(KIND_RESISTOR, 4, 60);
    *b = placed(KIND_RESISTOR, 150, 60);
    WireRec* w = join(term(*a, 1), term(*b, 0));
    EXPECT_NE(w, nullptr);
    set_circuit_modified(0);
    resets = 0;
    return w;
  }
  // A point on the wire's first run, away from its ends.
  static void middle_of(WireRec* w, int* x, int* y) {
    int x0, y0, x1, y1;
    terminal_point(w->ends[0], &x0, &y0);
    terminal_point(w->ends[1], &x1, &y1);
    *x = (x0 + x1) / 2;
    *y = y0;
  }
};

TEST_F(PlaceTest, APlacedResistorStandsInTheWorkspaceMarkedPlaced) {
  Component* c = loose(KIND_RESISTOR, 40, 40);
  ASSERT_EQ(place_element(c, ws, nullptr), 1);
  EXPECT_EQ(c->parent, ws);
  EXPECT_EQ(c->flags & E_PLACED, E_PLACED);
  EXPECT_FALSE(c->flags & A_HIDDEN);
  EXPECT_EQ(circuit_modified(), 1);
  // A placement that only overlaps a part does not change it for the run.
  EXPECT_EQ(resets, 0);
  Component* d = loose(KIND_RESISTOR, 45, 42);
  EXPECT_EQ(element_overlap(d, ws), 1);
  EXPECT_EQ(place_element(d, ws, nullptr), 1);
  EXPECT_EQ(term(d, 0)->wire, nullptr);
}

TEST_F(PlaceTest, APartDroppedOnAWireIsSplicedIntoIt) {
  Component *a, *b;
  WireRec* w = two_joined(&a, &b);
  int16_t colour = 5;
  recolour_wire(w, colour);
  Component* c = loose(KIND_RESISTOR, 70, 60);
  EXPECT_EQ(element_overlap(c, ws), -1);
  ASSERT_EQ(place_element(c, ws, nullptr), 1);
  // The old wire is replaced by two, from the part's terminals to its ends.
  ASSERT_NE(term(c, 0)->wire, nullptr);
  ASSERT_NE(term(c, 1)->wire, nullptr);
  EXPECT_EQ(terminal_element(other_wire_end(term(c, 0)->wire, term(c, 0))), a);
  EXPECT_EQ(terminal_element(other_wire_end(term(c, 1)->wire, term(c, 1))), b);
  EXPECT_EQ(term(c, 0)->wire->colour, colour);
  expect_path_joins_ends(term(c, 0)->wire);
  // Changed for the simulator: the instruments were reset (no run).
  EXPECT_EQ(resets, 1);
  expect_screen_consistent();
}

TEST_F(PlaceTest, APartThatHasAWireIsNotSpliced) {
  Component *a, *b;
  two_joined(&a, &b);
  Component* c = loose(KIND_RESISTOR, 70, 100);
  Component* d = loose(KIND_RESISTOR, 120, 100);
  ASSERT_EQ(place_element(c, ws, nullptr), 1);
  ASSERT_EQ(place_element(d, ws, nullptr), 1);
  join(term(c, 0), term(d, 1));
  WireRec* own = term(c, 0)->wire;
  ASSERT_NE(own, nullptr);
  // Taken out and dropped on the wire between a and b.
  a_shift(c, root, nullptr);
  a_move(c, 70, 60);
  EXPECT_EQ(splice_into_wire(c, ws), 0);
  EXPECT_EQ(term(c, 0)->wire, own);
  EXPECT_EQ(term(c, 1)->wire, nullptr);
}

TEST_F(PlaceTest, AnInstrumentIsRefusedInASubcircuitDefinition) {
  Component* c = loose(KIND_RESISTOR, 40, 40);
  the_instrument = c;
  app_services.is_instrument = instrument_hook;
  app_services.is_subcircuit_definition = every_area_is_a_definition;
  EXPECT_EQ(place_element(c, ws, nullptr), 0);
  EXPECT_EQ(c->parent, root);
  EXPECT_FALSE(c->flags & E_PLACED);
  // The same element is no instrument: placed.
  the_instrument = nullptr;
  EXPECT_EQ(place_element(c, ws, nullptr), 1);
}

TEST_F(PlaceTest, OneClickOnAWireTogglesItsSelectionTwoAskForItsColour) {
  Component *a, *b;
  WireRec* w = two_joined(&a, &b);
  app_services.choose_wire_colour = colour_hook;
  int x, y;
  middle_of(w, &x, &y);
  add_input(E_LEFT_UP, x, y);
  press(x, y);
  EXPECT_TRUE(wire_is_selected(w));
  add_input(E_LEFT_UP, x, y);
  press(x, y);
  EXPECT_FALSE(wire_is_selected(w));
  EXPECT_EQ(coloured, nullptr);
  EXPECT_EQ(circuit_modified(), 0);
  add_input(E_LEFT_UP, x, y);
  press(x, y, 1);
  EXPECT_EQ(coloured, w);
  EXPECT_EQ(circuit_modified(), 1);
  EXPECT_FALSE(wire_is_selected(w));
  expect_screen_consistent();
}

TEST_F(PlaceTest, DraggingARunOfAWireMovesIt) {
  Component* a = placed(KIND_RESISTOR, 4, 30);
  Component* b = placed(KIND_RESISTOR, 150, 100);
  WireRec* w = join(term(a, 1), term(b, 0));
  ASSERT_NE(w, nullptr);
  // The middle of the first vertical run.
  int x, y;
  terminal_point(w->ends[0], &x, &y);
  int mx = -1, my = -1;
  for (auto* g = w->segments; g; g = static_cast<WireSegment*>(g->next)) {
    if (!dir_horizontal(g->direction) && g->length > 10 && mx < 0) {
      mx = x;
      my = y + dir_dy(g->direction) * g->length / 2;
    }
    x += dir_dx(g->direction) * g->length;
    y += dir_dy(g->direction) * g->length;
  }
  ASSERT_GE(mx, 0) << path_of(w);
  std::string before = path_of(w);
  set_circuit_modified(0);
  drag(mx, my, mx + 10, my);
  EXPECT_NE(path_of(term(a, 1)->wire), before);
  expect_path_joins_ends(term(a, 1)->wire);
  EXPECT_EQ(circuit_modified(), 1);
  expect_screen_consistent();
}

TEST_F(PlaceTest, PressingBesideWiresStretchesASelection) {
  Component* a = placed(KIND_RESISTOR, 20, 20);
  Component* b = placed(KIND_RESISTOR, 120, 20);
  Component* c = placed(KIND_RESISTOR, 20, 100);
  // A left band selects what it meets; everything else is deselected.
  select_element(c, 1);
  add_input(E_MOTION, 80, 50);
  add_input(E_LEFT_UP, 80, 50);
  press(5, 5);
  EXPECT_TRUE(is_selected(a));
  EXPECT_FALSE(is_selected(b));
  EXPECT_FALSE(is_selected(c));
  // A right band toggles.
  add_input(E_MOTION, 190, 50);
  add_input(E_RIGHT_UP, 190, 50);
  press(5, 5, 0, 0, E_RIGHT_DOWN);
  EXPECT_FALSE(is_selected(a));
  EXPECT_TRUE(is_selected(b));
  expect_screen_consistent();
}

class ClearTest : public PlaceTest {
 protected:
  void TearDown() override {
    reset_model_libraries();
    app_services.set_circuit_title = nullptr;
    PlaceTest::TearDown();
  }
};

TEST_F(ClearTest, ClearingAsksAboutSavingAndEmptiesTheWorkspace) {
  app_services.set_circuit_title = title_hook;
  placed(KIND_RESISTOR, 20, 20);
  placed(KIND_RESISTOR, 80, 20);
  set_circuit_modified(1);
  // Cancel keeps everything.
  harness_msgbox_set_default(IDCANCEL);
  EXPECT_EQ(clear_circuit(ws, "Untitled"), 0);
  EXPECT_EQ(element_count(), 2);
  EXPECT_EQ(circuit_modified(), 1);
  // No: the circuit goes without saving.
  harness_msgbox_set_default(IDNO);
  EXPECT_EQ(clear_circuit(ws, "Untitled"), 1);
  EXPECT_EQ(element_count(), 0);
  EXPECT_EQ(circuit_modified(), 0);
  EXPECT_EQ(title_set, "Untitled");
}

TEST_F(ClearTest, YesWithAFailedSaveCancels) {
  placed(KIND_RESISTOR, 20, 20);
  set_circuit_modified(1);
  harness_msgbox_set_default(IDYES);
  // No save function: the save fails.
  EXPECT_EQ(clear_circuit(ws, "x"), 0);
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(circuit_modified(), 1);
}

TEST_F(ClearTest, CancelOnTheModelLibrariesKeepsTheCircuit) {
  placed(KIND_RESISTOR, 20, 20);
  ModelFile* lib = create_model_library("mine", KIND_DIODE);
  ASSERT_NE(lib, nullptr);
  lib->modified = 1;
  lib->in_memory = 0;
  set_circuit_modified(1);
  harness_msgbox_set_default(IDNO);
  answer_for_questions = MSG_ANSWER_CANCEL;
  EXPECT_EQ(clear_circuit(ws, "x"), 0);
  // Nothing was destroyed, and the circuit still counts as modified.
  EXPECT_EQ(element_count(), 1);
  EXPECT_EQ(circuit_modified(), 1);
  answer_for_questions = MSG_ANSWER_NO;
  EXPECT_EQ(clear_circuit(ws, "x"), 1);
  EXPECT_EQ(element_count(), 0);
}

}  // namespace
