// The restriction flags on the parts bins: 0x40 hides the first library
// (the second bin opens), 0x80 every other bin (the first library opens),
// both hide them all; the Window menu's services count and open the bins.
#include <gtest/gtest.h>

#include "app/options/circuit_options.h"
#include "tests/app/bins_fixture.h"

namespace {

// Which bins are open (by number) and whether any bin window shows.
std::vector<int> open_bins() {
  std::vector<int> out;
  for (int i = 0; i < PARTS_BIN_COUNT; i++) {
    Area* w = app_services.parts_bin_window(i);
    if (w && !(w->flags & A_HIDDEN)) out.push_back(i);
  }
  return out;
}

TEST_F(BinsTest, RestrictionFlagsHideTheirBinsAndOpenAnAllowedOne) {
  ASSERT_NE(app_services.parts_bin_count, nullptr);
  EXPECT_EQ(app_services.parts_bin_count(), PARTS_BIN_COUNT);
  app_services.open_parts_bin(0);  // the first library alone
  EXPECT_EQ(open_bins(), std::vector<int>{0});
  struct Step {
    int32_t flags;
    std::vector<int> open;
  } steps[] = {
      {RESTRICT_FIRST_LIBRARY, {1}},  // its bin closes, the second opens
      {RESTRICT_OTHER_BINS, {0}},  // the second closes, the first opens
      {RESTRICT_FIRST_LIBRARY | RESTRICT_OTHER_BINS, {}},
      {0, {1}},  // lifted: the second bin opens again
      {0, {1}},  // nothing changes while one is open
  };
  for (const Step& s : steps) {
    apply_restrictions(s.flags);
    EXPECT_EQ(open_bins(), s.open) << s.flags;
    const int open_buttons = int(s.open.size());
    int pressed = 0;
    for (int i = 0; i < PARTS_BIN_COUNT; i++) pressed += (button(i)->flags & BIN_OPEN) != 0;
    EXPECT_EQ(pressed, open_buttons) << s.flags;
  }
  app_services.open_parts_bin(5);
  EXPECT_EQ(open_bins(), std::vector<int>{5});
  EXPECT_EQ(app_services.parts_bin_window(PARTS_BIN_COUNT), nullptr);
}

}  // namespace
