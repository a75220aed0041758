// Internal records of the window manager, shared by the user_*.cpp modules
// and nobody else: window classes, windows, and the helpers that walk them.
#pragma once
#include "platform/user_types.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct UserClass {
  ATOM atom = 0;
  std::string name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0, wnd_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr, icon_small = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;  // a brush, or COLOR_x + 1
  std::string menu_name;
  std::vector<uint8_t> extra;
  int windows = 0;  // live windows of the class (UnregisterClass refuses while > 0)
};

// A standard scroll bar of a window (SB_HORZ / SB_VERT).
struct UserScrollBar {
  int min = 0, max = 0;
  UINT page = 0;
  int pos = 0;
  int track_pos = 0;
  bool tracking = false;
};

struct Wnd {
  HWND hwnd = nullptr;
  UserClass* cls = nullptr;
  WNDPROC proc = nullptr;
  DWORD style = 0, ex_style = 0;
  Wnd* parent = nullptr;  // the desktop for top-level windows
  HWND owner = nullptr;  // top-level windows only
  UINT_PTR id = 0;  // child id; the menu of a top-level window
  HINSTANCE instance = nullptr;
  std::string text;
  RECT rect{};  // window rect in the parent's client coordinates
  RECT client{};  // client rect relative to the window's top-left
  std::vector<Wnd*> children;  // front to back
  std::vector<uint8_t> extra;  // window words (cbWndExtra)
  LONG_PTR user_data = 0;
  HRGN update = nullptr;  // update region, window coordinates (NULL = empty)
  bool erase = false;  // background to erase at the next BeginPaint
  bool frame_dirty = false;  // non-client area to paint
  bool internal_paint = false;
  bool nc_active = false;  // caption drawn active
  bool created = false;  // WM_NCCREATE accepted
  bool destroying = false;
  UserScrollBar hbar, vbar;
  RECT normal_rect{};  // placement when neither minimised nor maximised
  bool fill_screen = false;  // client area (and menu) kept equal to the screen
  HWND last_focus = nullptr;  // top-level windows: where the focus was inside it
  unsigned serial = 0;  // creation order
};

// ---- registry ------------------------------------------------------------
Wnd* user_wnd(HWND hwnd);  // NULL when hwnd is no live window
Wnd* user_desktop();
Wnd* user_wnd_create_record(UserClass* cls);  // allocates a handle
void user_wnd_free_record(Wnd* w);  // the handle is never reused
UserClass* user_find_class(LPCSTR name_or_atom);
// Every live window, in creation order.
std::vector<Wnd*> user_all_windows();

// ---- geometry --------------------------------------------------------------
bool user_is_child(const Wnd* w);  // WS_CHILD under a real parent
bool user_is_visible(const Wnd* w);  // WS_VISIBLE up to the desktop
Wnd* user_top_level(Wnd* w);  // the top-level window above w
POINT user_window_origin(const Wnd* w);  // screen position of the window's top-left
POINT user_client_origin(const Wnd* w);  // screen position of client (0, 0)
RECT user_window_screen_rect(const Wnd* w);
RECT user_client_screen_rect(const Wnd* w);
bool user_is_descendant(const Wnd* w, const Wnd* ancestor);  // w inside ancestor (or equal)

// ---- messages (user_message.cpp) ---------------------------------------------
LRESULT user_send(Wnd* w, UINT msg, WPARAM wp, LPARAM lp);
void user_forget_window_messages(HWND hwnd);  // drops posted messages and timers
// Runs one pass of a layer modal loop: takes one message (dispatching it
// unless `take` claims it), or waits when none. Returns false when nothing
// can ever arrive (no backend, no idle hook, no timer): the loop must end.
bool user_modal_step(int filter_code, bool (*take)(MSG& msg, void* ctx), void* ctx);

// ---- input (user_input.cpp) ----------------------------------------------------
// Looks through the queued input in order, turning each into its window
// message; gives the first that matches the filter and removes it when asked.
bool user_input_take(HWND filter, UINT min, UINT max, bool remove, MSG* out);
bool user_message_matches(const MSG& m, HWND filter, UINT min, UINT max);
void user_input_window_gone(Wnd* w);  // focus, capture, active, double click
void user_focus_window_gone(Wnd* w);  // (user_focus.cpp)
void user_activate(Wnd* top, int how);  // WA_ACTIVE / WA_CLICKACTIVE; NULL deactivates
void user_activate_other(Wnd* leaving);  // after hiding or destroying the active window
void user_set_modal_loop_window(HWND hwnd);

// ---- window manager (user_wm.cpp) --------------------------------------------------
// The part of the screen a window may draw on, screen coordinates: its whole
// window or only its client area; children are always cut out.
HRGN user_visible_region(const Wnd* w, bool client_only);
// The part of the screen the window and its children cover (for moves).
HRGN user_covered_region(const Wnd* w);
// Invalidates what lies in a screen region in every window showing there and
// repaints the uncovered desktop at once.
void user_expose_screen(HRGN screen_rgn);
// Adds a region (window coordinates) to a window's update region.
void user_add_update(Wnd* w, HRGN window_rgn, bool erase);
void user_invalidate_all(Wnd* w, bool children);  // whole window and frame
Wnd* user_find_paint_window(HWND filter);
void user_clear_update(Wnd* w);
LRESULT user_dispatch_paint(Wnd* w);  // WM_PAINT, dropping an update nobody took
// WM_NCCALCSIZE for the current window rect; false when the handler destroyed the window.
bool user_recalc_client(Wnd* w);
bool user_set_window_pos(Wnd* w, HWND after, int x, int y, int cx, int cy, UINT flags);

// ---- non-client area (user_nonclient.cpp) -------------------------------------------
// Frame thickness of a style (the border, dialog frame or thick frame).
int user_frame_width(DWORD style, DWORD ex_style);
bool user_has_caption(DWORD style);
void user_nc_calc(const Wnd* w, RECT* window_to_client);  // default WM_NCCALCSIZE
LRESULT user_nc_hittest(Wnd* w, POINT screen);
void user_nc_paint(Wnd* w);
LRESULT user_nc_button(Wnd* w, UINT msg, WPARAM hit, LPARAM screen_pt);
LRESULT user_syscommand(Wnd* w, WPARAM cmd, LPARAM lp);
LRESULT user_nc_setcursor(Wnd* w, WPARAM wp, LPARAM lp);
void user_nc_default_minmax(Wnd* w, MINMAXINFO* mmi);

// ---- painting helpers shared by the frame and the message box --------------------
COLORREF user_sys_colour(int index);
