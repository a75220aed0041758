// Toolkit popups tracked with injected moves and presses: choosing rows,
// rows that keep the popup open, disabled and hidden rows, a press outside
// that acts on what lies beneath, cascades and a long list that scrolls
// while the button is held over its down mark.
#include "tests/gprim/area_test_util.h"

#include <deque>

#include "gprim/draw/font.h"
#include "gprim/draw/font_file.h"
#include "gprim/popup/area_spin.h"
#include "gprim/popup/popup.h"

namespace {

// Raw events from the test; each read may first run a probe. When the
// script is out, Escape ends the popup (a test that forgot its end).
struct Step {
  Event ev;
  std::function<void()> probe;
};
std::deque<Step>& steps() {
  static std::deque<Step> s;
  return s;
}
int32_t& now_cs() {
  static int32_t t = 0;
  return t;
}
int script_hook(Event* out, int) {
  if (steps().empty()) {
    *out = Event{};
    out->type = E_KEY;
    out->detail = 27;
    return 1;
  }
  Step s = steps().front();
  steps().pop_front();
  if (s.probe) s.probe();
  *out = s.ev;
  now_cs() += 2;
  out->time = now_cs();
  return out->type != E_NULL;
}

Event at(int type, int x, int y) {
  Event e{};
  e.type = int16_t(type);
  e.x = e.root_x = x;
  e.y = e.root_y = y;
  return e;
}

int commands = 0;
void count(MenuSpec*, void*, MenuItem*) { commands++; }
void hide_row(MenuSpec* row, void*, MenuItem*) { row->flags |= MF_ROW_HIDDEN; }

// A list of 20 rows "Row 0" .. "Row 19".
int32_t twenty(MenuSpec* copy, void*, int32_t cookie, int) {
  static char names[20][16];
  snprintf(names[cookie], sizeof names[cookie], "Row %d", int(cookie));
  copy->flags = MK_COMMAND;
  copy->text = names[cookie];
  copy->command = count;
  return cookie + 1 < 20 ? cookie + 1 : 0;
}

MenuSpec row(uint16_t flags, const char* text, MenuRowFn command = nullptr,
             MenuRowFn update = nullptr) {
  return MenuSpec{flags, text, 0, 0, update, command, {nullptr}, nullptr};
}
MenuSpec end_row() { return row(MK_END, nullptr); }

class PopupTest : public AreaTest {
 protected:
  Font* font = nullptr;
  void SetUp() override {
    AreaTest::SetUp();
    FILE* f = fopen(VYR_BINARY_DIR "/data/vyr.fnt", "rb");
    ASSERT_NE(f, nullptr);
    font = f_load(f);
    fclose(f);
    ASSERT_NE(font, nullptr);
    steps().clear();
    commands = 0;
    i_set_hook(script_hook);
  }
  void TearDown() override {
    f_free(font);
    AreaTest::TearDown();
  }
  MenuSpec* popup(MenuSpec* table) {
    return menu_popup(root, 20, 140, MENU_HANG_RIGHT, table, nullptr, 0, font, 0, 40);
  }
  void then(int type, int x, int y, std::function<void()> probe = nullptr) {
    steps().push_back({at(type, x, y), std::move(probe)});
  }
  // The open popups, top first.
  std::vector<Menu*> menus() {
    std::vector<Menu*> out;
    for (Area* a = root->children; a; a = static_cast<Area*>(a->next))
      if (o_is_a(a, &Menu_class)) out.insert(out.begin(), static_cast<Menu*>(a));
    return out;
  }
  // The middle of the shown item of `spec` (by its label) in the root's frame.
  static std::pair<int, int> middle_of(Menu* m, const char* label) {
    for (Area* a = m->children; a; a = static_cast<Area*>(a->next)) {
      auto* item = static_cast<MenuItem*>(a);
      if (a->flags & A_HIDDEN) continue;
      if (label ? item->spec->text && strcmp(item->spec->text, label) == 0
                : menu_kind(item->spec) == MK_SCROLL_DOWN) {
        Rect r;
        a_get_rect(a, a_root(a), &r);
        return {r.x + r.w / 2, r.y + r.h / 2};
      }
    }
    ADD_FAILURE() << "no row " << (label ? label : "down mark");
    return {0, 0};
  }
  // Lays the popup out once to learn where rows are; the positions do not
  // change between openings.
  std::pair<int, int> where(MenuSpec* table, const char* label) {
    Menu* m = menu_layout(root, 20, 140, MENU_HANG_RIGHT, table, nullptr, 0, font, 0, 40, 0);
    EXPECT_NE(m, nullptr);
    auto p = middle_of(m, label);
    o_free(m);
    a_flush_damage();
    return p;
  }
};

TEST_F(PopupTest, ReleasingOnARowChoosesItAndRunsItsCommand) {
  MenuSpec t[] = {row(MK_COMMAND, "Open", count), row(MK_SEPARATOR, nullptr),
                  row(MK_COMMAND, "Save", count), end_row()};
  auto [x, y] = where(t, "Save");
  then(E_MOTION, x, y);
  then(E_LEFT_UP, x, y);
  EXPECT_EQ(popup(t), &t[2]);
  EXPECT_EQ(commands, 1);
  EXPECT_TRUE(menus().empty());
}

TEST_F(PopupTest, APressOutsideClosesAndActsOnWhatLiesBeneath) {
  MenuSpec t[] = {row(MK_COMMAND, "Open", count), end_row()};
  then(E_LEFT_UP, 190, 5);  // the opening press let go outside: stays open
  then(E_LEFT_DOWN, 190, 5, [&] { EXPECT_EQ(menus().size(), 1u); });
  EXPECT_EQ(popup(t), nullptr);
  EXPECT_TRUE(menus().empty());
  Event queued;
  ASSERT_TRUE(unqueue_event(E_LEFT_DOWN, &queued));
  EXPECT_EQ(queued.root_x, 190);
  EXPECT_EQ(commands, 0);
}

TEST_F(PopupTest, StayingRowsRunAndKeepThePopupOpen) {
  MenuSpec t[] = {row(MK_STAY, "Stay", count), row(MK_COMMAND | MF_ROW_KEEP_OPEN, "Keep", count),
                  row(MK_COMMAND, "Gone"), end_row()};
  auto stay = where(t, "Stay"), keep = where(t, "Keep"), gone = where(t, "Gone");
  then(E_LEFT_UP, stay.first, stay.second);
  then(E_LEFT_DOWN, keep.first, keep.second, [&] { EXPECT_EQ(commands, 1); });
  then(E_LEFT_UP, keep.first, keep.second);
  then(E_LEFT_DOWN, gone.first, gone.second, [&] {
    EXPECT_EQ(commands, 2);
    EXPECT_EQ(menus().size(), 1u);
  });
  // A command row without a command is disabled: it ends the popup with
  // itself as the result, and nothing runs.
  then(E_LEFT_UP, gone.first, gone.second);
  EXPECT_EQ(popup(t), &t[2]);
  EXPECT_EQ(commands, 2);
  EXPECT_TRUE(t[2].flags & MF_ROW_DISABLED);
}

TEST_F(PopupTest, HiddenRowsAreLeftOut) {
  MenuSpec t[] = {row(MK_COMMAND, "Shown", count), row(MK_COMMAND, "Hidden", count, hide_row),
                  end_row()};
  Menu* m = menu_layout(root, 20, 140, MENU_HANG_RIGHT, t, nullptr, 0, font, 0, 0, 0);
  ASSERT_NE(m, nullptr);
  int rows = 0;
  for (Area* a = m->children; a; a = static_cast<Area*>(a->next)) rows++;
  EXPECT_EQ(rows, 1);
  o_free(m);
  MenuSpec none[] = {row(MK_COMMAND, "Hidden", count, hide_row), end_row()};
  m = menu_layout(root, 20, 140, MENU_HANG_RIGHT, none, nullptr, 0, font, 0, 0, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->children, nullptr);  // only the frame
  EXPECT_LE(m->rect.h, 8);
  o_free(m);
}

TEST_F(PopupTest, ACascadeOpensOnMotionAndItsRowIsChosen) {
  MenuSpec sub[] = {row(MK_COMMAND, "Inner", count), end_row()};
  MenuSpec t[] = {row(MK_COMMAND, "Outer", count), row(MK_SUBMENU, "More"), end_row()};
  t[1].sub.table = sub;
  auto more = where(t, "More");
  then(E_MOTION, more.first, more.second);
  then(E_NULL, more.first, more.second, [&] {
    auto ms = menus();
    ASSERT_EQ(ms.size(), 2u);
    auto inner = middle_of(ms[1], "Inner");
    steps().push_front({at(E_LEFT_UP, inner.first, inner.second), nullptr});
    steps().push_front({at(E_MOTION, inner.first, inner.second), nullptr});
  });
  MenuSpec* got = popup(t);
  EXPECT_EQ(got, &sub[0]);
  EXPECT_EQ(commands, 1);
  EXPECT_TRUE(menus().empty());
}

TEST_F(PopupTest, ALongListShowsEightRowsAndScrollsOneLinePerTenCentiseconds) {
  MenuSpec t[] = {row(MK_LIST, ""), end_row()};
  t[0].msg = 8;
  t[0].sub.list = twenty;
  auto down = where(t, nullptr);
  int shown = 0, tops = 0;
  then(E_LEFT_DOWN, down.first, down.second, [&] {
    Menu* m = menus().at(0);
    shown = 0;
    for (int i = 0; i < m->list_count; i++) shown += !(m->list[i]->flags & A_HIDDEN);
    EXPECT_EQ(m->list_count, 20);
    EXPECT_NE(m->up_mark, nullptr);
    EXPECT_NE(m->down_mark, nullptr);
  });
  // 100 null events 2 cs apart (200 cs) with the button held.
  for (int i = 0; i < 100; i++) then(E_NULL, down.first, down.second);
  then(E_NULL, down.first, down.second, [&] { tops = menus().at(0)->list_top; });
  then(E_LEFT_UP, down.first, down.second);
  auto last = std::make_pair(0, 0);
  then(E_NULL, 0, 0, [&] { last = middle_of(menus().at(0), "Row 19"); });
  then(E_KEY, 0, 0);
  steps().back().ev.detail = 27;
  EXPECT_EQ(popup(t), nullptr);
  EXPECT_EQ(shown, 8);
  EXPECT_EQ(tops, 12);  // stopped at the last row (20 - 8)
  EXPECT_NE(last.second, 0);  // the last row is shown
}

TEST_F(PopupTest, HeldScrollingIsPacedByTime) {
  MenuSpec t[] = {row(MK_LIST, ""), end_row()};
  t[0].msg = 8;
  t[0].sub.list = twenty;
  auto down = where(t, nullptr);
  int top = -1;
  then(E_LEFT_DOWN, down.first, down.second);  // one line at once
  // 25 null events 2 cs apart: 50 cs, so at most 5 more lines.
  for (int i = 0; i < 25; i++) then(E_NULL, down.first, down.second);
  then(E_NULL, down.first, down.second, [&] { top = menus().at(0)->list_top; });
  EXPECT_EQ(popup(t), nullptr);
  EXPECT_GE(top, 4);
  EXPECT_LE(top, 6);
}

int changes = 0;
void note_change(Spin*) { changes++; }

TEST_F(PopupTest, ASpinsMenuListsItsValuesAndTheChoiceBecomesCurrent) {
  int value = 20;
  Rect r = {60, 60, 40, 14};
  Spin* spin = spin_create(nullptr, root, &r, 2, 2, 0, 100, 10, nullptr, &value, font, 8, SPIN_MENU,
                           nullptr);
  ASSERT_NE(spin, nullptr);
  spin->change = note_change;
  a_show(spin);
  changes = 0;
  then(E_NULL, 0, 0, [&] {
    auto ms = menus();
    ASSERT_EQ(ms.size(), 1u);
    EXPECT_EQ(ms[0]->list_count, 11);  // 0, 10 .. 100
    EXPECT_EQ(ms[0]->list_shown, 11);
    auto p = middle_of(ms[0], "  70 ");
    steps().push_front({at(E_LEFT_UP, p.first, p.second), nullptr});
    steps().push_front({at(E_MOTION, p.first, p.second), nullptr});
  });
  Event press = at(E_LEFT_DOWN, 70, 65);
  e_dispatch(&press, root);
  EXPECT_EQ(value, 70);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(menus().empty());
}

TEST_F(PopupTest, DraggingASpinStepsEveryFiftyPixels) {
  int value = 5;
  Rect r = {60, 60, 40, 14};
  Spin* spin = spin_create(nullptr, root, &r, 2, 2, 0, 10, 1, nullptr, &value, font, 8, 0, nullptr);
  ASSERT_NE(spin, nullptr);
  spin->change = note_change;
  a_show(spin);
  changes = 0;
  spin_options = 0;  // drag mode
  for (int i = 0; i < 9; i++) {
    Event m = at(E_MOTION, 70, 65);
    m.dx = 10;  // 90 pixels: one step, 40 left over
    steps().push_back({m, nullptr});
  }
  then(E_LEFT_UP, 70, 65);
  Event press = at(E_LEFT_DOWN, 70, 65);
  e_dispatch(&press, root);
  EXPECT_EQ(value, 6);
  EXPECT_EQ(changes, 1);
  // A fast motion counts more: 120 pixels at once are 4 x 120, nine steps.
  Event fast = at(E_MOTION, 70, 65);
  fast.dy = -120;
  steps().push_back({fast, nullptr});
  then(E_LEFT_UP, 70, 65);
  changes = 0;
  e_dispatch(&press, root);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(changes, 1);
  spin_set(spin, 42);
  EXPECT_EQ(value, 10);  // clamped
}

}  // namespace
