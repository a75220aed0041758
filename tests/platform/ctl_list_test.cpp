// List boxes, drop-down lists and scroll-bar controls driven by injected
// clicks and keys: selection and double click, the drop-down list that
// closes on a choice or on a press elsewhere, and the scroll bar's codes
// with repeat while an arrow is held.
#include "tests/platform/dialog_test_util.h"
#include "platform/user_nonclient.h"

namespace {

enum : WORD { kList = 301, kCombo = 401, kOther = 402 };

class ListTest : public DialogFixture {
 protected:
  std::vector<std::pair<int, int>> notes;  // control id, notification
  // Runs a dialog whose procedure fills the controls, logs their
  // notifications and ends with `end(id, code)` when that gives nonzero.
  INT_PTR run(const HarnessTemplate& t, std::function<void(HWND)> fill,
              std::function<INT_PTR(HWND, int, int)> end) {
    test_dlg_proc() = [this, fill, end](HWND h, UINT m, WPARAM w, LPARAM) -> INT_PTR {
      if (m == WM_INITDIALOG) {
        fill(h);
        return TRUE;
      }
      if (m == WM_COMMAND) {
        if (LOWORD(w) == IDCANCEL) EndDialog(h, -5);
        notes.push_back({LOWORD(w), HIWORD(w)});
        if (INT_PTR r = end(h, LOWORD(w), HIWORD(w))) EndDialog(h, r);
        return TRUE;
      }
      return FALSE;
    };
    return DialogBoxIndirectParamA(nullptr, keep(t.global()), owner, test_dlg_trampoline, 0);
  }
  int count(int id, int code) const {
    int n = 0;
    for (auto& x : notes) n += x.first == id && x.second == code;
    return n;
  }
  static HWND item(int id) { return GetDlgItem(dialog(), id); }
  // The screen point of a row of a list box (its client area from the top).
  static POINT row_point(HWND list, int row) {
    int h = (int)SendMessageA(list, LB_GETITEMHEIGHT, 0, 0);
    POINT p{10, row * h + h / 2};
    ClientToScreen(list, &p);
    return p;
  }
};

void fill_letters(HWND list, UINT add) {
  for (char c = 'a'; c <= 'z'; c++) {
    char t[8] = {c, c, 0};
    SendMessageA(list, add, 0, (LPARAM)t);
  }
}

TEST_F(ListTest, ListBoxSelectsByMouseAndKeysAndEndsOnDoubleClick) {
  HarnessTemplate t(kDialogStyle, "List", 120, 100);
  t.add(0x83, WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 4, 4, 80, 50, kList);
  std::vector<int> sel;
  auto cur = [] { return (int)SendMessageA(item(kList), LB_GETCURSEL, 0, 0); };
  harness_script_push([&] {
    POINT p = row_point(item(kList), 2);
    harness_click(p.x, p.y);
  });
  harness_script_push([&] {
    sel.push_back(cur());
    harness_key(VK_DOWN);
  });
  harness_script_push([&] {
    sel.push_back(cur());
    harness_key(VK_END);
  });
  harness_script_push([&] {
    sel.push_back(cur());
    sel.push_back((int)SendMessageA(item(kList), LB_GETTOPINDEX, 0, 0));
    harness_key(VK_HOME);
  });
  harness_script_push([&] {
    sel.push_back(cur());
    harness_type("m");
  });
  int top = -1;
  harness_script_push([&] {
    sel.push_back(cur());
    top = (int)SendMessageA(item(kList), LB_GETTOPINDEX, 0, 0);
    harness_clock_advance(2000);
    POINT p = row_point(item(kList), 1);
    harness_double_click(p.x, p.y);
  });
  INT_PTR r = run(
      t, [](HWND h) { fill_letters(GetDlgItem(h, kList), LB_ADDSTRING); },
      [](HWND h, int id, int code) -> INT_PTR {
        if (id == kList && code == LBN_DBLCLK)
          return 100 + SendDlgItemMessageA(h, kList, LB_GETCURSEL, 0, 0);
        return 0;
      });
  ASSERT_EQ(sel.size(), 6u);
  EXPECT_EQ(sel[0], 2);
  EXPECT_EQ(sel[1], 3);
  EXPECT_EQ(sel[2], 25);
  EXPECT_GT(sel[3], 0);  // the end scrolled into view
  EXPECT_EQ(sel[4], 0);
  EXPECT_EQ(sel[5], 12);  // the letter m
  // The double click was on the second row shown.
  EXPECT_GT(top, 0);
  EXPECT_EQ(r, 100 + top + 1);
  EXPECT_EQ(count(kList, LBN_DBLCLK), 1);
  EXPECT_EQ(count(kList, LBN_SELCHANGE), 6);
}

TEST_F(ListTest, ListBoxMessages) {
  HWND l = CreateWindowExA(0, "ListBox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT, 10, 10,
                           100, 60, owner, (HMENU)5, nullptr, nullptr);
  for (const char* s : {"pear", "Apple", "fig"}) SendMessageA(l, LB_ADDSTRING, 0, (LPARAM)s);
  char buf[16];
  EXPECT_EQ(SendMessageA(l, LB_GETTEXT, 0, (LPARAM)buf), 5);
  EXPECT_STREQ(buf, "Apple");
  EXPECT_EQ(SendMessageA(l, LB_GETTEXTLEN, 2, 0), 4);
  EXPECT_EQ(SendMessageA(l, LB_GETTEXT, 3, (LPARAM)buf), LB_ERR);
  EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessageA(l, LB_INSERTSTRING, 0, (LPARAM) "kiwi"), 0);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), 3);  // the selection follows its row
  EXPECT_EQ(SendMessageA(l, LB_INSERTSTRING, 9, (LPARAM) "x"), LB_ERR);
  SendMessageA(l, LB_SETITEMDATA, 1, 77);
  EXPECT_EQ(SendMessageA(l, LB_GETITEMDATA, 1, 0), 77);
  EXPECT_EQ(SendMessageA(l, LB_DELETESTRING, 3, 0), 3);
  EXPECT_EQ(SendMessageA(l, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(l, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "FIG"), 2);
  EXPECT_EQ(SendMessageA(l, LB_SETCURSEL, (WPARAM)-1, 0), LB_ERR);
  // With drawing held off, filling the list leaves nothing to paint.
  UpdateWindow(owner);
  SendMessageA(l, WM_SETREDRAW, FALSE, 0);
  SendMessageA(l, LB_RESETCONTENT, 0, 0);
  fill_letters(l, LB_ADDSTRING);
  EXPECT_FALSE(GetUpdateRect(l, nullptr, FALSE));
  SendMessageA(l, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(GetUpdateRect(l, nullptr, FALSE));
  EXPECT_EQ(SendMessageA(l, LB_GETCOUNT, 0, 0), 26);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(l, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 25);
  EXPECT_EQ(SendMessageA(l, LB_SETTOPINDEX, 10, 0), 0);
  EXPECT_EQ(SendMessageA(l, LB_GETTOPINDEX, 0, 0), 10);
  DestroyWindow(l);
}

TEST_F(ListTest, DropDownListChoosesClosesOnAPressElsewhereAndKeepsEnterFromTheDialog) {
  HarnessTemplate t(kDialogStyle, "Pick", 160, 120);
  // The height beyond the field is the dropped list's.
  t.add(0x85, WS_TABSTOP | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, 4, 4, 80, 60, kCombo)
      .add(0x80, WS_TABSTOP | BS_DEFPUSHBUTTON, 100, 90, 50, 14, IDOK, "OK");
  int field_h = 0, template_h = 0;
  bool dropped = false, popup_below = false, closed = false;
  std::string shown;
  int after_outside = -2;
  auto combo = [] { return item(kCombo); };
  harness_script_push([&] {
    RECT r;
    GetWindowRect(combo(), &r);
    field_h = r.bottom - r.top;
    RECT t60{0, 0, 0, 60};
    MapDialogRect(dialog(), &t60);
    template_h = t60.bottom;
    click_on(combo());
  });
  harness_script_push([&] {
    dropped = SendMessageA(combo(), CB_GETDROPPEDSTATE, 0, 0);
    HWND popup = harness_find_window("ListBox");
    RECT pr = harness_window_rect(popup), cr = harness_window_rect(combo());
    popup_below = popup && pr.top == cr.bottom;
    POINT p = row_point(popup, 2);
    harness_click(p.x, p.y);
  });
  harness_script_push([&] {
    closed = !SendMessageA(combo(), CB_GETDROPPEDSTATE, 0, 0) && !harness_find_window("ListBox");
    char b[16];
    GetWindowTextA(combo(), b, sizeof b);
    shown = b;
    click_on(combo());
  });
  harness_script_push([&] {
    // A press anywhere else closes the list without a choice.
    RECT r = harness_window_rect(dialog());
    harness_click(r.left + 200, r.top + 100);
  });
  harness_script_push([&] {
    after_outside = (int)SendMessageA(combo(), CB_GETCURSEL, 0, 0);
    EXPECT_FALSE(SendMessageA(combo(), CB_GETDROPPEDSTATE, 0, 0));
    SetFocus(combo());
    harness_key(VK_DOWN);  // closed: the next item at once
  });
  harness_script_push([] { harness_key(VK_F4); });
  harness_script_push([] { harness_key(VK_DOWN); });
  harness_script_push([] { harness_key(VK_RETURN); });  // chooses, does not end the dialog
  harness_script_push([] { harness_key(VK_F4); });
  harness_script_push([] { harness_key(VK_ESCAPE); });  // closes the list only
  harness_script_push([] { harness_key(VK_RETURN); });  // now the default button
  INT_PTR r = run(
      t,
      [](HWND h) {
        for (const char* s : {"red", "green", "blue", "cyan", "magenta"})
          SendDlgItemMessageA(h, kCombo, CB_ADDSTRING, 0, (LPARAM)s);
        SendDlgItemMessageA(h, kCombo, CB_SETCURSEL, 0, 0);
      },
      [](HWND h, int id, int) -> INT_PTR {
        return id == IDOK ? 10 + SendDlgItemMessageA(h, kCombo, CB_GETCURSEL, 0, 0) : 0;
      });
  EXPECT_LT(field_h, template_h);
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(popup_below);
  EXPECT_TRUE(closed);
  EXPECT_EQ(shown, "blue");
  EXPECT_EQ(after_outside, 2);
  EXPECT_EQ(r, 10 + 4);  // Down to cyan, then the list's Down to magenta
  EXPECT_EQ(count(kCombo, CBN_SELCHANGE), 3);
}

TEST_F(ListTest, ScrollBarControlSendsEveryCodeAndRepeatsWhileHeld) {
  HWND sb = CreateWindowExA(0, "ScrollBar", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 100, 50, 16, 200,
                            owner, (HMENU)9, nullptr, nullptr);
  ASSERT_TRUE(sb);
  SetScrollRange(sb, SB_CTL, 0, 10, FALSE);
  EXPECT_EQ(SendMessageA(sb, SBM_SETPOS, 5, TRUE), 0);
  EXPECT_EQ(SendMessageA(sb, SBM_GETPOS, 0, 0), 5);
  EXPECT_EQ(SendMessageA(sb, WM_GETDLGCODE, 0, 0), (LRESULT)DLGC_WANTARROWS);
  UpdateWindow(owner);
  RECT r = harness_window_rect(sb);
  auto codes = [&] {
    std::vector<int> v;
    for (const Logged& l : logged(WM_VSCROLL, owner)) {
      EXPECT_EQ(l.lp, (LPARAM)sb);
      v.push_back(LOWORD(l.wp));
    }
    message_log().clear();
    return v;
  };
  // The lower arrow, held: once at the press, again after the delay and
  // then at the repeat rate.
  harness_script_advance_clock(450);
  harness_script_wait(1);
  harness_script_advance_clock(60);
  harness_script_wait(1);
  harness_script_push([&] { harness_mouse_up(r.left + 8, r.bottom - 4); });
  harness_mouse_down(r.left + 8, r.bottom - 4);
  pump();
  EXPECT_EQ(codes(), (std::vector<int>{SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_ENDSCROLL}));
  // The page areas above and below the thumb (at the middle of the bar).
  harness_clock_advance(1000);
  harness_click(r.left + 8, r.top + 20);
  harness_clock_advance(1000);
  harness_click(r.left + 8, r.bottom - 20);
  pump();
  EXPECT_EQ(codes(), (std::vector<int>{SB_PAGEUP, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL}));
  // Dragging the thumb to the top tracks and ends with its position.
  harness_clock_advance(1000);
  harness_drag(r.left + 8, (r.top + r.bottom) / 2, r.left + 8, r.top - 40, 4);
  pump();
  std::vector<int> drag = codes();
  ASSERT_GE(drag.size(), 3u);
  EXPECT_EQ(drag.front(), SB_THUMBTRACK);
  EXPECT_EQ(drag[drag.size() - 2], SB_THUMBPOSITION);
  EXPECT_EQ(drag.back(), SB_ENDSCROLL);
  // The keyboard gives the line, page and end codes.
  SetFocus(sb);
  for (UINT vk : {VK_UP, VK_DOWN, VK_PRIOR, VK_NEXT, VK_HOME, VK_END}) harness_key(vk);
  pump();
  std::vector<int> keys;
  for (int c : codes())
    if (c != SB_ENDSCROLL) keys.push_back(c);
  EXPECT_EQ(keys,
            (std::vector<int>{SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_TOP, SB_BOTTOM}));
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 95;
  EXPECT_EQ(SendMessageA(sb, SBM_SETSCROLLINFO, TRUE, (LPARAM)&si), 90);  // the last page's start
  DestroyWindow(sb);
}

}  // namespace
