// The menu bar's enabling rules E, C, P, K and F over a table of circuit
// states: selections with and without instruments, a pending password, a
// focused text control, the clipboard's contents and the restriction bits.
#include <gtest/gtest.h>

#include "app/circuit/display_settings.h"
#include "app/menus/menu_rules.h"
#include "app/options/circuit_options.h"

namespace {

// The baseline for the table: a selected part is of one kind with a private model, two parameters
// and one terminal, and the clipboard is filled. Each row then changes just the flags it is about.
// With selected at 0 the kind and model flags go off as well, but paste stays on because the
// clipboard does not depend on the selection.
MenuState parts(int selected, int focus = MF_WORKSPACE) {
  MenuState s{};
  s.focus = focus;
  s.selected = selected;
  s.components_of_one_kind = selected > 0;
  s.kind_params = 2;
  s.kind_terminals = 1;
  s.any_private_model = selected > 0;
  s.clipboard_elements = 1;
  return s;
}

// The numbers after the state fill the ten expected fields in declaration order, so a new field
// must be added to each row at the same place. They are compared for equality, so a rule has to
// yield 1, not just something nonzero.
struct Case {
  const char* name;
  MenuState state;
  int cut, copy, del, paste, rotate, subcircuit;
  int label, model, values, faults;
};

// Works on its own copy of the state and returns it, which lets a row be built inside the
// initializer. The change is a plain function pointer, so the lambdas cannot capture anything.
MenuState with(MenuState s, void (*change)(MenuState&)) {
  change(s);
  return s;
}

TEST(MenuRules, EveryCircuitItemFollowsItsRuleInEachState) {
  const Case cases[] = {
      {"one part", parts(1), 1, 1, 1, 1, 1, 1, 1, 0, 1, 1},
      {"two parts of a kind", parts(2), 1, 1, 1, 1, 1, 1, 0, 0, 1, 1},
      {"nothing selected", parts(0), 0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {"a part and an instrument", with(parts(2), [](MenuState& s) { s.instrument_selected = 1; }),
       0, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {"password pending", with(parts(1), [](MenuState& s) { s.password_pending = 1; }), 0, 0, 0, 0,
       1, 1, 1, 0, 1, 1},
      {"password pending, text focused",
       with(parts(1),
            [](MenuState& s) {
              // The row "text control allows" turns cut, copy, delete and paste on with these two
              // text flags. Here they stay 0, so the pending password outranks the text control.
              s.password_pending = 1;
              s.text_focus = s.text_allows = 1;
            }),
       0, 0, 0, 0, 1, 1, 1, 0, 1, 1},
      {"text control allows",
       with(parts(0), [](MenuState& s) { s.text_focus = s.text_allows = 1; }), 1, 1, 1, 1, 0, 0, 0,
       0, 0, 0},
      {"text control refuses", with(parts(1), [](MenuState& s) { s.text_focus = 1; }), 0, 0, 0, 0,
       1, 1, 1, 0, 1, 1},
      {"clipboard empty", with(parts(1), [](MenuState& s) { s.clipboard_elements = 0; }), 1, 1, 1,
       0, 1, 1, 1, 0, 1, 1},
      {"top line", parts(1, MF_TOP_LINE), 0, 0, 0, 0, 0, 0, 1, 0, 1, 1},
      {"first library", parts(1, MF_FIRST_LIBRARY), 1, 1, 1, 1, 0, 0, 1, 0, 1, 1},
      {"other library", parts(1, MF_OTHER_LIBRARY), 0, 1, 0, 0, 0, 0, 1, 0, 1, 1},
      {"no program window", parts(1, MF_NONE), 0, 0, 0, 0, 0, 0, 1, 0, 1, 1},
      {"named models",
       with(parts(2),
            [](MenuState& s) {
              // Two parts with named models turn the model item on and, with no private model
              // left, the values item off. The label item stays off because more than one part is
              // selected.
              s.all_named_model = 1;
              s.any_private_model = 0;
            }),
       1, 1, 1, 1, 1, 1, 0, 1, 0, 1},
      {"values hidden",
       with(parts(1),
            [](MenuState& s) {
              // The named flag is set so that the model column's 0 cannot be put down to its
              // absence, as it could in "one part".
              s.restrictions = RESTRICT_HIDE_VALUES;
              s.all_named_model = 1;
            }),
       1, 1, 1, 1, 1, 1, 1, 0, 0, 1},
      {"faults hidden", with(parts(1), [](MenuState& s) { s.restrictions = RESTRICT_HIDE_FAULTS; }),
       1, 1, 1, 1, 1, 1, 1, 0, 1, 0},
      {"mixed kinds", with(parts(2), [](MenuState& s) { s.components_of_one_kind = 0; }), 1, 1, 1,
       1, 1, 1, 0, 0, 0, 0},
      {"kind without terminals", with(parts(1), [](MenuState& s) { s.kind_terminals = 0; }), 1, 1,
       1, 1, 1, 1, 1, 0, 1, 0},
      {"one parameter, named",
       with(parts(1),
            [](MenuState& s) {
              // Against "named models" the model item drops from 1 to 0 with a single parameter,
              // while the label item is on because one part is selected.
              s.kind_params = 1;
              s.all_named_model = 1;
              s.any_private_model = 0;
            }),
       1, 1, 1, 1, 1, 1, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MenuState& s = c.state;
    // One rule serves three items and may answer differently for each: in "other library" copy is
    // on while cut and delete are off.
    EXPECT_EQ(rule_e(s, RI_CUT), c.cut);
    EXPECT_EQ(rule_e(s, RI_COPY), c.copy);
    EXPECT_EQ(rule_e(s, RI_DELETE), c.del);
    EXPECT_EQ(rule_p(s), c.paste);
    EXPECT_EQ(rule_c(s, RI_ROTATE), c.rotate);
    EXPECT_EQ(rule_c(s, RI_SUBCIRCUIT), c.subcircuit);
    EXPECT_EQ(rule_k(s, 1), c.label);
    EXPECT_EQ(rule_k(s, 2), c.model);
    EXPECT_EQ(rule_k(s, 4), c.values);
    EXPECT_EQ(rule_f(s), c.faults);
  }
}

TEST(MenuRules, PasswordBitKeepsTheEditItemsOffWithoutAsking) {
  // The flags are a global, so they are set by hand here and put back to 0 below. Each restriction
  // is asked about by its own bit, which is why the password bit leaves the faults bit allowed.
  restriction_flags = RESTRICT_PASSWORD;
  EXPECT_TRUE(restriction_password_pending());
  EXPECT_FALSE(restriction_allows(RESTRICT_PASSWORD));
  EXPECT_TRUE(restriction_allows(RESTRICT_HIDE_FAULTS));
  restriction_flags = 0;
  EXPECT_FALSE(restriction_password_pending());
}

}  // namespace
