// The display module: chooses and runs the backend, hands it the virtual
// screen's damage and the current cursor, and turns what it receives into
// input-path calls, screen resizes and the close request.
#include "platform/display.h"
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include "platform/display_backend.h"
#include "platform/screen.h"
#include "platform/user_cursor.h"
#include "platform/user_hooks.h"
#include "platform/user_input.h"
#include "platform/user_wm.h"

namespace {

struct DisplayState {
  DisplayKind forced = DISPLAY_KIND_AUTO;
  DisplayKind open_kind = DISPLAY_KIND_AUTO;
  std::unique_ptr<DisplayBackend> backend;
  std::string error;
  std::string title;
  // Where the window manager put the main window.
  bool placed = false;
  int place_x = 0, place_y = 0, place_w = 0, place_h = 0;
  // The screen as last presented: a change of size is passed on first.
  int shown_width = 0, shown_height = 0;
  uint32_t palette_serial = 0;
  COLORREF palette[SCREEN_PALETTE_ENTRIES] = {};
  // The cursor as last shown; ~0 forces the first one out.
  unsigned cursor_serial = ~0u;
  DisplayStats stats{};
  bool in_poll = false;
};

DisplayState& ds() {
  static DisplayState s;
  return s;
}

DisplayFrame current_frame() {
  DisplayState& s = ds();
  if (s.palette_serial != screen_palette_serial()) {
    const ScreenRGB* p = screen_palette();
    for (int i = 0; i < SCREEN_PALETTE_ENTRIES; ++i) s.palette[i] = RGB(p[i].r, p[i].g, p[i].b);
    s.palette_serial = screen_palette_serial();
  }
  DisplayFrame f;
  f.pixels = screen_pixels();
  f.width = screen_width();
  f.height = screen_height();
  f.pitch = screen_stride();
  f.palette = s.palette;
  f.palette_size = SCREEN_PALETTE_ENTRIES;
  return f;
}

// The screen may have been resized behind the display's back (a test, the
// window manager): the backend follows before it is shown anything.
void follow_screen_size() {
  DisplayState& s = ds();
  if (s.shown_width == screen_width() && s.shown_height == screen_height()) return;
  s.shown_width = screen_width();
  s.shown_height = screen_height();
  if (s.backend) s.backend->resize(s.shown_width, s.shown_height);
}

DisplayCursorShape shape_of_standard(int idc) {
  switch (idc) {
    case 32512: return DISPLAY_CURSOR_ARROW;
    case 32513: return DISPLAY_CURSOR_IBEAM;
    case 32514: return DISPLAY_CURSOR_WAIT;
    case 32650: return DISPLAY_CURSOR_WAIT;  // arrow with hourglass
    case 32515: return DISPLAY_CURSOR_CROSS;
    case 32516: return DISPLAY_CURSOR_UPARROW;
    case 32642: return DISPLAY_CURSOR_SIZENWSE;
    case 32643: return DISPLAY_CURSOR_SIZENESW;
    case 32644: return DISPLAY_CURSOR_SIZEWE;
    case 32645: return DISPLAY_CURSOR_SIZENS;
    case 32640:
    case 32646: return DISPLAY_CURSOR_SIZEALL;
    case 32648: return DISPLAY_CURSOR_NO;
    case 32641: return DISPLAY_CURSOR_ICON;
    default: return DISPLAY_CURSOR_ARROW;
  }
}

// A content hash, so the backend can keep what it made of an image even
// when a cursor handle is destroyed and another one reuses its address.
uintptr_t image_id(const UserCursorImage& img) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix((uint64_t)img.width);
  mix((uint64_t)img.height);
  mix((uint64_t)img.hot_x);
  mix((uint64_t)img.hot_y);
  for (uint8_t b : img.and_mask) mix(b);
  for (uint8_t b : img.xor_mask) mix(b ^ 0x5a);
  return (uintptr_t)(h | 1);
}

void update_cursor() {
  DisplayState& s = ds();
  if (!s.backend || s.cursor_serial == user_cursor_serial()) return;
  s.cursor_serial = user_cursor_serial();
  DisplayCursor c;
  HCURSOR shown = user_shown_cursor();
  const UserCursorImage* img = shown ? user_cursor_image(shown) : nullptr;
  if (!img) {
    c.shape = DISPLAY_CURSOR_NONE;
  } else if (img->standard) {
    c.shape = shape_of_standard(img->standard);
  } else {
    int stride = (img->width + 15) / 16 * 2;  // rows padded to 16 bits
    size_t need = (size_t)stride * (size_t)(img->height > 0 ? img->height : 0);
    if (img->width <= 0 || img->height <= 0 || img->and_mask.size() < need ||
        img->xor_mask.size() < need) {
      c.shape = DISPLAY_CURSOR_ARROW;  // a malformed image shows the arrow
    } else {
      c.shape = DISPLAY_CURSOR_IMAGE;
      c.id = image_id(*img);
      c.width = img->width;
      c.height = img->height;
      c.hot_x = img->hot_x;
      c.hot_y = img->hot_y;
      c.stride = stride;
      c.and_mask = img->and_mask.data();
      c.xor_mask = img->xor_mask.data();
    }
  }
  s.backend->set_cursor(c);
  s.stats.cursor_changes++;
}

// What the backend receives goes the same way as injected input.
class InputSink final : public DisplayEventSink {
 public:
  void mouse_move(int x, int y) override { user_input_mouse_move(x, y); }
  void mouse_button(DisplayButton button, bool down, int x, int y) override {
    user_input_mouse_move(x, y);
    UserButton b = button == DISPLAY_BUTTON_LEFT    ? USER_BUTTON_LEFT
                   : button == DISPLAY_BUTTON_RIGHT ? USER_BUTTON_RIGHT
                                                    : USER_BUTTON_MIDDLE;
    user_input_mouse_button(b, down);
  }
  void mouse_wheel(int delta, int x, int y) override {
    user_input_mouse_move(x, y);
    user_input_mouse_wheel(delta);
  }
  void key(UINT vk, UINT scan, bool extended, bool down) override {
    user_input_key(vk, down, scan, extended);
  }
  void lock_state(bool caps, bool num) override {
    if (user_input_caps_lock() != caps) user_input_set_caps_lock(caps);
    if (user_input_num_lock() != num) user_input_set_num_lock(num);
  }
  void focus(bool gained) override {
    // Keys released while another X window had the keyboard never reach
    // us: forget every key that is down.
    if (!gained) user_input_reset_keys();
    user_input_display_focus(gained);
  }
  void close_requested() override { user_input_close_requested(); }
  void resized(int width, int height) override { display_resize(width, height); }
  // Lost pixels are presented again with the next damage.
  void exposed(const RECT& r) override { screen_damage(r); }
};

DisplayKind kind_from_environment() {
  const char* v = getenv("VYR_DISPLAY");
  if (v && strcmp(v, "headless") == 0) return DISPLAY_KIND_HEADLESS;
  if (v && strcmp(v, "x11") == 0) return DISPLAY_KIND_X11;
  return DISPLAY_KIND_AUTO;
}

}  // namespace

void display_force_kind(DisplayKind kind) { ds().forced = kind; }

DisplayKind display_chosen_kind() {
  DisplayKind k = ds().forced;
  if (k == DISPLAY_KIND_AUTO) k = kind_from_environment();
  if (k != DISPLAY_KIND_AUTO) return k;
  const char* d = getenv("DISPLAY");
  return display_x11_built() && d && *d ? DISPLAY_KIND_X11 : DISPLAY_KIND_HEADLESS;
}

bool display_x11_built() {
#if defined(VYR_HAVE_X11)
  return true;
#else
  return false;
#endif
}

bool display_open(int width, int height) {
  DisplayState& s = ds();
  display_close();
  s.error.clear();
  DisplayKind kind = display_chosen_kind();
  std::unique_ptr<DisplayBackend> backend;
  if (kind == DISPLAY_KIND_X11) {
#if defined(VYR_HAVE_X11)
    backend = display_make_x11_backend();
#else
    s.error = "the X11 display backend is not part of this build";
    return false;
#endif
  } else {
    backend = display_make_headless_backend();
  }
  if (width <= 0 || height <= 0) {
    if (s.placed && kind == DISPLAY_KIND_X11) {
      width = s.place_w;
      height = s.place_h;
    } else {
      SIZE d = backend->default_size();
      width = d.cx;
      height = d.cy;
    }
  }
  if (width < 1 || height < 1 || width > 16384 || height > 16384) {
    s.error = "screen size out of range";
    return false;
  }
  if (s.placed && kind == DISPLAY_KIND_X11) backend->place(s.place_x, s.place_y, width, height);
  if (!s.title.empty()) backend->set_title(s.title.c_str());
  if (!backend->open(width, height, s.error)) return false;
  s.backend = std::move(backend);
  s.open_kind = kind;
  s.stats = DisplayStats{};
  s.cursor_serial = ~0u;
  screen_resize(width, height);  // damages the whole screen
  s.shown_width = width;
  s.shown_height = height;
  user_set_backend_poll([](int timeout_ms) { display_poll(timeout_ms); });
  // Windows that fill the screen follow its new size; everything repaints.
  user_screen_changed();
  return true;
}

const char* display_error() { return ds().error.c_str(); }
bool display_is_open() { return ds().backend != nullptr; }
DisplayBackend* display_backend() { return ds().backend.get(); }
DisplayKind display_kind() { return ds().backend ? ds().open_kind : DISPLAY_KIND_AUTO; }
const char* display_backend_name() { return ds().backend ? ds().backend->name() : "none"; }

void display_close() {
  DisplayState& s = ds();
  if (!s.backend) return;
  user_set_backend_poll(nullptr);
  s.backend->close();
  s.backend.reset();
  s.open_kind = DISPLAY_KIND_AUTO;
}

void display_present() {
  DisplayState& s = ds();
  if (!s.backend) return;
  follow_screen_size();
  update_cursor();
  if (!screen_has_damage()) return;
  std::vector<RECT> rects = screen_take_damage();
  s.stats.presents++;
  s.stats.rects += (unsigned)rects.size();
  for (const RECT& r : rects)
    s.stats.pixels +=
        (unsigned long long)(r.right - r.left) * (unsigned long long)(r.bottom - r.top);
  s.backend->present(current_frame(), rects.data(), (int)rects.size());
}

void display_present_all() {
  screen_damage_all();
  display_present();
}

void display_poll(int timeout_ms) {
  DisplayState& s = ds();
  // The sink's calls may poll again (a resize repaints at once): the inner
  // poll does nothing.
  if (!s.backend || s.in_poll) return;
  // Cleared however the poll ends (the program's orderly stop unwinds
  // through here as an exception).
  struct InPoll {
    bool& flag;
    explicit InPoll(bool& f) : flag(f) { flag = true; }
    ~InPoll() { flag = false; }
  } in_poll(s.in_poll);
  display_present();
  InputSink sink;
  s.backend->pump(sink);
  if (timeout_ms != 0 && s.backend &&
      s.backend->wait(timeout_ms < 0 ? 0xFFFFFFFFu : (DWORD)timeout_ms))
    s.backend->pump(sink);
  // What the events changed (exposures, a resize) is shown at once.
  display_present();
}

bool display_resize(int width, int height) {
  if (!screen_resize(width, height)) return false;
  follow_screen_size();
  user_screen_changed();
  return true;
}

void display_place_main_window(int x, int y, int width, int height) {
  DisplayState& s = ds();
  if (width < 1 || height < 1) {
    s.placed = false;  // back to the backend's default
    return;
  }
  s.placed = true;
  s.place_x = x;
  s.place_y = y;
  s.place_w = width;
  s.place_h = height;
  if (!s.backend || s.open_kind != DISPLAY_KIND_X11) return;
  s.backend->place(x, y, width, height);
  if (width != screen_width() || height != screen_height()) display_resize(width, height);
}

void display_set_title(const char* title) {
  DisplayState& s = ds();
  s.title = title ? title : "";
  if (s.backend) s.backend->set_title(s.title.c_str());
}

SIZE display_real_screen_size() {
  DisplayState& s = ds();
  if (s.backend) return s.backend->real_screen_size();
  if (display_chosen_kind() == DISPLAY_KIND_X11) {
#if defined(VYR_HAVE_X11)
    return display_make_x11_backend()->real_screen_size();
#endif
  }
  return display_make_headless_backend()->default_size();
}

DisplayStats display_stats() { return ds().stats; }
void display_reset_stats() { ds().stats = DisplayStats{}; }
bool display_uses_shared_memory() { return ds().backend && ds().backend->uses_shared_memory(); }
