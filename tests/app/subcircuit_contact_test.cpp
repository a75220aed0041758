// Removing a subcircuit's connector that an instance has wired asks first;
// one that no instance wires goes without a question.
#include <gtest/gtest.h>

#include "app/editing/element_edit.h"
#include "tests/app/subcircuit_fixture.h"

namespace {

MacroContact* first_contact(MacroFace* face) {
  for (MacroContact* c : face->contacts)
    if (c) return c;
  return nullptr;
}

}  // namespace

TEST_F(SubcircuitTest, AConnectorWiredInAnInstanceGoesOnlyWhenTheUserAgrees) {
  chain();
  select_only({r1});
  MacroFace* face = make_macro(ws, "SWAP", MACRO_REPLACE, 0);
  ASSERT_NE(face, nullptr);
  MacroContact* c = first_contact(face);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(contact_wired_in_instance(c), 1);
  ASSERT_NE(app_services.confirm_contact_removal, nullptr);
  struct Case {
    int answer;
    int allowed;
  } cases[] = {{MSG_ANSWER_NO, 0}, {MSG_ANSWER_YES, 1}};
  for (Case k : cases) {
    shown_messages().clear();
    answer_for_questions = k.answer;
    EXPECT_EQ(app_services.confirm_contact_removal(c), k.allowed);
    ASSERT_EQ(shown_messages().size(), 1u);
    EXPECT_EQ(shown_messages()[0], 322);
  }
  // Dropped outside every window it goes back unless the user agrees.
  answer_for_questions = MSG_ANSWER_NO;
  EXPECT_EQ(may_remove(c, nullptr), 0);
  answer_for_questions = MSG_ANSWER_YES;
  EXPECT_EQ(may_remove(c, nullptr), 1);
}

TEST_F(SubcircuitTest, AConnectorNoInstanceWiresGoesWithoutAQuestion) {
  chain();
  select_only({r1});
  MacroFace* face = make_macro(ws, "COPY", MACRO_COPY, 0);
  ASSERT_NE(face, nullptr);
  MacroContact* c = first_contact(face);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(contact_wired_in_instance(c), 0);
  EXPECT_EQ(contact_wired_in_instance(r1), 0);  // no connector at all
  shown_messages().clear();
  EXPECT_EQ(confirm_contact_removal(c), 1);
  EXPECT_TRUE(shown_messages().empty());
}
