// Scroll panes, scroll boxes, list boxes, margins and icons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gprim/area/event.h"
#include "gprim/core/list.h"
#include "gprim/core/memory.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/region.h"
#include "gprim/scroll/list_box.h"
#include "gprim/scroll/margin.h"
#include "gprim/scroll/scroll_pane.h"
#include "platform/user_message.h"
#include "platform/user_nonclient.h"
#include "tests/gprim/toolkit_window_env.h"

namespace {

class Scrolling : public ToolkitWindowTest {
 protected:
  // The view is 100 by 80 and the child starts at its bottom-left corner. Tests reach the child
  // through pane->children and free only the pane.
  ScrollPane* pane_with_child(int cw, int ch) {
    Rect pr{10, 10, 100, 80};
    ScrollPane* pane = spane_create(&ScrollPane_class, a_root_area(), &pr);
    Rect cr{0, 0, cw, ch};
    a_create(&Area_class, pane, &cr);
    return pane;
  }
};

int hook_calls = 0;
void count_hook(ScrollPane*) { ++hook_calls; }

TEST_F(Scrolling, ThePaneStopsAtTheChildsEdges) {
  struct Case {
    // With a child of 300 by 200 in a view of 100 by 80, x may run from 100 - 300 = -200 to 0 and
    // y from 80 - 200 = -120 to 0. A request is cut to what keeps the child inside these ranges:
    // from x = -150, a step of 500 becomes 150.
    int x, y, dx, dy;  // child position, request
    int ax, ay, hooks;  // applied, hook calls
  } cases[] = {
      {0, 0, -50, 0, -50, 0, 1},  // within range
      {0, 0, -500, 0, -200, 0, 1},  // past the right end: up to the edge
      {-150, 0, 500, 0, 150, 0, 1},  // past the left end
      {0, 0, 30, 0, 0, 0, 0},  // wrong direction at the edge: nothing
      {0, -120, 0, -10, 0, 0, 0},  // already at the top edge
      {0, 0, 0, -300, 0, -120, 1},
  };
  for (const Case& c : cases) {
    ScrollPane* pane = pane_with_child(300, 200);
    pane->hook = count_hook;
    a_move(pane->children, c.x, c.y);
    // Reset after the child has been moved into place, so only calls made by spane_scroll are
    // counted.
    hook_calls = 0;
    int dx = c.dx, dy = c.dy;
    // The distances are passed by address: they go in as the request and come back as what was
    // applied. A request that moves nothing must not call the hook.
    spane_scroll(pane, &dx, &dy);
    EXPECT_EQ(dx, c.ax) << c.x << "," << c.dx;
    EXPECT_EQ(dy, c.ay) << c.y << "," << c.dy;
    EXPECT_EQ(hook_calls, c.hooks);
    EXPECT_EQ(pane->children->rect.x, c.x + c.ax);
    o_free(pane);
  }
}

TEST_F(Scrolling, PlacingAndShowingKeepThePaneCovered) {
  ScrollPane* pane = pane_with_child(40, 30);
  // A child smaller than the view is enlarged to the view's size and set to its origin, since any
  // other place would leave part of the pane bare.
  spane_place_content(pane, 25, -7, 40, 30);
  Rect r = pane->children->rect;
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.w, r.h}), (std::vector<int>{0, 0, 100, 80}));
  // A larger child keeps its size and only its position is limited: 50 comes down to 0 and -500 up
  // to 80 - 200 = -120.
  spane_place_content(pane, 50, -500, 300, 200);
  r = pane->children->rect;
  EXPECT_EQ((std::vector<int>{r.x, r.y}), (std::vector<int>{0, -120}));
  // A rect right of the view comes in with its right edge on the view's.
  Rect want{150, 130, 20, 10};
  // The rect is in the child's coordinates. Its right edge is 170, so x becomes 100 - 170 = -70.
  // The view shows the child's rows 120 to 200, which already include 130 to 140, so y stays.
  spane_show_rect(pane, &want);
  EXPECT_EQ(pane->children->rect.x, -70);
  EXPECT_EQ(pane->children->rect.y, -120);
  // A rect larger than the view ends with its left and bottom edges on it.
  Rect big{10, 5, 150, 100};
  // At 150 by 100 the rect cannot fit, so its origin (10, 5) is put on the view's origin, giving
  // the child's position (-10, -5).
  spane_show_rect(pane, &big);
  EXPECT_EQ(pane->children->rect.x, -10);
  EXPECT_EQ(pane->children->rect.y, -5);
  o_free(pane);
}

TEST_F(Scrolling, AScrollBoxMovesThePaneItIsBoundTo) {
  Window* win = window(50, 50, 200, 150);
  ASSERT_NE(win, nullptr);
  Rect pr{0, 0, 180, 150};
  ScrollPane* pane = spane_create(&ScrollPane_class, win->content, &pr);
  Rect cr{0, 0, 180, 600};
  a_create(&Area_class, pane, &cr);
  a_show(pane->children);
  a_show(pane);
  Rect br{180, 0, 20, 150};
  ScrollBox* box = sbox_create(&ScrollBox_class, win->content, &br, SB_AXIS_V);
  ASSERT_NE(box, nullptr);
  // The null argument leaves the pane without a horizontal box.
  spane_set_bars(pane, box, nullptr);
  // The child is 600 high in a view of 150, so it can travel 450. The scroll position counts from
  // the top while y counts upward, hence position = y + 450, and y = -450 is position 0.
  spane_place_content(pane, 0, -450, 180, 600);  // the top shows
  int lo = -1, hi = -1;
  GetScrollRange(box->hwnd, SB_CTL, &lo, &hi);
  EXPECT_EQ(hi, 450);
  EXPECT_EQ(GetScrollPos(box->hwnd, SB_CTL), 0);
  // A scroll bar control reports to its parent window and names itself in the last parameter,
  // which is how the message finds the right pane.
  SendMessageA(win->hwnd, WM_VSCROLL, SB_PAGEDOWN, (LPARAM)box->hwnd);
  EXPECT_GT(pane->children->rect.y, -450);
  EXPECT_EQ(GetScrollPos(box->hwnd, SB_CTL), pane->children->rect.y + 450);
  SendMessageA(win->hwnd, WM_VSCROLL, SB_BOTTOM, (LPARAM)box->hwnd);
  // The end of the range is the child's bottom edge on the view's bottom edge.
  EXPECT_EQ(pane->children->rect.y, 0);
  o_free(win);
}

// Rows: records holding a text of any length.
struct Row : ListNode {
  // Borrowed, not owned: it points into the string given to rows_of, which must still exist
  // whenever the text is read.
  char* text;
};
// The instance size must be that of Row, not of its base, so that o_new makes room for the text
// pointer.
ClassRec Row_class = {&ListNode_class, object_class_init, sizeof(Row), "Row", nullptr,
                      nullptr,         nullptr,           nullptr,     0};
ListNode* rows_of(const std::vector<std::string>& texts) {
  ListNode* list = nullptr;
  for (const std::string& t : texts) {
    auto* r = static_cast<Row*>(o_new(&Row_class));
    r->text = const_cast<char*>(t.c_str());
    list = l_append(list, r);
  }
  return list;
}
const char* row_text(char* buffer, int size, ListNode* row) {
  // Written into the buffer within its size, as the contract asks.
  std::snprintf(buffer, (size_t)size, "%s", static_cast<Row*>(row)->text);
  return buffer;
}
// Ignores the buffer and returns the stored text at its full length, so any cutting is left to the
// list box.
const char* row_text_own(char*, int, ListNode* row) { return static_cast<Row*>(row)->text; }
// Both callbacks write to this one log, which keeps their relative order. A test clears it before
// use.
std::vector<std::string> calls;
void on_select(Area*, ListNode* row) {
  calls.push_back(std::string("select ") + static_cast<Row*>(row)->text);
}
void on_double(Area*, ListNode* row) {
  calls.push_back(std::string("double ") + static_cast<Row*>(row)->text);
}

TEST_F(Scrolling, ListRowsOfAnyLengthAreCut) {
  std::string long_text(500, 'x');
  std::vector<std::string> texts{"short", long_text};
  Rect r{10, 10, 100, 60};
  // One function cuts the text itself and the other does not; the list box has to give the same
  // result for both.
  for (ListRowTextFn fn : {row_text, row_text_own}) {
    ListBox* list = listbox_create(&ListBox_class, a_root_area(), &r, fn, nullptr, nullptr, font_);
    ASSERT_TRUE(listbox_set_rows(list, rows_of(texts), 1));
    char buffer[LISTBOX_ROW_TEXT];
    EXPECT_STREQ(listbox_row_text(list, list->rows, buffer), "short");
    // The 500 characters are cut to the buffer size less one for the terminating zero.
    EXPECT_EQ(std::strlen(listbox_row_text(list, list->rows->next, buffer)),
              (size_t)LISTBOX_ROW_TEXT - 1);
    // Drawing takes the long row too, not just the text query above.
    a_draw(list);
    a_flush_damage();
    // The list box sits in a pane that was created along with it, so the pane is what gets freed.
    o_free(list->parent);
  }
}

TEST_F(Scrolling, ListRowsAreSizedAndPickedByPress) {
  std::vector<std::string> texts{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
  Rect r{10, 10, 100, 40};
  ListBox* list =
      listbox_create(&ListBox_class, a_root_area(), &r, row_text, on_select, on_double, font_);
  ASSERT_TRUE(listbox_set_rows(list, rows_of(texts), 1));
  int rh = font_->line_height;
  // Ten rows plus a border of 4 at the top and 4 at the bottom.
  EXPECT_EQ(list->rect.h, rh * 10 + 8);
  EXPECT_EQ(list->rect.y + list->rect.h, list->parent->rect.h);  // top on the pane's top
  Area* first = list->children;
  // Rows are laid out downward from the top: the first one's bottom edge lies one border and one
  // row height below the list's top edge.
  EXPECT_EQ(first->rect.y, list->rect.h - 4 - rh);
  EXPECT_EQ(first->rect.x, 4);
  Area* second = static_cast<Area*>(first->next);
  calls.clear();
  // Zeroed, so detail starts as 0, a single press; 1 marks a double press.
  Event ev{};
  ev.type = E_LEFT_DOWN;
  e_send(&ev, second);  // select
  e_send(&ev, second);  // single press on the selected row
  ev.detail = 1;
  e_send(&ev, second);  // double press
  e_send(&ev, first);  // double press on a row not yet selected
  // Each press reports a selection, even on the row already selected. The double press on the
  // second row adds "double b" after that, but the one on the first row only selects it, because
  // that row was not selected when the press came.
  EXPECT_EQ(calls,
            (std::vector<std::string>{"select b", "select b", "select b", "double b", "select a"}));
  EXPECT_EQ(listbox_selection(list), static_cast<ListBoxNode*>(first)->row);
  EXPECT_TRUE(listbox_select(list, static_cast<ListBoxNode*>(second)->row));
  EXPECT_EQ(listbox_selection(list), static_cast<ListBoxNode*>(second)->row);
  EXPECT_FALSE(listbox_select(list, nullptr));
  // Few rows keep the pane's rect.
  ASSERT_TRUE(listbox_set_rows(list, rows_of({"one"}), 1));
  // One row needs less height than the pane has, so the list keeps the pane's height. Setting new
  // rows also drops the old selection.
  EXPECT_EQ(list->rect.h, list->parent->rect.h);
  EXPECT_EQ(listbox_selection(list), nullptr);
  o_free(list->parent);
}

TEST_F(Scrolling, AMarginsShadowCornersDoNotHide) {
  Rect r{100, 100, 50, 40};
  Margin* m =
      margin_create(&Margin_class, a_root_area(), &r, MARGIN_FRAME | MARGIN_SHADOW, 2, 3, 4, 5);
  // The rect given is the inner one, x 100 to 150 and y 100 to 140. The outer one runs from 98 to
  // 156 and from 92 to 143, so it adds 2 at the left, 3 above, 6 at the right and 8 below, the
  // last two with room for the shadow.
  EXPECT_EQ((std::vector<int>{m->rect.x, m->rect.y, m->rect.w, m->rect.h}),
            (std::vector<int>{98, 92, 58, 51}));
  Rect all{0, 0, 400, 400};
  Region* clip = rgn_from_rect(&all);
  // Cover takes out of the region what the margin hides. The region starts as a square that holds
  // the whole margin, so a pixel missing from it afterwards was removed by this call.
  a_class(m)->cover(m, clip, m->rect.x, m->rect.y);
  const Rect& mr = m->rect;
  auto hidden = [&](int x, int y) {
    Rect p{x, y, 1, 1};
    return !rgn_rect_in(clip, &p);
  };
  // The shadow is shifted to the right and down, which leaves these two corners of the outer rect
  // unpainted. Were they counted as hidden, whatever lies behind would not be drawn there.
  EXPECT_FALSE(hidden(mr.x, mr.y));  // bottom-left corner
  EXPECT_FALSE(hidden(mr.x + mr.w - 1, mr.y + mr.h - 1));  // top-right corner
  EXPECT_TRUE(hidden(mr.x + 10, mr.y + 10));
  EXPECT_TRUE(hidden(mr.x + mr.w - 1, mr.y));  // the shadow itself
  rgn_free(clip);
  // A margin out of the root is moved in.
  Rect off{-30, 580, 50, 40};
  Margin* moved = margin_create(&Margin_class, a_root_area(), &off, MARGIN_FRAME, 0, 0, 0, 0);
  // The left edge moves from -30 to 0, and the top edge, asked for at 620, comes down to the
  // root's height.
  EXPECT_EQ(moved->rect.x, 0);
  EXPECT_EQ(moved->rect.y + moved->rect.h, a_root_area()->rect.h);
  a_show(m);
  a_flush_damage();
  o_free(m);
  o_free(moved);
}

int icon_clicks = 0;
void on_icon(Icon*, Event*) { ++icon_clicks; }

TEST_F(Scrolling, AnIconTakesPressesOfEitherButton) {
  Bitmap* b = b_create(BM_16, 16, 12);
  ASSERT_NE(b, nullptr);
  Icon* icon = icon_create(&Icon_class, a_root_area(), 5, 5, b, nullptr, on_icon);
  ASSERT_NE(icon, nullptr);
  // No size is passed in: the icon takes it from its bitmap.
  EXPECT_EQ(icon->rect.w, 16);
  EXPECT_EQ(icon->rect.h, 12);
  icon_clicks = 0;
  Event ev{};
  for (int type : {E_LEFT_DOWN, E_RIGHT_DOWN, E_LEFT_UP}) {
    ev.type = (int16_t)type;
    e_send(&ev, icon);
  }
  // Three events are sent, but the release of the button does not count.
  EXPECT_EQ(icon_clicks, 2);
  // Without a bitmap no icon is created.
  EXPECT_EQ(icon_create(&Icon_class, a_root_area(), 0, 0, nullptr, nullptr, on_icon), nullptr);
  o_free(icon);  // frees the bitmap with it
}

std::vector<int> window_notes;
void note_window(Window*, int code) { window_notes.push_back(code); }

TEST_F(Scrolling, AWindowWithBarsScrollsItsContentInAPane) {
  Rect r{100, 100, 200, 150};
  Rect big{0, 0, 600, 400};
  // The sheet starts as a child of the root and is moved into the new pane when the window is
  // created.
  Area* sheet = a_create(&Area_class, a_root_area(), &big);
  Window* w = win_create_with_pane(&Window_class, a_root_area(), &r, sheet,
                                   WF_CAPTION | WF_VSCROLL | WF_HSCROLL, "Sheet");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->pane, nullptr);
  EXPECT_TRUE(o_is_a(w->pane, &ScrollPane_class));
  EXPECT_EQ(sheet->parent, w->pane);
  // With bars the pane takes the place of the content, and the sheet is reached through it.
  EXPECT_EQ(w->content, w->pane);
  EXPECT_STREQ(w->title, "Sheet");
  // The largest window size follows the sheet's own size, not the smaller rect the window opens
  // with.
  EXPECT_EQ(w->max_w, 600);
  EXPECT_EQ(w->max_h, 400);
  int lo = 0, hi = 0;
  // These bars belong to the window itself, unlike the separate scroll box above, so the window's
  // handle is queried and the message below carries no control handle.
  GetScrollRange(w->hwnd, SB_HORZ, &lo, &hi);
  EXPECT_GT(hi, 0);
  // Every way of scrolling the pane tells the window once.
  w->notify = note_window;
  // The hook and the log are set up after creation, so scrolling done while the window was built
  // is not counted.
  window_notes.clear();
  SendMessageA(w->hwnd, WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(window_notes, std::vector<int>{WN_SCROLLED});
  // A step forward on the horizontal bar shows more of the right side, which moves the sheet to
  // the left.
  EXPECT_LT(sheet->rect.x, 0);
  Rect corner{590, 390, 5, 5};
  spane_show_rect(static_cast<ScrollPane*>(w->pane), &corner);
  // The rect lies near the sheet's far corner, and bringing it into view adds just one note to the
  // one already logged, whatever the directions needed.
  EXPECT_EQ(window_notes.size(), 2u);
  o_free(w);
  // Without bars the content itself is the window's content.
  Area* plain = a_create(&Area_class, a_root_area(), &r);
  // Neither scroll flag is given, so no pane is made and the area passed in is used directly.
  Window* p = win_create_with_pane(&Window_class, a_root_area(), &r, plain, WF_CAPTION, "Plain");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->content, plain);
  EXPECT_EQ(p->pane, nullptr);
  o_free(p);
}

}  // namespace
