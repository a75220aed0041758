// The display: shows the virtual screen (platform/screen.h) through one of
// two backends and feeds what the backend receives into the window manager's
// input path (platform/user_input.h).
//
//   headless  no display; the screen keeps the size it was opened with and
//             presenting only counts. The default in tests.
//   x11       the virtual screen in one resizable X window (built when Xlib
//             was found: VYR_HAVE_X11).
//
// Choice: display_force_kind() when called, else the environment variable
// VYR_DISPLAY ("headless" or "x11"), else x11 when it was built and DISPLAY
// is set, else headless.
#pragma once
#include "platform/win_types.h"

enum DisplayKind { DISPLAY_KIND_AUTO, DISPLAY_KIND_HEADLESS, DISPLAY_KIND_X11 };

// Forces a backend for the next display_open (DISPLAY_KIND_AUTO: follow the
// environment again).
void display_force_kind(DisplayKind kind);
// The backend the next display_open would use.
DisplayKind display_chosen_kind();
// Whether the X11 backend is part of this build.
bool display_x11_built();

// Opens the chosen backend with a screen of this size; 0 takes the size the
// window manager placed the main window with (display_place_main_window),
// else the backend's default (headless 1024x768, x11 a share of the real
// screen). The virtual screen is resized to it and the window manager told.
// An open display is closed first. Closing the X window posts WM_CLOSE to
// the main window (the window manager's choice). Registers the display's poll with the window manager, so that
// PeekMessageA and the modal loops present damage and take input.
// False when the backend cannot open (display_error() says why; the
// screen is then unchanged).
bool display_open(int width = 0, int height = 0);
const char* display_error();
bool display_is_open();
// The kind of the open backend (DISPLAY_KIND_AUTO when none is open).
DisplayKind display_kind();
const char* display_backend_name();
void display_close();

// Presents the screen's damage (and the new cursor) now.
void display_present();
// Presents the whole screen.
void display_present_all();
// What the window manager calls when its queue is empty: presents damage,
// shows the current cursor and moves the backend's events into the input
// path; with a timeout (ms, -1 for no limit) it may wait for an event.
void display_poll(int timeout_ms);

// Resizes the virtual screen and the backend's window; the window manager
// is told (windows that fill the screen follow it). The X window resized by
// the user comes here too. False for a size the screen refuses.
bool display_resize(int width, int height);

// The window manager says where the main window is on the real screen: the
// X window takes that place and size (and the screen that size); before
// display_open it sets the size and place the display opens with (a size
// of 0 forgets it). The headless screen keeps its size.
void display_place_main_window(int x, int y, int width, int height);
void display_set_title(const char* title);

// Size of the real screen (the headless screen's own size when headless).
SIZE display_real_screen_size();

// What has been presented since the display opened (or the last reset).
struct DisplayStats {
  unsigned presents;  // presents that had something to show
  unsigned rects;
  unsigned long long pixels;
  unsigned cursor_changes;
};
DisplayStats display_stats();
void display_reset_stats();
// Whether the X11 backend puts images through shared memory (MIT-SHM).
// Setting VYR_X11_SHM=0 turns it off.
bool display_uses_shared_memory();
