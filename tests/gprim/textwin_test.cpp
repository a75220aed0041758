// Text windows: a pane in a scroll pane that grows while typing past the
// bottom and keeps the caret in view, re-wraps when the window narrows, the
// plain edit-control text window fitted to its lines, and the 3D frame.
#include <string>

#include "gprim/dialog/dialog_font.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/startup/startup_state.h"
#include "gprim/textwin/frame3d.h"
#include "gprim/textwin/textwin.h"
#include "gprim/textwin/xwin.h"
#include "platform/screen.h"
#include "tests/gprim/area_test_util.h"
#include "tests/gprim/xpane_fixture.h"

namespace {

// Opens text windows on the test root, feeds them injected keys and checks the caret, the line
// count and the pane's rect once run() has handled the input. SetUp lets the base fixture come up
// first, then publishes its font and registers the window class, both before a test creates a
// window. Rects have y growing upward, so a pane's top edge is rect.y + rect.h and a pane taller
// than its view gets a negative y when scrolled to the top. The frame test at the end stands
// apart: it draws into a plain area and reads pixels back.
class TextWindow : public XPaneTest {
 protected:
  void SetUp() override {
    XPaneTest::SetUp();
    g_toolkit_font = font;
    reg(WINDOW_CLASS_MAIN, WindowWndProc, sizeof(void*));
  }
  void TearDown() override {
    g_toolkit_font = nullptr;
    XPaneTest::TearDown();
  }
  static constexpr int FLAGS = WF_CAPTION | WF_THICK | WF_VSCROLL | WF_SYSBOX;
  // The default rect is 60 units high, so the 12 and 20 lines used by the tests overflow the view
  // and force scrolling.
  Window* make_window(const char* text, Rect r = {100, 200, 200, 60}) {
    Window* w =
        xwin_create(&Window_class, &CountingPane_class, a_root_area(), &r, text, "Notes", FLAGS);
    EXPECT_NE(w, nullptr);
    return w;
  }
  // Whether the caret's line lies inside the scroll pane's view.
  static bool caret_in_view(XPane* p) {
    int x, y;
    xpane_point_of(p, p->sel.end, &x, &y);
    // Adding the pane's rect.y turns a height inside the pane into one inside the scroll pane,
    // whose view runs from 0 to its rect.h. The caret's line has to fit with its full height, so a
    // half-hidden line does not count.
    const int in_view = p->rect.y + y;
    return in_view >= 0 && in_view + p->font->height <= p->parent->rect.h;
  }
};

TEST_F(TextWindow, TypingPastTheBottomGrowsThePaneAndScrollsTheCaretIntoView) {
  Window* w = make_window("");
  XPane* p = xwin_pane(w);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(o_is_a(p->parent, &ScrollPane_class));
  const int view_h = p->parent->rect.h;
  // An empty pane fills the view exactly, which makes view_h the baseline for the growth checked
  // below.
  EXPECT_EQ(p->rect.h, view_h);
  xpane_select(p, {0, 0});
  std::string typed;
  for (int i = 0; i < 12; ++i) typed += "line\n";
  harness_type(typed);
  run();
  EXPECT_EQ(text(p), typed);
  // Twelve newlines give 13 lines, because the empty line after the last newline counts and is
  // where the caret stands.
  EXPECT_EQ(xpane_count_lines(p), 13);
  EXPECT_GT(p->rect.h, view_h);
  EXPECT_GT(p->rect.y + p->rect.h, view_h);  // scrolled: its top lies above the view
  EXPECT_TRUE(caret_in_view(p));
  // Back at the top the view follows the caret again.
  xpane_select(p, {0, 0});
  // Up has no line to go to from the first one. The key is pressed so that its handling brings the
  // view back to the caret.
  harness_key(VK_UP);
  run();
  EXPECT_TRUE(caret_in_view(p));
  EXPECT_EQ(p->rect.y + p->rect.h, view_h);
}

TEST_F(TextWindow, PageDownMovesByTheVisibleHeight) {
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "row\n";
  Window* w = make_window(lines.c_str());
  XPane* p = xwin_pane(w);
  ASSERT_NE(p, nullptr);
  xpane_select(p, {0, 0});
  harness_key(VK_NEXT);
  run();
  const int lh = xpane_line_height(p);
  const int view_h = p->parent->rect.h;
  const int line = p->sel.start / 4;  // "row\n" per line
  EXPECT_GE(line, view_h / lh - 1);
  EXPECT_LE(line, view_h / lh + 1);
  EXPECT_TRUE(caret_in_view(p));
  harness_key(VK_PRIOR);
  run();
  EXPECT_LE(p->sel.start / 4, 1);  // back by as much, give or take a line
  EXPECT_TRUE(caret_in_view(p));
}

TEST_F(TextWindow, NarrowingTheWindowRewrapsTheText) {
  Window* w = make_window("alpha beta gamma delta", {100, 200, 300, 60});
  XPane* p = xwin_pane(w);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(xpane_count_lines(p), 1);
  Rect narrower = w->rect;
  narrower.w -= 220;
  win_move(w, &narrower);
  // The wrapping width follows the scroll pane's width, and a line may use what is left of it
  // after a margin on both sides.
  EXPECT_EQ(p->max_w, p->parent->rect.w);
  EXPECT_GT(xpane_count_lines(p), 1);
  for (const XLine& line : p->layout->lines)
    EXPECT_LE(f_text_width(font, xpane_get_text(p) + line.start, line.length),
              p->max_w - 2 * p->margin);
}

TEST_F(TextWindow, APlainTextWindowFitsItsLines) {
  const Rect r{50, 100, 200, 120};
  Window* w = textwin_create(nullptr, a_root_area(), &r, "one\r\ntwo\r\nthree", "Text",
                             WF_CAPTION | WF_SYSBOX);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::string(textwin_text(w)), "one\r\ntwo\r\nthree");
  const Rect before = w->rect;
  textwin_fit(w);
  Font* f = dlg_metrics().font;
  ASSERT_NE(f, nullptr);
  // A font that gives no line height falls back to its plain height.
  const int line_h = f->line_height > 0 ? f->line_height : f->height;
  EXPECT_EQ(w->content->rect.h, 3 * line_h + f->leading);
  // With y upward, keeping the top means moving y when the height changes: a window at y 100 and
  // 120 high that shrinks to 50 must end at y 170.
  EXPECT_EQ(w->rect.y + w->rect.h, before.y + before.h);  // the top stays
}

class Frame3D : public AreaTest {
 protected:
  void TearDown() override {
    // The frame colours are globals read by the drawing, so they go back to -1, no colour, or a
    // later test would inherit this pair.
    frame3d_colour1 = frame3d_colour2 = -1;
    AreaTest::TearDown();
  }
};

TEST_F(Frame3D, TwoColoursOrOneOutline) {
  TestArea* a = make("box", root, {10, 10, 60, 40}, 15);
  paint_all();
  const Rect r{10, 10, 20, 10};
  // Frame {8, 8, 24, 14} in the area: root x 18..41, y 18..31.
  struct Case {
    // The first colour goes to the top and left, the second to the bottom and right, and swap
    // exchanges them. With the second at -1 the four sides share one colour.
    int c1, c2, swap;
    int top_left, bottom_right;
  } cases[] = {
      {9, 12, 0, 9, 12}, {9, 12, 1, 12, 9}, {9, -1, 0, -2, -2},  // -2: the foreground outline
  };
  for (const Case& c : cases) {
    // Repainting wipes the frame of the previous case, so old pixels cannot satisfy the checks.
    paint_all();
    frame3d_colour1 = int16_t(c.c1);
    frame3d_colour2 = int16_t(c.c2);
    a_open(a);
    draw_3d_frame(a, &r, c.swap, 2);
    a_close(a);
    // The top left corner pixel. In the outline case it supplies the colour the four sides must
    // match, and it must differ from the ground 15 to prove that something was drawn.
    const int fg = px(18, 18 + 13);
    const int tl = c.top_left == -2 ? fg : c.top_left;
    const int br = c.bottom_right == -2 ? fg : c.bottom_right;
    EXPECT_NE(fg, 15);
    EXPECT_EQ(px(30, 31), tl) << "top";
    EXPECT_EQ(px(18, 25), tl) << "left";
    EXPECT_EQ(px(30, 18), br) << "bottom";
    EXPECT_EQ(px(41, 25), br) << "right";
    EXPECT_EQ(px(30, 25), 15) << "inside";
    EXPECT_EQ(px(42, 25), 15) << "outside";
  }
}

}  // namespace
