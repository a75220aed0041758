// The X11 backend: the virtual screen in one resizable X window. Presenting
// converts the damaged rectangles from palette indices to the visual's
// pixels into one image the size of the screen and puts them, through
// shared memory when the server has MIT-SHM and the segment attaches, else
// with a plain XPutImage. X input goes to the display module's event sink.
#include <sys/ipc.h>
#include <sys/select.h>
#include <unistd.h>
#include <sys/shm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>
#include "platform/display_backend.h"
#include "platform/text_cp1252.h"
#include "platform/x11/x11_clipboard.h"
#include "platform/x11/x11_keys.h"

namespace {

// X reports request errors asynchronously through a process-wide handler.
// Xlib's default ends the program; ours reports the error and goes on. The
// backend traps errors around the calls that may fail (the shared-memory
// attach on a remote server): those are only recorded.
int g_trapped_error = 0;
// Set only around the XShmAttach in make_image(). It must stay set until the XSync after it,
// because the server's error arrives no earlier than that round trip.
bool g_trapping = false;
// Xlib ignores the return value. While trapping, a later error overwrites an earlier one, which is
// enough because the caller only asks whether the code is non-zero.
int error_handler(Display* d, XErrorEvent* e) {
  if (g_trapping) {
    g_trapped_error = e->error_code;
    return 0;
  }
  char text[256] = "";
  XGetErrorText(d, e->error_code, text, sizeof text);
  fprintf(stderr, "X11 display: %s (request %d.%d)\n", text, e->request_code, e->minor_code);
  return 0;
}

// Counts the zero bits below the lowest set bit: 0xF800 gives 11. A zero mask gives 0, because the
// loop tests the mask before shifting.
int mask_shift(unsigned long mask) {
  int s = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}
// Counts the set bits, which for a channel mask is its width: 0x07E0 gives 6.
int mask_bits(unsigned long mask) {
  int n = 0;
  for (; mask; mask >>= 1) n += (int)(mask & 1);
  return n;
}
// Fits an 8-bit value to the width of the mask and moves it into place. With mask 0xF800 (5 bits,
// shift 11) the value 200 becomes 200 >> 3 = 25, then 25 << 11 = 0xC800. Channels wider than 8
// bits get zeros in the added low bits.
unsigned long scale_channel(unsigned value8, unsigned long mask) {
  int bits = mask_bits(mask), shift = mask_shift(mask);
  unsigned long v = bits >= 8 ? (unsigned long)value8 << (bits - 8) : value8 >> (8 - bits);
  return (v << shift) & mask;
}

// A null display_ means closed, and the methods that talk to the server through it test it first.
// The title and the position given to place() outlive close() and are applied by the next open().
class X11Backend final : public DisplayBackend {
 public:
  ~X11Backend() override { close(); }
  const char* name() const override { return "x11"; }

  // Closes any earlier connection first. On failure it fills in `error` and leaves the backend
  // closed; once the error handler is installed, every failing path must go through close() so
  // that the previous handler comes back.
  bool open(int width, int height, std::string& error) override {
    close();
    // A server that resets when its last client leaves (a plain Xvfb, after
    // the screen-size question closed its connection) refuses connections
    // for a moment: try again for up to two seconds.
    display_ = XOpenDisplay(nullptr);
    for (int i = 0; !display_ && i < 40; ++i) {
      // 50,000 microseconds, so 40 rounds make up the two seconds.
      usleep(50000);
      display_ = XOpenDisplay(nullptr);
    }
    if (!display_) {
      // getenv gives null when the variable is unset, and a std::string must not be built from
      // null.
      const char* name = getenv("DISPLAY");
      error = std::string("cannot open X display \"") + (name ? name : "") + "\"";
      return false;
    }
    // Installed only once the connection exists: close() returns early without a display, so a
    // failed connection must not leave our handler behind.
    previous_handler_ = XSetErrorHandler(error_handler);
    screen_ = DefaultScreen(display_);
    visual_ = DefaultVisual(display_, screen_);
    depth_ = DefaultDepth(display_, screen_);
    colormap_ = DefaultColormap(display_, screen_);
    // DirectColor is the one class turned away. pixel_for() computes TrueColor pixels from the
    // channel masks and asks the colormap for the other classes.
    if (visual_->c_class != TrueColor && visual_->c_class != PseudoColor &&
        visual_->c_class != StaticColor && visual_->c_class != GrayScale &&
        visual_->c_class != StaticGray) {
      error = "the X display's default visual is not supported";
      close();
      return false;
    }
    // X refuses a window with a zero width or height.
    width_ = std::max(1, width);
    height_ = std::max(1, height);

    XSetWindowAttributes attrs{};
    attrs.background_pixmap = None;  // the backend paints everything itself
    // Keeps the old pixels at the top left when the window changes size; by default the server may
    // throw them all away.
    attrs.bit_gravity = NorthWestGravity;
    // These selections feed the cases in handle(). ClientMessage and MappingNotify are missing
    // here because X delivers them without being asked.
    attrs.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                       ButtonReleaseMask | PointerMotionMask | EnterWindowMask | FocusChangeMask |
                       StructureNotifyMask;
    int x = placed_ ? place_x_ : 0, y = placed_ ? place_y_ : 0;
    window_ = XCreateWindow(display_, RootWindow(display_, screen_), x, y, (unsigned)width_,
                            (unsigned)height_, 0, depth_, InputOutput, visual_,
                            CWBackPixmap | CWBitGravity | CWEventMask, &attrs);
    XSizeHints* hints = XAllocSizeHints();
    if (hints) {
      // The US flags present the position as the user's choice, which window managers usually
      // respect; PSize alone leaves the placement to them.
      hints->flags = PMinSize | (placed_ ? (USPosition | USSize) : PSize);
      hints->x = x;
      hints->y = y;
      hints->width = width_;
      hints->height = height_;
      // Only a hint to the window manager: open() and resize() themselves accept sizes down to
      // 1x1.
      hints->min_width = 64;
      hints->min_height = 48;
      XSetWMNormalHints(display_, window_, hints);
      XFree(hints);
    }
    XClassHint* class_hint = XAllocClassHint();
    if (class_hint) {
      // Writable arrays because XClassHint takes char*. The call copies the strings into a
      // property, so they may be locals, and XFree releases only the record.
      char res_name[] = "wvyr32", res_class[] = "Wvyr32";
      class_hint->res_name = res_name;
      class_hint->res_class = res_class;
      XSetClassHint(display_, window_, class_hint);
      XFree(class_hint);
    }
    wm_protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    wm_delete_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    // With this protocol registered, the window manager's close button sends a ClientMessage
    // instead of cutting the connection; handle() passes it on as a close request.
    XSetWMProtocols(display_, window_, &wm_delete_, 1);
    if (!title_.empty()) apply_title();
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    // The foreground colour serves the XFillRectangle calls in put_rect(). Putting a ZPixmap image
    // does not use it.
    XSetForeground(display_, gc_, BlackPixel(display_, screen_));
    find_numlock_mask();
    use_shm_ = want_shm();
    if (!make_image()) {
      error = "cannot make the X image for the screen";
      close();
      return false;
    }
    palette_.clear();
    // Shares this connection, so close() must destroy it before the display is closed.
    clipboard_ = std::make_unique<X11Clipboard>(display_);
    XMapWindow(display_, window_);
    // Brings out any errors from the setup while our handler is in place. False keeps the events
    // already queued for pump().
    XSync(display_, False);
    return true;
  }

  // Does nothing when not open. The clipboard, image, cursors, context and window all need the
  // connection, so they go before XCloseDisplay; the old handler returns last, so errors raised
  // during the teardown still reach ours.
  void close() override {
    if (!display_) return;
    clipboard_.reset();
    free_image();
    for (auto& [key, cursor] : cursors_) XFreeCursor(display_, cursor);
    cursors_.clear();
    if (gc_) XFreeGC(display_, gc_);
    gc_ = nullptr;
    if (window_) XDestroyWindow(display_, window_);
    window_ = 0;
    XCloseDisplay(display_);
    display_ = nullptr;
    XSetErrorHandler(previous_handler_);
    previous_handler_ = nullptr;
  }

  // The lookup table must be current before put_rect() converts anything. When every rectangle is
  // clipped away nothing is sent and the round trip is saved.
  void present(const DisplayFrame& frame, const RECT* rects, int count) override {
    if (!display_ || !image_) return;
    update_lut(frame);
    bool put = false;
    // |= does not short-circuit, so each rectangle is put even after an earlier one succeeded.
    for (int i = 0; i < count; ++i) put |= put_rect(frame, rects[i]);
    // The server must have read the shared image before it is written again,
    // and a frame counts as shown once the server has taken it (so other
    // clients reading the window, and the next frame, see it in order).
    if (put) XSync(display_, False);
  }

  // Drains the queue. The clipboard sees each event first and may claim it; handle() gets the rest
  // and may itself take further events from the queue to merge them.
  void pump(DisplayEventSink& sink) override {
    if (!display_) return;
    while (XPending(display_)) {
      XEvent ev;
      XNextEvent(display_, &ev);
      if (clipboard_ && clipboard_->handle(ev)) continue;
      handle(ev, sink);
    }
  }

  // Returns true when there is something to read, and false on a timeout, an error or a closed
  // display. The flush comes first because the server cannot answer requests still sitting in
  // Xlib's buffer.
  bool wait(DWORD timeout_ms) override {
    if (!display_) return false;
    XFlush(display_);
    // Events Xlib has already read no longer show on the socket, so select() would sleep although
    // they are waiting.
    if (XPending(display_)) return true;
    int fd = ConnectionNumber(display_);
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(fd, &fds);
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
    timeval tv{(time_t)(timeout_ms / 1000), (suseconds_t)((timeout_ms % 1000) * 1000)};
    int r;
    // A signal only restarts the wait. Linux writes the time left back into tv, so there the total
    // stays within the timeout.
    do {
      r = select(fd + 1, &fds, nullptr, nullptr, &tv);
    } while (r < 0 && errno == EINTR);
    return r > 0;
  }

  void set_cursor(const DisplayCursor& c) override {
    if (!display_) return;
    Cursor cursor = cursor_for(c);
    if (cursor) XDefineCursor(display_, window_, cursor);
    else XUndefineCursor(display_, window_);
    // Sends the change at once instead of leaving it in the buffer until the next pump() or
    // wait().
    XFlush(display_);
  }

  // The image must match width_ and height_, since put_rect() clips to them, so it is rebuilt
  // here. If that fails image_ stays null and present() draws nothing.
  void resize(int width, int height) override {
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    if (!display_) return;
    free_image();
    make_image();
    // A resize the program asked for (not one the user made) moves the
    // window too; when the user made it the window already has this size.
    XWindowAttributes wa;
    if (XGetWindowAttributes(display_, window_, &wa) && (wa.width != width || wa.height != height))
      XResizeWindow(display_, window_, (unsigned)width, (unsigned)height);
  }

  // The position is remembered for the next open(). width_, height_ and the image stay untouched:
  // the new size comes back as a ConfigureNotify, which handle() reports to the sink.
  void place(int x, int y, int width, int height) override {
    placed_ = true;
    place_x_ = x;
    place_y_ = y;
    if (!display_) return;
    XMoveResizeWindow(display_, window_, x, y, (unsigned)std::max(1, width),
                      (unsigned)std::max(1, height));
    XFlush(display_);
  }

  void set_title(const char* title) override {
    title_ = title ? title : "";
    if (display_) apply_title();
  }

  SIZE real_screen_size() const override {
    if (display_) return SIZE{DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
    // Not open yet: ask the server without keeping the connection.
    Display* d = XOpenDisplay(nullptr);
    // A plain guess for when no server answers.
    if (!d) return SIZE{1024, 768};
    SIZE s{DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
    XCloseDisplay(d);
    return s;
  }

  // Three quarters of the real screen each way, at least 640x480.
  SIZE default_size() const override {
    // A 1920x1080 screen gives 1440x810; an 800x600 one would give 600x450 and is raised to
    // 640x480.
    SIZE real = real_screen_size();
    return SIZE{std::max<LONG>(640, real.cx * 3 / 4), std::max<LONG>(480, real.cy * 3 / 4)};
  }

  // Describes the current image, so the answer can change after a resize.
  bool uses_shared_memory() const override { return shm_attached_; }

  bool has_system_clipboard() const override { return clipboard_ != nullptr; }
  bool clipboard_own(const std::string* utf8) override {
    return clipboard_ && clipboard_->own(utf8);
  }
  bool clipboard_owned() override { return clipboard_ && clipboard_->owned(); }
  bool clipboard_read(std::string& utf8) override { return clipboard_ && clipboard_->read(utf8); }

 private:
  // Only the exact values "0" and "off" turn shared memory off; unset, empty or "OFF" leave it on.
  static bool want_shm() {
    const char* v = getenv("VYR_X11_SHM");
    return !(v && (strcmp(v, "0") == 0 || strcmp(v, "off") == 0));
  }

  // Sets the title twice: as Latin-1 in the old WM_NAME property and as UTF-8 in _NET_WM_NAME,
  // which newer window managers prefer.
  void apply_title() {
    std::string utf8 = cp1252_to_utf8(title_);
    // The legacy property takes Latin-1: characters beyond it show as '?'.
    std::string latin1;
    // In CP1252 the bytes 0x80 to 0x9F are mostly printable, such as the euro sign at 0x80, but in
    // Latin-1 they are control codes. From 0xA0 up the two agree.
    for (unsigned char ch : title_) latin1 += ch >= 0x80 && ch < 0xA0 ? '?' : (char)ch;
    XStoreName(display_, window_, latin1.c_str());
    Atom net_name = XInternAtom(display_, "_NET_WM_NAME", False);
    Atom utf8_string = XInternAtom(display_, "UTF8_STRING", False);
    XChangeProperty(display_, window_, net_name, utf8_string, 8, PropModeReplace,
                    (const unsigned char*)utf8.data(), (int)utf8.size());
  }

  // Num Lock can sit on any modifier, so its row in the server's map is looked up. The map has 8
  // rows of max_keypermod key codes, and row m stands for mask 1 << m: row 4 gives 16, which is
  // Mod2Mask. That is also the fallback.
  void find_numlock_mask() {
    numlock_mask_ = Mod2Mask;
    XModifierKeymap* map = XGetModifierMapping(display_);
    if (!map) return;
    KeyCode numlock = XKeysymToKeycode(display_, XK_Num_Lock);
    // Unused slots of the map hold 0, so a keyboard without Num Lock (key code 0) must not be
    // compared against them.
    for (int m = 0; m < 8 && numlock; ++m)
      for (int k = 0; k < map->max_keypermod; ++k)
        if (map->modifiermap[m * map->max_keypermod + k] == numlock) numlock_mask_ = 1u << m;
    XFreeModifiermap(map);
  }

  // Expects image_ to be null already. Any failure on the shared-memory path falls through to the
  // plain image, so false means that this one could not be made either. The table is marked stale
  // because the new image may store pixels differently.
  bool make_image() {
    shm_attached_ = false;
    lut_ready_ = false;
    if (use_shm_ && XShmQueryExtension(display_)) {
      image_ = XShmCreateImage(display_, visual_, (unsigned)depth_, ZPixmap, nullptr, &shm_,
                               (unsigned)width_, (unsigned)height_);
      // The image has no pixel memory yet, but its bytes_per_line, padding included, is now known
      // and gives the size of the segment.
      if (image_) {
        shm_.shmid =
            shmget(IPC_PRIVATE, (size_t)image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
        if (shm_.shmid >= 0) {
          shm_.shmaddr = image_->data = (char*)shmat(shm_.shmid, nullptr, 0);
          // shmat reports failure as -1, not as null.
          if (shm_.shmaddr != (char*)-1) {
            shm_.readOnly = False;
            XSync(display_, False);  // earlier errors are not the attach's
            g_trapped_error = 0;
            g_trapping = true;
            // The call only queues the request. `ok` covers what Xlib can tell on this side; a
            // refusal by the server shows up in g_trapped_error after the XSync.
            Status ok = XShmAttach(display_, &shm_);
            XSync(display_, False);
            g_trapping = false;
            // Marked for removal now, so the segment goes away with the
            // last detach even if the program dies.
            shmctl(shm_.shmid, IPC_RMID, nullptr);
            if (ok && !g_trapped_error) {
              shm_attached_ = true;
              return true;
            }
            // The segment is already marked for removal, so this last detach frees it.
            shmdt(shm_.shmaddr);
          } else {
            // Nothing was ever attached, so the segment has to be removed explicitly.
            shmctl(shm_.shmid, IPC_RMID, nullptr);
          }
        }
        // data may still hold a detached address or the -1 of a failed attach. Clear it and drop
        // the image so that the plain path starts afresh.
        image_->data = nullptr;
        XDestroyImage(image_);
        image_ = nullptr;
      }
    }
    // Plain image in our memory, sent through the connection.
    image_ = XCreateImage(display_, visual_, (unsigned)depth_, ZPixmap, 0, nullptr,
                          (unsigned)width_, (unsigned)height_, 32, 0);
    if (!image_) return false;
    // Must come from malloc, because XDestroyImage releases it with the matching free.
    image_->data = (char*)malloc((size_t)image_->bytes_per_line * image_->height);
    if (!image_->data) {
      XDestroyImage(image_);
      image_ = nullptr;
      return false;
    }
    return true;
  }

  // Needs the connection still open. The XSync makes the server let go of the segment before it is
  // unmapped here.
  void free_image() {
    if (!image_) return;
    if (shm_attached_) {
      XShmDetach(display_, &shm_);
      XSync(display_, False);
      shmdt(shm_.shmaddr);
      image_->data = nullptr;
      shm_attached_ = false;
    }
    XDestroyImage(image_);  // frees our malloc'd data for the plain image
    image_ = nullptr;
  }

  // The pixel of every palette index, recomputed when the palette changes.
  void update_lut(const DisplayFrame& frame) {
    std::vector<COLORREF> now(frame.palette, frame.palette + std::min(frame.palette_size, 256));
    // Comparing the palette saves up to 256 server requests per frame on colormap visuals.
    // lut_ready_ forces a rebuild for a new image even when the colours are the same.
    if (now == palette_ && lut_ready_) return;
    palette_ = now;
    lut_ready_ = true;
    // convert() stores whole words in the host's byte order, so the table holds swapped pixels
    // when the image uses the other order: 0x00FF8040 becomes 0x4080FF00.
    bool swap = image_->byte_order != (htonl_is_identity() ? MSBFirst : LSBFirst);
    for (int i = 0; i < 256; ++i) {
      // Indices beyond a short palette become black.
      COLORREF c = i < (int)palette_.size() ? palette_[(size_t)i] : 0;
      unsigned long pixel = pixel_for(c);
      if (swap) {
        // Only the two sizes written as whole words need this. Single bytes have no order, and
        // XPutPixel takes care of it for the other layouts.
        if (image_->bits_per_pixel == 32) pixel = __builtin_bswap32((uint32_t)pixel);
        else if (image_->bits_per_pixel == 16) pixel = __builtin_bswap16((uint16_t)pixel);
      }
      lut_[i] = (uint32_t)pixel;
    }
  }

  // True on a big-endian host, where the first byte of the 16-bit value 1 is 0.
  static bool htonl_is_identity() {
    const uint16_t probe = 1;
    return *(const uint8_t*)&probe == 0;
  }

  // TrueColor pixels are pure arithmetic; for the other classes the server allocates the colour,
  // at the cost of a round trip.
  unsigned long pixel_for(COLORREF c) {
    unsigned r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (visual_->c_class == TrueColor)
      return scale_channel(r, visual_->red_mask) | scale_channel(g, visual_->green_mask) |
             scale_channel(b, visual_->blue_mask);
    XColor xc{};
    // Multiplying by 257 stretches 0..255 exactly over 0..65535: 255 * 257 = 65535.
    xc.red = (unsigned short)(r * 257);
    xc.green = (unsigned short)(g * 257);
    xc.blue = (unsigned short)(b * 257);
    xc.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display_, colormap_, &xc)) return xc.pixel;
    // When the colormap has no room, fall back to black or white by mean brightness: (200 + 150 +
    // 100) / 3 = 150 gives white.
    return (r + g + b) / 3 >= 128 ? WhitePixel(display_, screen_) : BlackPixel(display_, screen_);
  }

  // Converts and puts one rectangle; parts outside the frame are black.
  bool put_rect(const DisplayFrame& frame, RECT r) {
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, width_);
    r.bottom = std::min<LONG>(r.bottom, height_);
    // Nothing is left after clipping to the screen. False tells present() that this rectangle
    // needs no sync.
    if (r.left >= r.right || r.top >= r.bottom) return false;
    // `in` is the part that has frame pixels; the frame may be smaller than the screen.
    RECT in = r;
    in.right = std::min<LONG>(in.right, frame.width);
    in.bottom = std::min<LONG>(in.bottom, frame.height);
    if (in.left < in.right && in.top < in.bottom) {
      convert(frame, in);
      int w = in.right - in.left, h = in.bottom - in.top;
      // The False in the shared-memory call asks for no completion event; the XSync in present()
      // does that job.
      if (shm_attached_)
        XShmPutImage(display_, window_, gc_, image_, in.left, in.top, in.left, in.top, (unsigned)w,
                     (unsigned)h, False);
      else
        XPutImage(display_, window_, gc_, image_, in.left, in.top, in.left, in.top, (unsigned)w,
                  (unsigned)h);
    }
    // Fills the strip right of the frame over the full height of r, corner included. With an
    // 800x600 screen and a 640x480 frame this is 160x600 at x = 640.
    if (r.right > frame.width)
      XFillRectangle(display_, window_, gc_, std::max<LONG>(r.left, frame.width), r.top,
                     (unsigned)(r.right - std::max<LONG>(r.left, frame.width)),
                     (unsigned)(r.bottom - r.top));
    // Fills the strip below the frame, stopping at its right edge so the corner is not filled
    // twice: 640x120 at y = 480 in the same example.
    if (r.bottom > frame.height && r.left < frame.width)
      XFillRectangle(display_, window_, gc_, r.left, std::max<LONG>(r.top, frame.height),
                     (unsigned)(std::min<LONG>(r.right, frame.width) - r.left),
                     (unsigned)(r.bottom - std::max<LONG>(r.top, frame.height)));
    return true;
  }

  // Translates palette indices, one byte each, into image pixels at the same coordinates. r must
  // lie inside both the frame and the image, which put_rect() ensures by clipping.
  void convert(const DisplayFrame& frame, const RECT& r) {
    const int w = r.right - r.left;
    // This is the storage size, not the colour depth: 24-bit colour is commonly kept in 32-bit
    // units.
    const int bpp = image_->bits_per_pixel;
    for (LONG y = r.top; y < r.bottom; ++y) {
      const BYTE* src = frame.pixels + y * frame.pitch + r.left;
      char* row = image_->data + (ptrdiff_t)y * image_->bytes_per_line;
      if (bpp == 32) {
        uint32_t* dst = (uint32_t*)row + r.left;
        for (int x = 0; x < w; ++x) dst[x] = lut_[src[x]];
      } else if (bpp == 16) {
        uint16_t* dst = (uint16_t*)row + r.left;
        for (int x = 0; x < w; ++x) dst[x] = (uint16_t)lut_[src[x]];
      } else if (bpp == 8) {
        uint8_t* dst = (uint8_t*)row + r.left;
        for (int x = 0; x < w; ++x) dst[x] = (uint8_t)lut_[src[x]];
      } else {
        // Any other layout (24-bit packed and the like) pixel by pixel.
        for (int x = 0; x < w; ++x) XPutPixel(image_, r.left + x, y, lut_[src[x]]);
      }
    }
  }

  void handle(XEvent& ev, DisplayEventSink& sink) {
    switch (ev.type) {
      case Expose:
        // X gives a position and a size, while RECT wants exclusive edges: 30x40 at (10, 20)
        // becomes {10, 20, 40, 60}.
        sink.exposed(RECT{ev.xexpose.x, ev.xexpose.y, ev.xexpose.x + ev.xexpose.width,
                          ev.xexpose.y + ev.xexpose.height});
        break;
      case ConfigureNotify: {
        // A drag at the window's edge sends a stream of these: only the
        // latest size matters.
        XEvent next;
        while (XCheckTypedWindowEvent(display_, window_, ConfigureNotify, &next)) ev = next;
        // Moving the window also sends this event; only a size that differs from ours is passed
        // on.
        if (ev.xconfigure.window == window_ &&
            (ev.xconfigure.width != width_ || ev.xconfigure.height != height_))
          sink.resized(ev.xconfigure.width, ev.xconfigure.height);
        break;
      }
      case MotionNotify: {
        // Only the latest of a run of motions matters.
        XEvent next;
        while (XCheckTypedWindowEvent(display_, window_, MotionNotify, &next)) ev = next;
        sink.mouse_move(ev.xmotion.x, ev.xmotion.y);
        break;
      }
      // Gives the sink the pointer position on entry, without waiting for the first motion.
      case EnterNotify: sink.mouse_move(ev.xcrossing.x, ev.xcrossing.y); break;
      case ButtonPress:
      case ButtonRelease: {
        bool down = ev.type == ButtonPress;
        int x = ev.xbutton.x, y = ev.xbutton.y;
        // X sends the lock keys with each event as they were just before it, so the sink is
        // brought up to date before the button is reported.
        sink.lock_state(ev.xbutton.state & LockMask, ev.xbutton.state & numlock_mask_);
        switch (ev.xbutton.button) {
          case Button1: sink.mouse_button(DISPLAY_BUTTON_LEFT, down, x, y); break;
          case Button2: sink.mouse_button(DISPLAY_BUTTON_MIDDLE, down, x, y); break;
          case Button3: sink.mouse_button(DISPLAY_BUTTON_RIGHT, down, x, y); break;
          // X reports the wheel as buttons 4 (up) and 5 (down), with a press and a release for
          // each notch. Only the press counts, as 120, the Windows unit for one notch.
          case Button4:
            if (down) sink.mouse_wheel(120, x, y);
            break;
          case Button5:
            if (down) sink.mouse_wheel(-120, x, y);
            break;
          default: break;
        }
        break;
      }
      case KeyPress:
      case KeyRelease: {
        // X repeats a held key as release+press pairs with one time stamp;
        // the program expects repeated key-downs only.
        if (ev.type == KeyRelease && XEventsQueued(display_, QueuedAfterReading)) {
          XEvent next;
          XPeekEvent(display_, &next);
          if (next.type == KeyPress && next.xkey.keycode == ev.xkey.keycode &&
              next.xkey.time == ev.xkey.time)
            break;
        }
        sink.lock_state(ev.xkey.state & LockMask, ev.xkey.state & numlock_mask_);
        X11Key key = x11_translate_key(&ev.xkey, numlock_mask_);
        // A zero vk means the key has no translation, and nothing is reported.
        if (key.vk) sink.key(key.vk, key.scan, key.extended, ev.type == KeyPress);
        break;
      }
      case FocusIn:
      case FocusOut:
        // These details describe focus following the pointer or moving between this window and its
        // children, not a real gain or loss for the window.
        if (ev.xfocus.detail == NotifyPointer || ev.xfocus.detail == NotifyInferior) break;
        if (ev.type == FocusIn) {
          // Lock keys may have changed while another window had the focus.
          Window root, child;
          int rx, ry, wx, wy;
          unsigned mask = 0;
          // The call returns false when the pointer is on another screen; the lock state is then
          // left as it was.
          if (XQueryPointer(display_, window_, &root, &child, &rx, &ry, &wx, &wy, &mask))
            sink.lock_state(mask & LockMask, mask & numlock_mask_);
        }
        sink.focus(ev.type == FocusIn);
        break;
      case ClientMessage:
        // The message type only says that some protocol is meant; the first data word names which
        // one.
        if (ev.xclient.message_type == wm_protocols_ && (Atom)ev.xclient.data.l[0] == wm_delete_)
          sink.close_requested();
        break;
      case MappingNotify:
        // Xlib caches the keyboard map, so without this later keys would be translated with the
        // old layout. A modifier change can also move Num Lock to another bit.
        XRefreshKeyboardMapping(&ev.xmapping);
        if (ev.xmapping.request == MappingModifier) find_numlock_mask();
        break;
      default: break;
    }
  }

  // Cursors are made on first use and kept until close(). Images are cached by their id, so an id
  // must keep standing for the same picture; an image with id 0 is built anew on each call.
  Cursor cursor_for(const DisplayCursor& c) {
    uintptr_t key = c.shape == DISPLAY_CURSOR_IMAGE ? c.id : (uintptr_t)c.shape;
    bool cacheable = c.shape != DISPLAY_CURSOR_IMAGE || c.id != 0;
    // The first half is 1 for images and 0 for shapes, so an image id cannot collide with a shape
    // number.
    auto cache_key = std::make_pair((int)(c.shape == DISPLAY_CURSOR_IMAGE), key);
    if (cacheable) {
      auto it = cursors_.find(cache_key);
      if (it != cursors_.end()) return it->second;
    }
    Cursor cursor = 0;
    switch (c.shape) {
      case DISPLAY_CURSOR_NONE: cursor = blank_cursor(); break;
      case DISPLAY_CURSOR_ARROW: cursor = XCreateFontCursor(display_, XC_left_ptr); break;
      case DISPLAY_CURSOR_WAIT: cursor = XCreateFontCursor(display_, XC_watch); break;
      case DISPLAY_CURSOR_IBEAM: cursor = XCreateFontCursor(display_, XC_xterm); break;
      case DISPLAY_CURSOR_CROSS: cursor = XCreateFontCursor(display_, XC_crosshair); break;
      case DISPLAY_CURSOR_SIZENWSE:
        // The X cursor font has no two-headed diagonal arrow, so a corner shape stands in for it.
        cursor = XCreateFontCursor(display_, XC_bottom_right_corner);
        break;
      case DISPLAY_CURSOR_SIZENESW:
        cursor = XCreateFontCursor(display_, XC_bottom_left_corner);
        break;
      case DISPLAY_CURSOR_SIZEWE: cursor = XCreateFontCursor(display_, XC_sb_h_double_arrow); break;
      case DISPLAY_CURSOR_SIZENS: cursor = XCreateFontCursor(display_, XC_sb_v_double_arrow); break;
      case DISPLAY_CURSOR_SIZEALL: cursor = XCreateFontCursor(display_, XC_fleur); break;
      case DISPLAY_CURSOR_UPARROW: cursor = XCreateFontCursor(display_, XC_sb_up_arrow); break;
      case DISPLAY_CURSOR_NO: cursor = XCreateFontCursor(display_, XC_X_cursor); break;
      case DISPLAY_CURSOR_HAND: cursor = XCreateFontCursor(display_, XC_hand2); break;
      case DISPLAY_CURSOR_ICON: cursor = XCreateFontCursor(display_, XC_icon); break;
      case DISPLAY_CURSOR_IMAGE: cursor = image_cursor(c); break;
    }
    // A failed creation is not stored, so the next call tries again.
    if (cursor && cacheable) cursors_[cache_key] = cursor;
    return cursor;
  }

  // The same all-zero bitmap serves as source and mask, and a zero mask bit draws nothing. The
  // pixmap can be freed at once because the cursor does not depend on it.
  Cursor blank_cursor() {
    static const char zero[1] = {0};
    Pixmap p = XCreateBitmapFromData(display_, window_, zero, 1, 1);
    XColor black{};
    Cursor c = XCreatePixmapCursor(display_, p, p, &black, &black, 0, 0);
    XFreePixmap(display_, p);
    return c;
  }

  // Windows-style AND/XOR masks to an X source and mask bitmap: shown where
  // AND is 0 or XOR is 1; foreground (black) where XOR is 0 or the pixel
  // inverts, background (white) where AND 0 XOR 1.
  Cursor image_cursor(const DisplayCursor& c) {
    // An incomplete image falls back to the arrow and never reaches the mask loops.
    if (c.width <= 0 || c.height <= 0 || !c.and_mask || !c.xor_mask || c.stride <= 0)
      return XCreateFontCursor(display_, XC_left_ptr);
    // X bitmap rows are padded to whole bytes: 33 pixels take 5. The input rows have their own
    // length in c.stride.
    int xstride = (c.width + 7) / 8;
    std::vector<char> source((size_t)xstride * c.height, 0), mask((size_t)xstride * c.height, 0);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        // The input masks store the leftmost pixel in the highest bit: x = 10 is byte 1, shifted
        // right by 5. In the X bitmap the same pixel is 1 << 2 of byte 1.
        int a = (c.and_mask[y * c.stride + x / 8] >> (7 - x % 8)) & 1;
        int o = (c.xor_mask[y * c.stride + x / 8] >> (7 - x % 8)) & 1;
        bool shown = !a || o;
        bool fore = shown && !(!a && o);
        char bit = (char)(1 << (x % 8));  // X bitmaps are LSB first
        if (shown) mask[(size_t)(y * xstride + x / 8)] |= bit;
        if (fore) source[(size_t)(y * xstride + x / 8)] |= bit;
      }
    }
    Pixmap sp = XCreateBitmapFromData(display_, window_, source.data(), (unsigned)c.width,
                                      (unsigned)c.height);
    Pixmap mp = XCreateBitmapFromData(display_, window_, mask.data(), (unsigned)c.width,
                                      (unsigned)c.height);
    XColor fg{}, bg{};
    bg.red = bg.green = bg.blue = 0xFFFF;
    fg.flags = bg.flags = DoRed | DoGreen | DoBlue;
    // X rejects a hot spot outside the source bitmap, so it is moved to the nearest edge.
    int hx = std::clamp(c.hot_x, 0, c.width - 1), hy = std::clamp(c.hot_y, 0, c.height - 1);
    Cursor cursor = XCreatePixmapCursor(display_, sp, mp, &fg, &bg, (unsigned)hx, (unsigned)hy);
    XFreePixmap(display_, sp);
    XFreePixmap(display_, mp);
    return cursor;
  }

  Display* display_ = nullptr;
  XErrorHandler previous_handler_ = nullptr;
  int screen_ = 0;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  Colormap colormap_ = 0;
  Window window_ = 0;
  std::unique_ptr<X11Clipboard> clipboard_;
  GC gc_ = nullptr;
  Atom wm_protocols_ = 0, wm_delete_ = 0;
  unsigned numlock_mask_ = Mod2Mask;
  // The size of the image and the limit for put_rect(). handle() compares the window's reported
  // size with it to recognise a real resize.
  int width_ = 0, height_ = 0;
  bool placed_ = false;
  int place_x_ = 0, place_y_ = 0;
  std::string title_;
  // shm_attached_ belongs to the current image_ and decides how it is put and how it is freed.
  bool use_shm_ = true, shm_attached_ = false;
  // The shared image keeps a pointer to this record, so it must stay in place as long as image_
  // exists.
  XShmSegmentInfo shm_{};
  XImage* image_ = nullptr;
  // The palette lut_ was last built from, kept for comparison in update_lut().
  std::vector<COLORREF> palette_;
  bool lut_ready_ = false;
  // Ready to store: the 16- and 32-bit entries are already in the image's byte order.
  uint32_t lut_[256] = {};
  std::map<std::pair<int, uintptr_t>, Cursor> cursors_;
};

}  // namespace

// The object comes back unopened; no connection is made until open() or a question about the
// screen size.
std::unique_ptr<DisplayBackend> display_make_x11_backend() {
  return std::make_unique<X11Backend>();
}
