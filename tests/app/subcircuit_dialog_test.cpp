// The Create-subcircuit dialog: without a selection only message 181; the
// three ways offered only once a name is typed; each button makes the
// subcircuit its way; Cancel makes none.
#include <gtest/gtest.h>

#include "app/circuit/component.h"
#include "app/editing/selection.h"
#include "app/subcircuit/macro.h"
#include "app/workspace/workspace.h"
#include "tests/app/dialogs_fixture.h"

namespace {

// Gives each test a shown workspace holding one placed resistor, r1, as the only part that can be
// selected.
class MakeSubcircuitDialog : public DialogTest {
 protected:
  WorkSpace* work = nullptr;
  Component* r1 = nullptr;
  void SetUp() override {
    DialogTest::SetUp();
    app_install_services();
    workspace_install_services();
    Rect r{0, 0, 600, 400};
    work = static_cast<WorkSpace*>(create_vyr_wnd(&WorkSpace_class, a_root_area(), &r));
    ASSERT_NE(work, nullptr);
    a_show(work);
    r1 = create_component(&Component_class, work, 200, 200, &part_kinds[KIND_RESISTOR], 0);
    ASSERT_NE(r1, nullptr);
    r1->flags |= E_PLACED;
    update_element_bounds(r1);
    a_show(r1);
  }
  void TearDown() override {
    // Definition windows are children of the root area and not of the workspace, so they are
    // looked for here and freed separately.
    for (Area* a = a_root_area()->children; a;) {
      Area* next = static_cast<Area*>(a->next);
      if (macro_face_in(a)) o_free(a);
      a = next;
    }
    if (work) o_free(work);
    DialogTest::TearDown();
  }
  int count_in(Area* window, int (*test)(Area*)) {
    int n = 0;
    for (Area* a = window->children; a; a = static_cast<Area*>(a->next)) n += test(a) != 0;
    return n;
  }
};

int component_test(Area* a) { return is_component(a); }
int icon_test(Area* a) { return is_macro_icon(a); }

TEST_F(MakeSubcircuitDialog, NothingSelectedShowsItsMessageOnly) {
  deselect_all(work);
  make_macro_dialog(work);
  EXPECT_EQ(message_numbers(), std::vector<int>{181});
  EXPECT_EQ(dlog_running(), nullptr);
}

TEST_F(MakeSubcircuitDialog, EachButtonMakesItsWayAndCancelMakesNone) {
  struct Case {
    int button;
    const char* name;
    int parts_left;
    int instances;
  } cases[] = {
      {MAKE_MACRO_CANCEL, "NONE", 1, 0},
      {MAKE_MACRO_COPY, "COPIED", 1, 0},
      {MAKE_MACRO_REPLACE, "SWAP", 0, 1},
  };
  // The order matters: cancel and copy leave r1 in the circuit for the next pass, while replace
  // takes it out and so has to come last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select_element(r1, 1);
    bool offered_empty = true, offered_named = false;
    // The step is queued before the dialog opens and runs while make_macro_dialog is busy, so it
    // stores what it saw in locals that are checked after the call returns.
    script({[&] {
      // One enabled button is enough to fail the unnamed case, while the named case needs all
      // three.
      offered_empty =
          enabled(MAKE_MACRO_COPY) || enabled(MAKE_MACRO_MOVE) || enabled(MAKE_MACRO_REPLACE);
      set_text(MAKE_MACRO_NAME, c.name);
      offered_named =
          enabled(MAKE_MACRO_COPY) && enabled(MAKE_MACRO_MOVE) && enabled(MAKE_MACRO_REPLACE);
      press(c.button);
    }});
    make_macro_dialog(work);
    EXPECT_FALSE(offered_empty);
    EXPECT_TRUE(offered_named);
    EXPECT_EQ(find_macro(c.name) != nullptr, c.button != MAKE_MACRO_CANCEL);
    EXPECT_EQ(count_in(work, component_test), c.parts_left);
    EXPECT_EQ(count_in(work, icon_test), c.instances);
    // With no part left r1 is no longer in the workspace, and another pass would select a
    // component that is gone.
    if (c.parts_left == 0) break;
  }
}

}  // namespace
