// Making subcircuits from a selection (copy, move, replace), instances and
// their windows, and the refusals.
#include <gtest/gtest.h>

#include "tests/app/subcircuit_fixture.h"

namespace {

int element_test(Area* a) { return is_element(a); }
int icon_test(Area* a) { return is_macro_icon(a); }
int contact_test(Area* a) { return is_macro_contact_element(a); }

// Counts the terminals of an element that carry a wire; children of other kinds are skipped.
int wired_terminals(Element* e) {
  int n = 0;
  for (Area* a = e->children; a; a = static_cast<Area*>(a->next))
    if (is_terminal(a) && static_cast<Terminal*>(a)->wire) n++;
  return n;
}

}  // namespace

TEST_F(SubcircuitTest, CopyLeavesTheCircuitAndMakesContactsForTheCrossingWires) {
  chain();
  const int before = count_of(ws, element_test);
  select_only({r1});
  // The blanks and quotes around the name are stripped before it is stored, so the lookup below
  // uses plain AMP.
  MacroFace* face = make_macro(ws, " \"AMP\" ", MACRO_COPY, 0);
  ASSERT_NE(face, nullptr);
  EXPECT_STREQ(face->name, "AMP");
  EXPECT_EQ(find_macro("AMP"), face);
  EXPECT_EQ(count_of(ws, element_test), before);
  // R1 keeps its wires to R0 and R2, which shows that the copy did not take them over.
  EXPECT_EQ(wired_terminals(r1), 2);
  // The copy of R1 and one contact per crossing wire, each wired to it.
  EXPECT_EQ(count_of(face, contact_test), 2);
  // One copied resistor plus two contacts makes three elements.
  EXPECT_EQ(count_of(face, element_test), 3);
  int sides = 0;
  // A slot in use has a nonzero side, so the count over all slots must agree with the number of
  // contacts.
  for (int i = 0; i < MACRO_SLOTS; i++) sides += face->entries[i].side != 0;
  EXPECT_EQ(sides, 2);
  for (MacroContact* c : face->contacts)
    if (c) {
      EXPECT_EQ(wired_terminals(c), 1);
    }
  // The definition is held by one instance outside the circuit.
  EXPECT_EQ(face->instance_count, 1);
  EXPECT_EQ(first_instance_in(ws), nullptr);
}

// Both modes take R1 and R2 out of the circuit; they differ in whether an instance takes over the
// wires that crossed the border.
TEST_F(SubcircuitTest, MoveTakesThePartsOutAndReplacePutsAWiredInstanceInTheirPlace) {
  struct Case {
    int mode;
    int instances_in_circuit;
  };
  for (Case c : {Case{MACRO_MOVE, 0}, Case{MACRO_REPLACE, 1}}) {
    SCOPED_TRACE(c.mode);
    chain();
    const int before = count_of(ws, element_test);
    select_only({r1, r2});
    // The names differ because the definition of the first pass outlives clear_workspace, being
    // held by an instance outside the circuit.
    const char* name = c.mode == MACRO_MOVE ? "MOVED" : "SWAP";
    MacroFace* face = make_macro(ws, name, c.mode, 0);
    ASSERT_NE(face, nullptr);
    // Two resistors leave, and replace adds one instance: before - 2 for move, before - 1 for
    // replace.
    EXPECT_EQ(count_of(ws, element_test), before - 2 + c.instances_in_circuit);
    EXPECT_EQ(count_of(ws, icon_test), c.instances_in_circuit);
    // R1-R0 and R2-ground cross the border; R1-R2 stays inside.
    EXPECT_EQ(count_of(face, contact_test), 2);
    if (MacroIcon* icon = first_instance_in(ws)) {
      EXPECT_EQ(icon->face, face);
      EXPECT_EQ(wired_terminals(icon), 2);
      // R0 has one wire to the battery and one to R1. With replace the second now ends at the
      // instance, so both remain; with move it went away with R1.
      EXPECT_EQ(wired_terminals(r0), 2);
    } else {
      EXPECT_EQ(wired_terminals(r0), 1);
    }
    clear_workspace();
  }
}

// Follows one definition through its whole life: a copied instance joins it, its single window
// passes from one instance to the other, and it dies with the last instance.
TEST_F(SubcircuitTest, TwoInstancesShareOneWindowShowingOneAtATime) {
  chain();
  select_only({r1});
  MacroFace* face = make_macro(ws, "ONE", MACRO_REPLACE, 0);
  ASSERT_NE(face, nullptr);
  MacroIcon* a = first_instance_in(ws);
  ASSERT_NE(a, nullptr);
  auto* b = static_cast<MacroIcon*>(o_copy(a));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->face, face);
  // A new instance goes to the head of the definition's list, in front of a.
  EXPECT_EQ(face->first_instance, b);
  EXPECT_EQ(face->instance_count, 3);  // the holder, a and b
  open_macro_window(a);
  EXPECT_EQ(face->shown, a);
  EXPECT_FALSE(face->frame->flags & A_HIDDEN);
  open_macro_window(b);
  // Opening b takes the window over from a without a close in between; shown names the instance it
  // currently stands for.
  EXPECT_EQ(face->shown, b);
  EXPECT_FALSE(face->frame->flags & A_HIDDEN);
  close_macro_window(face);
  EXPECT_EQ(face->shown, nullptr);
  // Closing only hides the frame, so the definition and its instances live on.
  EXPECT_TRUE(face->frame->flags & A_HIDDEN);
  // Deleting the instances leaves the definition while one instance stays;
  // the last one takes it with it.
  o_free(b);
  EXPECT_EQ(face->instance_count, 2);
  // Frees a along with the other parts, which brings the count from 2 down to 1.
  clear_workspace();
  EXPECT_EQ(face->instance_count, 1);
  EXPECT_EQ(definition_count(), 1);
  // After b and a are gone the head of the list is the holder outside the circuit. Freeing it
  // destroys the definition too, so face must not be read from here on; the checks below go
  // through the root area and the name lookup.
  o_free(face->first_instance);
  EXPECT_EQ(definition_count(), 0);
  EXPECT_EQ(find_macro("ONE"), nullptr);
}

TEST_F(SubcircuitTest, ASubcircuitCannotContainItself) {
  chain();
  select_only({r1});
  MacroFace* inner = make_macro(ws, "IN", MACRO_REPLACE, 0);
  ASSERT_NE(inner, nullptr);
  MacroIcon* icon = first_instance_in(ws);
  ASSERT_NE(icon, nullptr);
  // The selection includes an instance of IN, so a new IN built from it would hold itself.
  select_only({icon, r2});
  shown_messages().clear();
  EXPECT_EQ(make_macro(ws, "IN", MACRO_REPLACE, 0), nullptr);
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(shown_messages()[0], 184);
  // The refusal comes before the old definition is touched, so the name still leads to it.
  EXPECT_EQ(find_macro("IN"), inner);
  // Another name nests it.
  MacroFace* outer = make_macro(ws, "OUT", MACRO_REPLACE, 0);
  ASSERT_NE(outer, nullptr);
  // The container is the first argument, and the relation holds in one direction only.
  EXPECT_TRUE(macro_contains(outer, inner));
  EXPECT_FALSE(macro_contains(inner, outer));
}

TEST_F(SubcircuitTest, NothingSelectedAndAnExistingNameAsk) {
  chain();
  deselect_all(ws);
  EXPECT_EQ(make_macro(ws, "X", MACRO_COPY, 1), nullptr);
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(shown_messages()[0], 181);
  select_only({r1});
  ASSERT_NE(make_macro(ws, "X", MACRO_COPY, 1), nullptr);
  shown_messages().clear();
  answer_for_questions = MSG_ANSWER_NO;
  // Answering no gives a null result and keeps the existing X.
  EXPECT_EQ(make_macro(ws, "X", MACRO_COPY, 1), nullptr);
  ASSERT_EQ(shown_messages().size(), 1u);
  EXPECT_EQ(shown_messages()[0], 193);
  answer_for_questions = MSG_ANSWER_YES;
  MacroFace* again = make_macro(ws, "X", MACRO_COPY, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(find_macro("X"), again);
  // Answering yes replaces the old X; a count of 2 would mean that both were kept.
  EXPECT_EQ(definition_count(), 1);
}

// 129 wires cross the border: refused with a message before anything
// changes (no contact can be made for the 129th).
TEST_F(SubcircuitTest, MoreThan128CrossingWiresAreRefusedBeforeAnythingChanges) {
  // The first pass fills all 128 slots and must succeed; the second has one wire more and must
  // fail.
  for (int extra : {0, 1}) {
    SCOPED_TRACE(extra);
    std::vector<Component*> inside;
    const int n = MACRO_SLOTS + extra;
    for (int i = 0; i < n; i++) {
      // Sixteen resistors to a row, 30 apart: the 129th (i = 128) stands in row 8 at y = 260,
      // still clear of the outer block that starts at 400.
      Component* in = placed(KIND_RESISTOR, 20 + (i % 16) * 40, 20 + (i / 16) * 30);
      Component* out = placed(KIND_RESISTOR, 20 + (i % 16) * 40, 400 + (i / 16) * 30);
      ASSERT_TRUE(in && out);
      WireRec* w = new_wire(0, "test");
      // Only terminal 0 of each pair is joined, so every selected resistor brings exactly one
      // crossing wire.
      attach_wire(w, find_terminal(in, 0), find_terminal(out, 0));
      inside.push_back(in);
    }
    deselect_all(ws);
    for (Component* c : inside) select_element(c, 1);
    shown_messages().clear();
    const int before = count_of(ws, element_test);
    MacroFace* face = make_macro(ws, extra ? "BIG" : "FULL", MACRO_MOVE, 0);
    if (extra) {
      EXPECT_EQ(face, nullptr);
      ASSERT_EQ(shown_messages().size(), 1u);
      EXPECT_EQ(shown_messages()[0], 685);
      // A move takes parts out of the workspace, so an unchanged count shows that the refusal came
      // before the first part was moved.
      EXPECT_EQ(count_of(ws, element_test), before);
      // The one definition is FULL from the first pass, which clear_workspace leaves alive.
      EXPECT_EQ(definition_count(), 1);
    } else {
      ASSERT_NE(face, nullptr);
      EXPECT_EQ(count_of(face, contact_test), MACRO_SLOTS);
    }
    clear_workspace();
  }
}
