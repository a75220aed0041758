// The parts bins: the eleven bins and their buttons, one bin open at a
// time, the window place remembered, and every kind in its bin.
#include <gtest/gtest.h>

#include "tests/app/bins_fixture.h"

namespace {

TEST_F(BinsTest, ElevenBinsWithTheSecondOpenAtStart) {
  int n = 0;
  for (Library* l = get_first_library(); l; l = l->next_bin) n++;
  EXPECT_EQ(n, PARTS_BIN_COUNT);
  for (int i = 0; i < PARTS_BIN_COUNT; i++) {
    Window* w = win_of(bin_by_number(i));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(msg(PARTS_BIN_TITLE_FIRST + i), w->title);
    EXPECT_EQ(!(w->flags & A_HIDDEN), i == 1) << i;
    EXPECT_EQ((button(i)->flags & BIN_OPEN) != 0, i == 1) << i;
  }
  EXPECT_EQ(open_bin_of(get_parts_bin_list()), button(1));
  // The open button is drawn pressed: its pressed picture and the dark
  // edge on the top left.
  PartsBin* b = button(1);
  std::vector<int> open_px = painted(b);
  close_bin(b);
  std::vector<int> closed_px = painted(b);
  EXPECT_NE(open_px, closed_px);
  open_bin(b);
  EXPECT_EQ(painted(b), open_px);
}

TEST_F(BinsTest, ButtonGapsFollowTheTable) {
  // 18 units before the second button, 6 before the eighth.
  EXPECT_EQ(button(0)->rect.x, 2);
  EXPECT_EQ(button(1)->rect.x, button(0)->rect.x + button(0)->rect.w + 18 + 2);
  EXPECT_EQ(button(2)->rect.x, button(1)->rect.x + button(1)->rect.w + 2);
  EXPECT_EQ(button(7)->rect.x, button(6)->rect.x + button(6)->rect.w + 6 + 2);
  EXPECT_EQ(button(1)->rect.y, 1);
}

TEST_F(BinsTest, PressingSwitchesBinsAtTheRememberedPlace) {
  Window* second = win_of(bin_by_number(1));
  Rect moved{40, 30, second->rect.w, second->rect.h - 20};
  win_move(second, &moved);
  Rect now = second->rect;
  // The open bin's button: nothing happens.
  press_button(button(1));
  EXPECT_FALSE(second->flags & A_HIDDEN);
  EXPECT_TRUE(r_equal(&second->rect, &now));
  // Another: the open one closes, the new one opens where it stood.
  press_button(button(4));
  Window* fifth = win_of(bin_by_number(4));
  EXPECT_TRUE(second->flags & A_HIDDEN);
  EXPECT_FALSE(button(1)->flags & BIN_OPEN);
  EXPECT_FALSE(fifth->flags & A_HIDDEN);
  EXPECT_TRUE(button(4)->flags & BIN_OPEN);
  EXPECT_TRUE(r_equal(&fifth->rect, &now));
  EXPECT_EQ(open_bin_of(get_parts_bin_list()), button(4));
  // Its close box closes its button.
  fifth->close->close(fifth, nullptr);
  EXPECT_TRUE(fifth->flags & A_HIDDEN);
  EXPECT_EQ(open_bin_of(get_parts_bin_list()), nullptr);
}

TEST_F(BinsTest, EveryKindLandsInTheBinOfItsGroup) {
  int seen[BUILTIN_KIND_COUNT] = {};
  for (int i = 0; i < PARTS_BIN_COUNT; i++)
    for (Area* a = bin_by_number(i)->children; a; a = static_cast<Area*>(a->next)) {
      int kind = get_component_kind(a);
      ASSERT_GE(kind, 0);
      seen[kind]++;
      EXPECT_EQ(i, part_kinds[kind].bin) << "kind " << kind;
    }
  for (int k = 0; k < BUILTIN_KIND_COUNT; k++) EXPECT_EQ(seen[k], 1) << "kind " << k;
  // The ammeter is in the seventh bin.
  bool ammeter = false;
  for (Area* a = bin_by_number(6)->children; a; a = static_cast<Area*>(a->next))
    ammeter |= get_component_kind(a) == KIND_AMMETER;
  EXPECT_TRUE(ammeter);
}

TEST_F(BinsTest, ColumnsStackFromTheTopWithGapsOfThree) {
  Library* l = bin_by_number(1);
  ASSERT_GE(count(l), 3);
  int top = l->rect.h - LIBRARY_GAP;
  int centre = -1;
  for (Area* a = l->children; a; a = static_cast<Area*>(a->next)) {
    auto* e = static_cast<Element*>(a);
    int h = library_element_height(e);
    EXPECT_EQ(e->rect.y + e->rect.h - (e->rect.h - h) / 2, top);
    int c = e->rect.x + e->rect.w / 2;
    if (centre < 0) centre = c;
    EXPECT_NEAR(c, centre, 1);
    top -= h + LIBRARY_GAP;
  }
  // Removing the top element moves every other up by its height plus 3.
  auto* first = static_cast<Element*>(l->children);
  auto* second = static_cast<Element*>(first->next);
  int y = second->rect.y, h = library_element_height(first);
  remove_from_library(l, first);
  EXPECT_EQ(second->rect.y, y + h + LIBRARY_GAP);
  EXPECT_EQ(l->children, second);
}

TEST_F(BinsTest, ServicesAnswerForTheBins) {
  EXPECT_EQ(app_services.first_parts_bin(), get_first_library());
  EXPECT_EQ(app_services.first_library_window(), get_first_library());
  EXPECT_EQ(app_services.parts_bin_by_title(msg(648).c_str(), 0), bin_by_number(2));
  EXPECT_EQ(app_services.parts_bin_by_title("Extension parts", 0), nullptr);
  Area* made = app_services.parts_bin_by_title("Extension parts", 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(bin_by_number(PARTS_BIN_COUNT), made);
  EXPECT_TRUE(app_services.is_parts_bin(made));
  EXPECT_FALSE(app_services.is_parts_bin(get_bin_row()));
}

}  // namespace
