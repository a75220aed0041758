// The properties dialog of components and the faults dialog: the pages a
// request offers, values and labels taken through the component's own slot
// with the modified level they mark, every selected part changed, the
// restriction, and faults set, read back and refused.
#include "app/dialogs/component_properties.h"

#include "app/circuit/display_settings.h"
#include "app/dialogs/faults_dialog.h"
#include "app/dialogs/param_dialog.h"
#include "app/editing/selection.h"
#include "tests/app/dialogs_fixture.h"

namespace {

class Properties : public DialogTest {
 protected:
  // OK changes every selected component, so the selection is first reduced to c. The call goes
  // through the class's properties slot, the way the workspace reaches any element's properties.
  void open(Component* c) {
    deselect_all(ws);
    select_element(c, 1);
    e_class(c)->properties(c, PAGES_ALL, ws);
  }
};

// The request is a set of pages, and the answer is the single one to open. For a resistor, values
// win when all pages are asked for and the model page wins over the label. A ground has no values
// and falls back to its label.
TEST_F(Properties, TheRequestOffersTheFittingPage) {
  Component* ground = part(KIND_GROUND);
  Component* resistor = valued(KIND_RESISTOR, 1);
  ASSERT_TRUE(ground && resistor);
  EXPECT_EQ(component_pages(ground, PAGES_ALL), PAGE_LABEL);
  EXPECT_EQ(component_pages(resistor, PAGES_ALL), PAGE_VALUES);
  EXPECT_EQ(component_pages(resistor, PAGE_LABEL), PAGE_LABEL);
  EXPECT_EQ(component_pages(resistor, PAGE_LABEL | PAGE_MODEL), PAGE_MODEL);
}

TEST_F(Properties, ValuesTakenThroughTheSlotMarkTheCircuitForTheSimulator) {
  Component* r = valued(KIND_RESISTOR, 1, 1);  // 1 k
  ASSERT_NE(r, nullptr);
  script({[&] {
    set_text(PARAM_FIELD + 0, "2.2");
    press(DLG_OK);
  }});
  open(r);
  EXPECT_EQ(r->model->values[0], 2.2);
  EXPECT_EQ(r->model->info->prefix[0], 1);
  // The component's value is the stored number times its prefix, 2.2 * 1000. The product may be
  // off in the last bit, hence the comparison with tolerance.
  EXPECT_DOUBLE_EQ(get_component_value(r), 2200);
  // One OK marks the circuit for the simulator exactly once.
  EXPECT_EQ(g_simulation_marks, 1);
  EXPECT_EQ(circuit_modified(), 1);
}

TEST_F(Properties, CancelAndARefusedValueChangeNothing) {
  Component* r = valued(KIND_RESISTOR, 1, 1);
  ASSERT_NE(r, nullptr);
  // The refused -3 leaves the dialog open, so the second step is needed to end it.
  script({[&] {
            set_text(PARAM_FIELD + 0, "-3");
            press(DLG_OK);
          },
          [&] { press(DLG_CANCEL); }});
  open(r);
  EXPECT_EQ(message_numbers(), (std::vector<int>{272}));
  EXPECT_EQ(r->model->values[0], 1);
  EXPECT_EQ(g_simulation_marks, 0);
  EXPECT_EQ(circuit_modified(), 0);
}

TEST_F(Properties, ALabelIsAChangeButNotForTheSimulator) {
  Component* g = part(KIND_GROUND);
  ASSERT_NE(g, nullptr);
  script({[&] { answer_input("\"G1\" ground plane"); }});
  open(g);
  // Without its quotes the text is "G1 ground plane", 15 characters, so the last one is cut off.
  // The spaces stay.
  EXPECT_STREQ(g->label, "G1 ground plan");  // quotes gone, 14 characters
  // The label alters the circuit to be saved but nothing the simulator computes, so just the
  // modified flag is set.
  EXPECT_EQ(g_simulation_marks, 0);
  EXPECT_EQ(circuit_modified(), 1);
}

TEST_F(Properties, EverySelectedComponentTakesTheValues) {
  // The two start with different values and prefixes, so a part that was skipped or only half
  // changed would show.
  Component* a = valued(KIND_CAPACITOR, 1, 0, 20, 20);
  Component* b = valued(KIND_CAPACITOR, 3, 1, 120, 20);
  ASSERT_TRUE(a && b);
  select_element(a, 1);
  select_element(b, 1);
  script({[&] {
    set_text(PARAM_FIELD + 0, "47");
    press(DLG_OK);
  }});
  EXPECT_EQ(component_properties(a, 0, PAGES_ALL, ws), 1);
  EXPECT_EQ(a->model->values[0], 47);
  EXPECT_EQ(b->model->values[0], 47);
  // The prefix has to travel with the number. Had b kept its own prefix 1, the same 47 would mean
  // a thousand times as much there.
  EXPECT_EQ(b->model->info->prefix[0], a->model->info->prefix[0]);
  EXPECT_NE(a->model, b->model);  // each keeps its own values
}

TEST_F(Properties, HiddenValuesAreNotOffered) {
  Component* r = valued(KIND_RESISTOR, 1);
  ASSERT_NE(r, nullptr);
  restriction_flags = RESTRICT_HIDE_VALUES;
  // No script is set, because the request has to end with 0 before a dialog opens.
  EXPECT_EQ(component_properties(r, 0, PAGES_ALL, nullptr), 0);
  EXPECT_EQ(circuit_modified(), 0);
}

class Faults : public DialogTest {
 protected:
  Component* r = nullptr;
  void SetUp() override {
    DialogTest::SetUp();
    // faults_dialog works on the selection of the workspace it is given, so each test starts with
    // this one fault-free resistor selected.
    r = valued(KIND_RESISTOR, 1);
    ASSERT_NE(r, nullptr);
    select_element(r, 1);
  }
};

TEST_F(Faults, AnUnchangedFaultReadsBackAsItWas) {
  // The stored text names a leakage of 1000 ohms between terminals 0 and 1. The dialog splits the
  // resistance into 1 and k and has to put it together again as 1000 on OK.
  set_component_fault(r, "Rl1000L0,1");
  std::string shown, spun;
  bool leakage = false, first = false, second = false;
  script({[&] {
    shown = text_of(FAULT_RESISTANCE);
    // Formats the position the spinner is at now, so the prefix is checked as the user sees it.
    spun = cspin_format(control(FAULT_PREFIX), static_cast<CSpin*>(control(FAULT_PREFIX))->value);
    leakage = static_cast<CCheck*>(control(FAULT_RADIO_LEAKAGE))->state;
    first = static_cast<CCheck*>(control(FAULT_BOX + 0))->state;
    second = static_cast<CCheck*>(control(FAULT_BOX + 1))->state;
    press(DLG_OK);
  }});
  EXPECT_EQ(faults_dialog(ws), 1);
  EXPECT_EQ(shown, "1");
  EXPECT_EQ(spun, "k" + std::string(program_string(341)));
  EXPECT_TRUE(leakage && first && second);
  EXPECT_STREQ(r->fault, "Rl1000L0,1");
  // OK marks the circuit for the simulator even though the fault text came out the same.
  EXPECT_EQ(g_simulation_marks, 1);
}

TEST_F(Faults, AShortAndNoneAreStored) {
  script({[&] {
    tick(FAULT_RADIO_SHORT, true);
    tick(FAULT_BOX + 0, true);
    tick(FAULT_BOX + 1, true);
    press(DLG_OK);
  }});
  EXPECT_EQ(faults_dialog(ws), 1);
  EXPECT_STREQ(r->fault, "S0,1");
  // The dialog now starts from the stored short. The script clears one radio button and sets the
  // other itself, so that just one is on when OK reads them.
  script({[&] {
    tick(FAULT_RADIO_SHORT, false);
    tick(FAULT_RADIO_NONE, true);
    press(DLG_OK);
  }});
  EXPECT_EQ(faults_dialog(ws), 1);
  // No fault is a null pointer, not an empty string.
  EXPECT_EQ(r->fault, nullptr);
}

TEST_F(Faults, TooFewTerminalsOrABadResistanceKeepTheDialogOpen) {
  script({[&] {
            tick(FAULT_RADIO_LEAKAGE, true);
            tick(FAULT_BOX + 0, true);
            press(DLG_OK);  // one terminal for a leakage
          },
          [&] {
            // The dialog keeps its state between refusals: terminal 0 and the leakage are still
            // ticked from the first step, so adding terminal 1 gets past 755 and on to the
            // resistance.
            tick(FAULT_BOX + 1, true);
            set_text(FAULT_RESISTANCE, "many");
            press(DLG_OK);
          },
          [&] {
            set_text(FAULT_RESISTANCE, "0");
            press(DLG_OK);
          },
          [&] { press(DLG_CANCEL); }});
  EXPECT_EQ(faults_dialog(ws), 0);
  // The number of terminals is checked before the resistance. Text that is no number gives 296,
  // and a zero gives 272.
  EXPECT_EQ(message_numbers(), (std::vector<int>{755, 296, 272}));
  EXPECT_EQ(r->fault, nullptr);
  EXPECT_EQ(g_simulation_marks, 0);
}

TEST_F(Faults, AnInvalidStoredFaultIsSaidAndTheDialogStartsEmpty) {
  // A resistor has terminals 0 and 1, so the 2 names one that is not there. set_component_fault
  // stores the text without refusing it; the dialog notices when it reads it.
  set_component_fault(r, "S0,2");
  bool any = true;
  script({[&] {
    any = static_cast<CCheck*>(control(FAULT_BOX + 0))->state ||
          static_cast<CCheck*>(control(FAULT_RADIO_SHORT))->state;
    press(DLG_CANCEL);
  }});
  EXPECT_EQ(faults_dialog(ws), 0);
  EXPECT_FALSE(any);
  ASSERT_EQ(g_dialog_messages.size(), 1u);
  EXPECT_EQ(g_dialog_messages[0].text, "existing faults invalid");
  EXPECT_STREQ(r->fault, "S0,2");  // kept until the user says otherwise
}

TEST_F(Faults, AFaultNamingATerminalAPartLacksIsRefusedForThatPart) {
  // The resistor from SetUp is taken out of the selection, or it would get the fault as well.
  select_element(r, 0);
  Component* ground = part(KIND_GROUND, 150, 20);  // one terminal
  Component* target = valued(KIND_RESISTOR, 1, 0, 250, 20);  // frontmost: the dialog's
  ASSERT_TRUE(ground && target);
  select_element(ground, 1);
  select_element(target, 1);
  script({[&] {
    tick(FAULT_RADIO_OPEN, true);
    // Terminal 1 exists on the resistor but not on the ground, whose one terminal is number 0.
    tick(FAULT_BOX + 1, true);
    press(DLG_OK);
  }});
  // The dialog still reports success when one of the selected parts refuses the fault. The other
  // part gets it, and a single message is shown.
  EXPECT_EQ(faults_dialog(ws), 1);
  EXPECT_STREQ(target->fault, "O1");
  EXPECT_EQ(ground->fault, nullptr);
  EXPECT_EQ(g_dialog_messages.size(), 1u);
}

}  // namespace
