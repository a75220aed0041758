// PNG dumps of the virtual screen and golden-image comparison.
#include "platform/harness/png_dump.h"
#include "platform/screen.h"
#include <png.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Moves 8-bit palette images between the virtual screen, PNG files and golden-image tests.
// png_grab_screen copies pixel indices, png_write stores them with the screen's palette, and
// png_read brings back the indices without the palette. golden_compare uses both file routines: it
// writes the golden image on request, or else reads it and compares, leaving images behind when
// pixels or sizes differ. Failures are reported through return values and an optional error
// string.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
typedef std::unique_ptr<FILE, FileCloser> FilePtr;

void set_error(std::string* error, const std::string& msg) {
  if (error) *error = msg;
}

// Drops the directories and a trailing .png, so "golden/menu.png" gives "menu". A name that is
// only ".png" is kept, as the size must exceed four.
std::string base_name(const char* path) {
  std::string p(path);
  size_t slash = p.find_last_of('/');
  if (slash != std::string::npos) p = p.substr(slash + 1);
  if (p.size() > 4 && p.compare(p.size() - 4, 4, ".png") == 0) p.resize(p.size() - 4);
  return p;
}

bool update_requested() {
  const char* v = std::getenv("VYR_UPDATE_GOLDEN");
  // Only the exact value "1" asks for an update; unset or anything else means compare.
  return v && std::strcmp(v, "1") == 0;
}

}  // namespace

IndexedImage png_grab_screen(const RECT* r) {
  RECT a{0, 0, screen_width(), screen_height()};
  // Clips the request to the screen so that the row copies below stay inside it: on a 640x480
  // screen a left of -10 becomes 0 and a right of 700 becomes 640.
  if (r) {
    a.left = std::max<LONG>(a.left, r->left);
    a.top = std::max<LONG>(a.top, r->top);
    a.right = std::min<LONG>(a.right, r->right);
    a.bottom = std::min<LONG>(a.bottom, r->bottom);
  }
  IndexedImage img;
  // No overlap with the screen returns here, before a zero or negative width could reach the
  // resize.
  if (a.right <= a.left || a.bottom <= a.top) return img;
  img.width = a.right - a.left;
  img.height = a.bottom - a.top;
  img.pixels.resize(size_t(img.width) * img.height);
  // Copied row by row because the image is packed to its own width, while each screen row is
  // entered at the left edge of the rectangle.
  for (int y = 0; y < img.height; y++)
    std::memcpy(img.pixels.data() + size_t(y) * img.width, screen_row(a.top + y) + a.left,
                size_t(img.width));
  return img;
}

// Rows are read straight from img.pixels, so it must hold width * height bytes; only the
// dimensions are checked.
bool png_write(const char* path, const IndexedImage& img, std::string* error) {
  if (!path || img.width <= 0 || img.height <= 0) {
    set_error(error, "nothing to write");
    return false;
  }
  FilePtr f(std::fopen(path, "wb"));
  if (!f) {
    set_error(error, std::string("cannot create ") + path);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    // Reached with one or both pointers null, which libpng's destroy function accepts.
    png_destroy_write_struct(&png, &info);
    set_error(error, "libpng could not start");
    return false;
  }
  // A libpng error in any call below resumes here with a nonzero result. The structs must be freed
  // by hand, while f closes the file on return; a partly written file stays on disk.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    set_error(error, std::string("libpng failed writing ") + path);
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color pal[SCREEN_PALETTE_ENTRIES];
  // The palette is the one in force now, not when the image was grabbed, so a palette change in
  // between alters the saved colours.
  const ScreenRGB* sp = screen_palette();
  for (int i = 0; i < SCREEN_PALETTE_ENTRIES; i++) pal[i] = png_color{sp[i].r, sp[i].g, sp[i].b};
  png_set_PLTE(png, info, pal, SCREEN_PALETTE_ENTRIES);
  // Writes out the header and palette set above, so both must be complete before this call and the
  // rows must follow it.
  png_write_info(png, info);
  for (int y = 0; y < img.height; y++)
    png_write_row(png, const_cast<png_bytep>(img.pixels.data() + size_t(y) * img.width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool png_write_screen(const char* path, const RECT* r, std::string* error) {
  return png_write(path, png_grab_screen(r), error);
}

bool png_read(const char* path, IndexedImage* img, std::string* error) {
  FilePtr f(std::fopen(path, "rb"));
  if (!f) {
    set_error(error, std::string("cannot open ") + path);
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    set_error(error, "libpng could not start");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    set_error(error, std::string("not a readable PNG: ") + path);
    return false;
  }
  png_init_io(png, f.get());
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  int type = png_get_color_type(png, info);
  // Checked before anything is allocated. Only palette files hold indices that can be matched with
  // screen pixels, and the limit of 16384 a side caps the buffer at 268,435,456 bytes.
  if (type != PNG_COLOR_TYPE_PALETTE || w == 0 || h == 0 || w > 16384 || h > 16384) {
    png_destroy_read_struct(&png, &info, nullptr);
    set_error(error, std::string("not a palette image of a usable size: ") + path);
    return false;
  }
  // Spreads indices of 1, 2 or 4 bits to one byte each, so that a row fills exactly the w bytes
  // the row pointers allow for.
  if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
  png_read_update_info(png, info);
  // The caller's image is untouched until here; an error while reading the rows can leave it
  // partly filled.
  img->width = int(w);
  img->height = int(h);
  img->pixels.assign(size_t(w) * h, 0);
  std::vector<png_bytep> rows(h);
  // libpng takes one pointer per row; these all point into the single packed buffer, w bytes
  // apart.
  for (png_uint_32 y = 0; y < h; y++) rows[y] = img->pixels.data() + size_t(y) * w;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

GoldenResult golden_compare(const char* golden_path, const IndexedImage& actual) {
  GoldenResult res;
  std::string err;
  // In update mode nothing is compared: an existing golden file is overwritten, and ok tells only
  // whether the write succeeded.
  if (update_requested()) {
    res.ok = png_write(golden_path, actual, &err);
    res.written = res.ok;
    res.message = res.ok ? std::string("golden written: ") + golden_path : err;
    return res;
  }
  IndexedImage want;
  if (!png_read(golden_path, &want, &err)) {
    res.message = err + " (run with VYR_UPDATE_GOLDEN=1 to write it)";
    // An unreadable golden image counts every actual pixel as different.
    res.diff_count = long(actual.pixels.size());
    return res;
  }
  std::string name = base_name(golden_path);
  // The names carry no directory, so both images land in the current directory, whatever the
  // golden file's own path.
  std::string actual_path = name + ".actual.png", diff_path = name + ".diff.png";
  if (want.width != actual.width || want.height != actual.height) {
    // Images of different sizes cannot be paired pixel by pixel, so the larger pixel count stands
    // as the difference, and no difference map is made.
    res.diff_count = long(std::max(want.pixels.size(), actual.pixels.size()));
    png_write(actual_path.c_str(), actual, nullptr);
    res.message = "size differs: golden " + std::to_string(want.width) + "x" +
                  std::to_string(want.height) + ", actual " + std::to_string(actual.width) + "x" +
                  std::to_string(actual.height) + "; actual image in " + actual_path;
    return res;
  }
  IndexedImage diff;
  diff.width = actual.width;
  diff.height = actual.height;
  diff.pixels.assign(actual.pixels.size(), 0);
  std::string first;
  int shown = 0;
  for (size_t i = 0; i < actual.pixels.size(); i++) {
    // Compares palette indices, not colours: two entries with the same RGB still count as
    // different.
    if (actual.pixels[i] == want.pixels[i]) continue;
    res.diff_count++;
    // Marks the spot in a map that is 0 elsewhere; the screen palette decides how both indices
    // look.
    diff.pixels[i] = 9;
    // The message spells out the first eight differences only, while the count goes on to the end.
    // In an image 640 wide, index 650 is reported as (10,1).
    if (shown < 8) {
      int x = int(i % size_t(actual.width)), y = int(i / size_t(actual.width));
      first += " (" + std::to_string(x) + "," + std::to_string(y) +
               "): " + std::to_string(want.pixels[i]) + "->" + std::to_string(actual.pixels[i]);
      shown++;
    }
  }
  if (res.diff_count == 0) {
    res.ok = true;
    return res;
  }
  png_write(actual_path.c_str(), actual, nullptr);
  png_write(diff_path.c_str(), diff, nullptr);
  res.message = std::to_string(res.diff_count) + " pixels differ from " + golden_path +
                ", first:" + first + "; actual image in " + actual_path + ", difference map in " +
                diff_path;
  return res;
}

GoldenResult golden_compare_screen(const char* golden_path, const RECT* r) {
  return golden_compare(golden_path, png_grab_screen(r));
}
