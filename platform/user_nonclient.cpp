// The non-client area in one plain look: frames, caption, system box and
// caption buttons, standard scroll bars and the menu band; hit testing, the
// default WM_NCCALCSIZE, painting, and the move, size, button and scroll-bar
// tracking loops (modal loops that run the message-filter hook).
#include "platform/gdi_dc.h"
#include "platform/user_nonclient.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_region.h"
#include "platform/gdi_text.h"
#include "platform/screen.h"
#include "platform/user_cursor.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "platform/user_wnd.h"
#include <algorithm>

namespace {

// Draws and runs everything of a window outside its client area. One layout calculation feeds
// client sizing, painting, hit testing and tracking, so what is drawn is also what can be hit. A
// press goes through user_nc_button, mostly on to user_syscommand by way of WM_SYSCOMMAND, and
// from there into a tracking loop built on capture_loop. Messages sent on the way can destroy the
// window, so the loops keep its handle and look the Wnd up again. The menu band is left to hooks,
// which share one static set, and the scroll functions keep each bar's range, page and position
// consistent.
UserMenuBarHooks& menu_hooks() {
  static UserMenuBarHooks h;
  return h;
}

// Timer id of the scroll loop; capture_loop handles ticks with this id on its own window and
// leaves other timers alone.
constexpr UINT_PTR kScrollTimer = 0xFFF0;
// Milliseconds: a held arrow or track waits 400 before its first repeat, then goes on every 50.
constexpr UINT kScrollDelay = 400, kScrollRepeat = 50;

namespace {
// Positions are relative to the window's top left corner. A part the window doesn't have keeps an
// empty rectangle, which is never hit and is skipped when drawing.
struct Layout {
  int frame = 0;
  bool caption = false;
  RECT strip{};  // caption strip (without the line under it)
  RECT sysbox{}, closebox{}, maxbox{}, minbox{};
  RECT menu{};
  RECT client{};
  RECT vscroll{}, hscroll{}, grip{};
  bool has_v = false, has_h = false;
};
}  // namespace

int menu_height(const Wnd* w, int width) {
  // The id field holds the menu handle only in windows that are not children. Without a height
  // hook there is no band at all.
  if (user_is_child(w) || !w->id || !menu_hooks().height) return 0;
  return std::max(0, menu_hooks().height(w->hwnd, (HMENU)w->id, width));
}

// The layout of a window of this style and size (window coordinates).
Layout layout_for(const Wnd* w, int ww, int wh) {
  Layout L;
  DWORD style = w->style;
  L.frame = user_frame_width(style, w->ex_style);
  L.caption = user_has_caption(style);
  // The max calls keep a window smaller than its own frames from getting an inside-out rectangle.
  RECT in{L.frame, L.frame, std::max(L.frame, ww - L.frame), std::max(L.frame, wh - L.frame)};
  int cap = GetSystemMetrics(SM_CYCAPTION);
  if (L.caption) {
    // The caption metric of 19 counts the line below, so the strip itself is 18 pixels high and
    // its buttons are 18 pixels square.
    L.strip = {in.left, in.top, in.right, std::min(in.bottom, in.top + cap - 1)};
    int box = L.strip.bottom - L.strip.top;
    RECT r = L.strip;
    if (style & WS_SYSMENU) {
      L.sysbox = {r.left, r.top, std::min(r.right, r.left + box), r.bottom};
      L.closebox = {std::max(r.left, r.right - box), r.top, r.right, r.bottom};
      // Leaves one pixel for the dividing line. With the strip ending at 196, close takes 178 to
      // 196, maximise 159 to 177 and minimise 140 to 158.
      r.right = L.closebox.left - 1;
    }
    if (style & WS_MAXIMIZEBOX) {
      L.maxbox = {std::max(r.left, r.right - box), r.top, r.right, r.bottom};
      r.right = L.maxbox.left - 1;
    }
    if (style & WS_MINIMIZEBOX) {
      L.minbox = {std::max(r.left, r.right - box), r.top, r.right, r.bottom};
    }
    in.top = std::min(in.bottom, in.top + cap);
  }
  // The hook is asked for the height at the width left between the frames, and the band then takes
  // its space from the top.
  int mh = menu_height(w, in.right - in.left);
  if (mh) {
    L.menu = {in.left, in.top, in.right, std::min(in.bottom, in.top + mh)};
    in.top = L.menu.bottom;
  }
  if (style & WS_MINIMIZE) {
    // A minimised window has an empty client area and no scroll bars, whatever its style says.
    L.client = {in.left, in.top, in.left, in.top};
    return L;
  }
  // A scroll bar's outer line lies on the frame line next to it.
  int over = L.frame > 0 ? 1 : 0;
  int sbw = GetSystemMetrics(SM_CXVSCROLL), sbh = GetSystemMetrics(SM_CYHSCROLL);
  L.client = in;
  L.has_v = style & WS_VSCROLL;
  L.has_h = style & WS_HSCROLL;
  // The client gives up one pixel less than the bar's thickness when there is a frame. With the
  // inside ending at 196 the client ends at 181, and the 16-pixel bar runs from 181 to 197, over
  // the inner frame line.
  if (L.has_v) L.client.right = std::max(in.left, in.right - (sbw - over));
  if (L.has_h) L.client.bottom = std::max(in.top, in.bottom - (sbh - over));
  // The vertical bar also reaches one pixel up, over the line of the frame, caption or menu band
  // above it.
  int top_over = (L.frame > 0 || L.caption || mh) ? 1 : 0;
  if (L.has_v)
    L.vscroll = {L.client.right, L.client.top - top_over, L.client.right + sbw,
                 L.has_h ? L.client.bottom : L.client.bottom + over};
  if (L.has_h)
    L.hscroll = {L.client.left - over, L.client.bottom,
                 L.has_v ? L.client.right : L.client.right + over, L.client.bottom + sbh};
  // With both bars present each stops at the client's edge, and this square fills the corner
  // between them.
  if (L.has_v && L.has_h)
    L.grip = {L.client.right, L.client.bottom, L.client.right + sbw, L.client.bottom + sbh};
  return L;
}

Layout layout_of(const Wnd* w) {
  return layout_for(w, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);
}

UserScrollBar* bar_of(Wnd* w, int bar) {
  if (!w) return nullptr;
  if (bar == SB_HORZ) return &w->hbar;
  // A scroll-bar control keeps its data in vbar whichever way it points. Other codes, such as
  // SB_BOTH, give null.
  if (bar == SB_VERT || bar == SB_CTL) return &w->vbar;
  return nullptr;
}

// Scroll arithmetic is done in 64 bits: a range may span every int.
long long bar_span(const UserScrollBar& b) { return (long long)b.max - b.min + 1; }

// The highest position still shows a full last page: a range of 0 to 99 with a page of 10 stops at
// 90, with no page at 99. It never falls below the minimum.
int bar_limit(const UserScrollBar& b) {
  long long m = (long long)b.max - (b.page ? (long long)b.page - 1 : 0);
  return (int)std::max<long long>(b.min, m);
}

// False also when the page covers the whole range, as there is then nowhere to scroll to.
bool bar_active(const UserScrollBar& b) { return b.max > b.min && bar_limit(b) > b.min; }

// Thumb of a bar along its length: [start, start + size) from the bar's start.
void thumb_of(const UserScrollBar& b, int length, int arrow, int* start, int* size) {
  // Example: length 100 and arrows of 16 leave a track of 68. With range 0 to 99 and page 10 the
  // thumb would be 6 and is raised to 8; position 45 of 90 puts it 30 into the track, so it starts
  // at 46.
  int track = std::max(0, length - 2 * arrow);
  int ts = GetSystemMetrics(SM_CYVTHUMB);
  if (b.page)
    ts = (int)std::max<long long>(8,
                                  (long long)track * b.page / std::max<long long>(1, bar_span(b)));
  // On a very short bar the thumb shrinks to the track, down to nothing.
  ts = std::min(ts, track);
  long long span = (long long)bar_limit(b) - b.min;
  // During a drag the thumb follows the pointer's position, while pos stays as the program last
  // set it.
  long long pos = (long long)(b.tracking ? b.track_pos : b.pos) - b.min;
  int off = span > 0 ? (int)((long double)(track - ts) * pos / span) : 0;
  *start = arrow + off;
  *size = ts;
}

// ---- drawing ----------------------------------------------------------------------

HBRUSH sys_brush(int i) { return GetSysColorBrush(i); }

// Empty rectangles are skipped, so callers may pass parts the window doesn't have.
void fill(HDC dc, const RECT& r, int colour) {
  if (!IsRectEmpty(&r)) FillRect(dc, &r, sys_brush(colour));
}

void frame(HDC dc, const RECT& r, int colour) {
  if (!IsRectEmpty(&r)) FrameRect(dc, &r, sys_brush(colour));
}

// The end coordinate is not painted, as in the rectangles it is built from.
void hline(HDC dc, int x0, int x1, int y, int colour) { fill(dc, RECT{x0, y, x1, y + 1}, colour); }
void vline(HDC dc, int x, int y0, int y1, int colour) { fill(dc, RECT{x, y0, x + 1, y1}, colour); }

void triangle(HDC dc, const RECT& r, int dir) {  // dir: 0 up, 1 down, 2 left, 3 right
  int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // The arrow is a quarter of the box deep, and each line is two pixels longer than the last: a
  // 16-pixel box gives lines of 1, 3, 5 and 7.
  int s = std::max(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
  for (int i = 0; i < s; i++) {
    switch (dir) {
      case 0: hline(dc, cx - i, cx + i + 1, cy - s / 2 + i, COLOR_BTNTEXT); break;
      case 1: hline(dc, cx - i, cx + i + 1, cy + s / 2 - i, COLOR_BTNTEXT); break;
      case 2: vline(dc, cx - s / 2 + i, cy - i, cy + i + 1, COLOR_BTNTEXT); break;
      default: vline(dc, cx + s / 2 - i, cy - i, cy + i + 1, COLOR_BTNTEXT); break;
    }
  }
}

void button_box(HDC dc, const RECT& r, bool pressed) {
  fill(dc, r, pressed ? COLOR_BTNSHADOW : COLOR_BTNFACE);
  frame(dc, r, COLOR_WINDOWFRAME);
}

void draw_scroll_bar(HDC dc, const RECT& r, const UserScrollBar& b, bool vertical,
                     int pressed_part) {
  if (IsRectEmpty(&r)) return;
  fill(dc, r, COLOR_SCROLLBAR);
  frame(dc, r, COLOR_WINDOWFRAME);
  int len = vertical ? r.bottom - r.top : r.right - r.left;
  // Arrow boxes are square until the bar gets too short: at length 20 and thickness 16 each gets
  // 10.
  int arrow = std::min(vertical ? r.right - r.left : r.bottom - r.top, len / 2);
  RECT a1 = vertical ? RECT{r.left, r.top, r.right, r.top + arrow}
                     : RECT{r.left, r.top, r.left + arrow, r.bottom};
  RECT a2 = vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom}
                     : RECT{r.right - arrow, r.top, r.right, r.bottom};
  // SB_LINEUP is 0, so callers must pass -1 for no pressed part.
  button_box(dc, a1, pressed_part == SB_LINEUP);
  button_box(dc, a2, pressed_part == SB_LINEDOWN);
  triangle(dc, a1, vertical ? 0 : 2);
  triangle(dc, a2, vertical ? 1 : 3);
  // A bar with nothing to scroll still shows its arrows but has no thumb.
  if (!bar_active(b)) return;
  int ts, tsz;
  thumb_of(b, len, arrow, &ts, &tsz);
  if (tsz <= 0) return;
  RECT t = vertical ? RECT{r.left, r.top + ts, r.right, r.top + ts + tsz}
                    : RECT{r.left + ts, r.top, r.left + ts + tsz, r.bottom};
  button_box(dc, t, false);
}

void draw_caption(Wnd* w, HDC dc, const Layout& L, bool active) {
  if (!L.caption || IsRectEmpty(&L.strip)) return;
  fill(dc, L.strip, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  // This is the 19th caption row, which the strip leaves out.
  hline(dc, L.strip.left, L.strip.right, L.strip.bottom, COLOR_WINDOWFRAME);
  RECT text = L.strip;
  if (!IsRectEmpty(&L.sysbox)) {
    fill(dc, L.sysbox, COLOR_BTNFACE);
    vline(dc, L.sysbox.right, L.sysbox.top, L.sysbox.bottom, COLOR_WINDOWFRAME);
    int h = L.sysbox.bottom - L.sysbox.top;
    RECT bar{L.sysbox.left + 3, L.sysbox.top + h / 2 - 1, L.sysbox.right - 3,
             L.sysbox.top + h / 2 + 2};
    // The shadow lies one pixel down and right and must be drawn first, so that the bar covers
    // most of it.
    fill(dc, RECT{bar.left + 1, bar.top + 1, bar.right + 1, bar.bottom + 1}, COLOR_BTNSHADOW);
    fill(dc, bar, COLOR_BTNHIGHLIGHT);
    frame(dc, bar, COLOR_WINDOWFRAME);
    text.left = L.sysbox.right + 1;
  }
  auto caption_button = [&](const RECT& r, int kind) {
    if (IsRectEmpty(&r)) return;
    // Uses the pixel the layout kept free to the left of each button.
    vline(dc, r.left - 1, r.top, r.bottom, COLOR_WINDOWFRAME);
    fill(dc, r, COLOR_BTNFACE);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2, s = (r.bottom - r.top) / 4;
    if (kind == 0) {  // close: a cross
      for (int i = -s; i <= s; i++) {
        fill(dc, RECT{cx + i, cy + i, cx + i + 1, cy + i + 1}, COLOR_BTNTEXT);
        fill(dc, RECT{cx + i, cy - i, cx + i + 1, cy - i + 1}, COLOR_BTNTEXT);
      }
    } else if (kind == 1) {  // maximise or restore
      triangle(dc, r, (w->style & WS_MAXIMIZE) ? 1 : 0);
    } else {  // minimise
      triangle(dc, r, 1);
    }
    // Each button narrows the room for the title, which is centred in what remains and not in the
    // whole strip.
    text.right = std::min(text.right, r.left - 1);
  };
  caption_button(L.closebox, 0);
  caption_button(L.maxbox, 1);
  caption_button(L.minbox, 2);
  if (!w->text.empty() && text.right > text.left) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DrawTextA(dc, w->text.c_str(), (int)w->text.size(), &text,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (old) SelectObject(dc, old);
  }
}

void draw_frame(HDC dc, const Layout& L, int ww, int wh, bool active) {
  RECT all{0, 0, ww, wh};
  if (L.frame <= 0) return;
  if (L.frame == 1) {
    frame(dc, all, COLOR_WINDOWFRAME);
    return;
  }
  RECT band = all;
  frame(dc, band, COLOR_WINDOWFRAME);
  // The border colour fills the rings between the outer and the inner line: two for a frame of 4,
  // one for a frame of 3.
  for (int i = 1; i < L.frame - 1; i++) {
    InflateRect(&band, -1, -1);
    frame(dc, band, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
  }
  InflateRect(&band, -1, -1);
  frame(dc, band, COLOR_WINDOWFRAME);
}

void paint_nc(Wnd* w, int pressed_bar = -1, int pressed_part = -1) {
  if (!user_is_visible(w)) return;
  Layout L = layout_of(w);
  int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
  HRGN vis = user_visible_region(w, false);
  RECT cr = user_client_screen_rect(w);
  HRGN c = CreateRectRgnIndirect(&cr);
  // The client area is cut out of the clip, so nothing drawn here can touch the window's contents.
  CombineRgn(vis, vis, c, RGN_DIFF);
  DeleteObject(c);
  HDC dc = gdi_create_window_dc(user_window_origin(w), vis);
  DeleteObject(vis);
  if (!dc) return;
  bool active = w->nc_active;
  // The frame comes first because the scroll bars drawn later lie over its inner line.
  draw_frame(dc, L, ww, wh, active);
  draw_caption(w, dc, L, active);
  if (!IsRectEmpty(&L.menu) && menu_hooks().paint)
    menu_hooks().paint(w->hwnd, (HMENU)w->id, dc, L.menu);
  if (L.has_v)
    draw_scroll_bar(dc, L.vscroll, w->vbar, true, pressed_bar == SB_VERT ? pressed_part : -1);
  if (L.has_h)
    draw_scroll_bar(dc, L.hscroll, w->hbar, false, pressed_bar == SB_HORZ ? pressed_part : -1);
  if (L.has_v && L.has_h) {
    fill(dc, L.grip, COLOR_BTNFACE);
    frame(dc, L.grip, COLOR_WINDOWFRAME);
  }
  gdi_delete_window_dc(dc);
}

void repaint_bars(Wnd* w) {
  // Without a bar in the style there is nothing to show, so changing the stored values costs no
  // painting.
  if (w->style & (WS_VSCROLL | WS_HSCROLL)) paint_nc(w);
}

POINT to_window(const Wnd* w, POINT screen) {
  POINT o = user_window_origin(w);
  return {screen.x - o.x, screen.y - o.y};
}

// ---- modal tracking --------------------------------------------------------------

namespace {
// State shared by a capture loop and its caller. The handle is what gets checked, since the window
// may go away during the loop. Ending by cancel sets both flags, and the caller must then undo or
// skip its action.
struct Track {
  Wnd* w;
  HWND hwnd;
  bool done = false;
  bool cancelled = false;
  POINT pt{0, 0};  // last pointer position (screen)
  bool moved = false;
};
}  // namespace

// Runs a capture loop on the window until the left button goes up (or the
// capture is lost, or Escape). on_move gets each pointer position; on_timer
// each of the loop's timer ticks.
template <typename Move, typename Timer>
void capture_loop(Track& t, int filter, Move on_move, Timer on_timer) {
  // The message callback captures nothing, so its state travels through the void pointer. It
  // points at locals of this call and is good only until the loop returns.
  struct Ctx {
    Track* t;
    Move* move;
    Timer* timer;
  } ctx{&t, &on_move, &on_timer};
  DWORD mp = GetMessagePos();
  t.pt = {(short)LOWORD(mp), (short)HIWORD(mp)};
  SetCapture(t.hwnd);
  user_set_modal_loop_window(t.hwnd);
  auto take = [](MSG& m, void* p) -> bool {
    Ctx& c = *static_cast<Ctx*>(p);
    Track& tr = *c.t;
    switch (m.message) {
      case WM_MOUSEMOVE:
        tr.pt = m.pt;
        (*c.move)(m.pt);
        return true;
      case WM_LBUTTONUP:
        tr.pt = m.pt;
        // The release only records the point and doesn't run the move callback, so a drag ends
        // where the last move put it.
        tr.done = true;
        return true;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        if (m.wParam == VK_ESCAPE) {
          tr.cancelled = tr.done = true;
        } else if (m.wParam == VK_RETURN) {
          // Enter ends the loop like a release: the result is kept.
          tr.done = true;
        } else if (m.wParam >= VK_LEFT && m.wParam <= VK_DOWN) {
          // The arrow keys move the pointer's stand-in by 8 pixels.
          static constexpr int dx[] = {-8, 0, 8, 0}, dy[] = {0, -8, 0, 8};
          // The key codes run left, up, right, down, in the order of the tables: VK_UP gives index
          // 1, a step of 8 up.
          tr.pt.x += dx[m.wParam - VK_LEFT];
          tr.pt.y += dy[m.wParam - VK_LEFT];
          (*c.move)(tr.pt);
        }
        return true;
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_CHAR:
      case WM_SYSCHAR: return true;
      case WM_TIMER:
        if (m.hwnd == tr.hwnd && m.wParam == kScrollTimer) {
          (*c.timer)();
          return true;
        }
        return false;
      default:
        // Other mouse input belongs to the loop.
        return (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
               (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK);
    }
  };
  while (!t.done) {
    // Checked before every step, because any message handled in between can destroy the window or
    // take the capture away.
    if (!IsWindow(t.hwnd) || GetCapture() != t.hwnd) {
      t.cancelled = t.done = true;
      break;
    }
    if (!user_modal_step(filter, take, &ctx)) {
      t.cancelled = t.done = true;
      break;
    }
  }
  // A capture that has since gone to another window must not be released here.
  if (IsWindow(t.hwnd) && GetCapture() == t.hwnd) ReleaseCapture();
  user_set_modal_loop_window(nullptr);
}

void move_size_loop(Wnd* w, int edge /* 0 = move, else WMSZ code */) {
  HWND h = w->hwnd;
  // A child window taken by its frame comes to the top of its siblings
  // (WM_WINDOWPOSCHANGING may refuse) and hears WM_CHILDACTIVATE.
  if (user_is_child(w)) {
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // SetWindowPos and the sends below run the window's own code, which may destroy it; the Wnd
    // pointer has to be fetched again after each.
    if (!(w = user_wnd(h))) return;
  }
  user_send(w, WM_ENTERSIZEMOVE, 0, 0);
  if (!(w = user_wnd(h))) return;
  MINMAXINFO mmi{};
  // The defaults go in first, so a window that ignores WM_GETMINMAXINFO still gets usable limits.
  user_nc_default_minmax(w, &mmi);
  user_send(w, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
  if (!(w = user_wnd(h))) return;
  // Each move is worked out from this rectangle and not from the last one, so limits leave no
  // drift; a cancel returns to it.
  RECT orig = w->rect;
  // From where the press was (the pointer may have moved on since).
  DWORD mp = GetMessagePos();
  POINT start{(short)LOWORD(mp), (short)HIWORD(mp)};
  // The pointer stays inside the parent's client area (the screen for top-level windows).
  RECT bounds = user_is_child(w) ? user_client_screen_rect(w->parent)
                                 : RECT{0, 0, screen_width(), screen_height()};
  Track t{w, h};
  auto on_move = [&](POINT p) {
    Wnd* x = user_wnd(h);
    if (!x) return;
    // The last usable pixel is right - 1; the max keeps the limits in order when the area is
    // empty.
    p.x = std::clamp<LONG>(p.x, bounds.left, std::max(bounds.left, bounds.right - 1));
    p.y = std::clamp<LONG>(p.y, bounds.top, std::max(bounds.top, bounds.bottom - 1));
    int dx = p.x - start.x, dy = p.y - start.y;
    RECT r = orig;
    if (edge == 0) {
      OffsetRect(&r, dx, dy);
      SetWindowPos(h, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    // The codes run 1 left, 2 right, 3 top, 4 top left, 5 top right, 6 bottom, 7 bottom left, 8
    // bottom right, so a corner sets two flags.
    bool left = edge == 1 || edge == 4 || edge == 7, right = edge == 2 || edge == 5 || edge == 8;
    bool top = edge == 3 || edge == 4 || edge == 5, bottom = edge == 6 || edge == 7 || edge == 8;
    int minw = mmi.ptMinTrackSize.x, minh = mmi.ptMinTrackSize.y;
    // Limits stay far from overflow (a window may ask for INT_MAX: no limit).
    constexpr int kHuge = 1 << 20;
    minw = std::clamp(minw, 0, kHuge);
    minh = std::clamp(minh, 0, kHuge);
    // The maximum is never below the minimum, since clamp needs its lower limit not to exceed the
    // upper one.
    int maxw = std::clamp((int)mmi.ptMaxTrackSize.x, minw, kHuge);
    int maxh = std::clamp((int)mmi.ptMaxTrackSize.y, minh, kHuge);
    // The opposite edge stays put: with edges at 100 and 300 and a least width of 112, the left
    // edge stops at 188.
    if (left) r.left = std::clamp<LONG>(orig.left + dx, orig.right - maxw, orig.right - minw);
    if (right) r.right = std::clamp<LONG>(orig.right + dx, orig.left + minw, orig.left + maxw);
    if (top) r.top = std::clamp<LONG>(orig.top + dy, orig.bottom - maxh, orig.bottom - minh);
    if (bottom) r.bottom = std::clamp<LONG>(orig.bottom + dy, orig.top + minh, orig.top + maxh);
    SetWindowPos(h, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  capture_loop(t, MSGF_SIZE, on_move, [] {});
  if (t.cancelled && IsWindow(h))
    SetWindowPos(h, nullptr, orig.left, orig.top, orig.right - orig.left, orig.bottom - orig.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  // Sent after a cancel as well, so that WM_ENTERSIZEMOVE gets its partner as long as the window
  // lives.
  if ((w = user_wnd(h))) user_send(w, WM_EXITSIZEMOVE, 0, 0);
}

// A caption button: pressed while the pointer is on it; the command runs
// when the button is released on it.
void caption_button_loop(Wnd* w, int hit, POINT screen) {
  HWND h = w->hwnd;
  // Worked out anew at each use, because the window's size or style may change while the button is
  // held.
  auto box = [&](Wnd* x) {
    Layout L = layout_of(x);
    return hit == HTCLOSE ? L.closebox : hit == HTMAXBUTTON ? L.maxbox : L.minbox;
  };
  auto inside = [&](POINT p) {
    Wnd* x = user_wnd(h);
    if (!x) return false;
    RECT b = box(x);
    return (bool)PtInRect(&b, to_window(x, p));
  };
  auto draw_pressed = [&](bool on) {
    Wnd* x = user_wnd(h);
    if (!x) return;
    // The normal look is drawn first and inverted after, so repeated calls can't flip the button
    // back by mistake.
    paint_nc(x);
    if (!on) return;
    RECT b = box(x);
    HRGN vis = user_visible_region(x, false);
    HDC dc = gdi_create_window_dc(user_window_origin(x), vis);
    DeleteObject(vis);
    if (!dc) return;
    InvertRect(dc, &b);
    gdi_delete_window_dc(dc);
  };
  bool on = inside(screen);
  draw_pressed(on);
  Track t{w, h};
  capture_loop(
      t, MSGF_SIZE,
      [&](POINT p) {
        bool now = inside(p);
        // Draws only when the pointer crosses the button's edge, not at every move.
        if (now != on) draw_pressed(on = now);
      },
      [] {});
  draw_pressed(false);
  // Decided by the release point, so moving off the button before letting go calls the command
  // off.
  if (t.cancelled || !inside(t.pt) || !IsWindow(h)) return;
  WPARAM cmd = hit == HTCLOSE                       ? SC_CLOSE
               : hit == HTMINBUTTON                 ? SC_MINIMIZE
               : (user_wnd(h)->style & WS_MAXIMIZE) ? SC_RESTORE
                                                    : SC_MAXIMIZE;
  SendMessageA(h, WM_SYSCOMMAND, cmd, MAKELPARAM(t.pt.x, t.pt.y));
}

// A scroll-bar control (SB_CTL) is its whole client area, drawn into it.
void paint_ctl_bar(Wnd* w, bool vertical, int pressed_part) {
  if (!user_is_visible(w)) return;
  HRGN vis = user_visible_region(w, true);
  HDC dc = gdi_create_window_dc(user_client_origin(w), vis);
  DeleteObject(vis);
  if (!dc) return;
  // The context starts at the client's corner, so the client rectangle is moved to 0, 0.
  RECT r{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  draw_scroll_bar(dc, r, w->vbar, vertical, pressed_part);
  gdi_delete_window_dc(dc);
}

// Tracks a press on a window's scroll bar, or on a scroll-bar control
// (bar SB_CTL: its messages go to the parent with the control as lParam).
void scroll_loop(Wnd* w, int bar, POINT screen, bool ctl_vertical = false) {
  HWND h = w->hwnd;
  bool ctl = bar == SB_CTL;
  bool vertical = ctl ? ctl_vertical : bar == SB_VERT;
  UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  auto geometry = [&](Wnd* x, RECT* r, int* len, int* arrow) {
    Layout L = layout_of(x);
    *r = ctl ? x->client : vertical ? L.vscroll : L.hscroll;
    *len = vertical ? r->bottom - r->top : r->right - r->left;
    *arrow = std::min(vertical ? r->right - r->left : r->bottom - r->top, *len / 2);
  };
  // The part of the bar under a point: a scroll code, or SB_THUMBTRACK for the thumb.
  auto part_at = [&](Wnd* x, POINT p) {
    RECT r;
    int len, arrow;
    geometry(x, &r, &len, &arrow);
    POINT q = to_window(x, p);
    int along = vertical ? q.y - r.top : q.x - r.left;
    // Only the distance along the bar counts, so the pointer may stray sideways. With length 100,
    // arrows of 16 and the thumb at 46 to 54, 10 is the first arrow, 30 a page up, 50 the thumb,
    // 60 a page down and 90 the second arrow.
    if (along < arrow) return (int)SB_LINEUP;
    if (along >= len - arrow) return (int)SB_LINEDOWN;
    UserScrollBar& b = *bar_of(x, bar);
    if (!bar_active(b)) return -1;
    int ts, tsz;
    thumb_of(b, len, arrow, &ts, &tsz);
    if (along < ts) return (int)SB_PAGEUP;
    if (along >= ts + tsz) return (int)SB_PAGEDOWN;
    return (int)SB_THUMBTRACK;
  };
  int part = part_at(w, screen);
  UserScrollBar& b0 = *bar_of(w, bar);
  if (part < 0 || (!bar_active(b0) && part != SB_LINEUP && part != SB_LINEDOWN)) return;
  // A bar with nothing to scroll ignores the press, even on its arrows, and sends no message at
  // all, SB_ENDSCROLL included.
  if (!bar_active(b0)) return;
  auto send = [&](int code, int pos) {
    Wnd* x = user_wnd(h);
    // The message carries only the low 16 bits of the position; a wider one can be read through
    // GetScrollInfo with SIF_TRACKPOS.
    if (x && ctl) user_send(x->parent, msg, MAKEWPARAM((WORD)code, (WORD)pos), (LPARAM)h);
    else if (x) user_send(x, msg, MAKEWPARAM((WORD)code, (WORD)pos), 0);
  };
  auto repaint = [&](Wnd* x, int pressed) {
    if (ctl) paint_ctl_bar(x, vertical, pressed);
    else paint_nc(x, pressed >= 0 ? bar : -1, pressed);
  };
  Track t{w, h};
  if (part == SB_THUMBTRACK) {
    RECT r;
    int len, arrow;
    geometry(w, &r, &len, &arrow);
    int ts, tsz;
    thumb_of(b0, len, arrow, &ts, &tsz);
    POINT q = to_window(w, screen);
    // Where in the thumb it was taken; keeping this distance stops the thumb from jumping to the
    // pointer.
    int grab = (vertical ? q.y - r.top : q.x - r.left) - ts;
    // From here on thumb_of and SIF_TRACKPOS use track_pos, while pos is left for the program to
    // change.
    b0.tracking = true;
    b0.track_pos = b0.pos;
    int last = b0.pos;
    capture_loop(
        t, MSGF_SCROLLBAR,
        [&](POINT p) {
          Wnd* x = user_wnd(h);
          if (!x) return;
          UserScrollBar& b = *bar_of(x, bar);
          POINT wq = to_window(x, p);
          int along = (vertical ? wq.y - r.top : wq.x - r.left) - grab - arrow;
          // At least 1, because a thumb as long as its track would otherwise lead to a division by
          // zero.
          int track = std::max(1, len - 2 * arrow - tsz);
          long long span = (long long)bar_limit(b) - b.min;
          // The reverse of thumb_of: 30 pixels into a free track of 60, with positions 0 to 90,
          // gives 45.
          int pos =
              (int)(b.min + (long long)((long double)std::clamp(along, 0, track) * span / track));
          b.track_pos = pos;
          // Moves that give the same position send nothing, so a long range or a slow drag causes
          // no needless messages.
          if (pos != last) {
            last = pos;
            repaint(x, -1);
            send(SB_THUMBTRACK, pos);
          }
        },
        [] {});
    if (Wnd* x = user_wnd(h)) {
      // Cleared before the final message, so the thumb is drawn from pos again: it falls back
      // unless the program stores the new position.
      bar_of(x, bar)->tracking = false;
      if (!t.cancelled) send(SB_THUMBPOSITION, last);
    }
  } else {
    // The first step happens at once on the press; the timer only adds the repeats.
    send(part, 0);
    if (Wnd* x = user_wnd(h)) repaint(x, part);
    POINT cur = screen;
    SetTimer(h, kScrollTimer, kScrollDelay, nullptr);
    capture_loop(
        t, MSGF_SCROLLBAR, [&](POINT p) { cur = p; },
        [&] {
          Wnd* x = user_wnd(h);
          if (!x) return;
          // Setting a timer with the same id replaces it, which turns the long first delay into
          // the short one.
          SetTimer(h, kScrollTimer, kScrollRepeat, nullptr);
          // Repeats pause while the pointer is off the part, and paging stops by itself when the
          // thumb arrives under the pointer.
          if (part_at(x, cur) == part) send(part, 0);
        });
    KillTimer(h, kScrollTimer);
  }
  // Closes every accepted press, whether the thumb was dragged, a part was held or the loop was
  // cancelled.
  send(SB_ENDSCROLL, 0);
  if (Wnd* x = user_wnd(h)) repaint(x, -1);
}

}  // namespace

void user_scroll_ctl_paint(HWND ctl, bool vertical) {
  if (Wnd* w = user_wnd(ctl)) paint_ctl_bar(w, vertical, -1);
}

void user_scroll_ctl_track(HWND ctl, bool vertical, POINT screen) {
  // The caller gives the direction, because SB_CTL alone doesn't tell which way the control
  // points.
  if (Wnd* w = user_wnd(ctl)) scroll_loop(w, SB_CTL, screen, vertical);
}

// ---- frame geometry ---------------------------------------------------------------

int user_frame_width(DWORD style, DWORD ex_style) {
  // The sizing frame wins over the other styles, so a window with both it and a dialog frame is 4
  // pixels wide, not 3.
  if (style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  // WS_CAPTION is made of WS_BORDER and WS_DLGFRAME; this picks a dialog frame without the border
  // bit. A plain captioned window goes on to the 1-pixel border.
  if ((style & WS_CAPTION) == WS_DLGFRAME || (ex_style & WS_EX_DLGMODALFRAME))
    return GetSystemMetrics(SM_CXDLGFRAME);
  if (style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// Both bits are needed: a test for either one would give a caption to a window that has only a
// border.
bool user_has_caption(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION; }

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (!rect) return FALSE;
  int f = user_frame_width(style, ex_style);
  // With a sizing frame and a caption, 0, 0, 200, 100 becomes -4, -23, 204, 104. Scroll bars are
  // not allowed for.
  InflateRect(rect, f, f);
  if (user_has_caption(style)) rect->top -= GetSystemMetrics(SM_CYCAPTION);
  // Counts a band of fixed height; the menu hook is not asked.
  if (menu) rect->top -= GetSystemMetrics(SM_CYMENU);
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

// Takes the window rectangle and gives back the client rectangle in the same coordinates. The
// layout starts at 0, 0, so the result is moved by the old corner.
void user_nc_calc(const Wnd* w, RECT* r) {
  Layout L = layout_for(w, r->right - r->left, r->bottom - r->top);
  RECT c = L.client;
  OffsetRect(&c, r->left, r->top);
  *r = c;
}

void user_nc_default_minmax(Wnd* w, MINMAXINFO* mmi) {
  int f = user_frame_width(w->style, w->ex_style);
  mmi->ptMaxSize = {screen_width() + 2 * f, screen_height() + 2 * f};
  // The frame hangs off the screen on each side: with a frame of 4 on a 640-pixel screen the
  // window is 648 wide and starts at -4.
  mmi->ptMaxPosition = {-f, -f};
  mmi->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  mmi->ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
}

LRESULT user_nc_hittest(Wnd* w, POINT screen) {
  RECT wr = user_window_screen_rect(w);
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  POINT p = to_window(w, screen);
  if (w->style & WS_MINIMIZE) return HTCAPTION;
  // Tests the client rectangle stored in the window, not the one the layout would give, so a
  // client area the window has sized differently is respected.
  if (PtInRect(&w->client, p)) return HTCLIENT;
  Layout L = layout_of(w);
  if (L.has_v && PtInRect(&L.grip, p)) return (w->style & WS_THICKFRAME) ? HTGROWBOX : HTNOWHERE;
  // The bars are tested before the frame because they lie over its inner line, where the bar must
  // win.
  if (L.has_v && PtInRect(&L.vscroll, p)) return HTVSCROLL;
  if (L.has_h && PtInRect(&L.hscroll, p)) return HTHSCROLL;
  if (L.caption && PtInRect(&L.strip, p)) {
    if (PtInRect(&L.sysbox, p)) return HTSYSMENU;
    if (PtInRect(&L.closebox, p)) return HTCLOSE;
    if (PtInRect(&L.maxbox, p)) return HTMAXBUTTON;
    if (PtInRect(&L.minbox, p)) return HTMINBUTTON;
    return HTCAPTION;
  }
  if (PtInRect(&L.menu, p)) return HTMENU;
  // A maximised window gives no sizing codes; its frame falls through to HTBORDER.
  if ((w->style & WS_THICKFRAME) && !(w->style & WS_MAXIMIZE)) {
    int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
    // Corners stretch 19 + 4 = 23 pixels along each edge, as the frame's own 4 pixels would be
    // hard to hit.
    int corner = GetSystemMetrics(SM_CYCAPTION) + L.frame;
    bool left = p.x < L.frame, right = p.x >= ww - L.frame;
    bool top = p.y < L.frame, bottom = p.y >= wh - L.frame;
    bool near_left = p.x < corner, near_right = p.x >= ww - corner;
    bool near_top = p.y < corner, near_bottom = p.y >= wh - corner;
    // Corners must be tested before the sides, which would otherwise claim the same points.
    if ((top && near_left) || (left && near_top)) return HTTOPLEFT;
    if ((top && near_right) || (right && near_top)) return HTTOPRIGHT;
    if ((bottom && near_left) || (left && near_bottom)) return HTBOTTOMLEFT;
    if ((bottom && near_right) || (right && near_bottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  return HTBORDER;
}

void user_nc_paint(Wnd* w) { paint_nc(w); }

LRESULT user_nc_setcursor(Wnd* w, WPARAM wp, LPARAM lp) {
  short hit = (short)LOWORD(lp);
  UINT mouse = HIWORD(lp);
  // The parent is asked first, and a nonzero answer leaves the cursor as the parent set it.
  if (user_is_child(w) && user_send(w->parent, WM_SETCURSOR, wp, lp)) return TRUE;
  LPCSTR shape = IDC_ARROW;
  switch (hit) {
    case HTCLIENT:
      if (w->cls && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      // Without a class cursor the current one stays, so the window can set its own.
      return FALSE;
    case HTERROR:
      if (mouse == WM_LBUTTONDOWN || mouse == WM_RBUTTONDOWN || mouse == WM_MBUTTONDOWN)
        MessageBeep(0);
      break;
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
    case HTGROWBOX: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    default: break;
  }
  SetCursor(LoadCursorA(nullptr, shape));
  return FALSE;
}

LRESULT user_nc_button(Wnd* w, UINT msg, WPARAM hit, LPARAM lp) {
  HWND h = w->hwnd;
  POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
  // Hit codes can be negative, HTERROR being -2, so the low word is read as signed.
  int ht = (int)(short)(WORD)hit;
  if (msg == WM_NCLBUTTONDBLCLK) {
    // Comes before the maximise test, so a minimised window is restored even if it has no maximise
    // box.
    if (ht == HTCAPTION && (w->style & WS_MINIMIZE))
      return SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, lp);
    if (ht == HTCAPTION && (w->style & WS_MAXIMIZEBOX))
      return SendMessageA(h, WM_SYSCOMMAND, (w->style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE,
                          lp);
    if (ht == HTSYSMENU && (w->style & WS_SYSMENU))
      return SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, lp);
    // On bars and caption buttons a double click counts as one more press and goes on to the
    // switch, so that fast clicking loses no steps.
    if (ht != HTVSCROLL && ht != HTHSCROLL && ht != HTCLOSE && ht != HTMAXBUTTON &&
        ht != HTMINBUTTON)
      return 0;
  } else if (msg != WM_NCLBUTTONDOWN) {
    return 0;
  }
  switch (ht) {
    case HTCAPTION:
      // A maximised top-level window can't be dragged, but a maximised child can.
      if (!(w->style & WS_MAXIMIZE) || user_is_child(w))
        SendMessageA(h, WM_SYSCOMMAND, SC_MOVE + HTCAPTION, lp);
      return 0;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
      // The hit codes run in the same order as the edge codes, HTLEFT being 10: HTTOP, 12, becomes
      // 3.
      if (w->style & WS_THICKFRAME) SendMessageA(h, WM_SYSCOMMAND, SC_SIZE + (ht - HTLEFT + 1), lp);
      return 0;
    case HTGROWBOX:
      // 8 is the bottom right corner, where the grip sits.
      if (w->style & WS_THICKFRAME) SendMessageA(h, WM_SYSCOMMAND, SC_SIZE + 8, lp);
      return 0;
    case HTVSCROLL: SendMessageA(h, WM_SYSCOMMAND, SC_VSCROLL + HTVSCROLL, lp); return 0;
    case HTHSCROLL: SendMessageA(h, WM_SYSCOMMAND, SC_HSCROLL + HTHSCROLL, lp); return 0;
    case HTCLOSE:
    case HTMAXBUTTON:
    // The button is tracked before any command exists; WM_SYSCOMMAND is sent only after a release
    // on it.
    case HTMINBUTTON: caption_button_loop(w, ht, pt); return 0;
    case HTSYSMENU:
      if (menu_hooks().system_menu) menu_hooks().system_menu(h, SC_MOUSEMENU + HTSYSMENU, lp);
      return 0;
    case HTMENU:
      if (menu_hooks().click) menu_hooks().click(h, (HMENU)w->id, pt);
      return 0;
    default: return 0;
  }
}

LRESULT user_syscommand(Wnd* w, WPARAM cmd, LPARAM lp) {
  HWND h = w->hwnd;
  // The low four bits carry details and are masked off to find the command: SC_SIZE + 3 is matched
  // as SC_SIZE, with edge 3.
  UINT base = (UINT)cmd & 0xFFF0;
  POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
  switch (base) {
    case SC_MOVE:
      if (w->style & WS_MINIMIZE) return 0;
      move_size_loop(w, 0);
      return 0;
    case SC_SIZE: {
      int edge = (int)(cmd & 0xF);
      if (!(w->style & WS_THICKFRAME) || (w->style & (WS_MAXIMIZE | WS_MINIMIZE))) return 0;
      // A size command without an edge takes the bottom right corner.
      move_size_loop(w, edge ? edge : 8);
      return 0;
    }
    case SC_VSCROLL: scroll_loop(w, SB_VERT, pt); return 0;
    case SC_HSCROLL: scroll_loop(w, SB_HORZ, pt); return 0;
    case SC_CLOSE:
      if (w->cls && (w->cls->style & CS_NOCLOSE)) return 0;
      // Only asks: the window's WM_CLOSE handling decides whether it really closes.
      SendMessageA(h, WM_CLOSE, 0, 0);
      return 0;
    case SC_MAXIMIZE: ShowWindow(h, SW_MAXIMIZE); return 0;
    case SC_MINIMIZE: ShowWindow(h, SW_MINIMIZE); return 0;
    case SC_RESTORE: ShowWindow(h, SW_RESTORE); return 0;
    case SC_KEYMENU:
    case SC_MOUSEMENU:
      if (menu_hooks().system_menu) menu_hooks().system_menu(h, cmd, lp);
      return 0;
    default: return 0;
  }
}

// ---- scroll bars -------------------------------------------------------------------

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  Wnd* w = user_wnd(hwnd);
  UserScrollBar* b = bar_of(w, bar);
  // A range wider than 65535 is refused before anything changes. The subtraction is done in 64
  // bits because the difference of two ints may not fit in an int.
  if (!b || (long long)max - min > 0x7FFF * 2 + 1) return FALSE;
  b->min = min;
  b->max = std::max(min, max);
  // The position must follow the new range at once, as the thumb arithmetic counts on its lying
  // between the minimum and the limit.
  b->pos = std::clamp(b->pos, b->min, bar_limit(*b));
  // A control is repainted through its own WM_PAINT, while a window's bars belong to the frame and
  // are drawn directly.
  if (bar == SB_CTL) {
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  } else if (redraw) {
    repaint_bars(w);
  }
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  UserScrollBar* b = bar_of(user_wnd(hwnd), bar);
  if (!b) return FALSE;
  if (min) *min = b->min;
  if (max) *max = b->max;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  Wnd* w = user_wnd(hwnd);
  UserScrollBar* b = bar_of(w, bar);
  if (!b) return 0;
  int old = b->pos;
  // The limit allows for the page: with range 0 to 99 and page 10, a request for 95 stores 90.
  b->pos = std::clamp(pos, b->min, bar_limit(*b));
  if (redraw && old != b->pos) {
    if (bar == SB_CTL) InvalidateRect(hwnd, nullptr, TRUE);
    else repaint_bars(w);
  }
  // The old position is returned, and 0 also stands for a bar that doesn't exist.
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  UserScrollBar* b = bar_of(user_wnd(hwnd), bar);
  return b ? b->pos : 0;
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL redraw) {
  Wnd* w = user_wnd(hwnd);
  UserScrollBar* b = bar_of(w, bar);
  if (!b || !si) return 0;
  if (si->fMask & SIF_RANGE) {
    b->min = si->nMin;
    b->max = std::max(si->nMin, si->nMax);
  }
  if (si->fMask & SIF_PAGE) b->page = si->nPage;
  // The order is range, page, position, each limited by the one before. A range of 0 to 9 cuts a
  // page of 20 to 10, which leaves 0 as the only position.
  b->page = (UINT)std::min<long long>(b->page, bar_span(*b));  // a new range may be shorter
  if (si->fMask & SIF_POS) b->pos = si->nPos;
  // Runs even without SIF_POS, since a new range or page alone can push the old position out of
  // bounds.
  b->pos = std::clamp(b->pos, b->min, bar_limit(*b));
  if (redraw) {
    if (bar == SB_CTL) InvalidateRect(hwnd, nullptr, TRUE);
    else repaint_bars(w);
  }
  return b->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
  UserScrollBar* b = bar_of(user_wnd(hwnd), bar);
  if (!b || !si) return FALSE;
  if (si->fMask & SIF_RANGE) {
    si->nMin = b->min;
    si->nMax = b->max;
  }
  if (si->fMask & SIF_PAGE) si->nPage = b->page;
  if (si->fMask & SIF_POS) si->nPos = b->pos;
  // Outside a drag the tracking position is simply the current one.
  if (si->fMask & SIF_TRACKPOS) si->nTrackPos = b->tracking ? b->track_pos : b->pos;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Wnd* w = user_wnd(hwnd);
  // For a control the whole window is shown or hidden. The comma drops ShowWindow's result, which
  // tells the earlier visibility and not success.
  if (!w || bar == SB_CTL) return w ? ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE : FALSE;
  DWORD bits = bar == SB_HORZ   ? WS_HSCROLL
               : bar == SB_VERT ? WS_VSCROLL
                                : (WS_HSCROLL | WS_VSCROLL);
  DWORD old = w->style;
  if (show) w->style |= bits;
  else w->style &= ~bits;
  // The bars change the client area, so SWP_FRAMECHANGED has it worked out again; when the style
  // stays the same this is skipped.
  if (old != w->style)
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

// ---- menu band -------------------------------------------------------------------

void user_set_menu_bar_hooks(UserMenuBarHooks hooks) { menu_hooks() = std::move(hooks); }

int user_menu_band_height(const Wnd* w) {
  return w ? menu_height(w, w->client.right - w->client.left) : 0;
}

HMENU user_window_menu(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  // In a child window the id field is not a menu, so null is returned instead of a false handle.
  return w && !user_is_child(w) ? (HMENU)w->id : nullptr;
}

BOOL user_set_window_menu(HWND hwnd, HMENU menu) {
  Wnd* w = user_wnd(hwnd);
  if (!w || user_is_child(w)) return FALSE;
  // The earlier handle is overwritten and not destroyed here, so a caller that still needs it must
  // fetch it first.
  w->id = (UINT_PTR)menu;
  // A menu may add or remove the band, so the frame has to be laid out again although size and
  // place stay.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}
