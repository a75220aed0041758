// The look of toolkit-drawn buttons with and without the 3-D colours: lit
// top and left edges, shaded bottom and right ones, and an on look that
// swaps them and goes again when the button turns off.
#include "tests/gprim/area_test_util.h"

#include "gprim/button/button.h"
#include "gprim/dialog/box_colours.h"

namespace {

class ButtonLook : public AreaTest {
 protected:
  void TearDown() override {
    tk_box_colours = BoxColours{};
    AreaTest::TearDown();
  }
  // The pixels of the top, left, bottom and right edges and the inside.
  std::vector<int> look() const {
    return {px(30, 39), px(20, 35), px(30, 20), px(59, 35), px(30, 30)};
  }
};

TEST_F(ButtonLook, ThreeDEdgesAndAnOnLookThatSwapsThem) {
  tk_box_colours.light = 15;
  tk_box_colours.dark = 8;
  make("under", root, Rect{10, 10, 80, 60}, 7);
  Rect r{20, 20, 40, 20};
  Button* b = button_create(&Button_class, root, &r, 1);
  ASSERT_NE(b, nullptr);
  a_show(b);
  paint_all();
  EXPECT_EQ(look(), (std::vector<int>{15, 15, 8, 8, 7}));
  EXPECT_EQ(button_select(b), 1);
  std::vector<int> on = look();
  EXPECT_EQ(on[0], 8);  // pressed in: the lit edges shaded and the other way round
  EXPECT_EQ(on[2], 15);
  EXPECT_NE(on[4], 7);  // the inside inverted
  EXPECT_EQ(button_off(b), 1);
  EXPECT_EQ(look(), (std::vector<int>{15, 15, 8, 8, 7}));
}

TEST_F(ButtonLook, WithoutThreeDColoursAFramedButtonInvertsItsInside) {
  tk_box_colours.light = 15;  // one colour alone is no 3-D look
  make("under", root, Rect{10, 10, 80, 60}, 7);
  Rect r{20, 20, 40, 20};
  Button* b = button_create(&Button_class, root, &r, 1);
  a_show(b);
  paint_all();
  std::vector<int> off = look();
  EXPECT_EQ(off[0], off[2]);  // one outline colour all round
  EXPECT_NE(off[0], 7);
  EXPECT_EQ(off[4], 7);
  button_select(b);
  EXPECT_EQ(look()[0], off[0]);  // the outline stays
  EXPECT_NE(look()[4], 7);
  EXPECT_EQ(px(21, 30), 7);  // inset by 2: the pixel inside the outline stays
  button_off(b);
  EXPECT_EQ(look(), off);
}

}  // namespace
