// The virtual screen's pixels, palette and damage list.
#include "platform/screen.h"
#include <algorithm>
#include <cstring>

namespace {

// Holds the one shared Screen that everything draws into. Drawing code writes palette indices
// through screen_pixels or screen_row and then reports the area with screen_damage, since writing
// a pixel marks nothing by itself. A backend compares the two serials with the values it last saw,
// takes the list with screen_take_damage and presents those rectangles. Palette changes, clears
// and resizes replace the list with one rectangle covering the whole screen.
constexpr ScreenRGB kStandardColours[SCREEN_COLOURS] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// Above this many rects the list collapses into its bounding box: presenting
// one larger rect is cheaper than tracking many small ones.
constexpr size_t kMaxDamageRects = 64;

struct Screen {
  int width = SCREEN_DEFAULT_WIDTH;
  int height = SCREEN_DEFAULT_HEIGHT;
  std::vector<uint8_t> pixels;
  ScreenRGB palette[SCREEN_PALETTE_ENTRIES] = {};
  uint32_t palette_serial = 1;
  uint32_t size_serial = 1;
  std::vector<RECT> damage;

  Screen() {
    pixels.assign(size_t(width) * height, 0);
    std::memcpy(palette, kStandardColours, sizeof kStandardColours);
  }
};

Screen& scr() {
  static Screen s;
  return s;
}

bool rect_empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Shared edges and corners count as touching, although right and bottom are exclusive: {0,0,10,10}
// and {10,0,20,10} have no pixel in common but join into one rectangle without waste.
bool rects_touch(const RECT& a, const RECT& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

RECT rect_bound(const RECT& a, const RECT& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

}  // namespace

int screen_width() { return scr().width; }
int screen_height() { return scr().height; }
int screen_stride() { return scr().width; }
uint8_t* screen_pixels() { return scr().pixels.data(); }
uint8_t* screen_row(int y) { return scr().pixels.data() + size_t(y) * scr().width; }

const ScreenRGB* screen_palette() { return scr().palette; }

void screen_set_palette_entry(int index, ScreenRGB colour) {
  if (index < 0 || index >= SCREEN_COLOURS) return;
  Screen& s = scr();
  // Setting the same colour again leaves the serial and the damage alone, so repeated calls cost
  // the backend no redraw.
  if (s.palette[index].r == colour.r && s.palette[index].g == colour.g &&
      s.palette[index].b == colour.b)
    return;
  s.palette[index] = colour;
  s.palette_serial++;
  screen_damage_all();
}

void screen_reset_palette() {
  for (int i = 0; i < SCREEN_COLOURS; i++) screen_set_palette_entry(i, kStandardColours[i]);
}

uint32_t screen_palette_serial() { return scr().palette_serial; }

bool screen_resize(int width, int height) {
  if (width < 1 || height < 1 || width > 16384 || height > 16384) return false;
  Screen& s = scr();
  if (width != s.width || height != s.height) {
    std::vector<uint8_t> np(size_t(width) * height, 0);
    int cw = std::min(width, s.width), ch = std::min(height, s.height);
    // Rows are copied one at a time because the stride equals the width: after a change of width,
    // row y starts at a different offset in each buffer.
    for (int y = 0; y < ch; y++)
      std::memcpy(np.data() + size_t(y) * width, s.pixels.data() + size_t(y) * s.width, cw);
    // The old buffer is freed when np goes out of scope, so pointers obtained from screen_pixels
    // or screen_row before a resize must be fetched again.
    s.pixels.swap(np);
    s.width = width;
    s.height = height;
    s.size_serial++;
  }
  screen_damage_all();
  return true;
}

uint32_t screen_size_serial() { return scr().size_serial; }

void screen_clear(uint8_t index) {
  Screen& s = scr();
  std::fill(s.pixels.begin(), s.pixels.end(), index);
  screen_damage_all();
}

void screen_damage(const RECT& in) {
  Screen& s = scr();
  RECT r{std::max<LONG>(in.left, 0), std::max<LONG>(in.top, 0), std::min<LONG>(in.right, s.width),
         std::min<LONG>(in.bottom, s.height)};
  if (rect_empty(r)) return;
  // Absorb into an existing rect when it touches one and the union wastes
  // little; otherwise keep it apart.
  for (RECT& d : s.damage) {
    if (r.left >= d.left && r.top >= d.top && r.right <= d.right && r.bottom <= d.bottom) return;
    if (rects_touch(r, d)) {
      RECT u = rect_bound(r, d);
      long long au = (long long)(u.right - u.left) * (u.bottom - u.top);
      long long a1 = (long long)(r.right - r.left) * (r.bottom - r.top);
      long long a2 = (long long)(d.right - d.left) * (d.bottom - d.top);
      // Example: d is 20x10 at the origin and r is 10x10, so the limit is 100 + 200 + 50 + 64 =
      // 414. With r at (20,0) the union is 30x10 = 300 and replaces d; with r at (20,10) it is
      // 30x20 = 600 and r stays separate. A grown d is not compared with the others again, so
      // listed rectangles may overlap.
      if (au <= a1 + a2 + a2 / 4 + 64) {
        d = u;
        return;
      }
    }
  }
  s.damage.push_back(r);
  // The 65th rectangle triggers the collapse, which leaves a single entry holding the bounding box
  // of them all.
  if (s.damage.size() > kMaxDamageRects) {
    RECT b = s.damage[0];
    for (const RECT& d : s.damage) b = rect_bound(b, d);
    s.damage.assign(1, b);
  }
}

void screen_damage_all() {
  Screen& s = scr();
  s.damage.assign(1, RECT{0, 0, s.width, s.height});
}

bool screen_has_damage() { return !scr().damage.empty(); }

RECT screen_damage_bounds() {
  Screen& s = scr();
  if (s.damage.empty()) return RECT{0, 0, 0, 0};
  RECT b = s.damage[0];
  for (const RECT& d : s.damage) b = rect_bound(b, d);
  return b;
}

std::vector<RECT> screen_take_damage() {
  std::vector<RECT> out;
  out.swap(scr().damage);
  return out;
}
