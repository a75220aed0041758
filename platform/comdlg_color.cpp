// ChooseColorA: a grid control of 16 swatches in a dialog of the layer's
// own. The grid keeps its colours and the chosen swatch; the dialog reads
// the choice when OK ends it.
#include "platform/comdlg_color.h"
#include <array>
#include "platform/ctl_common.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/screen.h"
#include "platform/user_class.h"
#include "platform/user_cursor.h"
#include "platform/user_metrics.h"
#include "platform/user_dialog_builder.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {

constexpr const char* kGridClass = "#ColourGrid";
constexpr int kColumns = 8, kRows = 2, kCount = kColumns * kRows;
// Private messages of the grid, above WM_USER so that they don't collide with system ones.
enum : UINT { GRID_SETCOLOURS = WM_USER + 0x100, GRID_SETSEL, GRID_GETSEL };
enum : WORD { GRID_SELCHANGE = 1, GRID_DBLCLK = 2 };

// One per grid window, held in GWLP_USERDATA: allocated at WM_NCCREATE and freed at WM_NCDESTROY.
// Outside that span grid_of gives null, which is why grid_proc tests g.
struct Grid {
  std::array<COLORREF, kCount> colours{};
  int sel = 0;
};

Grid* grid_of(HWND h) { return reinterpret_cast<Grid*>(GetWindowLongPtrA(h, GWLP_USERDATA)); }

// Cells count along the rows, so 11 is column 3 of the second row. Division drops the remainder: a
// client area 205 wide has cells of 25 and leaves 5 pixels at the right that belong to no cell.
RECT cell_rect(HWND h, int i) {
  RECT c;
  GetClientRect(h, &c);
  int w = c.right / kColumns, ht = c.bottom / kRows;
  int x = (i % kColumns) * w, y = (i / kColumns) * ht;
  return RECT{x, y, x + w, y + ht};
}

void notify(HWND h, WORD code) {
  SendMessageA(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), code), (LPARAM)h);
}

// An index out of range is ignored, so the -1 of hit can be passed straight in. Choosing the
// present swatch again neither repaints nor notifies.
void select(HWND h, Grid* g, int i, bool tell) {
  if (i < 0 || i >= kCount || i == g->sel) return;
  g->sel = i;
  InvalidateRect(h, nullptr, TRUE);
  if (tell) notify(h, GRID_SELCHANGE);
}

int hit(HWND h, LPARAM lp) {
  // The casts to short keep the sign of coordinates left of or above the window.
  POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
  for (int i = 0; i < kCount; i++) {
    RECT r = cell_rect(h, i);
    if (PtInRect(&r, p)) return i;
  }
  return -1;
}

// Each swatch is built inwards: black at an inset of 2 when chosen, the grey frame at 4, the
// colour at 5. The later fills cover the middle of the black, which remains as a ring 2 pixels
// wide.
void paint(HWND h, Grid* g) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  for (int i = 0; i < kCount; i++) {
    RECT r = cell_rect(h, i);
    InflateRect(&r, -2, -2);
    if (i == g->sel) FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH));
    InflateRect(&r, -2, -2);
    FrameRect(dc, &r, (HBRUSH)GetStockObject(GRAY_BRUSH));
    InflateRect(&r, -1, -1);
    HBRUSH b = CreateSolidBrush(g->colours[(size_t)i]);
    FillRect(dc, &r, b);
    // Each brush is a GDI object of its own and would leak on every repaint if it were not
    // deleted.
    DeleteObject(b);
  }
  if (GetFocus() == h) {
    RECT r = cell_rect(h, g->sel);
    DrawFocusRect(dc, &r);
  }
  EndPaint(h, &ps);
}

LRESULT CALLBACK grid_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  Grid* g = grid_of(h);
  switch (msg) {
    case WM_NCCREATE: SetWindowLongPtrA(h, GWLP_USERDATA, (LONG_PTR) new Grid); break;
    case WM_NCDESTROY:
      delete g;
      // Clearing the pointer makes a message that arrives later see null instead of freed memory.
      SetWindowLongPtrA(h, GWLP_USERDATA, 0);
      break;
    case GRID_SETCOLOURS:
      // lp points to kCount colours; they are copied, so the sender's array need not outlive the
      // call.
      if (g && lp) std::copy_n(reinterpret_cast<const COLORREF*>(lp), kCount, g->colours.begin());
      InvalidateRect(h, nullptr, TRUE);
      return 0;
    case GRID_SETSEL:
      if (g) select(h, g, (int)wp, false);
      return 0;
    case GRID_GETSEL: return g ? g->sel : 0;
    // Without this answer the dialog manager would take the arrow keys to move the focus between
    // controls, and WM_KEYDOWN would not get them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // The focus rectangle is drawn only while the grid has the focus, so both changes need a
    // repaint.
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(h, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
      SetFocus(h);
      if (g) select(h, g, hit(h, lp), true);
      return 0;
    case WM_LBUTTONDBLCLK:
      // A double click on the leftover pixels outside the cells must not end the dialog, hence the
      // test before GRID_DBLCLK is sent.
      if (g && hit(h, lp) >= 0) {
        select(h, g, hit(h, lp), true);
        notify(h, GRID_DBLCLK);
      }
      return 0;
    case WM_KEYDOWN: {
      if (!g) return 0;
      // Movement wraps within the row or column. Adding kColumns - 1 keeps the remainder from
      // going negative: left from swatch 8 gives column (0 + 7) % 8 = 7 in row 1, swatch 15. With
      // two rows, up and down both lead to the other row.
      int col = g->sel % kColumns, row = g->sel / kColumns;
      switch (wp) {
        case VK_LEFT: col = (col + kColumns - 1) % kColumns; break;
        case VK_RIGHT: col = (col + 1) % kColumns; break;
        case VK_UP: row = (row + kRows - 1) % kRows; break;
        case VK_DOWN: row = (row + 1) % kRows; break;
        default: return 0;
      }
      select(h, g, row * kColumns + col, true);
      return 0;
    }
    case WM_PAINT:
      if (g) {
        paint(h, g);
        return 0;
      }
      break;
    default: break;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// The class is registered once for the process; after a failure done stays false, so the next call
// tries again.
bool register_grid() {
  static bool done = false;
  if (done) return true;
  WNDCLASSA wc{};
  // Windows sends WM_LBUTTONDBLCLK only to classes with this style.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = grid_proc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kGridClass;
  done = RegisterClassA(&wc) != 0;
  return done;
}

// The squared distance is enough for comparing and needs no root; its largest value, 3 * 255 * 255
// = 195075, fits an int.
int distance(COLORREF a, COLORREF b) {
  int dr = GetRValue(a) - GetRValue(b), dg = GetGValue(a) - GetGValue(b),
      db = GetBValue(a) - GetBValue(b);
  return dr * dr + dg * dg + db * db;
}

std::array<COLORREF, kCount> swatches(const CHOOSECOLORA* cc) {
  std::array<COLORREF, kCount> out{};
  const ScreenRGB* pal = screen_palette();
  for (int i = 0; i < kCount; i++)
    out[(size_t)i] = cc->lpCustColors ? cc->lpCustColors[i] : RGB(pal[i].r, pal[i].g, pal[i].b);
  return out;
}

// The strict comparison lets the lowest index win among equally near or duplicate colours.
int nearest(const std::array<COLORREF, kCount>& colours, COLORREF c) {
  int best = 0;
  for (int i = 1; i < kCount; i++)
    if (distance(colours[(size_t)i], c) < distance(colours[(size_t)best], c)) best = i;
  return best;
}

// The grid is named by its window class, so register_grid must have succeeded before a dialog is
// made from this template.
std::vector<uint8_t> colour_template(bool help) {
  DialogTemplateBuilder t(
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, "Color", 150,
      76);
  t.add(0, WS_TABSTOP | WS_GROUP, 6, 6, 138, 44, kColourGridId, "", kGridClass)
      .add(DLG_BUTTON, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 6, 56, 42, 14, IDOK, "OK")
      .add(DLG_BUTTON, WS_TABSTOP | BS_PUSHBUTTON, 54, 56, 42, 14, IDCANCEL, "Cancel");
  if (help) t.add(DLG_BUTTON, WS_TABSTOP | BS_PUSHBUTTON, 102, 56, 42, 14, pshHelp, "&Help");
  return t.bytes();
}

}  // namespace

BOOL ChooseColorA(CHOOSECOLORA* cc) {
  if (!cc || cc->lStructSize != sizeof(CHOOSECOLORA)) {
    comdlg_set_error(CDERR_STRUCTSIZE);
    return FALSE;
  }
  // Clearing the error first is what lets a caller tell a cancel, which leaves 0, from a failure.
  comdlg_set_error(0);
  ComdlgAnswer a = comdlg_answer(ComdlgKind::Colour, "Color");
  // A set answer hook can decide the result without a window; a refusal leaves rgbResult as it
  // was.
  if (a.answered) {
    if (a.ok) cc->rgbResult = a.colour;
    return a.ok;
  }
  if (!register_grid()) {
    comdlg_set_error(CDERR_DIALOGFAILURE);
    return FALSE;
  }
  std::array<COLORREF, kCount> colours = swatches(cc);
  // rgbResult counts as input only with CC_RGBINIT; otherwise the first swatch starts out chosen.
  int first = (cc->Flags & CC_RGBINIT) ? nearest(colours, cc->rgbResult) : 0;
  COLORREF chosen = 0;
  ComdlgRun run;
  run.hook = (cc->Flags & CC_ENABLEHOOK) ? cc->lpfnHook : nullptr;
  run.data = (LPARAM)cc;
  run.owner = cc->hwndOwner;
  // Captures locals by reference, which holds because comdlg_run returns only after the dialog has
  // ended. Cancel and Help don't arrive here, as the shared procedure handles them first.
  run.handle = [&](HWND h, UINT msg, WPARAM wp, LPARAM) -> INT_PTR {
    HWND grid = GetDlgItem(h, kColourGridId);
    if (msg == WM_INITDIALOG) {
      SendMessageA(grid, GRID_SETCOLOURS, 0, (LPARAM)colours.data());
      SendMessageA(grid, GRID_SETSEL, (WPARAM)first, 0);
      return TRUE;
    }
    if (msg != WM_COMMAND) return FALSE;
    WORD id = LOWORD(wp), code = HIWORD(wp);
    if (id == IDOK || (id == kColourGridId && code == GRID_DBLCLK)) {
      // The choice is read while the grid still exists; the remainder keeps the index inside the
      // array whatever the reply.
      chosen = colours[(size_t)SendMessageA(grid, GRID_GETSEL, 0, 0) % kCount];
      EndDialog(h, IDOK);
    } else {
      return FALSE;
    }
    return TRUE;
  };
  // Cancel and failure both leave here, before rgbResult is written, so the caller's colour
  // changes only on OK.
  if (!comdlg_run(colour_template(cc->Flags & CC_SHOWHELP), run)) return FALSE;
  cc->rgbResult = chosen;
  return TRUE;
}
