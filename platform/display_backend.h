// The interface between the display module and its backends. A backend shows
// the virtual screen (8-bit palette indices) and reports the input and window
// events it receives; it knows nothing of windows, messages or GDI.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include "platform/win_types.h"

// The virtual screen as a backend reads it.
struct DisplayFrame {
  const BYTE* pixels = nullptr;  // top row first
  int width = 0, height = 0;
  ptrdiff_t pitch = 0;  // bytes from one row to the next
  const COLORREF* palette = nullptr;  // colour of each index (RGB macro layout)
  int palette_size = 0;  // indices at or above it show as black
};

// Cursor shapes a backend can show. The standard ones map to the backend's
// own cursors; DISPLAY_CURSOR_IMAGE is the program's own cursor from masks.
enum DisplayCursorShape {
  DISPLAY_CURSOR_NONE,  // hidden
  DISPLAY_CURSOR_ARROW,
  DISPLAY_CURSOR_WAIT,
  DISPLAY_CURSOR_IBEAM,
  DISPLAY_CURSOR_CROSS,
  DISPLAY_CURSOR_SIZENWSE,
  DISPLAY_CURSOR_SIZENESW,
  DISPLAY_CURSOR_SIZEWE,
  DISPLAY_CURSOR_SIZENS,
  DISPLAY_CURSOR_SIZEALL,
  DISPLAY_CURSOR_UPARROW,
  DISPLAY_CURSOR_NO,
  DISPLAY_CURSOR_HAND,
  DISPLAY_CURSOR_ICON,
  DISPLAY_CURSOR_IMAGE,
};

// A cursor to show. For DISPLAY_CURSOR_IMAGE the two masks are 1 bit per
// pixel, most significant bit leftmost, `stride` bytes per row: a pixel with
// AND 1 and XOR 0 is transparent, AND 0 XOR 0 black, AND 0 XOR 1 white,
// AND 1 XOR 1 inverts the screen (shown as black where inverting is not
// possible). `id` identifies the image so that a backend can keep what it
// made from it; 0 means "do not cache".
struct DisplayCursor {
  DisplayCursorShape shape = DISPLAY_CURSOR_ARROW;
  uintptr_t id = 0;
  int width = 0, height = 0, hot_x = 0, hot_y = 0;
  int stride = 0;
  const BYTE* and_mask = nullptr;
  const BYTE* xor_mask = nullptr;
};

// Mouse buttons as a backend reports them.
enum DisplayButton { DISPLAY_BUTTON_LEFT, DISPLAY_BUTTON_RIGHT, DISPLAY_BUTTON_MIDDLE };

// Where a backend sends what it receives. Positions are virtual-screen
// pixels; key events carry the virtual-key code, the keyboard scan code and
// the extended-key flag the program's key-message parameters hold.
class DisplayEventSink {
 public:
  virtual ~DisplayEventSink() = default;
  virtual void mouse_move(int x, int y) = 0;
  virtual void mouse_button(DisplayButton button, bool down, int x, int y) = 0;
  // One wheel notch is 120, positive away from the user.
  virtual void mouse_wheel(int delta, int x, int y) = 0;
  virtual void key(UINT vk, UINT scan, bool extended, bool down) = 0;
  // The lock keys' toggle state as the real keyboard has it.
  virtual void lock_state(bool caps, bool num) = 0;
  virtual void focus(bool gained) = 0;
  virtual void close_requested() = 0;
  // The backend's window now has this size; the virtual screen should follow.
  virtual void resized(int width, int height) = 0;
  // A part of the backend's window lost its pixels and must be presented again.
  virtual void exposed(const RECT& r) = 0;
};

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  virtual const char* name() const = 0;
  // Opens the backend showing a screen of this size; false with a reason.
  virtual bool open(int width, int height, std::string& error) = 0;
  virtual void close() = 0;
  // Shows these rectangles of the frame (already clipped to it).
  virtual void present(const DisplayFrame& frame, const RECT* rects, int count) = 0;
  // Handles every waiting backend event.
  virtual void pump(DisplayEventSink& sink) = 0;
  // Blocks until an event arrives or the time (ms) passes; false on time-out.
  virtual bool wait(DWORD timeout_ms) = 0;
  virtual void set_cursor(const DisplayCursor& cursor) = 0;
  // The virtual screen changed size (the frame presented next has it).
  virtual void resize(int width, int height) = 0;
  // Moves and sizes the backend's window on the real screen (outer
  // position, inner size); backends without one ignore it.
  virtual void place(int x, int y, int width, int height) = 0;
  virtual void set_title(const char* title) = 0;
  // Size of the real screen the backend shows on.
  virtual SIZE real_screen_size() const = 0;
  // The size the backend opens with when the caller gives none.
  virtual SIZE default_size() const = 0;
  // Whether images go to the server through shared memory.
  virtual bool uses_shared_memory() const { return false; }

  // The system clipboard shared with other programs, in UTF-8 text, for
  // backends that have one. clipboard_own makes this process the owner
  // with the text (NULL: the owner, with no text to give).
  virtual bool has_system_clipboard() const { return false; }
  virtual bool clipboard_own(const std::string* /*utf8*/) { return false; }
  virtual bool clipboard_owned() { return false; }
  // Another program's text; false when there is none.
  virtual bool clipboard_read(std::string& /*utf8*/) { return false; }
};

// The open backend, NULL when none is open (for the layer's services that
// talk to it directly, such as the clipboard).
DisplayBackend* display_backend();

std::unique_ptr<DisplayBackend> display_make_headless_backend();
#if defined(VYR_HAVE_X11)
std::unique_ptr<DisplayBackend> display_make_x11_backend();
#endif
