// Windows: the handle table, creation and destruction, relations, window
// words, text and rectangles.
#include "platform/extra_bytes.h"
#include "platform/gdi_objects.h"
#include "platform/user_metrics.h"
#include "platform/user_focus.h"
#include "platform/user_window.h"
#include "platform/gdi_region.h"
#include "platform/screen.h"
#include "platform/user_caret.h"
#include "platform/user_class.h"
#include "platform/user_menu.h"
#include "platform/user_message.h"
#include "platform/user_wm.h"
#include "platform/user_wnd.h"
#include <algorithm>
#include <cstring>
#include <strings.h>
#include <unordered_map>

namespace {

// Owns the windows. The desktop is held apart from the map, so walks over by_handle do not meet
// it, and user_wnd has to check for it separately.
struct Registry {
  // The records live on the heap, so a Wnd* stays valid while the map grows and ends only with
  // user_wnd_free_record.
  std::unordered_map<uintptr_t, std::unique_ptr<Wnd>> by_handle;
  // Since no number comes back, a handle kept past its window's end finds nothing instead of a
  // newer window. The checks after each sent message rest on this.
  uintptr_t next_handle = 0x20010;  // handles step by 4 and are never reused
  // Records creation order, which the unordered map does not keep.
  unsigned serial = 0;
  std::unique_ptr<Wnd> desktop;
};

// Built on first use, so it also works when called during the start-up of other static objects.
Registry& reg() {
  static Registry r;
  return r;
}

UserClass& desktop_class() {
  static UserClass c;
  c.name = "#32769";
  return c;
}

}  // namespace

// Made on the first call, when it takes handle 0x20010. Its parent stays null, which ends the
// walks up the window tree.
Wnd* user_desktop() {
  Registry& r = reg();
  if (!r.desktop) {
    r.desktop = std::make_unique<Wnd>();
    r.desktop->hwnd = (HWND)r.next_handle;
    r.next_handle += 4;
    r.desktop->cls = &desktop_class();
    r.desktop->style = WS_VISIBLE | WS_CLIPCHILDREN;
    r.desktop->created = true;
  }
  Wnd* d = r.desktop.get();
  // The desktop always covers the screen, whatever size it has now.
  d->rect = {0, 0, screen_width(), screen_height()};
  // Equal to a rectangle that starts at (0, 0), so the desktop adds no offset to the origins of
  // its children.
  d->client = d->rect;
  return d;
}

// Turns a handle into its record, or null for a null, unknown or already destroyed one. Call it
// again after anything that may run a window procedure, because the old pointer may then be dead.
Wnd* user_wnd(HWND hwnd) {
  if (!hwnd) return nullptr;
  Registry& r = reg();
  Wnd* d = user_desktop();
  if (hwnd == d->hwnd) return d;
  auto it = r.by_handle.find((uintptr_t)hwnd);
  return it == r.by_handle.end() ? nullptr : it->second.get();
}

// Makes just the record: no parent, no place in a child list, no messages. CreateWindowExA adds
// those.
Wnd* user_wnd_create_record(UserClass* cls) {
  Registry& r = reg();
  user_desktop();
  auto w = std::make_unique<Wnd>();
  w->hwnd = (HWND)r.next_handle;
  r.next_handle += 4;
  w->cls = cls;
  w->serial = ++r.serial;
  // Taken before the move below, which leaves w empty.
  Wnd* p = w.get();
  r.by_handle[(uintptr_t)p->hwnd] = std::move(w);
  if (cls) cls->windows++;
  return p;
}

// Undoes user_wnd_create_record. Unlink the window from its parent first, or the parent's child
// list keeps a dead pointer. The erase deletes the record, so w must not be used afterwards.
void user_wnd_free_record(Wnd* w) {
  if (!w) return;
  if (w->cls) w->cls->windows--;
  if (w->update) DeleteObject(w->update);
  reg().by_handle.erase((uintptr_t)w->hwnd);
}

// Returns the windows oldest first, without the desktop. The pointers hold only until a window is
// destroyed; a caller that sends messages should copy the handles, as destroy() does.
std::vector<Wnd*> user_all_windows() {
  std::vector<Wnd*> v;
  for (auto& [h, w] : reg().by_handle) v.push_back(w.get());
  std::sort(v.begin(), v.end(), [](Wnd* a, Wnd* b) { return a->serial < b->serial; });
  return v;
}

// ---- geometry -------------------------------------------------------------

bool user_is_child(const Wnd* w) { return w && w->parent && w->parent != user_desktop(); }

// Needs WS_VISIBLE on the window and on each ancestor up to the desktop. A null window, or one
// whose chain ends before the desktop, counts as hidden.
bool user_is_visible(const Wnd* w) {
  Wnd* d = user_desktop();
  for (; w && w != d; w = w->parent)
    if (!(w->style & WS_VISIBLE)) return false;
  return w == d;
}

// Climbs to the ancestor directly below the desktop. The desktop itself gives null, so callers
// must be ready for that.
Wnd* user_top_level(Wnd* w) {
  Wnd* d = user_desktop();
  while (w && w->parent && w->parent != d) w = w->parent;
  return w == d ? nullptr : w;
}

// Works hand in hand with user_window_origin, one level up per call. For a top-level window at
// (100, 50) with its client area offset by (4, 23), the client origin is (104, 73); a child at
// (10, 10) then has its window origin at (114, 83).
POINT user_client_origin(const Wnd* w) {
  POINT p = user_window_origin(w);
  p.x += w->client.left;
  p.y += w->client.top;
  return p;
}

POINT user_window_origin(const Wnd* w) {
  if (!w->parent) return {w->rect.left, w->rect.top};
  POINT p = user_client_origin(w->parent);
  p.x += w->rect.left;
  p.y += w->rect.top;
  return p;
}

RECT user_window_screen_rect(const Wnd* w) {
  POINT o = user_window_origin(w);
  return {o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
}

RECT user_client_screen_rect(const Wnd* w) {
  POINT o = user_client_origin(w);
  return {o.x, o.y, o.x + (w->client.right - w->client.left),
          o.y + (w->client.bottom - w->client.top)};
}

// A window counts as its own descendant here. SetParent needs that to refuse a window as its own
// parent.
bool user_is_descendant(const Wnd* w, const Wnd* ancestor) {
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

// ---- creation -------------------------------------------------------------

namespace {

// Removes the window from the child list but leaves w->parent as it was; the caller then sets a
// new parent or frees the record.
void unlink(Wnd* w) {
  if (!w->parent) return;
  auto& v = w->parent->children;
  v.erase(std::remove(v.begin(), v.end(), w), v.end());
}

// Default placement of top-level windows made with CW_USEDEFAULT: cascaded.
int cascade = 0;

bool destroy(Wnd* w);

}  // namespace

// Builds the record, links it into the tree, then sends WM_GETMINMAXINFO where it applies,
// WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, and shows the window last. Any of these handlers
// may destroy the window, so its handle is checked after each one before w is touched again.
// Returns null on failure.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  user_menu_install();  // menu bars and system boxes work from the first window on
  UserClass* cls = user_find_class(class_name);
  if (!cls) return nullptr;
  Wnd* desk = user_desktop();
  Wnd* pw = nullptr;
  if (parent && parent != desk->hwnd) {
    pw = user_wnd(parent);
    if (!pw) return nullptr;
  }
  // Refused before a record exists, so there is nothing to undo.
  if ((style & WS_CHILD) && !pw) return nullptr;

  Wnd* w = user_wnd_create_record(cls);
  const HWND made = w->hwnd;  // the procedure may destroy the window while it is made
  w->proc = cls->proc;
  // Held back until the end, where ShowWindow makes the window visible once it is complete.
  w->style = style & ~WS_VISIBLE;
  w->ex_style = ex_style;
  w->instance = instance;
  w->extra.assign((size_t)cls->wnd_extra, 0);
  if (style & WS_CHILD) {
    w->parent = pw;
    // For a child the menu argument carries its control id, which GetDlgItem looks for.
    w->id = (UINT_PTR)menu;
    // New children go to the bottom of their siblings (so that the first
    // created comes first in z-order and in tab order).
    pw->children.push_back(w);
  } else {
    w->parent = desk;
    if (pw) {
      // An owner is a top-level window: a dialog created with a button as its parent is owned by
      // the frame that holds the button.
      Wnd* top = user_top_level(pw);
      w->owner = top ? top->hwnd : pw->hwnd;
    }
    w->id = (UINT_PTR)menu;
    // Top-level windows start in front, behind the topmost ones unless topmost.
    auto& v = desk->children;
    auto it = v.begin();
    // The list runs from front to back with the topmost windows leading, so the first one without
    // the bit marks the place.
    if (!(ex_style & WS_EX_TOPMOST))
      while (it != v.end() && ((*it)->ex_style & WS_EX_TOPMOST)) ++it;
    v.insert(it, w);
  }
  if (!(style & WS_CHILD)) {
    if (!(style & WS_POPUP)) w->style |= WS_CLIPSIBLINGS | WS_CAPTION;
    if (x == CW_USEDEFAULT) {
      int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CXFRAME);
      // The counter wraps after eight windows. With a step of 23 they open at 0, 23, 46 and so on
      // up to 161, and the ninth is back at 0. A y passed along with a default x is ignored.
      x = y = (cascade++ % 8) * step;
    }
    if (width == CW_USEDEFAULT) {
      width = screen_width() * 3 / 4;
      height = screen_height() * 3 / 4;
    }
  } else {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
  }
  if (width < 0) width = 0;
  if (height < 0) height = 0;

  CREATESTRUCTA cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = (LONG)style;
  cs.lpszName = title;
  cs.lpszClass = class_name;
  cs.dwExStyle = ex_style;

  // Overlapped windows are asked for their limits even without a thick frame, but only a thick
  // frame makes the answer change the size.
  if (!(style & (WS_CHILD | WS_POPUP)) || (style & WS_THICKFRAME)) {
    MINMAXINFO mmi{};
    user_nc_default_minmax(w, &mmi);
    user_send(w, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    if (IsWindow(made) && (style & WS_THICKFRAME)) {
      // std::clamp needs its lower bound not to exceed the upper one. If a handler answers a
      // minimum of 112 and a maximum of 50, std::max makes both bounds 112.
      cs.cx = std::clamp<int>(cs.cx, mmi.ptMinTrackSize.x,
                              std::max(mmi.ptMinTrackSize.x, mmi.ptMaxTrackSize.x));
      cs.cy = std::clamp<int>(cs.cy, mmi.ptMinTrackSize.y,
                              std::max(mmi.ptMinTrackSize.y, mmi.ptMaxTrackSize.y));
    }
  }
  if (!IsWindow(made)) return nullptr;
  w->rect = {cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
  w->normal_rect = w->rect;
  // Stored before WM_NCCREATE, so a handler that asks for the title already finds it in the
  // record.
  if (title) w->text = title;

  // A zero answer refuses the window. It then gets WM_NCDESTROY but no WM_DESTROY, and the record
  // is taken apart here by hand, since WM_CREATE was never sent.
  if (!user_send(w, WM_NCCREATE, 0, (LPARAM)&cs)) {
    if (IsWindow(made)) {
      user_send(w, WM_NCDESTROY, 0, 0);
      if (IsWindow(made)) {
        unlink(w);
        user_forget_window_messages(w->hwnd);
        user_wnd_free_record(w);
      }
    }
    return nullptr;
  }
  if (!IsWindow(made)) return nullptr;
  w->created = true;
  if (!user_recalc_client(w)) return nullptr;
  // By now the window is fully set up, so a refusal goes through the normal destruction with
  // WM_DESTROY and WM_NCDESTROY.
  if (user_send(w, WM_CREATE, 0, (LPARAM)&cs) == -1) {
    if (IsWindow(made)) destroy(w);
    return nullptr;
  }
  if (!IsWindow(made)) return nullptr;
  HWND h = w->hwnd;
  user_send(w, WM_SIZE, SIZE_RESTORED,
            MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
  if (!IsWindow(h)) return nullptr;
  // Relative to the parent's client area, or to the screen for a top-level window: a rectangle at
  // (10, 20) with a client offset of (4, 23) reports (14, 43).
  POINT co = {w->rect.left + w->client.left, w->rect.top + w->client.top};
  user_send(w, WM_MOVE, 0, MAKELPARAM(co.x, co.y));
  if (!IsWindow(h)) return nullptr;
  if (style & WS_MAXIMIZE) {
    // Cleared first, so that ShowWindow starts from a restored window and makes the change itself.
    w->style &= ~WS_MAXIMIZE;
    ShowWindow(h, SW_SHOWMAXIMIZED);
  } else if (style & WS_MINIMIZE) {
    w->style &= ~WS_MINIMIZE;
    ShowWindow(h, SW_SHOWMINIMIZED);
  } else if (style & WS_VISIBLE) {
    // A child keeps its place in the z-order; a top-level window comes up active.
    ShowWindow(h, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
  }
  return IsWindow(h) ? h : nullptr;
}

// ---- destruction ------------------------------------------------------------

namespace {

// Sends WM_DESTROY from the top down, so a parent handles it while its children still exist.
void send_destroy(Wnd* w) {
  // Makes a DestroyWindow call from within the handler return at once instead of starting over.
  w->destroying = true;
  HWND h = w->hwnd;
  user_send(w, WM_DESTROY, 0, 0);
  if (!user_wnd(h)) return;
  // The list may change while children handle WM_DESTROY.
  std::vector<HWND> kids;
  for (Wnd* c : w->children) kids.push_back(c->hwnd);
  for (HWND k : kids)
    if (Wnd* c = user_wnd(k)) send_destroy(c);
}

// Works from the bottom up: the children get WM_NCDESTROY and lose their records before their
// parent does. WM_NCDESTROY is the last message a window receives here.
void free_tree(Wnd* w) {
  std::vector<HWND> kids;
  for (Wnd* c : w->children) kids.push_back(c->hwnd);
  for (HWND k : kids)
    if (Wnd* c = user_wnd(k)) free_tree(c);
  HWND h = w->hwnd;
  user_send(w, WM_NCDESTROY, 0, 0);
  // The handler may have freed the window, so the pointer is fetched again before the clean-up.
  // Messages and links go next, and the record last, because those steps still need it.
  if (!(w = user_wnd(h))) return;
  user_input_window_gone(w);
  user_forget_window_messages(h);
  unlink(w);
  for (Wnd* c : w->children) c->parent = nullptr;  // already freed above; defensive
  user_wnd_free_record(w);
}

// Takes the owned windows down first, then hides this one, passes on activation, clears input and
// caret, and finally runs the two passes, WM_DESTROY downward and WM_NCDESTROY upward. Returns
// false for the desktop alone; true means the window is gone or already on its way.
bool destroy(Wnd* w) {
  if (w == user_desktop()) return false;
  if (w->destroying) return true;
  HWND h = w->hwnd;
  // Owned windows go first.
  if (!user_is_child(w)) {
    // By handle: destroying one owned window destroys the ones it owns.
    std::vector<HWND> all;
    for (Wnd* o : user_all_windows()) all.push_back(o->hwnd);
    for (HWND oh : all)
      if (Wnd* o = user_wnd(oh))
        if (o->owner == h && !o->destroying) destroy(o);
    if (!(w = user_wnd(h))) return true;
  }
  if (w->style & WS_VISIBLE) {
    user_set_window_pos(w, nullptr, 0, 0, 0, 0,
                        SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!(w = user_wnd(h))) return true;
  }
  // Done while the record still exists but after hiding, and just for the active top-level window.
  if (!user_is_child(w) && GetActiveWindow() == h) user_activate_other(w);
  if (!(w = user_wnd(h))) return true;
  user_input_window_gone(w);
  if (!(w = user_wnd(h))) return true;  // WM_KILLFOCUS may have destroyed it
  caret_window_gone(h);
  send_destroy(w);
  if ((w = user_wnd(h))) free_tree(w);
  return true;
}

}  // namespace

BOOL DestroyWindow(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return FALSE;
  return destroy(w) ? TRUE : FALSE;
}

// ---- state ------------------------------------------------------------------

BOOL IsWindow(HWND hwnd) { return user_wnd(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  return w && user_is_visible(w) ? TRUE : FALSE;
}

// Looks at the window's own bit alone; a disabled parent does not show here.
BOOL IsWindowEnabled(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Returns whether the window was disabled before, not whether the call worked: disabling an
// enabled window gives FALSE, as does an unknown handle.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return FALSE;
  BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
  if (enable && was_disabled) {
    w->style &= ~WS_DISABLED;
    user_send(w, WM_ENABLE, TRUE, 0);
  } else if (!enable && !was_disabled) {
    // Set before focus and capture are taken away, so handlers that run meanwhile already see the
    // window as disabled.
    w->style |= WS_DISABLED;
    Wnd* f = user_wnd(GetFocus());
    if (f && user_is_descendant(f, w)) SetFocus(nullptr);
    if (user_wnd(GetCapture()) && user_is_descendant(user_wnd(GetCapture()), w)) ReleaseCapture();
    // Losing the focus or the capture can run handlers that destroy the window, hence the check.
    if (IsWindow(hwnd)) user_send(w, WM_ENABLE, FALSE, 0);
  }
  return was_disabled;
}

// Climbs through child windows and stops at the top-level one, so grandchildren count, while the
// desktop is nobody's parent here and a window is not its own child.
BOOL IsChild(HWND parent, HWND hwnd) {
  Wnd* p = user_wnd(parent);
  Wnd* w = user_wnd(hwnd);
  if (!p || !w || p == w) return FALSE;
  for (; w && user_is_child(w); w = w->parent)
    if (w->parent == p) return TRUE;
  return FALSE;
}

BOOL IsIconic(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

HWND GetDesktopWindow() { return user_desktop()->hwnd; }

// A child gives its parent and a popup its owner. An overlapped window gives null even when it has
// an owner; GetWindow with GW_OWNER reports that one.
HWND GetParent(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return nullptr;
  if (user_is_child(w)) return w->parent->hwnd;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

// A null parent means the desktop. Refuses a new parent that is the window itself or lies below
// it, as that would close the tree into a loop. Returns the former parent's handle.
HWND SetParent(HWND hwnd, HWND parent) {
  Wnd* w = user_wnd(hwnd);
  Wnd* d = user_desktop();
  Wnd* p = parent ? user_wnd(parent) : d;
  if (!w || !p || w == d || user_is_descendant(p, w)) return nullptr;
  HWND old = w->parent ? w->parent->hwnd : nullptr;
  bool shown = w->style & WS_VISIBLE;
  // Hidden while still in its old place and shown again in the new one; hiding may run handlers,
  // so the record is looked up again.
  if (shown) ShowWindow(hwnd, SW_HIDE);
  if (!(w = user_wnd(hwnd))) return nullptr;
  unlink(w);
  w->parent = p;
  // The window goes in front of its new siblings, whereas a newly created child goes behind them.
  p->children.insert(p->children.begin(), w);
  if (p == d) w->style &= ~WS_CHILD;
  if (shown) ShowWindow(hwnd, SW_SHOWNA);
  return old;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  Wnd* w = user_wnd(hwnd);
  if (!w || w == user_desktop()) return nullptr;
  switch (flags) {
    // Gives the desktop for a top-level window, where GetParent gives null or the owner.
    case GA_PARENT: return w->parent ? w->parent->hwnd : nullptr;
    case GA_ROOT: return user_top_level(w)->hwnd;
    case GA_ROOTOWNER: {
      Wnd* t = user_top_level(w);
      while (t && t->owner && user_wnd(t->owner)) t = user_wnd(t->owner);
      return t ? t->hwnd : nullptr;
    }
    default: return nullptr;
  }
}

// Child lists run from front to back, so GW_HWNDFIRST is the frontmost sibling and GW_HWNDNEXT the
// one just behind.
HWND GetWindow(HWND hwnd, UINT cmd) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front()->hwnd;
  if (cmd == GW_OWNER) return user_is_child(w) ? nullptr : w->owner;
  if (!w->parent) return nullptr;
  auto& v = w->parent->children;
  auto it = std::find(v.begin(), v.end(), w);
  switch (cmd) {
    case GW_HWNDFIRST: return v.front()->hwnd;
    case GW_HWNDLAST: return v.back()->hwnd;
    case GW_HWNDNEXT: return (it + 1) == v.end() ? nullptr : (*(it + 1))->hwnd;
    case GW_HWNDPREV: return it == v.begin() ? nullptr : (*(it - 1))->hwnd;
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  Wnd* w = hwnd ? user_wnd(hwnd) : user_desktop();
  return w && !w->children.empty() ? w->children.front()->hwnd : nullptr;
}

HWND GetNextWindow(HWND hwnd, UINT cmd) { return GetWindow(hwnd, cmd); }

// Searches top-level windows from front to back. A null class or title matches anything, but a
// class name that is not registered fails at once. The title is compared with the stored text; no
// WM_GETTEXT is sent.
HWND FindWindowA(LPCSTR class_name, LPCSTR title) {
  UserClass* cls = class_name ? user_find_class(class_name) : nullptr;
  if (class_name && !cls) return nullptr;
  for (Wnd* w : user_desktop()->children) {
    if (cls && w->cls != cls) continue;
    if (title && w->text != title) continue;
    return w->hwnd;
  }
  return nullptr;
}

// Walks a copy of the handles, because the callback may create, destroy or restack windows. Those
// gone in the meantime are skipped, and a zero from the callback ends the walk with FALSE.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lp) {
  std::vector<HWND> list;
  for (Wnd* w : user_desktop()->children) list.push_back(w->hwnd);
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, lp)) return FALSE;
  return TRUE;
}

namespace {
// Lists each window ahead of its own children, at every depth.
void collect(Wnd* w, std::vector<HWND>& out) {
  for (Wnd* c : w->children) {
    out.push_back(c->hwnd);
    collect(c, out);
  }
}
}  // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lp) {
  Wnd* p = parent ? user_wnd(parent) : user_desktop();
  if (!p || !proc) return FALSE;
  std::vector<HWND> list;
  collect(p, list);
  for (HWND h : list)
    if (IsWindow(h) && !proc(h, lp)) return FALSE;
  return TRUE;
}

// Looks at direct children only; if two share an id, the one in front is found. The cast to int
// lets an id of -1 match although ids are stored unsigned.
HWND GetDlgItem(HWND parent, int id) {
  Wnd* p = user_wnd(parent);
  if (!p) return nullptr;
  for (Wnd* c : p->children)
    if ((int)c->id == id) return c->hwnd;
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  return w && user_is_child(w) ? (int)w->id : 0;
}

// ---- window words -------------------------------------------------------------

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return 0;
  // Byte offset into the extra bytes that CreateWindowExA zeroed, not an element number.
  if (index >= 0) return extra_get<LONG_PTR>(w->extra, index);
  switch (index) {
    case GWLP_WNDPROC: return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE: return (LONG_PTR)w->instance;
    case GWLP_HWNDPARENT: return (LONG_PTR)GetParent(hwnd);
    case GWLP_ID: return (LONG_PTR)w->id;
    case GWLP_USERDATA: return w->user_data;
    // Passing through LONG extends the sign: a style with WS_POPUP comes back negative, with the
    // upper half filled with ones where LONG_PTR has 64 bits.
    case GWL_STYLE: return (LONG_PTR)(LONG)w->style;
    case GWL_EXSTYLE: return (LONG_PTR)(LONG)w->ex_style;
    default: return 0;
  }
}

// Returns the previous value. Zero may be a real former value as well as a failure.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtrA(hwnd, index);
  if (index >= 0) return extra_swap<LONG_PTR>(w->extra, index, value);
  switch (index) {
    case GWLP_WNDPROC:
      // A null procedure is ignored, as the window would have nothing left to handle its messages.
      if (value) w->proc = (WNDPROC)value;
      break;
    case GWLP_HINSTANCE: w->instance = (HINSTANCE)value; break;
    case GWLP_ID: w->id = (UINT_PTR)value; break;
    case GWLP_USERDATA: w->user_data = value; break;
    case GWLP_HWNDPARENT:
      if (!user_is_child(w)) w->owner = (HWND)value;
      break;
    case GWL_STYLE: {
      // Visibility changes through ShowWindow; the frame follows the new style.
      DWORD keep = w->style & (WS_VISIBLE | WS_CHILD);
      // The visible and child bits stay as they were, whatever the caller passes: a shown child at
      // 0x50000000 given 0x00800000 ends up with 0x50800000.
      w->style = ((DWORD)value & ~(WS_VISIBLE | WS_CHILD)) | keep;
      user_send(w, WM_STYLECHANGED, (WPARAM)GWL_STYLE, 0);
      break;
    }
    case GWL_EXSTYLE:
      w->ex_style = (DWORD)value;
      user_send(w, WM_STYLECHANGED, (WPARAM)GWL_EXSTYLE, 0);
      break;
    default: return 0;
  }
  return old;
}

// The 32-bit forms read and write 4-byte words at byte offsets.
LONG GetWindowLongA(HWND hwnd, int index) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return 0;
  if (index >= 0) return extra_get<LONG>(w->extra, index);
  // Cut to 32 bits, so procedures and other pointers need the Ptr form on a 64-bit build.
  return (LONG)GetWindowLongPtrA(hwnd, index);
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return 0;
  if (index >= 0) return extra_swap<LONG>(w->extra, index, value);
  return (LONG)SetWindowLongPtrA(hwnd, index, value);
}

WORD GetWindowWord(HWND hwnd, int index) {
  Wnd* w = user_wnd(hwnd);
  return w ? extra_get<WORD>(w->extra, index) : 0;
}

WORD SetWindowWord(HWND hwnd, int index, WORD value) {
  Wnd* w = user_wnd(hwnd);
  return w ? extra_swap<WORD>(w->extra, index, value) : 0;
}

// ---- text -------------------------------------------------------------------

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  Wnd* w = user_wnd(hwnd);
  if (!w) return FALSE;
  // Goes through the window procedure, so a control can handle its own text. Null becomes an empty
  // string, and the handler always gets a readable pointer.
  return user_send(w, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
  Wnd* w = user_wnd(hwnd);
  if (!w || !buffer || size <= 0) return 0;
  // Leaves a valid empty string if the procedure does not write to the buffer.
  buffer[0] = 0;
  return (int)user_send(w, WM_GETTEXT, (WPARAM)size, (LPARAM)buffer);
}

int GetWindowTextLengthA(HWND hwnd) {
  Wnd* w = user_wnd(hwnd);
  return w ? (int)user_send(w, WM_GETTEXTLENGTH, 0, 0) : 0;
}

// ---- rectangles -------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, RECT* out) {
  Wnd* w = user_wnd(hwnd);
  if (!w || !out) return FALSE;
  *out = user_window_screen_rect(w);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* out) {
  Wnd* w = user_wnd(hwnd);
  if (!w || !out) return FALSE;
  *out = {0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt) {
  Wnd* w = user_wnd(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = user_client_origin(w);
  pt->x += o.x;
  pt->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt) {
  Wnd* w = user_wnd(hwnd);
  if (!w || !pt) return FALSE;
  POINT o = user_client_origin(w);
  pt->x -= o.x;
  pt->y -= o.y;
  return TRUE;
}

// Null stands for the screen on either side. Points shift by the difference of the client origins:
// from (104, 73) to (204, 173) the point (0, 0) becomes (-100, -100). The result packs both shifts
// into 16 bits each, so 0 can mean a bad handle or two equal origins.
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from) {
    Wnd* w = user_wnd(from);
    if (!w) return 0;
    a = user_client_origin(w);
  }
  if (to) {
    Wnd* w = user_wnd(to);
    if (!w) return 0;
    b = user_client_origin(w);
  }
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; i++) {
    points[i].x += dx;
    points[i].y += dy;
  }
  return (int)MAKELONG((WORD)dx, (WORD)dy);
}

namespace {
// Goes down into the frontmost matching child and does not return to its siblings. A point on the
// frame, outside the client area, stays with w. With enabled_only a disabled child is passed over,
// so a sibling behind it or the parent gets the point.
Wnd* deepest_at(Wnd* w, POINT pt, bool enabled_only) {
  RECT cr = user_client_screen_rect(w);
  if (PtInRect(&cr, pt))
    for (Wnd* c : w->children) {
      if (!(c->style & WS_VISIBLE)) continue;
      RECT r = user_window_screen_rect(c);
      if (!PtInRect(&r, pt)) continue;
      if (enabled_only && (c->style & WS_DISABLED)) continue;
      return deepest_at(c, pt, enabled_only);
    }
  return w;
}
}  // namespace

// Returns null over the bare desktop. Disabled children are skipped, but a disabled top-level
// window is still returned.
HWND WindowFromPoint(POINT pt) {
  for (Wnd* t : user_desktop()->children) {
    if (!(t->style & WS_VISIBLE)) continue;
    RECT r = user_window_screen_rect(t);
    if (PtInRect(&r, pt)) return deepest_at(t, pt, true)->hwnd;
  }
  return nullptr;
}

// Checks direct children only and, unlike WindowFromPoint, includes hidden and disabled ones.
// Gives null outside the client area and the parent itself where no child lies.
HWND ChildWindowFromPoint(HWND parent, POINT client) {
  Wnd* p = user_wnd(parent);
  if (!p) return nullptr;
  RECT cr{0, 0, p->client.right - p->client.left, p->client.bottom - p->client.top};
  if (!PtInRect(&cr, client)) return nullptr;
  POINT o = user_client_origin(p);
  POINT s{client.x + o.x, client.y + o.y};
  for (Wnd* c : p->children) {
    RECT r = user_window_screen_rect(c);
    if (PtInRect(&r, s)) return c->hwnd;
  }
  return parent;
}

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = {left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(RECT* r) { return SetRect(r, 0, 0, 0, 0); }
BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }
// Left and top belong to the rectangle, right and bottom do not: {0, 0, 10, 10} holds (9, 9) but
// not (10, 10). Adjoining rectangles thus share no point.
BOOL PtInRect(const RECT* r, POINT pt) {
  return r && pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
// Each side moves, so the width grows by twice dx. Negative values shrink and may cross the sides:
// 0 to 10 with dx -6 becomes 6 to 4, which IsRectEmpty reports as empty.
BOOL InflateRect(RECT* r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Built in a local record, so dst may be the same rectangle as a or b. Rectangles that merely
  // touch give an empty result.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = {0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty rectangle is left out, or its coordinates would stretch the result; otherwise the
  // result is the box around both, gap included.
  if (IsRectEmpty(a)) {
    *dst = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
    return !IsRectEmpty(dst);
  }
  if (IsRectEmpty(b)) {
    *dst = *a;
    return TRUE;
  }
  *dst = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
          std::max(a->bottom, b->bottom)};
  return TRUE;
}
// Cuts b off a only where the overlap spans the full height or width and reaches an edge, since
// the rest must be one rectangle. {0, 0, 100, 50} less {60, 0, 120, 50} leaves {0, 0, 60, 50}; a
// hole or a corner leaves a unchanged.
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  RECT r = *a;
  RECT i;
  if (IntersectRect(&i, a, b)) {
    if (i.top == r.top && i.bottom == r.bottom) {
      // If b covers all of a, left moves to right here, and the empty check below returns FALSE.
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  if (IsRectEmpty(&r)) {
    *dst = {0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}
