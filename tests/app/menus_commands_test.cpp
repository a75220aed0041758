// The menus' commands on a circuit: the hot keys of key switches and
// adjustable parts, Revert without changes, the commands of other programs
// that only say they are not available, the screen grab of Copy as bitmap,
// and the rows' texts and shortcuts after localising.
#include "tests/app/print_fixture.h"

#include "app/circuit/part_kinds.h"
#include "app/editing/element_edit.h"
#include "app/editing/selection.h"
#include "app/options/circuit_options.h"
#include "app/workspace/workspace.h"
#include "app/files/app_message.h"
#include "app/menus/hot_keys.h"
#include "app/menus/program_menus.h"
#include "app/program/sim_control.h"
#include "gprim/menu/menu.h"
#include "gprim/window/input_translate.h"
#include "gprim/window/window.h"
#include "platform/harness/harness_msgbox.h"

namespace {

std::vector<int> g_said;
int note_message(const AppMessage& m) {
  g_said.push_back(m.number);
  return MSG_ANSWER_NO;
}

// An adjustable part of an extension kind: a key row, a percentage, its step.
constexpr ParamRow adjustable_rows[3] = {{230, 0, 0, 0, 1, 0, CHECK_NONE, PF_KEY},
                                         {231, 0, 0, 0, 1, 0, CHECK_NONE, PF_PERCENT},
                                         {232, 0, 0, 0, 1, 0, CHECK_NONE, PF_PERCENT}};
constexpr int ADJ_KIND = 60;
const ParamBlock adjustable_block = {25 + 8 * 3, 3, adjustable_rows};
const ParamBlock* ext_params(int kind) { return kind == ADJ_KIND ? &adjustable_block : nullptr; }

class MenuCommands : public CircuitWindowTest {
 protected:
  void SetUp() override {
    CircuitWindowTest::SetUp();
    program_msgs = program_table();
    g_said.clear();
    app_message_set_hook(note_message);
    set_ext_kind_params_source(ext_params);
  }
  void TearDown() override {
    set_ext_kind_params_source(nullptr);
    app_message_set_hook(nullptr);
    program_msgs = nullptr;
    CircuitWindowTest::TearDown();
  }
  Component* key_switch(int key) {
    Component* c = valued(KIND_KEY_SWITCH, key);
    return c;
  }
  Component* adjustable(int key, double percent, double step) {
    Component* c = part(KIND_RESISTOR);
    if (!c) return c;
    static PartKind kind;
    kind = *c->kind;
    kind.kind = ADJ_KIND;
    c->kind = &kind;
    ModelRec* m = create_model(ADJ_KIND, nullptr, -1, "");
    EXPECT_NE(m, nullptr);
    if (!m) return c;
    m->values[0] = key;
    m->values[1] = percent;
    m->values[2] = step;
    set_component_model(c, m);
    return c;
  }
};

TEST_F(MenuCommands, KeySwitchesWithTheKeyAllToggle) {
  Component* a1 = key_switch('A');
  Component* a2 = key_switch('A');
  Component* b = key_switch('B');
  EXPECT_EQ(hot_key_in(ws, 'a'), 1);
  EXPECT_EQ(a1->state, 2);
  EXPECT_EQ(a2->state, 2);
  EXPECT_EQ(b->state, 1);
  EXPECT_EQ(hot_key_in(ws, 'A'), 1);
  EXPECT_EQ(a1->state, 1);
  EXPECT_EQ(hot_key_in(ws, 'z'), 0);
}

TEST_F(MenuCommands, AdjustablePartsStepByTheirStepWithinZeroToHundred) {
  struct Row {
    double percent, step;
    int key;
    double after;
  } rows[] = {
      {50, 5, 'a', 45},  // lower by the step
      {50, 5, 'A', 55},  // Shift raises
      {2, 5, 'a', 0},  // clamped at 0
      {98, 5, 'A', 100},  // clamped at 100
      {100, 5, 'A', 100},  // unchanged
      {40.7, 1, 'A', 41},  // the sum truncated
  };
  for (const Row& r : rows) {
    Component* c = adjustable('A', r.percent, r.step);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(hot_key_in(ws, r.key), 1);
    EXPECT_DOUBLE_EQ(c->model->values[1], r.after) << r.percent << " " << char(r.key);
    delete_element(c, 0);
  }
}

TEST_F(MenuCommands, RevertOfAnUnchangedCircuitDoesNothing) {
  set_circuit_modified(0);
  harness_msgbox_clear();
  ASSERT_TRUE(program_menu_run(67));
  EXPECT_TRUE(harness_msgbox_log().empty());
  EXPECT_TRUE(g_said.empty());
}

TEST_F(MenuCommands, OtherProgramsAreNeverStartedOnlyExplained) {
  for (int item : {688, 310}) {
    g_said.clear();
    EXPECT_TRUE(program_menu_enabled(item));
    ASSERT_TRUE(program_menu_run(item));
    EXPECT_EQ(g_said, std::vector<int>{820}) << item;
  }
  EXPECT_FALSE(std::string(program_string(820)).empty());
}

TEST_F(MenuCommands, CopyAsBitmapArmsTheScreenGrab) {
  ASSERT_EQ(ip_grab_state(), 0);
  ASSERT_TRUE(program_menu_run(673));
  EXPECT_EQ(ip_grab_state(), 1);
}

TEST_F(MenuCommands, RowsTakeTheirTextsAndShortcutsFromTheMessages) {
  const MenuGroup* left = nullptr;
  const MenuGroup* right = nullptr;
  program_menu_groups(&left, &right);
  ASSERT_NE(left, nullptr);
  std::vector<std::string> titles;
  for (const MenuGroup* g = left; g->title; ++g) titles.push_back(g->title);
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Circuit", "&Window", "&Help"}));
  EXPECT_EQ(right->title, nullptr);
  MenuSpec* cut = program_menu_row(2);
  ASSERT_NE(cut, nullptr);
  EXPECT_STREQ(cut->text, "Cu&t");
  EXPECT_EQ(cut->key, KEY_CTRL | 'X');
  // The rows that need modules still to come are off.
  EXPECT_FALSE(program_menu_enabled(36));
  EXPECT_FALSE(program_menu_enabled(5));
  EXPECT_TRUE(program_menu_enabled(10));
  EXPECT_TRUE(program_menu_enabled(190));
  // No run: Activate on, Stop and Pause off.
  EXPECT_TRUE(program_menu_enabled(307));
  EXPECT_FALSE(program_menu_enabled(240));
  EXPECT_FALSE(program_menu_enabled(228));
}

}  // namespace

namespace {

// The live state of a focused circuit window: a selection enables the edit
// items until a password is pending; the faults bit turns Faults off.
TEST_F(MenuCommands, PendingPasswordKeepsEditItemsOffWithASelection) {
  Rect r{0, 0, 300, 200};
  Area* w = create_vyr_wnd(&WorkSpace_class, a_root_area(), &r);
  ASSERT_NE(w, nullptr);
  a_show(w);
  focus_set(w);
  Component* c = create_component(&Component_class, w, 20, 20, &part_kinds[KIND_RESISTOR], 0);
  ASSERT_NE(c, nullptr);
  a_show(c);
  select_element(c, 1);
  app_services.faults_dialog = [](Area*) {};
  EXPECT_TRUE(program_menu_enabled(2));
  EXPECT_TRUE(program_menu_enabled(3));
  EXPECT_TRUE(program_menu_enabled(311));
  EXPECT_TRUE(program_menu_enabled(8));
  EXPECT_TRUE(program_menu_enabled(36));
  restriction_flags = RESTRICT_PASSWORD | RESTRICT_HIDE_FAULTS;
  for (int item : {2, 3, 305, 311, 36}) EXPECT_FALSE(program_menu_enabled(item)) << item;
  EXPECT_TRUE(program_menu_enabled(8));  // rotating stays allowed
  restriction_flags = 0;
  app_services.faults_dialog = nullptr;
  focus_set(nullptr);
  o_free(w);
}

}  // namespace

namespace {

// Three bins, the second without a window; the first's title is a bin
// title message with its paired menu text.
Window* g_bins[3] = {};
int g_opened = -1;

TEST_F(MenuCommands, WindowMenuListsBinsWithWindowsAndTheirRestrictions) {
  Rect r{0, 0, 100, 100};
  for (int i : {0, 2}) {
    g_bins[i] = static_cast<Window*>(o_new(&Window_class));
    ASSERT_NE(g_bins[i], nullptr);
    g_bins[i]->flags |= A_HIDDEN;
    g_bins[i]->rect = r;
  }
  g_bins[0]->title = const_cast<char*>("Own subcircuits");
  g_bins[2]->title = const_cast<char*>("Sources");
  app_services.parts_bin_count = [] { return 3; };
  app_services.parts_bin_window = [](int i) -> Area* { return g_bins[i]; };
  app_services.open_parts_bin = [](int i) { g_opened = i; };
  MenuSpec rows[4];
  ASSERT_EQ(program_menu_bins(rows, 4), 2);
  EXPECT_STREQ(rows[0].text, "Own subcircuits");
  EXPECT_STREQ(rows[1].text, "Sources");
  EXPECT_FALSE(rows[0].flags & MF_ROW_DISABLED);
  EXPECT_FALSE(rows[1].flags & MF_ROW_CHECKED);
  g_bins[2]->flags &= ~A_HIDDEN;
  restriction_flags = RESTRICT_FIRST_LIBRARY;
  ASSERT_EQ(program_menu_bins(rows, 4), 2);
  EXPECT_TRUE(rows[0].flags & MF_ROW_DISABLED);
  EXPECT_FALSE(rows[1].flags & MF_ROW_DISABLED);
  EXPECT_TRUE(rows[1].flags & MF_ROW_CHECKED);
  restriction_flags = RESTRICT_OTHER_BINS;
  ASSERT_EQ(program_menu_bins(rows, 4), 2);
  EXPECT_FALSE(rows[0].flags & MF_ROW_DISABLED);
  EXPECT_TRUE(rows[1].flags & MF_ROW_DISABLED);
  restriction_flags = 0;
  rows[1].command(&rows[1], nullptr, nullptr);
  EXPECT_EQ(g_opened, 2);
  app_services.parts_bin_count = nullptr;
  app_services.parts_bin_window = nullptr;
  app_services.open_parts_bin = nullptr;
  EXPECT_EQ(program_menu_bins(rows, 4), 0);
  for (Window*& w : g_bins) {
    if (w) w->title = nullptr;  // the titles are the test's own
    if (w) o_free(w);
    w = nullptr;
  }
}

}  // namespace
