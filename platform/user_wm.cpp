// The window manager: visible regions from z-order, update regions and
// painting, window device contexts, scrolling, SetWindowPos and ShowWindow.
#include "platform/user_wm.h"
#include "platform/user_nonclient.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_region.h"
#include "platform/screen.h"
#include "platform/user_caret.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_window.h"
#include "platform/user_wnd.h"
#include <algorithm>
#include <unordered_map>

namespace {

// ---- region helpers ------------------------------------------------------------

HRGN empty_rgn() { return CreateRectRgn(0, 0, 0, 0); }
// The caller owns the returned region and must delete it, as with the other helpers here that
// return an HRGN.
HRGN rect_rgn(const RECT& r) { return CreateRectRgnIndirect(&r); }

// Changes rgn in place, through a temporary region that is freed before returning.
void rgn_and_rect(HRGN rgn, const RECT& r) {
  HRGN t = rect_rgn(r);
  CombineRgn(rgn, rgn, t, RGN_AND);
  DeleteObject(t);
}

void rgn_sub_rect(HRGN rgn, const RECT& r) {
  HRGN t = rect_rgn(r);
  CombineRgn(rgn, rgn, t, RGN_DIFF);
  DeleteObject(t);
}

// A null region counts as empty, so a window with no update region and one whose region has shrunk
// to nothing are treated alike.
bool rgn_empty(HRGN rgn) {
  RECT b;
  return !rgn || GetRgnBox(rgn, &b) == NULLREGION;
}

RECT screen_rect() { return {0, 0, screen_width(), screen_height()}; }

// Window-coordinate rect of the client area.
RECT client_in_window(const Wnd* w) { return w->client; }

// ---- device contexts handed out -------------------------------------------------

struct DcInfo {
  // Null for a screen DC, which belongs to no window.
  HWND hwnd;
  // Tells ReleaseDC which of the two delete functions matches the way the DC was created.
  bool screen;
};
// Holds the DCs handed out by make_dc until ReleaseDC takes them back. The DC that paint_desktop
// uses for itself is not entered.
std::unordered_map<HDC, DcInfo>& dcs() {
  static std::unordered_map<HDC, DcInfo> m;
  return m;
}

// A screen DC ignores origin and visible, so its callers may pass null for the region. For a
// window DC both are in screen coordinates, and the callers delete the region themselves
// afterwards. A failed creation leaves no entry in the table.
HDC make_dc(Wnd* w, POINT origin, HRGN visible, bool screen_dc) {
  HDC dc = screen_dc ? gdi_create_screen_dc() : gdi_create_window_dc(origin, visible);
  if (dc) dcs()[dc] = {w ? w->hwnd : nullptr, screen_dc};
  return dc;
}

void paint_desktop(HRGN screen_rgn) {
  if (rgn_empty(screen_rgn)) return;
  HDC dc = gdi_create_window_dc({0, 0}, screen_rgn);
  if (!dc) return;
  RECT r = screen_rect();
  FillRect(dc, &r, GetSysColorBrush(COLOR_DESKTOP));
  gdi_delete_window_dc(dc);
}

unsigned paint_serial = 0;  // counts BeginPaint and validations

// There are three separate reasons to paint. A window with an empty update region still gets
// WM_PAINT when its frame is dirty or an internal paint was asked for.
bool needs_paint(const Wnd* w) {
  return w->frame_dirty || w->internal_paint || !rgn_empty(w->update);
}

// Pre-order: a window comes before its children and a front sibling before those behind it. A
// hidden window cuts off its whole subtree. The result holds raw pointers, so it must not be used
// across a message that could destroy windows.
void collect_visible(Wnd* w, std::vector<Wnd*>& out) {
  for (Wnd* c : w->children) {
    if (!(c->style & WS_VISIBLE)) continue;
    out.push_back(c);
    collect_visible(c, out);
  }
}

void clear_region(Wnd* w) {
  if (w->update) {
    DeleteObject(w->update);
    w->update = nullptr;
  }
}

// Adds a client-coordinate region (cut to the visible client area) to a window.
void invalidate_client_rgn(Wnd* w, HRGN client_rgn, bool erase) {
  // The region goes from client to screen coordinates, is cut to what is visible there, and goes
  // on to window coordinates, in which updates are stored. With the client origin at (110,130) and
  // the window origin at (100,100), client point (5,5) becomes (115,135) on the screen and (15,35)
  // in the window.
  if (!user_is_visible(w)) return;
  HRGN r = empty_rgn();
  CombineRgn(r, client_rgn, nullptr, RGN_COPY);
  POINT o = user_client_origin(w);
  OffsetRgn(r, o.x, o.y);
  HRGN vis = user_visible_region(w, true);
  CombineRgn(r, r, vis, RGN_AND);
  DeleteObject(vis);
  POINT wo = user_window_origin(w);
  OffsetRgn(r, -wo.x, -wo.y);
  user_add_update(w, r, erase);
  DeleteObject(r);
}

// The update region is kept in window coordinates, so the client region is shifted by the client
// offset before it is subtracted. A region that becomes empty is deleted, which keeps null as the
// usual mark for nothing to paint.
void validate_client_rgn(Wnd* w, HRGN client_rgn) {
  if (!w->update) return;
  HRGN r = empty_rgn();
  CombineRgn(r, client_rgn, nullptr, RGN_COPY);
  OffsetRgn(r, w->client.left, w->client.top);
  CombineRgn(w->update, w->update, r, RGN_DIFF);
  DeleteObject(r);
  if (rgn_empty(w->update)) clear_region(w);
}

// Paints the window first and then its children, depth first. WM_PAINT handlers can destroy
// windows, so the window is looked up again by handle and the children are held as handles, each
// resolved just before its turn.
void paint_now(Wnd* w, bool children) {
  HWND h = w->hwnd;
  if (user_is_visible(w) && needs_paint(w)) {
    user_dispatch_paint(w);
    if (!(w = user_wnd(h))) return;
  }
  if (!children) return;
  std::vector<HWND> kids;
  for (Wnd* c : w->children) kids.push_back(c->hwnd);
  for (HWND k : kids)
    if (Wnd* c = user_wnd(k)) paint_now(c, true);
}

}  // namespace

// A window procedure that neither begins a paint nor validates would get
// WM_PAINT for ever: its update is dropped after the message.
LRESULT user_dispatch_paint(Wnd* w) {
  HWND h = w->hwnd;
  // BeginPaint, ValidateRect and ValidateRgn raise the counter, so an unchanged value after the
  // message means that the handler did none of these.
  unsigned before = paint_serial;
  LRESULT r = user_send(w, WM_PAINT, 0, 0);
  if (before == paint_serial && (w = user_wnd(h))) user_clear_update(w);
  return r;
}

// ---- regions of windows ---------------------------------------------------------

static HRGN region_of(const Wnd* w, bool client_only, bool cut_children) {
  // Returns a new region in screen coordinates that the caller deletes. It is empty for null, for
  // the desktop and for a window that is not visible. The rectangle is cut to the screen, then
  // narrowed on the way up through the ancestors.
  HRGN rgn = empty_rgn();
  if (!w || w == user_desktop() || !user_is_visible(w)) return rgn;
  RECT r = client_only ? user_client_screen_rect(w) : user_window_screen_rect(w);
  RECT s = screen_rect();
  if (!IntersectRect(&r, &r, &s)) return rgn;
  SetRectRgn(rgn, r.left, r.top, r.right, r.bottom);
  Wnd* d = user_desktop();
  for (const Wnd* a = w; a->parent; a = a->parent) {
    const Wnd* p = a->parent;
    // A window shows only inside the client area of its ancestors. The desktop needs no such cut
    // because the rectangle was already limited to the screen.
    if (p != d) rgn_and_rect(rgn, user_client_screen_rect(p));
    // Children are stored front to back, so the siblings before a are the ones covering it and the
    // loop stops there. A window at (0,0,100,100) with a front sibling at (50,0,100,100) keeps
    // (0,0,50,100). The same is done for the ancestors, whose front siblings cover the window too.
    for (const Wnd* c : p->children) {
      if (c == a) break;
      if (c->style & WS_VISIBLE) rgn_sub_rect(rgn, user_window_screen_rect(c));
    }
    if (rgn_empty(rgn)) return rgn;
  }
  if (cut_children)
    for (const Wnd* c : w->children)
      if (c->style & WS_VISIBLE) rgn_sub_rect(rgn, user_window_screen_rect(c));
  return rgn;
}

// The part the window itself can draw on: its children's rectangles are taken out, whether the
// client area or the whole window is asked for.
HRGN user_visible_region(const Wnd* w, bool client_only) { return region_of(w, client_only, true); }
// The part of the screen held by the window together with its children. user_set_window_pos
// compares this before and after a change to find what was uncovered.
HRGN user_covered_region(const Wnd* w) { return region_of(w, false, false); }

// Splits a region in window coordinates: what falls outside the client area just marks the frame
// dirty, and what falls inside joins the update region. For a client area of (4,20,96,76), the
// region (0,0,50,50) dirties the frame and adds (4,20,50,50). The caller keeps window_rgn.
void user_add_update(Wnd* w, HRGN window_rgn, bool erase) {
  if (rgn_empty(window_rgn)) return;
  HRGN r = empty_rgn();
  CombineRgn(r, window_rgn, nullptr, RGN_COPY);
  RECT c = client_in_window(w);
  HRGN outside = empty_rgn();
  CombineRgn(outside, r, nullptr, RGN_COPY);
  rgn_sub_rect(outside, c);
  if (!rgn_empty(outside)) w->frame_dirty = true;
  DeleteObject(outside);
  rgn_and_rect(r, c);
  if (!rgn_empty(r)) {
    if (!w->update) w->update = empty_rgn();
    CombineRgn(w->update, w->update, r, RGN_OR);
    // A request to erase sticks: a later call without erase does not withdraw it, since the
    // earlier part still needs its background.
    if (erase) w->erase = true;
  }
  DeleteObject(r);
}

// Drops every reason that needs_paint looks at, and the erase request with them, so the window
// gets no further WM_PAINT until something marks it again.
void user_clear_update(Wnd* w) {
  clear_region(w);
  w->erase = false;
  w->frame_dirty = false;
  w->internal_paint = false;
}

// Shares out a screen region among the visible windows: each gets the part it shows as a pending
// update with erase, and the rest goes to the desktop. Windows are only marked here and paint
// later. No message is sent, so the raw pointers in the list stay valid.
void user_expose_screen(HRGN screen_rgn) {
  if (rgn_empty(screen_rgn)) return;
  std::vector<Wnd*> all;
  collect_visible(user_desktop(), all);
  HRGN desk = empty_rgn();
  CombineRgn(desk, screen_rgn, nullptr, RGN_COPY);
  for (Wnd* w : all) {
    HRGN vis = user_visible_region(w, false);
    CombineRgn(vis, vis, screen_rgn, RGN_AND);
    if (!rgn_empty(vis)) {
      CombineRgn(desk, desk, vis, RGN_DIFF);
      POINT o = user_window_origin(w);
      OffsetRgn(vis, -o.x, -o.y);
      user_add_update(w, vis, true);
    }
    DeleteObject(vis);
  }
  // What no window shows is the desktop's; it is painted at once.
  for (Wnd* t : user_desktop()->children)
    if (t->style & WS_VISIBLE) rgn_sub_rect(desk, user_window_screen_rect(t));
  paint_desktop(desk);
  DeleteObject(desk);
}

// Marks the visible part of the window for repainting with erase. That region leaves out the
// children, so they need their own pass, which the recursion gives them when children is true.
void user_invalidate_all(Wnd* w, bool children) {
  if (!user_is_visible(w)) return;
  HRGN vis = user_visible_region(w, false);
  POINT o = user_window_origin(w);
  OffsetRgn(vis, -o.x, -o.y);
  user_add_update(w, vis, true);
  DeleteObject(vis);
  // A window with a frame gets it drawn whole.
  RECT wr{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  // Equal rectangles mean that the client area fills the window and there is no frame to draw.
  if (!IsRectEmpty(&wr) && !EqualRect(&wr, &w->client)) w->frame_dirty = true;
  if (children)
    for (Wnd* c : w->children) user_invalidate_all(c, true);
}

// A filter of -1 asks for messages that belong to no window, so it finds nothing. With a window as
// filter, that window is tried first and then its visible descendants; with null the search covers
// the whole desktop. Parents come before children, so they paint first.
Wnd* user_find_paint_window(HWND filter) {
  Wnd* f = filter && filter != (HWND)(intptr_t)-1 ? user_wnd(filter) : nullptr;
  if (filter == (HWND)(intptr_t)-1) return nullptr;
  std::vector<Wnd*> all;
  collect_visible(f ? f : user_desktop(), all);
  if (f && user_is_visible(f)) all.insert(all.begin(), f);
  for (Wnd* w : all)
    if (needs_paint(w)) return w;
  return nullptr;
}

bool user_recalc_client(Wnd* w) {
  HWND h = w->hwnd;
  RECT r = w->rect;
  // With wParam FALSE the message works on a single rectangle: it goes in as the window rectangle
  // and comes back as the client rectangle, both in the coordinates of w->rect.
  RECT p[3] = {r, r, r};
  user_send(w, WM_NCCALCSIZE, FALSE, (LPARAM)&p[0]);
  // The handler may have destroyed the window.
  if (!(w = user_wnd(h))) return false;
  RECT c = p[0];
  OffsetRect(&c, -r.left, -r.top);
  int ww = r.right - r.left, wh = r.bottom - r.top;
  // The order matters: right and bottom are limited by the left and top already settled, so the
  // client area may become empty but never inverted. For a window 6 wide with a frame of 4 on both
  // sides, left is 4 and right would be 2, which is raised to 4. The window's own size must not be
  // negative, which user_set_window_pos sees to.
  c.left = std::clamp<LONG>(c.left, 0, ww);
  c.right = std::clamp<LONG>(c.right, c.left, ww);
  c.top = std::clamp<LONG>(c.top, 0, wh);
  c.bottom = std::clamp<LONG>(c.bottom, c.top, wh);
  w->client = c;
  return true;
}

// ---- invalidation API ------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  // Without a window the whole screen is exposed, desktop included, and both rect and erase are
  // ignored.
  if (!hwnd) {
    HRGN all = rect_rgn(screen_rect());
    user_expose_screen(all);
    DeleteObject(all);
    return TRUE;
  }
  Wnd* w = user_wnd(hwnd);
  if (!w) return FALSE;
  RECT cr{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT r = cr;
  // A rectangle that misses the client area leaves nothing to do, which still counts as success.
  if (rect && !IntersectRect(&r, rect, &cr)) return TRUE;
  HRGN rgn = rect_rgn(r);
  invalidate_client_rgn(w, rgn, erase);
  DeleteObject(rgn);
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  Wnd* w = user_wnd(hwnd);
  if (!w) return FALSE;
  invalidate_client_rgn(w, rgn, erase);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return FALSE;
  // Tells user_dispatch_paint that the handler dealt with its update, even if it never called
  // BeginPaint.
  paint_serial++;
  // A null rectangle validates the whole client area and also drops the erase and internal paint
  // requests. A dirty frame stays marked, so the window can still be due for WM_PAINT.
  if (!rect) {
    clear_region(w);
    w->erase = false;
    w->internal_paint = false;
    return TRUE;
  }
  HRGN r = rect_rgn(*rect);
  validate_client_rgn(w, r);
  DeleteObject(r);
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  if (!rgn) return ValidateRect(hwnd, nullptr);
  Wnd* w = user_wnd(hwnd);
  if (!w) return FALSE;
  paint_serial++;
  validate_client_rgn(w, rgn);
  return TRUE;
}

// Gives the bounding box of the update in client coordinates, or a zero rectangle when there is
// none. The result tells whether the box is non-empty; out may be null. The last parameter is
// unused, so no erase message is sent.
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return FALSE;
  RECT b{0, 0, 0, 0};
  if (w->update) {
    GetRgnBox(w->update, &b);
    OffsetRect(&b, -w->client.left, -w->client.top);
  }
  if (out) *out = b;
  return !IsRectEmpty(&b);
}

int GetUpdateRgn(HWND hwnd, HRGN out, BOOL) {
  Wnd* w = user_wnd(hwnd);
  if (!w || !out) return 0;  // ERROR
  if (!w->update) {
    SetRectRgn(out, 0, 0, 0, 0);
    return NULLREGION;
  }
  CombineRgn(out, w->update, nullptr, RGN_COPY);
  OffsetRgn(out, -w->client.left, -w->client.top);
  RECT b;
  return GetRgnBox(out, &b);
}

BOOL UpdateWindow(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return FALSE;
  paint_now(w, true);
  return TRUE;
}

// A null hwnd stands for the desktop. For each target the flags take effect in a fixed order,
// invalidate before validate, and painting comes last, once all targets are marked.
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  Wnd* w = hwnd ? user_wnd(hwnd) : user_desktop();
  if (!w) return FALSE;
  std::vector<Wnd*> targets{w};
  if (flags & RDW_ALLCHILDREN) collect_visible(w, targets);
  for (Wnd* t : targets) {
    if (t == user_desktop()) continue;
    bool self = t == w;
    if (flags & RDW_INVALIDATE) {
      if (self && (rect || rgn)) {
        if (rgn) invalidate_client_rgn(t, rgn, flags & RDW_ERASE);
        else InvalidateRect(t->hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
      } else if (self || !(rect || rgn)) {
        InvalidateRect(t->hwnd, nullptr, (flags & RDW_ERASE) ? TRUE : FALSE);
      } else {
        // A child gets the part of the parent's area that lies over it.
        HRGN s = rgn ? empty_rgn() : rect_rgn(*rect);
        if (rgn) CombineRgn(s, rgn, nullptr, RGN_COPY);
        // Shifts the area from the client coordinates of w to those of t. With client origins at
        // (100,100) and (130,120) the shift is (-30,-20), so point (40,30) of the parent is
        // (10,10) of the child.
        POINT po = user_client_origin(w), co = user_client_origin(t);
        OffsetRgn(s, po.x - co.x, po.y - co.y);
        invalidate_client_rgn(t, s, flags & RDW_ERASE);
        DeleteObject(s);
      }
      if (flags & RDW_FRAME) t->frame_dirty = true;
    }
    if (flags & RDW_INTERNALPAINT) t->internal_paint = true;
    if (flags & RDW_VALIDATE) {
      if (self && (rect || rgn)) {
        if (rgn) ValidateRgn(t->hwnd, rgn);
        else ValidateRect(t->hwnd, rect);
      } else {
        ValidateRect(t->hwnd, nullptr);
      }
      if (flags & RDW_NOFRAME) t->frame_dirty = false;
    }
    if (flags & RDW_NOERASE) t->erase = false;
    if (flags & RDW_NOINTERNALPAINT) t->internal_paint = false;
  }
  // The loop skips the desktop, so its surface is repainted here, and the windows on the screen
  // are marked even without RDW_ALLCHILDREN.
  if (hwnd == nullptr && (flags & RDW_INVALIDATE)) InvalidateRect(nullptr, nullptr, TRUE);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    // The desktop gets no WM_PAINT of its own, so painting starts at its top-level windows. They
    // are held as handles because painting one may destroy another.
    if (w == user_desktop()) {
      std::vector<HWND> tops;
      for (Wnd* t : w->children) tops.push_back(t->hwnd);
      for (HWND h : tops)
        if (Wnd* t = user_wnd(h)) paint_now(t, true);
    } else {
      paint_now(w, !(flags & RDW_NOCHILDREN));
    }
  }
  return TRUE;
}

// ---- painting -------------------------------------------------------------------

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  Wnd* w = user_wnd(hwnd);
  if (!w || !ps) return nullptr;
  caret_paint_begin(hwnd);
  // The frame is drawn before the client area. The flag is cleared before the message, so a frame
  // dirtied again by the handler stays marked. The 1 in wParam stands for the whole frame; GetDCEx
  // treats it as no region.
  if (w->frame_dirty) {
    w->frame_dirty = false;
    user_send(w, WM_NCPAINT, 1, 0);
    if (!(w = user_wnd(hwnd))) return nullptr;
  }
  HRGN clip = empty_rgn();
  // The stored update is moved to screen coordinates and cut again to the present visible region,
  // because windows may have moved in front since it was recorded.
  if (w->update) {
    CombineRgn(clip, w->update, nullptr, RGN_COPY);
    POINT o = user_window_origin(w);
    OffsetRgn(clip, o.x, o.y);
    HRGN vis = user_visible_region(w, true);
    CombineRgn(clip, clip, vis, RGN_AND);
    DeleteObject(vis);
  }
  bool erase = w->erase;
  // The pending state is emptied before WM_ERASEBKGND is sent and before the caller draws. What
  // gets invalidated from here on is therefore a new update and leads to another WM_PAINT.
  paint_serial++;
  clear_region(w);
  w->erase = false;
  w->internal_paint = false;
  POINT co = user_client_origin(w);
  HDC dc = make_dc(w, co, clip, false);
  *ps = PAINTSTRUCT{};
  ps->hdc = dc;
  RECT box;
  GetRgnBox(clip, &box);
  // The clip box is in screen coordinates; rcPaint is in client coordinates.
  OffsetRect(&box, -co.x, -co.y);
  ps->rcPaint = box;
  DeleteObject(clip);
  ps->fErase = FALSE;
  // A zero answer means that the background was not erased, and fErase passes that duty on to the
  // caller of BeginPaint.
  if (erase && dc) ps->fErase = user_send(w, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  caret_paint_end(hwnd);
  return TRUE;
}

// Null and the desktop give a DC for the whole screen, recorded without a window. Otherwise the
// origin is the client corner, and the clip is the visible client area without the children,
// computed at the time of the call.
HDC GetDC(HWND hwnd) {
  if (!hwnd) return make_dc(nullptr, {0, 0}, nullptr, true);
  Wnd* w = user_wnd(hwnd);
  if (!w) return nullptr;
  if (w == user_desktop()) return make_dc(nullptr, {0, 0}, nullptr, true);
  HRGN vis = user_visible_region(w, true);
  HDC dc = make_dc(w, user_client_origin(w), vis, false);
  DeleteObject(vis);
  return dc;
}

// The origin is the corner of the whole window, so the frame can be drawn. Children are still cut
// out.
HDC GetWindowDC(HWND hwnd) {
  if (!hwnd) return GetDC(nullptr);
  Wnd* w = user_wnd(hwnd);
  if (!w) return nullptr;
  if (w == user_desktop()) return GetDC(nullptr);
  HRGN vis = user_visible_region(w, false);
  HDC dc = make_dc(w, user_window_origin(w), vis, false);
  DeleteObject(vis);
  return dc;
}

HDC GetDCEx(HWND hwnd, HRGN screen_rgn, DWORD flags) {
  if (!hwnd) return GetDC(nullptr);
  Wnd* w = user_wnd(hwnd);
  if (!w) return nullptr;
  if ((uintptr_t)screen_rgn <= 1) screen_rgn = nullptr;  // WM_NCPAINT's 1: the whole frame
  // DCX_WINDOW decides both the region and the origin, which must agree. The extra region is in
  // screen coordinates, like the visible region it is combined with.
  bool whole = flags & DCX_WINDOW;
  HRGN vis = user_visible_region(w, !whole);
  if (screen_rgn && (flags & DCX_INTERSECTRGN)) CombineRgn(vis, vis, screen_rgn, RGN_AND);
  if (screen_rgn && (flags & DCX_EXCLUDERGN)) CombineRgn(vis, vis, screen_rgn, RGN_DIFF);
  HDC dc = make_dc(w, whole ? user_window_origin(w) : user_client_origin(w), vis, false);
  DeleteObject(vis);
  return dc;
}

// The DC is found by its own handle and the window argument is ignored. A DC not in the table,
// such as one already released, gives 0 and is left alone.
int ReleaseDC(HWND, HDC dc) {
  auto it = dcs().find(dc);
  if (it == dcs().end()) return 0;
  bool screen_dc = it->second.screen;
  dcs().erase(it);
  if (screen_dc) DeleteDC(dc);
  else gdi_delete_window_dc(dc);
  return 1;
}

HWND WindowFromDC(HDC dc) {
  auto it = dcs().find(dc);
  return it == dcs().end() ? nullptr : it->second.hwnd;
}

// ---- scrolling ------------------------------------------------------------------

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   RECT* update_rect, UINT flags) {
  // Moves the pixels first, then the pending update, then the children, and marks the exposed
  // strip last. The result is the kind of the exposed region, or 0 when the window does not exist.
  Wnd* w = user_wnd(hwnd);
  if (!w) return 0;
  RECT cr{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT sr = scroll ? *scroll : cr;
  caret_paint_begin(hwnd);
  HRGN exposed = empty_rgn();
  RECT box{0, 0, 0, 0};
  if (HDC dc = GetDC(hwnd)) {
    ScrollDC(dc, dx, dy, &sr, clip, exposed, &box);
    ReleaseDC(hwnd, dc);
  }
  // A pending update inside the scrolled part moves with the pixels.
  if (w->update) {
    RECT ws = sr;
    OffsetRect(&ws, w->client.left, w->client.top);
    HRGN inside = rect_rgn(ws);
    // These pixels were stale before the scroll and are just as stale at their new place. With dy
    // = -20, a pending (0,0,50,50) becomes (0,-20,50,30) and, cut to a client area starting at
    // (0,0), (0,0,50,30).
    CombineRgn(inside, inside, w->update, RGN_AND);
    if (!rgn_empty(inside)) {
      CombineRgn(w->update, w->update, inside, RGN_DIFF);
      OffsetRgn(inside, dx, dy);
      RECT cl = clip ? *clip : cr;
      OffsetRect(&cl, w->client.left, w->client.top);
      rgn_and_rect(inside, cl);
      CombineRgn(w->update, w->update, inside, RGN_OR);
    }
    DeleteObject(inside);
  }
  if (flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> kids;
    for (Wnd* c : w->children) {
      RECT i;
      // Without a scroll rectangle every child moves; with one, just the children that touch it.
      // They are collected as handles because moving a child sends messages.
      if (!scroll || IntersectRect(&i, &c->rect, &sr)) kids.push_back(c->hwnd);
    }
    for (HWND k : kids)
      if (Wnd* c = user_wnd(k))
        user_set_window_pos(c, nullptr, c->rect.left + dx, c->rect.top + dy, 0, 0,
                            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Moving the children may have destroyed the window, so it is looked up again. The exposed
  // region is still reported to the caller in that case.
  if ((w = user_wnd(hwnd)) && (flags & SW_INVALIDATE))
    invalidate_client_rgn(w, exposed, flags & SW_ERASE);
  caret_paint_end(hwnd);
  if (update) CombineRgn(update, exposed, nullptr, RGN_COPY);
  if (update_rect) *update_rect = box;
  RECT b;
  int kind = GetRgnBox(exposed, &b);
  DeleteObject(exposed);
  return kind;
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // Children are moved only when the whole client area scrolls. An empty exposed region is
  // reported as NULLREGION, which is 1, so a scroll that exposes nothing still counts as success.
  UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0u : (UINT)SW_SCROLLCHILDREN);
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != 0;
}

// ---- positions ------------------------------------------------------------------

namespace {

// Windows owned by w (and theirs) that stand behind it come right in front
// of it, keeping their order.
void keep_owned_in_front(Wnd* w) {
  // w must already be in its parent's list. If w owns X and X owns Y, the order w, P, X, Y becomes
  // X, Y, w, P.
  auto& v = w->parent->children;
  std::vector<Wnd*> owned;
  auto pos = std::find(v.begin(), v.end(), w);
  for (auto it = pos + 1; it != v.end(); ++it) {
    int depth = 0;  // owner chains set by hand could loop
    for (Wnd* o = *it; o && depth < 32; o = user_wnd(o->owner), depth++) {
      if (o->owner == w->hwnd) {
        owned.push_back(*it);
        break;
      }
      // The chain ends at a window without an owner, or at w itself, where going on could not show
      // that the candidate belongs to w.
      if (!o->owner || o == w) break;
    }
  }
  if (owned.empty()) return;
  for (Wnd* o : owned) v.erase(std::remove(v.begin(), v.end(), o), v.end());
  pos = std::find(v.begin(), v.end(), w);
  v.insert(pos, owned.begin(), owned.end());
}

// Index 0 of the children is the front. The topmost flag is settled first because the limits
// further down depend on it; child windows take no part in the topmost rules.
void place_in_z_order(Wnd* w, HWND after) {
  Wnd* p = w->parent;
  auto& v = p->children;
  bool top_level = p == user_desktop();
  if (after == HWND_TOPMOST && top_level) w->ex_style |= WS_EX_TOPMOST;
  if ((after == HWND_NOTOPMOST || after == HWND_BOTTOM) && top_level) w->ex_style &= ~WS_EX_TOPMOST;
  Wnd* anchor = nullptr;
  if (after != HWND_TOP && after != HWND_BOTTOM && after != HWND_TOPMOST &&
      after != HWND_NOTOPMOST) {
    anchor = user_wnd(after);
    // The anchor must be another child of the same parent; otherwise the order stays as it is.
    // This has to be checked before w is taken out of the list, or w would be lost from it.
    if (!anchor || anchor->parent != p || anchor == w) return;
  }
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
  auto it = v.begin();
  if (anchor) {
    // Right behind the anchor. The position is looked up after the removal of w, which may have
    // shifted the anchor.
    it = std::find(v.begin(), v.end(), anchor) + 1;
  } else if (after == HWND_BOTTOM) {
    it = v.end();
  } else if (top_level && !(w->ex_style & WS_EX_TOPMOST)) {
    while (it != v.end() && ((*it)->ex_style & WS_EX_TOPMOST)) ++it;
  }
  // Topmost windows stay in front of the others.
  if (top_level && !(w->ex_style & WS_EX_TOPMOST)) {
    auto first_plain = v.begin();
    while (first_plain != v.end() && ((*first_plain)->ex_style & WS_EX_TOPMOST)) ++first_plain;
    if (it < first_plain) it = first_plain;
  }
  // An owned window never goes behind its owner.
  if (top_level && w->owner) {
    auto owner = std::find_if(v.begin(), v.end(), [&](Wnd* x) { return x->hwnd == w->owner; });
    // Inserting at the owner's position puts the window directly in front of it.
    if (owner != v.end() && it > owner && !(w->ex_style & WS_EX_TOPMOST)) it = owner;
  }
  v.insert(it, w);
  if (top_level) keep_owned_in_front(w);
}

// Returns a copy on purpose: user_set_window_pos keeps it to see whether the order changed.
std::vector<Wnd*> sibling_order(Wnd* w) {
  return w->parent ? w->parent->children : std::vector<Wnd*>{};
}

// The rect a window that fills the screen must have: menu band and client = screen.
RECT fill_screen_rect(const Wnd* w) {
  // Works out how far the frame reaches beyond the menu band and client on each side and lets that
  // much hang off the screen. On 800x600 with a frame of 4, a caption of 20 and a menu band of 20,
  // client.top is 44 and top is 24, giving (-4,-24,804,604). The menu then takes screen rows 0 to
  // 20 and the client the rest.
  int ww = w->rect.right - w->rect.left, wh = w->rect.bottom - w->rect.top;
  // The menu band stays on the screen, above the client.
  int left = w->client.left, top = w->client.top - user_menu_band_height(w);
  int right = ww - w->client.right, bottom = wh - w->client.bottom;
  return {-left, -top, screen_width() + right, screen_height() + bottom};
}

// Grows the screen, or the parent's client area for a child, by the frame width so that the frame
// lies outside: 800x600 with a frame of 4 gives (-4,-4,804,604). A top-level window can change
// this through WM_GETMINMAXINFO. Its handler may also destroy the window, so callers must look w
// up again.
RECT maximised_rect(Wnd* w) {
  int f = user_frame_width(w->style, w->ex_style);
  RECT r;
  if (user_is_child(w)) {
    r = {0, 0, w->parent->client.right - w->parent->client.left,
         w->parent->client.bottom - w->parent->client.top};
  } else {
    r = screen_rect();
  }
  InflateRect(&r, f, f);
  if (!user_is_child(w)) {
    MINMAXINFO mmi{};
    user_nc_default_minmax(w, &mmi);
    mmi.ptMaxSize = {r.right - r.left, r.bottom - r.top};
    mmi.ptMaxPosition = {r.left, r.top};
    user_send(w, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    r = {mmi.ptMaxPosition.x, mmi.ptMaxPosition.y, mmi.ptMaxPosition.x + mmi.ptMaxSize.x,
         mmi.ptMaxPosition.y + mmi.ptMaxSize.y};
  }
  return r;
}

RECT minimised_rect(Wnd* w) {
  // Minimised windows stand in a row along the bottom edge, from left to right. With two other
  // minimised siblings the window gets x = 320 and ends at 480.
  int width = 160;
  int height = GetSystemMetrics(SM_CYCAPTION) + 2 * user_frame_width(w->style, w->ex_style);
  int ph = user_is_child(w) ? w->parent->client.bottom - w->parent->client.top : screen_height();
  int n = 0;
  for (Wnd* s : w->parent->children)
    if (s != w && (s->style & WS_MINIMIZE)) n++;
  int x = n * width;
  return {x, ph - height, x + width, ph};
}

}  // namespace

// The common path for moving, sizing, restacking, showing and hiding. It asks the window, applies
// the change, marks what needs repainting, then sorts out focus, notification and activation.
// False means that nothing was positioned or the window was destroyed before the change was
// complete; a window destroyed later still gives true.
bool user_set_window_pos(Wnd* w, HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (!w || w == user_desktop()) return false;
  // Each message may destroy the window, so after sending one w must be looked up again through
  // this handle before it is used.
  HWND h = w->hwnd;
  bool was_visible = user_is_visible(w);
  bool had_style = w->style & WS_VISIBLE;
  // Showing a visible window or hiding a hidden one is no change, so the flag is dropped and
  // causes no repaint or notification.
  if ((flags & SWP_SHOWWINDOW) && had_style) flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !had_style) flags &= ~SWP_HIDEWINDOW;
  WINDOWPOS wp{h, after, x, y, cx, cy, flags};
  // The message carries the real position and size even when the caller gave none, and the code
  // below can then use wp without looking at these flags.
  if (flags & SWP_NOMOVE) {
    wp.x = w->rect.left;
    wp.y = w->rect.top;
  }
  if (flags & SWP_NOSIZE) {
    wp.cx = w->rect.right - w->rect.left;
    wp.cy = w->rect.bottom - w->rect.top;
  }
  if (!(flags & SWP_NOSENDCHANGING)) {
    user_send(w, WM_WINDOWPOSCHANGING, 0, (LPARAM)&wp);
    if (!(w = user_wnd(h))) return false;
  }
  // The handler may have changed the flags as well as the position, so its version counts from
  // here on.
  flags = wp.flags;
  // This comes after the handler, so neither it nor the caller can move a window that fills the
  // screen away from there.
  if (w->fill_screen && !(w->style & WS_MINIMIZE)) {
    RECT f = fill_screen_rect(w);
    wp.x = f.left;
    wp.y = f.top;
    wp.cx = f.right - f.left;
    wp.cy = f.bottom - f.top;
  }
  wp.cx = std::max(0, wp.cx);
  wp.cy = std::max(0, wp.cy);
  RECT old_rect = w->rect, old_client = w->client;
  std::vector<Wnd*> old_order = sibling_order(w);
  // The old area has to be taken before the z-order, rectangle or style change, since it depends
  // on all three.
  HRGN old_cov = was_visible ? user_covered_region(w) : empty_rgn();

  if (!(flags & SWP_NOZORDER)) place_in_z_order(w, wp.hwndInsertAfter);
  w->rect = {wp.x, wp.y, wp.x + wp.cx, wp.y + wp.cy};
  if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
  if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
  bool sized =
      (old_rect.right - old_rect.left) != wp.cx || (old_rect.bottom - old_rect.top) != wp.cy;
  if ((sized || (flags & SWP_FRAMECHANGED)) && !user_recalc_client(w)) {
    DeleteObject(old_cov);
    return false;
  }
  // Remembers the last ordinary position, for restoring. ShowWindow sets the state bits before it
  // calls here, so a minimised or maximised rectangle does not overwrite it.
  if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE)) && !w->fill_screen) w->normal_rect = w->rect;
  // A client area that shifts inside an unmoved window counts as moved too, because the client
  // origin on the screen has changed.
  bool moved = old_rect.left != w->rect.left || old_rect.top != w->rect.top ||
               old_client.left != w->client.left || old_client.top != w->client.top;
  bool client_sized = (old_client.right - old_client.left) != (w->client.right - w->client.left) ||
                      (old_client.bottom - old_client.top) != (w->client.bottom - w->client.top);
  bool now_visible = user_is_visible(w);
  bool reordered = sibling_order(w) != old_order;
  HRGN new_cov = now_visible ? user_covered_region(w) : empty_rgn();

  if (!(flags & SWP_NOREDRAW)) {
    HRGN uncovered = empty_rgn();
    // What the window covered before and no longer does goes to the windows behind it or to the
    // desktop. Moving (0,0,100,100) right by 30 uncovers (0,0,30,100).
    CombineRgn(uncovered, old_cov, new_cov, RGN_DIFF);
    user_expose_screen(uncovered);
    DeleteObject(uncovered);
    if (now_visible) {
      // Pixels are not carried along: a window that moved, changed size or appeared is repainted
      // whole with its children. After a mere change of order, just the newly gained area is.
      if (moved || sized || (flags & (SWP_SHOWWINDOW | SWP_FRAMECHANGED)) || !was_visible) {
        user_invalidate_all(w, true);
      } else if (reordered) {
        HRGN gained = empty_rgn();
        CombineRgn(gained, new_cov, old_cov, RGN_DIFF);
        user_expose_screen(gained);
        DeleteObject(gained);
      }
    }
  }
  DeleteObject(old_cov);
  DeleteObject(new_cov);

  // A hidden window must not keep the focus or stay active. Focus on it or on a descendant goes to
  // the parent of a child window, or to nobody for a top-level one. SetFocus may run handlers,
  // hence the new lookup.
  if (was_visible && !now_visible) {
    Wnd* f = user_wnd(GetFocus());
    if (f && user_is_descendant(f, w)) SetFocus(user_is_child(w) ? w->parent->hwnd : nullptr);
    if ((w = user_wnd(h)) && !user_is_child(w) && GetActiveWindow() == h && !w->destroying)
      user_activate_other(w);
    if (!(w = user_wnd(h))) return true;
  }
  WINDOWPOS done{h,           wp.hwndInsertAfter,           w->rect.left,
                 w->rect.top, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top,
                 flags};
  // The notification reports what really happened: parts that stayed the same are flagged as such
  // even if the caller asked for them to change.
  if (!moved) done.flags |= SWP_NOMOVE;
  if (!sized && !client_sized) done.flags |= SWP_NOSIZE;
  if (!reordered) done.flags |= SWP_NOZORDER;
  bool notify = !(done.flags & SWP_NOMOVE) || !(done.flags & SWP_NOSIZE) ||
                !(done.flags & SWP_NOZORDER) ||
                (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED));
  if (notify) {
    user_send(w, WM_WINDOWPOSCHANGED, 0, (LPARAM)&done);
    if (!(w = user_wnd(h))) return true;
  }
  if (!(flags & SWP_NOACTIVATE) && now_visible) {
    if (!user_is_child(w)) {
      if (GetActiveWindow() != h && !(w->style & WS_DISABLED)) user_activate(w, WA_ACTIVE);
    } else {
      user_send(w, WM_CHILDACTIVATE, 0, 0);
    }
  }
  return true;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return FALSE;
  return user_set_window_pos(w, after, x, y, cx, cy, flags) ? TRUE : FALSE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // Without repaint, neither the window nor the area it uncovers is marked for painting.
  return SetWindowPos(hwnd, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : (UINT)SWP_NOREDRAW));
}

namespace {
// An HDWP is a pointer to one of these. EndDeferWindowPos frees it, and so does a failing
// DeferWindowPos, after which the handle must not be used again.
struct DeferBatch {
  std::vector<WINDOWPOS> moves;
};
}  // namespace

HDWP BeginDeferWindowPos(int count) {
  if (count < 0) return nullptr;
  auto* b = new DeferBatch;
  b->moves.reserve((size_t)count);
  return b;
}

HDWP DeferWindowPos(HDWP batch, HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (!batch) return nullptr;
  auto* b = static_cast<DeferBatch*>(batch);
  if (!IsWindow(hwnd)) {
    delete b;  // a failed batch is given up, as its caller expects
    return nullptr;
  }
  // A second entry for the same window replaces the first but keeps its place in the order, so a
  // window is moved once per batch.
  for (WINDOWPOS& m : b->moves)
    if (m.hwnd == hwnd) {
      m = {hwnd, after, x, y, cx, cy, flags};
      return batch;
    }
  b->moves.push_back({hwnd, after, x, y, cx, cy, flags});
  return batch;
}

BOOL EndDeferWindowPos(HDWP batch) {
  if (!batch) return FALSE;
  auto* b = static_cast<DeferBatch*>(batch);
  // The batch is emptied and freed before the first move, because the moves send messages. A
  // window that has gone by its turn is skipped by SetWindowPos, and the result is still TRUE.
  std::vector<WINDOWPOS> moves = std::move(b->moves);
  delete b;
  for (WINDOWPOS& m : moves) SetWindowPos(m.hwnd, m.hwndInsertAfter, m.x, m.y, m.cx, m.cy, m.flags);
  return TRUE;
}

// Returns whether the window had WS_VISIBLE before the call, not whether the command succeeded.
BOOL ShowWindow(HWND hwnd, int cmd) {
  Wnd* w = user_wnd(hwnd);
  if (!w || w == user_desktop()) return FALSE;
  BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
  bool activate = false;
  UINT base = SWP_NOZORDER | SWP_NOACTIVATE;
  // Sends WM_SHOWWINDOW only when the visibility changes. It refreshes the captured w and returns
  // false when the window is gone, in which case the caller must stop.
  auto show_msg = [&](bool on) {
    if ((bool)was != on) user_send(w, WM_SHOWWINDOW, on, 0);
    return (w = user_wnd(hwnd)) != nullptr;
  };
  // False when the window went away meanwhile (its handlers may destroy it).
  auto restore_from_state = [&]() {
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) return true;
    // The state bits are cleared first so that the move is treated as an ordinary one and its
    // result is recorded as the normal position again.
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    RECT r = w->normal_rect;
    user_set_window_pos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        base | SWP_FRAMECHANGED);
    return (w = user_wnd(hwnd)) != nullptr;
  };
  switch (cmd) {
    case SW_HIDE:
      if (!was) return FALSE;
      if (!show_msg(false)) return was;
      user_set_window_pos(w, nullptr, 0, 0, 0, 0, base | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
      return was;
    case SW_SHOWMAXIMIZED: {
      if (!show_msg(true)) return was;
      if (!(w->style & WS_MAXIMIZE)) {
        // Coming from the minimised state, w->rect is the small bottom-row rectangle, and the
        // normal position was already saved when the window was minimised.
        if (!(w->style & WS_MINIMIZE)) w->normal_rect = w->rect;
        w->style = (w->style & ~WS_MINIMIZE) | WS_MAXIMIZE;
      }
      RECT r = maximised_rect(w);
      if (!(w = user_wnd(hwnd))) return was;
      user_set_window_pos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          base | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
      activate = true;
      break;
    }
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: {
      if (!show_msg(true)) return was;
      if (!(w->style & WS_MINIMIZE)) {
        if (!(w->style & WS_MAXIMIZE)) w->normal_rect = w->rect;
        w->style = (w->style & ~WS_MAXIMIZE) | WS_MINIMIZE;
      }
      RECT r = minimised_rect(w);
      user_set_window_pos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                          base | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
      // Only SW_MINIMIZE hands activation to another window; the other two commands leave it as it
      // is.
      if ((w = user_wnd(hwnd)) && GetActiveWindow() == hwnd && cmd == SW_MINIMIZE)
        user_activate_other(w);
      return was;
    }
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      if (!show_msg(true) || !restore_from_state()) return was;
      user_set_window_pos(w, nullptr, 0, 0, 0, 0, base | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      activate = true;
      break;
    case SW_SHOWNOACTIVATE:
      if (!show_msg(true) || !restore_from_state()) return was;
      user_set_window_pos(w, nullptr, 0, 0, 0, 0, base | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      break;
    case SW_SHOWNA:
      if (!show_msg(true)) return was;
      user_set_window_pos(w, nullptr, 0, 0, 0, 0, base | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      break;
    case SW_SHOW:
    default:
      if (!show_msg(true)) return was;
      user_set_window_pos(w, nullptr, 0, 0, 0, 0, base | SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      activate = true;
      break;
  }
  // Positions above are set with SWP_NOACTIVATE and activation comes once at the end, when the
  // final state is in place. A child, a disabled window or one inside a hidden parent is not
  // activated.
  if (activate && (w = user_wnd(hwnd)) && user_is_visible(w)) {
    if (!user_is_child(w) && !(w->style & WS_DISABLED)) user_activate(w, WA_ACTIVE);
  }
  return was;
}

BOOL BringWindowToTop(HWND hwnd) {
  // SWP_NOACTIVATE is not given, so a visible, enabled top-level window also becomes active.
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* out) {
  Wnd* w = user_wnd(hwnd);
  if (!w || !out) return FALSE;
  out->length = sizeof(WINDOWPLACEMENT);
  out->flags = 0;
  // The minimised state is tested first and visibility last, so a hidden window that is minimised
  // or maximised reports that state and not SW_HIDE.
  out->showCmd = (w->style & WS_MINIMIZE)   ? SW_SHOWMINIMIZED
                 : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                 : (w->style & WS_VISIBLE)  ? SW_SHOWNORMAL
                                            : SW_HIDE;
  out->ptMinPosition = {-1, -1};
  out->ptMaxPosition = {-1, -1};
  out->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normal_rect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* wp) {
  Wnd* w = user_wnd(hwnd);
  if (!w || !wp) return FALSE;
  const RECT& r = wp->rcNormalPosition;
  // A minimised or maximised window stays where it is and just remembers the new normal position.
  // This comes before ShowWindow, so a restore command there already uses the new rectangle.
  if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) w->normal_rect = r;
  else
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, (int)wp->showCmd);
  return TRUE;
}

// Child windows are ignored. Turning the mode off clears the flag but leaves the window where it
// is.
void user_set_fill_screen(HWND hwnd, bool on) {
  Wnd* w = user_wnd(hwnd);
  if (!w || user_is_child(w)) return;
  w->fill_screen = on;
  if (on) {
    // Twice: the first pass may change the frame (a menu bar that wraps).
    for (int i = 0; i < 2; i++) {
      // Computed anew in each pass, because it depends on the client area and menu band left by
      // the pass before.
      RECT f = fill_screen_rect(w);
      user_set_window_pos(w, nullptr, f.left, f.top, f.right - f.left, f.bottom - f.top,
                          SWP_NOZORDER | SWP_NOACTIVATE);
      if (!(w = user_wnd(hwnd))) return;
    }
  }
}

void user_screen_changed() {
  // By handle: a window may destroy others while it follows the screen.
  std::vector<HWND> windows;
  for (Wnd* w : user_all_windows()) windows.push_back(w->hwnd);
  for (HWND h : windows) {
    Wnd* w = user_wnd(h);
    if (!w || user_is_child(w)) continue;
    if (w->fill_screen) {
      user_set_fill_screen(h, true);
    } else if (w->style & WS_MAXIMIZE) {
      // The rectangle depends on the screen size and has to be asked for again. The query sends a
      // message, so the window is looked up once more before it is moved.
      RECT r = maximised_rect(w);
      if ((w = user_wnd(h)))
        user_set_window_pos(w, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                            SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Done after the windows have taken their new places, so the update regions and the desktop fill
  // match the final layout.
  HRGN all = rect_rgn(screen_rect());
  user_expose_screen(all);
  DeleteObject(all);
}
