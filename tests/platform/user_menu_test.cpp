// Menus: the item functions, and the menu loop driven by injected clicks and
// keys: the bar by mouse and keyboard, cascades, a pop-up rebuilt by its
// owner in WM_INITMENUPOPUP, the WM_MENUSELECT sequence, mnemonics, greyed
// items, the message-filter hook, WM_ENTERIDLE, the system menu and
// TrackPopupMenu.
#include "tests/platform/user_test_util.h"
#include "platform/user_introspect.h"
#include "platform/user_menu.h"
#include "platform/user_metrics.h"

namespace {

POINT centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(MenuItems, AppendInsertModifyRemoveAndState) {
  HMENU bar = CreateMenu();
  HMENU pop = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(pop, MF_STRING, 10, "&One\tCtrl+1"));
  ASSERT_TRUE(AppendMenuA(pop, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuA(pop, MF_STRING | MF_GRAYED, 12, "&Three"));
  ASSERT_TRUE(InsertMenuA(pop, 1, MF_BYPOSITION | MF_CHECKED, 11, "&Two"));
  EXPECT_FALSE(InsertMenuA(pop, 99, MF_BYCOMMAND, 13, "no such command"));
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, (UINT_PTR)pop, "&File"));
  EXPECT_FALSE(AppendMenuA(bar, MF_POPUP, (UINT_PTR)bar, "self"));  // a menu never holds itself
  EXPECT_FALSE(AppendMenuA((HMENU)1, MF_STRING, 1, "x"));

  EXPECT_EQ(GetMenuItemCount(pop), 4);
  EXPECT_EQ(GetSubMenu(bar, 0), pop);
  EXPECT_EQ(GetSubMenu(pop, 0), nullptr);
  struct Row {
    int pos;
    UINT id;
    UINT state;
    const char* text;
  };
  const Row rows[] = {
      {0, 10, 0, "&One\tCtrl+1"},
      {1, 11, MF_CHECKED, "&Two"},
      {2, 0, MF_SEPARATOR, ""},
      {3, 12, MF_GRAYED, "&Three"},
  };
  for (const Row& r : rows) {
    char buf[32] = "?";
    EXPECT_EQ(GetMenuItemID(pop, r.pos), r.id) << r.pos;
    EXPECT_EQ(GetMenuState(pop, (UINT)r.pos, MF_BYPOSITION), r.state) << r.pos;
    GetMenuStringA(pop, (UINT)r.pos, buf, sizeof buf, MF_BYPOSITION);
    EXPECT_STREQ(buf, r.text) << r.pos;
  }
  // By command, found through the bar's pop-ups.
  EXPECT_EQ(EnableMenuItem(bar, 12, MF_BYCOMMAND | MF_ENABLED), (UINT)MF_GRAYED);
  EXPECT_EQ(GetMenuState(pop, 12, MF_BYCOMMAND), 0u);
  EXPECT_EQ(CheckMenuItem(bar, 11, MF_UNCHECKED), (DWORD)MF_CHECKED);
  EXPECT_EQ(EnableMenuItem(bar, 99, MF_GRAYED), (UINT)-1);
  ASSERT_TRUE(ModifyMenuA(bar, 10, MF_BYCOMMAND | MF_STRING | MF_GRAYED, 10, "&Uno"));
  EXPECT_EQ(GetMenuState(pop, 0, MF_BYPOSITION), (UINT)MF_GRAYED);
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), (UINT)(MF_POPUP | (4u << 8)));

  // RemoveMenu keeps a pop-up alive, DeleteMenu destroys it.
  ASSERT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(pop));
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, (UINT_PTR)pop, "&File"));
  ASSERT_TRUE(DeleteMenu(bar, 0, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(pop));
  EXPECT_EQ(GetMenuItemCount(bar), 0);
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_FALSE(IsMenu(bar));
  EXPECT_EQ(GetMenuItemCount(bar), -1);
}

class MenuLoopTest : public UserTest {
 protected:
  HWND main = nullptr;
  HMENU bar = nullptr, file = nullptr, edit = nullptr, more = nullptr;
  enum {
    ID_OPEN = 101,
    ID_PRINT = 102,
    ID_EXIT = 103,
    ID_COPY = 201,
    ID_ALPHA = 301,
    ID_BETA = 302
  };

  void SetUp() override {
    UserTest::SetUp();
    main = make("Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    bar = CreateMenu();
    file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, ID_OPEN, "&Open\tCtrl+O");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(file, MF_STRING | MF_GRAYED, ID_PRINT, "&Print");
    AppendMenuA(file, MF_STRING, ID_EXIT, "E&xit");
    edit = CreatePopupMenu();
    more = CreatePopupMenu();
    AppendMenuA(edit, MF_STRING, ID_COPY, "&Copy");
    AppendMenuA(edit, MF_POPUP, (UINT_PTR)more, "&More");
    AppendMenuA(more, MF_STRING, ID_ALPHA, "&Alpha");
    AppendMenuA(more, MF_STRING, ID_BETA, "&Beta");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)file, "&File");
    AppendMenuA(bar, MF_POPUP, (UINT_PTR)edit, "&Edit");
    ASSERT_TRUE(SetMenu(main, bar));
    harness_set_stall_limit(2000, [] {
      FAIL() << "the menu loop waits for input";
      harness_key(VK_ESCAPE);
    });
    pump();
    message_log().clear();
  }
  void TearDown() override {
    DestroyMenu(bar);
    UserTest::TearDown();
  }
  RECT item_rect(HMENU menu, int pos) {
    RECT r{};
    EXPECT_TRUE(GetMenuItemRect(main, menu, (UINT)pos, &r)) << "item " << pos << " not shown";
    return r;
  }
  // Queues a click on an item, found when the script reaches it.
  void script_click(HMENU menu, int pos) {
    harness_script_push([this, menu, pos] {
      POINT p = centre(item_rect(menu, pos));
      harness_click(p.x, p.y);
    });
  }
  void script_key(UINT vk, unsigned mods = 0) {
    harness_script_push([vk, mods] { harness_key(vk, mods); });
  }
  std::vector<WPARAM> commands(UINT msg = WM_COMMAND) {
    std::vector<WPARAM> out;
    for (const Logged& l : logged(msg, main)) out.push_back(l.wp);
    return out;
  }
  static int open_popups() {
    int n = 0;
    for (const UserWindowInfo& i : user_enum_windows())
      if (i.class_name == "#Menu" && i.visible) n++;
    return n;
  }
};

TEST_F(MenuLoopTest, MouseOpensTheBarAndChoosesWithTheMessageSequence) {
  int popups_seen = 0;
  POINT p = centre(item_rect(bar, 0));
  harness_script_push([&] { popups_seen = open_popups(); });
  script_click(file, 0);  // the click on the bar opened File; this chooses Open
  harness_click(p.x, p.y);
  pump();
  EXPECT_EQ(popups_seen, 1);
  EXPECT_EQ(open_popups(), 0);
  EXPECT_EQ(commands(), std::vector<WPARAM>{ID_OPEN});
  // WM_INITMENU with the bar, WM_INITMENUPOPUP with File at position 0, the
  // selections, then the closing WM_MENUSELECT before the command.
  std::vector<UINT> order;
  for (const Logged& l : message_log())
    if (l.hwnd == main && (l.msg == WM_INITMENU || l.msg == WM_INITMENUPOPUP ||
                           l.msg == WM_MENUSELECT || l.msg == WM_COMMAND))
      order.push_back(l.msg);
  std::vector<UINT> expect{WM_INITMENU,   WM_MENUSELECT, WM_INITMENUPOPUP,
                           WM_MENUSELECT, WM_MENUSELECT, WM_COMMAND};
  EXPECT_EQ(order, expect);
  std::vector<Logged> sel = logged(WM_MENUSELECT, main);
  ASSERT_EQ(sel.size(), 3u);
  EXPECT_EQ(LOWORD(sel[0].wp), 0u);  // File: a pop-up item reports its position
  EXPECT_EQ(HIWORD(sel[0].wp), (UINT)(MF_POPUP | MF_HILITE | MF_MOUSESELECT));
  EXPECT_EQ((HMENU)sel[0].lp, bar);
  EXPECT_EQ(LOWORD(sel[1].wp), (UINT)ID_OPEN);
  EXPECT_EQ((HMENU)sel[1].lp, file);
  EXPECT_EQ(HIWORD(sel[2].wp), 0xFFFFu);  // closing form
  EXPECT_EQ(sel[2].lp, 0);
  std::vector<Logged> init = logged(WM_INITMENUPOPUP, main);
  EXPECT_EQ((HMENU)init[0].wp, file);
  EXPECT_EQ(init[0].lp, MAKELPARAM(0, 0));
}

TEST_F(MenuLoopTest, GreyedItemsAndSeparatorsAreNotChosen) {
  POINT p = centre(item_rect(bar, 0));
  script_click(file, 2);  // Print, greyed: highlighted but not chosen
  script_click(file, 1);  // the separator
  harness_script_push([&] { EXPECT_EQ(open_popups(), 1); });
  script_key(VK_UP);  // from Print up to Open, over the separator
  script_key(VK_DOWN);  // and back down to Print
  script_key(VK_RETURN);  // Enter on a greyed item does nothing either
  harness_script_push([&] { EXPECT_EQ(open_popups(), 1); });
  script_key(VK_ESCAPE);
  script_key(VK_ESCAPE);
  harness_click(p.x, p.y);
  pump();
  EXPECT_TRUE(commands().empty());
  // Print was reported greyed when highlighted.
  bool greyed_print = false;
  for (const Logged& l : logged(WM_MENUSELECT, main))
    if (LOWORD(l.wp) == ID_PRINT) greyed_print = HIWORD(l.wp) & MF_GRAYED;
  EXPECT_TRUE(greyed_print);
}

TEST_F(MenuLoopTest, KeyboardOpensTheBarWalksACascadeAndChooses) {
  // Alt alone selects the bar; Right moves to Edit; Down opens it; Down to
  // More; Right opens the cascade on Alpha; Down to Beta; Enter chooses.
  for (UINT vk : {VK_RIGHT, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN}) script_key(vk);
  harness_script_push([&] { EXPECT_EQ(open_popups(), 2); });
  script_key(VK_RETURN);
  harness_key(VK_MENU);
  pump();
  EXPECT_EQ(open_popups(), 0);
  EXPECT_EQ(commands(), std::vector<WPARAM>{ID_BETA});
  // The cascade was announced with its own WM_INITMENUPOPUP (position 1 in Edit).
  std::vector<Logged> init = logged(WM_INITMENUPOPUP, main);
  ASSERT_EQ(init.size(), 2u);
  EXPECT_EQ((HMENU)init[1].wp, more);
  EXPECT_EQ(LOWORD(init[1].lp), 1u);
}

TEST_F(MenuLoopTest, TheMouseOpensACascadeByMovingOntoItsRow) {
  POINT p = centre(item_rect(bar, 1));
  harness_script_push([this] {
    POINT m = centre(item_rect(edit, 1));
    harness_mouse_move(m.x, m.y);  // onto More: the cascade opens
  });
  harness_script_push([&] { EXPECT_EQ(open_popups(), 2); });
  script_click(more, 0);
  harness_click(p.x, p.y);
  pump();
  EXPECT_EQ(commands(), std::vector<WPARAM>{ID_ALPHA});
}

TEST_F(MenuLoopTest, MenusDestroyedByTheOwnerWhileShownCloseTheirPopups) {
  test_handlers()[main] = [this](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT*) {
    if (msg == WM_MENUSELECT && LOWORD(wp) == ID_BETA)
      DeleteMenu(edit, 1, MF_BYPOSITION);  // More goes
    return false;
  };
  for (UINT vk : {VK_RIGHT, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN}) script_key(vk);  // onto Beta
  harness_script_push([&] {
    EXPECT_FALSE(IsMenu(more));
    EXPECT_EQ(open_popups(), 1);  // Edit stays open
  });
  script_key(VK_RETURN);
  script_key(VK_ESCAPE);
  script_key(VK_ESCAPE);
  harness_key(VK_MENU);
  pump();
  EXPECT_EQ(open_popups(), 0);
  more = nullptr;
}

TEST_F(MenuLoopTest, DrawMenuBarMovesTheClientOnlyWhenTheBandChangesHeight) {
  RECT before = harness_client_rect(main);
  EXPECT_EQ(
      before.top - harness_window_rect(main).top,
      GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU));
  ModifyMenuA(bar, 0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)file, "&Files");
  DrawMenuBar(main);
  RECT upd;
  EXPECT_FALSE(GetUpdateRect(main, &upd, FALSE));  // same height: the client is left alone
  for (int i = 0; i < 30; i++) AppendMenuA(bar, MF_STRING, 700 + i, "&Wide item");
  DrawMenuBar(main);
  RECT after = harness_client_rect(main);
  EXPECT_GE(after.top - before.top, GetSystemMetrics(SM_CYMENU));  // the band wrapped
  // A click on a wrapped item (second line) runs it.
  POINT p = centre(item_rect(bar, 31));
  harness_click(p.x, p.y);
  pump();
  EXPECT_EQ(commands(), std::vector<WPARAM>{729});
}

TEST_F(MenuLoopTest, F10AndEscapeCloseWithoutACommand) {
  script_key(VK_DOWN);
  script_key(VK_ESCAPE);  // closes File, the bar stays selected
  harness_script_push([&] { EXPECT_EQ(open_popups(), 0); });
  script_key(VK_ESCAPE);  // leaves the loop
  harness_key(VK_F10);
  pump();
  EXPECT_TRUE(commands().empty());
  std::vector<Logged> sel = logged(WM_MENUSELECT, main);
  ASSERT_FALSE(sel.empty());
  EXPECT_EQ(HIWORD(sel.back().wp), 0xFFFFu);
}

TEST_F(MenuLoopTest, MnemonicsOpenAndChoose) {
  script_key('X');  // E&xit in the File pop-up opened by Alt+F
  harness_key('F', HARNESS_ALT);
  pump();
  EXPECT_EQ(commands(), std::vector<WPARAM>{ID_EXIT});
  // Alt+E, then M opens the cascade and A chooses Alpha.
  message_log().clear();
  script_key('M');
  script_key('A');
  harness_key('E', HARNESS_ALT);
  pump();
  EXPECT_EQ(commands(), std::vector<WPARAM>{ID_ALPHA});
}

TEST_F(MenuLoopTest, APopupRebuiltInInitMenuPopupIsReadAgain) {
  test_handlers()[main] = [this](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT*) {
    if (msg == WM_INITMENUPOPUP && (HMENU)wp == file) {
      while (GetMenuItemCount(file) > 0) DeleteMenu(file, 0, MF_BYPOSITION);
      AppendMenuA(file, MF_STRING | MF_GRAYED, 500, "&Fresh one");
      AppendMenuA(file, MF_STRING, 501, "Fresh &two, a longer label than before");
    }
    return false;
  };
  script_key(VK_DOWN);  // the bar's Down opens File, which its owner rebuilds
  harness_script_push([&] {
    EXPECT_EQ(GetMenuItemCount(file), 2);
    RECT r0 = item_rect(file, 0), r1 = item_rect(file, 1);
    EXPECT_GT(r1.top, r0.top);
    EXPECT_FALSE(GetMenuItemRect(main, file, 2, &r0));
  });
  harness_key(VK_MENU);
  script_key(VK_DOWN);
  script_key(VK_RETURN);
  pump();
  EXPECT_EQ(commands(), std::vector<WPARAM>{501});
}

TEST_F(MenuLoopTest, MessageFilterSeesTheLoopsMessagesAndTheOwnerHearsEnterIdle) {
  static std::vector<UINT> filtered;
  filtered.clear();
  HHOOK hook = SetWindowsHookExA(
      WH_MSGFILTER,
      [](int code, WPARAM, LPARAM lp) -> LRESULT {
        if (code == MSGF_MENU) filtered.push_back(((MSG*)lp)->message);
        return 0;
      },
      nullptr, GetCurrentThreadId());
  harness_script_wait(2);
  script_key(VK_ESCAPE);
  harness_key(VK_F10);
  pump();
  UnhookWindowsHookEx(hook);
  EXPECT_NE(std::find(filtered.begin(), filtered.end(), (UINT)WM_KEYDOWN), filtered.end());
  EXPECT_NE(std::find(filtered.begin(), filtered.end(), (UINT)WM_SYSKEYUP),
            filtered.end());  // F10 going up
  std::vector<Logged> idle = logged(WM_ENTERIDLE, main);
  ASSERT_FALSE(idle.empty());
  EXPECT_EQ(idle[0].wp, (WPARAM)MSGF_MENU);
}

TEST_F(MenuLoopTest, AFilterThatSwallowsKeysKeepsThemFromTheLoop) {
  static bool swallow = true;
  swallow = true;
  HHOOK hook = SetWindowsHookExA(
      WH_MSGFILTER,
      [](int code, WPARAM, LPARAM lp) -> LRESULT {
        MSG* m = (MSG*)lp;
        return code == MSGF_MENU && swallow && m->message == WM_KEYDOWN && m->wParam == VK_RETURN;
      },
      nullptr, GetCurrentThreadId());
  script_key(VK_DOWN);
  script_key(VK_RETURN);  // swallowed: Open is not chosen
  harness_script_push([] { swallow = false; });
  script_key(VK_ESCAPE);
  script_key(VK_ESCAPE);
  harness_key(VK_F10);
  pump();
  UnhookWindowsHookEx(hook);
  EXPECT_TRUE(commands().empty());
}

TEST_F(MenuLoopTest, TheOpenPopupIsDrawnWithItsHighlight) {
  bool differ = false;
  script_key(VK_DOWN);
  harness_script_push([&] {
    RECT open = item_rect(file, 0), exit = item_rect(file, 3);
    // The left margin of the highlighted row against that of a plain one.
    differ = screen_row(open.top + 1)[open.left + 2] != screen_row(exit.top + 1)[exit.left + 2];
    EXPECT_GE(open.top, harness_window_rect(main).top);
  });
  script_key(VK_ESCAPE);
  script_key(VK_ESCAPE);
  harness_key(VK_F10);
  pump();
  EXPECT_TRUE(differ);
}

TEST_F(MenuLoopTest, TheCaptureHolderHearsCancelMode) {
  HWND child = make("child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, main);
  SetCapture(child);
  script_key(VK_ESCAPE);
  harness_key(VK_F10);
  pump();
  EXPECT_EQ(logged(WM_CANCELMODE, child).size(), 1u);
}

TEST_F(MenuLoopTest, TrackPopupMenuReturnsOrPostsTheChoice) {
  HMENU pop = CreatePopupMenu();
  AppendMenuA(pop, MF_STRING, SC_MOVE, "&Move");
  AppendMenuA(pop, MF_STRING, SC_CLOSE, "&Close");
  // Returned without a message.
  harness_script_push([&] {
    POINT p = centre(item_rect(pop, 1));
    harness_click(p.x, p.y);
  });
  EXPECT_EQ(TrackPopupMenu(pop, TPM_LEFTBUTTON | TPM_RETURNCMD, 50, 60, 0, main, nullptr),
            (BOOL)SC_CLOSE);
  pump();
  EXPECT_TRUE(commands().empty());
  // Posted as WM_COMMAND; a press outside cancels.
  script_key(VK_DOWN);
  script_key(VK_RETURN);
  EXPECT_TRUE(TrackPopupMenu(pop, TPM_LEFTBUTTON, 50, 60, 0, main, nullptr));
  pump();
  EXPECT_EQ(commands(), std::vector<WPARAM>{SC_MOVE});
  harness_script_push([] { harness_click(390, 290); });
  EXPECT_EQ(TrackPopupMenu(pop, TPM_RETURNCMD, 50, 60, 0, main, nullptr), 0);
  // Kept on the screen near its edge.
  harness_script_push([&] {
    RECT r = item_rect(pop, 0);
    EXPECT_LE(r.right, screen_width());
    harness_key(VK_ESCAPE);
  });
  TrackPopupMenu(pop, TPM_RETURNCMD, screen_width() - 2, 10, 0, main, nullptr);
  DestroyMenu(pop);
}

TEST_F(MenuLoopTest, TheSystemBoxGivesTheSystemMenuAndItsCommands) {
  HWND tool = make("tool", WS_CHILD | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 40, 40,
                   200, 150, main);
  HMENU sys = GetSystemMenu(tool, FALSE);
  ASSERT_TRUE(sys);
  EXPECT_EQ(GetMenuState(sys, SC_MOVE, MF_BYCOMMAND), 0u);
  RECT wr = harness_window_rect(tool);
  int f = GetSystemMetrics(SM_CXFRAME);
  harness_script_push([&] {
    // Close is the last item.
    POINT p = centre(item_rect(sys, GetMenuItemCount(sys) - 1));
    harness_click(p.x, p.y);
  });
  harness_click(wr.left + f + 3, wr.top + f + 3);
  pump();
  std::vector<Logged> sc = logged(WM_SYSCOMMAND, tool);
  ASSERT_FALSE(sc.empty());
  EXPECT_EQ(sc.back().wp & 0xFFF0, (WPARAM)SC_CLOSE);
  EXPECT_FALSE(IsWindow(tool));  // the default WM_CLOSE destroyed it
}

}  // namespace
