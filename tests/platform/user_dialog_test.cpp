// The dialog manager: templates in global memory, modal runs driven by
// injected keys and clicks (Tab order, Enter, Esc, the close box, default
// button, radio groups, check boxes), the modal loop's owner, filter hook
// and idle message, dialog units, and damaged templates.
#include "tests/platform/dialog_test_util.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/kernel_misc.h"
#include "platform/user_metrics.h"

namespace {

enum : WORD { kEdit = 101, kLabel = 102, kCheck = 103 };

class DialogTest : public DialogFixture {
 protected:
  INT_PTR run(const HarnessTemplate& t, TestDlgProc proc) {
    test_dlg_proc() = std::move(proc);
    return DialogBoxIndirectParamA(nullptr, keep(t.global()), owner, test_dlg_trampoline, 0);
  }
  // A form: edit, label, check box, OK (default) and Cancel.
  static HarnessTemplate form() {
    HarnessTemplate t(kDialogStyle, "Form", 160, 80);
    t.add(0x81, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 40, 8, 80, 12, kEdit)
        .add(0x82, SS_LEFT, 4, 10, 34, 8, kLabel, "&Name:")
        .add(0x80, WS_TABSTOP | BS_AUTOCHECKBOX, 40, 26, 80, 10, kCheck, "Check")
        .add(0x80, WS_TABSTOP | BS_DEFPUSHBUTTON, 20, 56, 50, 14, IDOK, "OK")
        .add(0x80, WS_TABSTOP | BS_PUSHBUTTON, 90, 56, 50, 14, IDCANCEL, "Cancel");
    return t;
  }
  // Ends the dialog with 10 x the id of IDOK or IDCANCEL; logs the commands.
  static TestDlgProc ending_proc(std::vector<std::pair<int, LPARAM>>* commands = nullptr) {
    return [commands](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
      if (m == WM_INITDIALOG) return TRUE;
      if (m == WM_COMMAND) {
        if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
          if (commands) commands->push_back({LOWORD(w), l});
          EndDialog(h, LOWORD(w) * 10);
        }
        return TRUE;
      }
      return FALSE;
    };
  }
  static int focus_id() { return GetDlgCtrlID(GetFocus()); }
};

TEST_F(DialogTest, TabOrderEnterEscapeAndTheCloseBox) {
  std::vector<int> order;
  std::vector<int> looks;  // which button looks like the default at each step
  auto note = [&] {
    order.push_back(focus_id());
    int def = 0;
    for (int id : {IDOK, IDCANCEL})
      if (SendDlgItemMessageA(dialog(), id, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) def += id;
    looks.push_back(def);
  };
  harness_script_push([&] {
    note();
    harness_key(VK_TAB);
  });
  harness_script_push([&] {
    note();
    harness_key(VK_TAB);
  });
  harness_script_push([&] {
    note();
    harness_key(VK_TAB);
  });
  harness_script_push([&] {
    note();
    harness_key(VK_TAB);
  });
  harness_script_push([&] {
    note();
    harness_key(VK_TAB, HARNESS_SHIFT);
  });
  harness_script_push([&] {
    note();
    harness_key(VK_TAB, HARNESS_SHIFT);
  });
  harness_script_push([&] {
    note();
    harness_key(VK_TAB);
  });
  // Enter on a focused push button presses that button.
  harness_script_push([&] {
    note();
    harness_key(VK_RETURN);
  });
  EXPECT_EQ(run(form(), ending_proc()), IDCANCEL * 10);
  // The label is no tab stop; Tab wraps around, Shift+Tab goes back.
  EXPECT_EQ(order,
            (std::vector<int>{kEdit, kCheck, IDOK, IDCANCEL, kEdit, IDCANCEL, IDOK, IDCANCEL}));
  // The focused push button looks like the default; elsewhere the default does.
  EXPECT_EQ(looks, (std::vector<int>{IDOK, IDOK, IDOK, IDCANCEL, IDOK, IDCANCEL, IDOK, IDCANCEL}));

  // Enter in the edit field presses the default button; Esc gives IDCANCEL.
  harness_script_push([] { harness_key(VK_RETURN); });
  EXPECT_EQ(run(form(), ending_proc()), IDOK * 10);
  harness_script_push([] { harness_key(VK_ESCAPE); });
  EXPECT_EQ(run(form(), ending_proc()), IDCANCEL * 10);

  // The close box sends IDCANCEL from the Cancel button.
  std::vector<std::pair<int, LPARAM>> commands;
  HWND cancel = nullptr;
  harness_script_push([&] {
    HWND d = dialog();
    cancel = GetDlgItem(d, IDCANCEL);
    RECT r;
    GetWindowRect(d, &r);
    int f = GetSystemMetrics(SM_CXDLGFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
    harness_click(r.right - f - cap / 2, r.top + f + cap / 2);
  });
  EXPECT_EQ(run(form(), ending_proc(&commands)), IDCANCEL * 10);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].first, IDCANCEL);
  EXPECT_EQ(commands[0].second, (LPARAM)cancel);
}

TEST_F(DialogTest, EnterWithoutDefaultButtonGivesIdOkAndEscWithoutCancelFromNoControl) {
  HarnessTemplate t(kDialogStyle, "Bare", 100, 40);
  t.add(0x81, WS_TABSTOP | WS_BORDER, 4, 4, 80, 12, kEdit)
      .add(0x80, WS_TABSTOP, 4, 20, 40, 14, 7, "Seven");
  std::vector<std::pair<int, LPARAM>> commands;
  harness_script_push([] { harness_key(VK_RETURN); });
  EXPECT_EQ(run(t, ending_proc(&commands)), IDOK * 10);
  harness_script_push([] { harness_key(VK_ESCAPE); });
  EXPECT_EQ(run(t, ending_proc(&commands)), IDCANCEL * 10);
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], std::make_pair((int)IDOK, (LPARAM)0));
  EXPECT_EQ(commands[1], std::make_pair((int)IDCANCEL, (LPARAM)0));
}

TEST_F(DialogTest, InitDialogResultDecidesTheFocus) {
  HarnessTemplate t = form();
  int seen = -1;
  harness_script_push([&] {
    seen = focus_id();
    harness_key(VK_ESCAPE);
  });
  run(t, [](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
    if (m == WM_INITDIALOG) {
      EXPECT_EQ(GetDlgCtrlID((HWND)w), kEdit);  // the first tab stop is offered
      SetFocus(GetDlgItem(h, IDCANCEL));
      return FALSE;  // the procedure placed the focus itself
    }
    return ending_proc()(h, m, w, l);
  });
  EXPECT_EQ(seen, IDCANCEL);
}

TEST_F(DialogTest, RadioGroupsWithoutGroupStyleAndCheckBoxes) {
  // Two runs of radio buttons apart from each other only by a check box.
  HarnessTemplate t(kDialogStyle, "Options", 120, 100);
  DWORD radio = WS_TABSTOP | BS_AUTORADIOBUTTON;
  t.add(0x80, radio, 4, 4, 60, 10, 201, "One")
      .add(0x80, radio, 4, 16, 60, 10, 202, "Two")
      .add(0x80, radio, 4, 28, 60, 10, 203, "Three")
      .add(0x80, WS_TABSTOP | BS_AUTOCHECKBOX, 4, 42, 60, 10, 204, "Check")
      .add(0x80, radio, 4, 56, 60, 10, 205, "Left")
      .add(0x80, radio, 4, 68, 60, 10, 206, "Right");
  std::vector<int> clicked;
  std::vector<std::vector<UINT>> states;
  auto snapshot = [&] {
    std::vector<UINT> s;
    for (int id = 201; id <= 206; id++) s.push_back(IsDlgButtonChecked(dialog(), id));
    states.push_back(s);
  };
  harness_script_push([&] { click_on(GetDlgItem(dialog(), 202)); });
  harness_script_push([&] {
    snapshot();
    harness_key(VK_DOWN);
  });  // to Three
  harness_script_push([&] {
    snapshot();
    harness_key(VK_DOWN);
  });  // wraps to One
  harness_script_push([&] {
    snapshot();
    click_on(GetDlgItem(dialog(), 204));
  });
  harness_script_push([&] {
    snapshot();
    harness_key(VK_SPACE);
  });  // the check box again
  harness_script_push([&] {
    snapshot();
    harness_key(VK_ESCAPE);
  });
  run(t, [&](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
    if (m == WM_INITDIALOG) {
      CheckDlgButton(h, 201, BST_CHECKED);
      CheckDlgButton(h, 205, BST_CHECKED);
      return TRUE;
    }
    if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED && LOWORD(w) > 200) clicked.push_back(LOWORD(w));
    return ending_proc()(h, m, w, l);
  });
  using S = std::vector<UINT>;
  ASSERT_EQ(states.size(), 5u);
  EXPECT_EQ(states[0], (S{0, 1, 0, 0, 1, 0}));  // the click moved One to Two; Left stays
  EXPECT_EQ(states[1], (S{0, 0, 1, 0, 1, 0}));  // Down chose Three
  EXPECT_EQ(states[2], (S{1, 0, 0, 0, 1, 0}));  // and wrapped inside the run
  EXPECT_EQ(states[3], (S{1, 0, 0, 1, 1, 0}));  // a click checks the box
  EXPECT_EQ(states[4], (S{1, 0, 0, 0, 1, 0}));  // Space clears it
  EXPECT_EQ(clicked, (std::vector<int>{202, 203, 201, 204, 204}));
}

TEST_F(DialogTest, ModalRunDisablesTheOwnerRunsTheFilterAndTellsTheOwnerWhenIdle) {
  static std::vector<int> codes;
  int help_id = 0;
  codes.clear();
  // A filter like the program's: F1 sends the help request 0x5F4 to the dialog.
  HHOOK hook = SetWindowsHookExA(
      WH_MSGFILTER,
      [](int code, WPARAM, LPARAM lp) -> LRESULT {
        codes.push_back(code);
        MSG* m = (MSG*)lp;
        if (m->message == WM_KEYDOWN && m->wParam == VK_F1) {
          SendMessageA(GetAncestor(m->hwnd, GA_ROOT), 0x5F4, (WPARAM)m->hwnd, 0);
          return 1;
        }
        return 0;
      },
      nullptr, GetCurrentThreadId());
  bool disabled = false;
  int idle = 0;
  test_handlers()[owner] = [&](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
    if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX && l == (LPARAM)dialog()) idle++;
    return false;
  };
  harness_script_wait(2);  // the queue stays empty for a while
  harness_script_push([&] {
    disabled = !IsWindowEnabled(owner);
    harness_key(VK_F1);
  });
  harness_script_push([] { harness_key(VK_ESCAPE); });
  INT_PTR r = run(form(), [&](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
    if (m == 0x5F4) help_id = GetDlgCtrlID((HWND)w);
    return ending_proc()(h, m, w, l);
  });
  UnhookWindowsHookEx(hook);
  EXPECT_EQ(r, IDCANCEL * 10);
  EXPECT_TRUE(disabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_GT(idle, 0);
  EXPECT_EQ(help_id, kEdit);  // the window that had the key
  ASSERT_FALSE(codes.empty());
  for (int c : codes) EXPECT_EQ(c, MSGF_DIALOGBOX);
  EXPECT_FALSE(dialog());
}

TEST_F(DialogTest, DialogItemHelpersAndMessageResult) {
  test_dlg_proc() = [](HWND h, UINT m, WPARAM, LPARAM) -> INT_PTR {
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_USER + 1) {
      SetWindowLongPtrA(h, DWLP_MSGRESULT, 4321);
      return TRUE;
    }
    return FALSE;
  };
  HWND d =
      CreateDialogIndirectParamA(nullptr, keep(form().global()), owner, test_dlg_trampoline, 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(SendMessageA(d, WM_USER + 1, 0, 0), 4321);
  EXPECT_TRUE(SetDlgItemInt(d, kEdit, (UINT)-42, TRUE));
  BOOL ok = FALSE;
  EXPECT_EQ((int)GetDlgItemInt(d, kEdit, &ok, TRUE), -42);
  EXPECT_TRUE(ok);
  GetDlgItemInt(d, kEdit, &ok, FALSE);
  EXPECT_FALSE(ok);  // a sign where none is allowed
  SetDlgItemTextA(d, kEdit, " 12x");
  GetDlgItemInt(d, kEdit, &ok, TRUE);
  EXPECT_FALSE(ok);
  char buf[8];
  SetDlgItemTextA(d, kEdit, "abcdefghij");
  EXPECT_EQ(GetDlgItemTextA(d, kEdit, buf, sizeof buf), 7u);
  EXPECT_STREQ(buf, "abcdefg");
  EXPECT_EQ(SendDlgItemMessageA(d, kEdit, WM_GETTEXTLENGTH, 0, 0), 10);
  CheckDlgButton(d, kCheck, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(d, kCheck), (UINT)BST_CHECKED);
  EXPECT_EQ(GetDlgCtrlID(GetDlgItem(d, IDOK)), IDOK);
  // Every control got the template's font.
  HFONT font = (HFONT)SendMessageA(d, WM_GETFONT, 0, 0);
  ASSERT_TRUE(font);
  for (HWND c = GetWindow(d, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    EXPECT_EQ((HFONT)SendMessageA(c, WM_GETFONT, 0, 0), font);
  EXPECT_EQ(LOWORD(SendMessageA(d, DM_GETDEFID, 0, 0)), IDOK);
  DestroyWindow(d);
}

// The toolkit's arithmetic from pixels to dialog units (average width aw,
// height fh): x = MulDiv(x, 4, aw), width rounded up, y and height MulDiv(., 8, fh).
struct Units {
  int x, y, cx, cy;
};
Units toolkit_units(int x, int y, int w, int h, SIZE base) {
  return {MulDiv(x, 4, base.cx), MulDiv(y, 8, base.cy), (w * 4 - 1) / base.cx + 1,
          MulDiv(h, 8, base.cy)};
}

TEST_F(DialogTest, DialogUnitsRoundTrip) {
  struct Layout {
    int x, y, w, h;
  };
  const Layout layouts[] = {{0, 0, 1, 1},        {3, 5, 17, 11}, {9, 14, 75, 23}, {117, 61, 40, 19},
                            {250, 180, 123, 47}, {1, 2, 333, 5}, {64, 64, 64, 64}};
  for (const char* face : {"Helv", "Courier"}) {
    for (WORD points : {8, 10, 12}) {
      // The toolkit measures its dialog font, made by its own recipe...
      HFONT tk = CreateFontA(-(points * 96 / 72), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                             VARIABLE_PITCH | FF_SWISS, face);
      SIZE base = dlg_font_base(tk);
      DeleteObject(tk);
      // ...and a dialog with that face and size in its template measures the same.
      HarnessTemplate probe(kDialogStyle, "p", 10, 10, points, face);
      HWND pd =
          CreateDialogIndirectParamA(nullptr, keep(probe.global()), owner, test_dlg_trampoline, 0);
      ASSERT_TRUE(pd);
      SIZE own = dlg_font_base((HFONT)SendMessageA(pd, WM_GETFONT, 0, 0));
      EXPECT_EQ(own.cx, base.cx);
      EXPECT_EQ(own.cy, base.cy);
      DestroyWindow(pd);
      SCOPED_TRACE(std::string(face) + " " + std::to_string(points) + "pt, base " +
                   std::to_string(base.cx) + "x" + std::to_string(base.cy));
      HarnessTemplate t(kDialogStyle, "Layout", 300, 200, points, face);
      std::vector<Units> units;
      WORD id = 300;
      for (const Layout& l : layouts) {
        Units u = toolkit_units(l.x, l.y, l.w, l.h, base);
        units.push_back(u);
        t.add(0x82, SS_LEFT, (short)u.x, (short)u.y, (short)u.cx, (short)u.cy, id++);
      }
      HWND d = CreateDialogIndirectParamA(nullptr, keep(t.global()), owner, test_dlg_trampoline, 0);
      ASSERT_TRUE(d);
      for (size_t i = 0; i < std::size(layouts); i++) {
        HWND c = GetDlgItem(d, 300 + (int)i);
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, d, (POINT*)&r, 2);
        const Layout& l = layouts[i];
        // The pixels the platform made give back the very units...
        Units back = toolkit_units(r.left, r.top, r.right - r.left, r.bottom - r.top, base);
        EXPECT_EQ(back.x, units[i].x);
        EXPECT_EQ(back.y, units[i].y);
        EXPECT_EQ(back.cx, units[i].cx);
        EXPECT_EQ(back.cy, units[i].cy);
        // ...and lie within one unit's rounding of the layout, never narrower.
        EXPECT_LE(std::abs(r.left - l.x), (base.cx + 4) / 8);
        EXPECT_LE(std::abs(r.top - l.y), (base.cy + 8) / 16);
        EXPECT_GE(r.right - r.left, l.w);
        EXPECT_LT(r.right - r.left, l.w + (base.cx + 3) / 4);
        EXPECT_LE(std::abs((r.bottom - r.top) - l.h), (base.cy + 8) / 16);
        // Where a unit is one pixel or less, the layout comes back exactly.
        if (base.cx <= 4) {
          EXPECT_EQ(r.left, l.x);
        }
      }
      DestroyWindow(d);
    }
  }
}

TEST_F(DialogTest, DamagedTemplatesMakeNoDialog) {
  test_dlg_proc() = ending_proc();
  struct Case {
    const char* what;
    std::function<HGLOBAL()> make;
  };
  auto good = [] { return form(); };
  std::vector<Case> cases = {
      {"unknown class number",
       [] {
         HarnessTemplate t(kDialogStyle, "x", 50, 50);
         t.add(0x86, 0, 0, 0, 10, 10, 1);
         return t.global();
       }},
      {"unknown class name",
       [] {
         HarnessTemplate t(kDialogStyle, "x", 50, 50);
         t.add(0, 0, 0, 0, 10, 10, 1, "", "NoSuchClass");
         return t.global();
       }},
      {"dialog class without the dialog's window words",
       [] {
         HarnessTemplate t(kDialogStyle, "x", 50, 50, 8, "Helv", test_class());
         return t.global();
       }},
      {"title without an end",
       [] {
         HarnessTemplate t(kDialogStyle, "A title that runs to the end of the block", 50, 50);
         // Cut the block inside the title: no end mark is left.
         return t.global(t.bytes().size() - 30);
       }},
      {"more controls than the block holds",
       [good] {
         HarnessTemplate t = good();
         return t.global(20);
       }},
      {"head cut short",
       [good] {
         HarnessTemplate t = good();
         return t.global(t.bytes().size() - 10);
       }},
      {"font face without an end",
       [] {
         HarnessTemplate t(kDialogStyle, "", 50, 50, 8, "Helvetica Bold Condensed");
         return t.global(8);
       }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    HGLOBAL h = c.make();
    // The block is copied to the end of a larger one's place: reading past
    // it would be caught by the sanitizers.
    const DLGTEMPLATE* tpl = keep(h);
    EXPECT_EQ(CreateDialogIndirectParamA(nullptr, tpl, owner, test_dlg_trampoline, 0), nullptr);
    EXPECT_EQ(DialogBoxIndirectParamA(nullptr, tpl, owner, test_dlg_trampoline, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(dialog());
  }
  // A template that lies in no global block is refused too.
  std::vector<uint8_t> bytes = form().bytes();
  EXPECT_EQ(CreateDialogIndirectParamA(nullptr, (const DLGTEMPLATE*)bytes.data(), owner,
                                       test_dlg_trampoline, 0),
            nullptr);
  // The good one works.
  harness_script_push([] { harness_key(VK_ESCAPE); });
  EXPECT_EQ(DialogBoxIndirectParamA(nullptr, keep(good().global()), owner, test_dlg_trampoline, 0),
            IDCANCEL * 10);
}

}  // namespace
