// Toolkit windows: areas of the tree that also own a child window of the
// main window, which gives them frame, caption, system box, scroll bars,
// sizing and z-order. The area inside (the content) draws and takes input
// like any other area. Windows made without WF_ORDINARY float above the
// ordinary ones.
#pragma once

#include <cstdint>

#include "gprim/area/area.h"
#include "platform/user_types.h"

// Window flags.
constexpr int16_t WF_SYSBOX = 0x01;  // system box; a Close area takes WM_CLOSE
constexpr int16_t WF_CAPTION = 0x02;  // caption with the title
constexpr int16_t WF_THICK = 0x04;  // sizing frame, else a thin border
constexpr int16_t WF_HSCROLL = 0x08;  // horizontal scroll bar
constexpr int16_t WF_VSCROLL = 0x10;  // vertical scroll bar
constexpr int16_t WF_PLAIN = 0x40;  // plain child: visible at once, no frame
constexpr int16_t WF_FLOAT = 0x80;  // stays above every other toolkit window
constexpr int16_t WF_SMALLCAP = 0x100;  // own small caption
constexpr int16_t WF_ORDINARY =
    0x400;  // given: an ordinary window; kept: a plain child at the bottom

// Window classes of the platform windows.
constexpr const char* WINDOW_CLASS_MAIN = "WindowMain";
constexpr const char* WINDOW_CLASS_CAP = "WindowCapMain";

// Notify codes.
constexpr int WN_MOVED = 1;
constexpr int WN_SCROLLED = 2;
constexpr int WN_RESIZED = 4;

struct Window;

// A platform child control of a window and the object standing for it.
struct ChildList : ListNode {
  HWND hwnd;
  Object* owner;
};

// Closing: called with the window (or the Close's parent) and a value.
typedef void (*CloseFn)(Object* parent, void* value);
// Closes by destroying (o_free) the window.
void win_close_free(Object* parent, void* value);

// The close box area of a window with WF_SYSBOX (hidden, empty rect).
struct Close : Area {
  CloseFn close;
};

typedef void (*WinResizeFn)(Area* content, const Rect* client);
typedef void (*WinNotifyFn)(Window* win, int code);

struct Window : HostArea {
  int16_t wflags;
  Area* content;
  char* title;
  Close* close;
  WinResizeFn resize;
  int16_t min_w, min_h, max_w, max_h;  // client limits; 0 none, 0x7FFF unlimited
  Area* pane;  // the scroll pane around the content, or NULL
  WinNotifyFn notify;
  int16_t colour;  // -1: the default background
  ChildList* controls;
  int32_t control_count;
};

// A window growing out of an area (the pop-up editors).
struct ZoomWindow : Window {
  Area* source;
  ZoomWindow** holder;  // the caller's variable holding this window, cleared on destroy
};

extern AreaClass Window_class;
extern AreaClass Close_class;
extern AreaClass ZoomWindow_class;
void window_class_init(ClassRec* rec);

// The platform window procedures.
LRESULT CALLBACK WindowWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK CapWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Makes a window around the content (which keeps its place on the screen);
// NULL with nothing left behind when it cannot be made.
Window* win_create(AreaClass* cls, Area* content, int flags);
// With WF_HSCROLL or WF_VSCROLL the content goes into a scroll pane of the
// rect (in parent's frame), keeping its size (the pane's scrolling
// notifies the window with WN_SCROLLED) around which the window is made;
// the window's client size is then at most the content's; else the content
// takes the rect. With WF_CAPTION the title is set. NULL with the content back in place when it cannot be
// made.
Window* win_create_with_pane(AreaClass* cls, Area* parent, const Rect* rect, Area* content,
                             int flags, const char* title);
// What frame, caption and scroll bars add around the client area.
void win_frame_size(int flags, int* top, int* left, int* bottom, int* right);
void win_set_limits(Window* win, int min_w, int min_h, int max_w, int max_h);
void win_set_close(Window* win, CloseFn fn);
void win_set_title(Window* win, const char* text);
// Takes rect (relative to the root) as the window's rect and reshapes the content.
void win_update_rect(Window* win, const Rect* rect);
// Moves the platform window to the toolkit rect (in the window's parent's frame).
void win_move(Window* win, const Rect* rect);
// Re-applies the z-order rule.
void win_restack(Window* win);
void win_set_active(Window* win, int on);
int win_is_a(Object* obj);
Window* win_of(Area* area);
// After the main window's size changed: every window under the root moved again.
void win_reposition_all(Area* root);
// The window of a platform window (NULL when it is none).
Window* win_from_hwnd(HWND hwnd);

// A platform child control entered with the object that stands for it; 0
// when memory runs out. Removing forgets the entry (the control stays).
int win_add_child(Window* win, HWND hwnd, Object* owner);
void win_remove_child(Window* win, HWND hwnd);
// The object of a child control, or NULL.
Object* win_child_owner(Window* win, HWND hwnd);
// A rect of an area's frame in the client coordinates of the window.
RECT win_area_to_client(Window* win, Area* area, const Rect* r);

// The default resize function.
void win_default_resize(Area* content, const Rect* client);
// The place of a scrolled child in a pane of a new size: centred when
// narrower, else x clamped to [client w - child w, 0]; its top kept, or at
// the top when lower than the pane, else y clamped to [client h - child h, 0].
void win_place_scrolled(Rect* child, const Rect* old_client, const Rect* client);

// Scroll arithmetic of a window or scroll box.
struct ScrollMetrics {
  int range;  // child size - pane size
  int pos;  // 0 at the top (left)
  int line;  // line step
  int page;  // page step
};
// text_lines > 0: the vertical child is a text pane of that many lines.
ScrollMetrics win_scroll_metrics(int child_size, int pane_size, int child_offset, int vertical,
                                 int text_lines);
// The new position for a scroll code, or -1 when the code is ignored.
int win_scroll_target(const ScrollMetrics& m, int code, int thumb, int live_tracking);
// Sets a window's bars from its pane.
void win_update_bars(Window* win);

// The zoom window.
void zoomwin_set_source(Window* win, Area* source);
// Moves the window by (16, 4) while a sibling window has exactly its rect.
void zoomwin_place(ZoomWindow* win);
