// The edit control driven by injected keys and clicks: notifications in
// order, undo of the last typing, the limit, selection by keyboard and
// mouse, the clipboard commands, multi-line lines, read-only mode,
// subclassing, and the greyed look of disabled controls.
#include "tests/platform/dialog_test_util.h"
#include "platform/ctl_clip.h"
#include "platform/global_memory.h"
#include "platform/user_clipboard.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_text.h"
#include "platform/user_metrics.h"
#include "platform/user_nonclient.h"
#include "platform/screen.h"
#include "platform/user_caret.h"
#include <memory>

namespace {

class EditTest : public UserTest {
 protected:
  HWND owner = nullptr;
  std::vector<std::pair<WORD, std::string>> notes;  // code and the text at that moment
  void SetUp() override {
    UserTest::SetUp();
    owner = make("owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480);
    test_handlers()[owner] = [this](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
      if (m != WM_COMMAND) return false;
      char t[256];
      GetWindowTextA((HWND)l, t, sizeof t);
      notes.push_back({HIWORD(w), t});
      return true;
    };
    pump();
  }
  HWND edit(DWORD style, int w = 200, int h = 24, const char* text = "") {
    HWND e = CreateWindowExA(0, "Edit", text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, 10, 10, w,
                             h, owner, (HMENU)7, nullptr, nullptr);
    SetFocus(e);
    pump();
    notes.clear();
    return e;
  }
  static std::string text(HWND e) {
    std::string s((size_t)GetWindowTextLengthA(e) + 1, '\0');
    s.resize((size_t)GetWindowTextA(e, s.data(), (int)s.size()));
    return s;
  }
  static std::pair<int, int> sel(HWND e) {
    DWORD s = 0, t = 0;
    SendMessageA(e, EM_GETSEL, (WPARAM)&s, (LPARAM)&t);
    return {(int)s, (int)t};
  }
  void type(const char* s) {
    harness_type(s);
    pump();
  }
  void key(UINT vk, unsigned mods = 0) {
    harness_key(vk, mods);
    pump();
  }
  std::vector<WORD> codes() const {
    std::vector<WORD> v;
    for (auto& n : notes) v.push_back(n.first);
    return v;
  }
};

TEST_F(EditTest, TypingSendsUpdateThenChangeAndUndoTakesBackTheLastTyping) {
  HWND e = edit(ES_AUTOHSCROLL);
  type("ab");
  EXPECT_EQ(codes(), (std::vector<WORD>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(notes[0].second, "a");  // the text is new already when EN_UPDATE comes
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  key(VK_HOME);
  type("XY");
  EXPECT_EQ(text(e), "XYab");
  ASSERT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
  SendMessageA(e, EM_UNDO, 0, 0);  // the run "XY" goes as one step
  EXPECT_EQ(text(e), "ab");
  EXPECT_EQ(sel(e), std::make_pair(0, 0));
  key('Z', HARNESS_CTRL);  // undo again puts it back
  EXPECT_EQ(text(e), "XYab");
  // A run of Backspace is one step too.
  key(VK_END);
  key(VK_BACK);
  key(VK_BACK);
  EXPECT_EQ(text(e), "XY");
  SendMessageA(e, EM_UNDO, 0, 0);
  EXPECT_EQ(text(e), "XYab");
  SendMessageA(e, EM_EMPTYUNDOBUFFER, 0, 0);
  EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
  // Setting the text empties the undo buffer and the modified flag.
  SetWindowTextA(e, "new");
  EXPECT_FALSE(SendMessageA(e, EM_CANUNDO, 0, 0));
  EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
}

TEST_F(EditTest, LimitCutsTypingAndPastingAndSaysSo) {
  HWND e = edit(ES_AUTOHSCROLL);
  SendMessageA(e, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessageA(e, EM_GETLIMITTEXT, 0, 0), 5);
  type("abcdefg");
  EXPECT_EQ(text(e), "abcde");
  int maxed = 0;
  for (auto& n : notes) maxed += n.first == EN_MAXTEXT;
  EXPECT_EQ(maxed, 2);
  SendMessageA(e, EM_SETSEL, 1, 3);
  SendMessageA(e, EM_REPLACESEL, TRUE, (LPARAM) "1234");
  EXPECT_EQ(text(e), "a12de");  // room for two of the four
  // A single-line field takes a pasted text up to its first line break.
  SetWindowTextA(e, "");
  SendMessageA(e, EM_LIMITTEXT, 0, 0);
  ctl_clip_put_text(nullptr, "first\r\nsecond");
  SendMessageA(e, WM_PASTE, 0, 0);
  EXPECT_EQ(text(e), "first");
}

TEST_F(EditTest, SelectionByKeyboardAndMouseAndTheClipboard) {
  HWND e = edit(ES_AUTOHSCROLL, 300, 24, "alpha beta gamma");
  key(VK_HOME);
  key(VK_RIGHT, HARNESS_CTRL | HARNESS_SHIFT);
  EXPECT_EQ(sel(e), std::make_pair(0, 6));
  key(VK_RIGHT, HARNESS_SHIFT);
  EXPECT_EQ(sel(e), std::make_pair(0, 7));
  key('C', HARNESS_CTRL);
  // What the field copied is CF_TEXT on the clipboard, owned by the field.
  ASSERT_TRUE(OpenClipboard(owner));
  HANDLE data = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(data);
  EXPECT_STREQ((const char*)GlobalLock(data), "alpha b");
  GlobalUnlock(data);
  EXPECT_EQ(GetClipboardOwner(), e);
  CloseClipboard();
  key(VK_END);
  key(VK_LEFT, HARNESS_CTRL);
  EXPECT_EQ(sel(e), std::make_pair(11, 11));
  key(VK_HOME, HARNESS_SHIFT);
  EXPECT_EQ(sel(e), std::make_pair(0, 11));
  key('X', HARNESS_CTRL);
  EXPECT_EQ(text(e), "gamma");
  key(VK_END);
  key('V', HARNESS_CTRL);
  EXPECT_EQ(text(e), "gammaalpha beta ");
  // Text another program put there is pasted as it stands.
  clipboard_put_foreign_text("\xe9t\xe9 ");
  key(VK_HOME);
  key('V', HARNESS_CTRL);
  EXPECT_EQ(text(e), "\xe9t\xe9 gammaalpha beta ");
  SetWindowTextA(e, "gammaalpha beta ");
  key(VK_END);
  key(VK_DELETE);  // nothing after the caret
  key(VK_HOME);
  key(VK_DELETE);
  EXPECT_EQ(text(e), "ammaalpha beta ");
  // A double click selects the word under the pointer; a drag selects by the mouse.
  SetWindowTextA(e, "one two three");
  HDC dc = GetDC(e);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SIZE before{}, word{};
  GetTextExtentPoint32A(dc, "one t", 5, &before);
  GetTextExtentPoint32A(dc, "one two thr", 11, &word);
  ReleaseDC(e, dc);
  RECT r;
  GetClientRect(e, &r);
  POINT o{0, r.bottom / 2};
  ClientToScreen(e, &o);
  harness_double_click(o.x + 2 + before.cx, o.y);
  pump();
  EXPECT_EQ(sel(e), std::make_pair(4, 7));
  harness_clock_advance(1000);
  harness_drag(o.x + 2 + before.cx, o.y, o.x + 2 + word.cx, o.y);
  pump();
  EXPECT_EQ(sel(e), std::make_pair(5, 11));
  // WM_CLEAR and WM_CUT leave a read-only field alone; WM_COPY still copies.
  SendMessageA(e, EM_SETREADONLY, TRUE, 0);
  SendMessageA(e, WM_CUT, 0, 0);
  type("zz");
  EXPECT_EQ(text(e), "one two three");
  std::unique_ptr<char[]> clip(ctl_clip_get_text(nullptr));
  EXPECT_STREQ(clip.get(), "wo thr");
}

TEST_F(EditTest, MultiLineLinesEnterAndScrolling) {
  HWND e = edit(ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL, 200,
                60, "one\r\ntwo\r\nthree");
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 2, 0), 10);
  EXPECT_EQ(SendMessageA(e, EM_LINEINDEX, 3, 0), -1);
  EXPECT_EQ(SendMessageA(e, EM_LINELENGTH, 6, 0), 3);
  char buf[16];
  *(WORD*)buf = sizeof buf;
  EXPECT_EQ(SendMessageA(e, EM_GETLINE, 1, (LPARAM)buf), 3);
  EXPECT_EQ(std::string(buf, 3), "two");
  // Right at a line end steps over the whole line break; Down keeps the column.
  SendMessageA(e, EM_SETSEL, 3, 3);
  key(VK_RIGHT);
  EXPECT_EQ(sel(e), std::make_pair(5, 5));
  key(VK_DOWN);
  EXPECT_EQ(sel(e), std::make_pair(10, 10));
  key(VK_UP, HARNESS_SHIFT);
  EXPECT_EQ(sel(e), std::make_pair(5, 10));
  SendMessageA(e, EM_SETSEL, 13, 13);
  key(VK_RETURN);
  type("four");
  EXPECT_EQ(text(e), "one\r\ntwo\r\nthr\r\nfouree");
  EXPECT_EQ(SendMessageA(e, EM_GETLINECOUNT, 0, 0), 4);
  // Backspace at a line start takes the whole break.
  SendMessageA(e, EM_SETSEL, 10, 10);
  key(VK_BACK);
  EXPECT_EQ(text(e), "one\r\ntwothr\r\nfouree");
  // Lines that do not fit scroll the caret into view.
  SetWindowTextA(e, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9");
  key(VK_END, HARNESS_CTRL);
  EXPECT_GT(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  GetScrollInfo(e, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 8);
  EXPECT_EQ(si.nPos, SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0));
  SendMessageA(e, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(SendMessageA(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(EditTest, WrappedLinesBreakAtBlanks) {
  HWND e = edit(ES_MULTILINE | ES_AUTOVSCROLL, 80, 100, "");
  std::string words = "word word word word word word word word";
  SetWindowTextA(e, words.c_str());
  int lines = (int)SendMessageA(e, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 1);
  for (int i = 1; i < lines; i++) {
    int start = (int)SendMessageA(e, EM_LINEINDEX, i, 0);
    EXPECT_EQ(words[(size_t)start - 1], ' ') << "line " << i << " starts inside a word";
  }
}

// A subclass that swallows the letter 'x' and passes the rest on.
WNDPROC g_edit_proc = nullptr;
LRESULT CALLBACK no_x(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_CHAR && w == 'x') return 0;
  return CallWindowProcA(g_edit_proc, h, m, w, l);
}

TEST_F(EditTest, SubclassedEditSeesItsMessagesFirst) {
  HWND e = edit(ES_AUTOHSCROLL);
  g_edit_proc = (WNDPROC)SetWindowLongPtrA(e, GWLP_WNDPROC, (LONG_PTR)no_x);
  ASSERT_TRUE(g_edit_proc);
  type("axbx");
  EXPECT_EQ(text(e), "ab");
  EXPECT_EQ(SendMessageA(e, WM_GETDLGCODE, 0, 0),
            (LRESULT)(DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS));
}

TEST_F(EditTest, FocusNotificationsAndTheCaret) {
  HWND e = edit(ES_AUTOHSCROLL, 200, 24, "abc");
  SetFocus(owner);
  SetFocus(e);
  EXPECT_EQ(codes(), (std::vector<WORD>{EN_KILLFOCUS, EN_SETFOCUS}));
  UserCaretInfo c = harness_caret();
  EXPECT_EQ(c.hwnd, e);
  SetFocus(owner);
  EXPECT_EQ(harness_caret().hwnd, nullptr);
}

// Counts the pixels of a colour index inside a window.
int count_colour(HWND h, int colour) {
  RECT r = harness_window_rect(h);
  uint8_t want = 0;
  const ScreenRGB* pal = screen_palette();
  COLORREF c = GetSysColor(colour);
  for (int i = 0; i < 16; i++)
    if (RGB(pal[i].r, pal[i].g, pal[i].b) == c) want = (uint8_t)i;
  int n = 0;
  for (int y = r.top; y < r.bottom; y++)
    for (int x = r.left; x < r.right; x++) n += screen_row(y)[x] == want;
  return n;
}

TEST_F(EditTest, DisabledControlsLookGreyed) {
  for (const char* cls : {"Button", "Static", "Edit"}) {
    SCOPED_TRACE(cls);
    HWND c = CreateWindowExA(0, cls, "Greyed", WS_CHILD | WS_VISIBLE, 20, 100, 120, 24, owner,
                             (HMENU)9, nullptr, nullptr);
    UpdateWindow(owner);
    int dark = count_colour(c, COLOR_WINDOWTEXT);
    EXPECT_GT(dark, 10);
    EXPECT_EQ(count_colour(c, COLOR_GRAYTEXT), 0);
    EnableWindow(c, FALSE);
    UpdateWindow(owner);
    EXPECT_GT(count_colour(c, COLOR_GRAYTEXT), 10);
    EXPECT_LT(count_colour(c, COLOR_WINDOWTEXT), dark);
    DestroyWindow(c);
  }
}

}  // namespace
