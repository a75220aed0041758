// Cursors: standard shapes by IDC_ number, the program's own from masks, the
// cursor shown now and its display count.
#include "platform/user_cursor.h"
#include "platform/user_input.h"
#include "platform/screen.h"
#include "platform/user_window.h"
#include "platform/user_resource.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <unordered_set>
#include <vector>

namespace {

// Keeps the process's cursors as heap images whose addresses serve as the HCURSOR handles.
// Standard shapes are made on first request, and mask cursors are copied in by CreateCursor or by
// registration under a name. Both kinds enter one set of live images, against which handles from
// outside are checked before use. The current cursor, display count and clip rectangle share the
// same state, and a serial tells the reader when what is shown has changed.
struct Resource {
  HINSTANCE instance;
  std::string name;  // "#123" for numbered resources
  HCURSOR cursor;
};

// The two image lists own the memory, while live holds plain pointers to the same images. An image
// must therefore enter and leave live together with its list, or a freed address would pass as a
// handle.
struct CursorState {
  std::vector<std::unique_ptr<UserCursorImage>> standard;
  std::unordered_set<const UserCursorImage*> live;
  std::vector<std::unique_ptr<UserCursorImage>> own;
  std::vector<Resource> resources;
  HCURSOR current = nullptr;
  int show_count = 0;
  unsigned serial = 1;
  RECT clip{0, 0, 0, 0};
};

CursorState& cs() {
  static CursorState s;
  return s;
}

// Number 5 becomes "#5", so a resource registered by number is also found by the string "#5".
std::string resource_key(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(LOWORD((uintptr_t)name));
  return name ? std::string(name) : std::string();
}

struct StdShape {
  int id;
  int hot_x, hot_y;
};
// Number and hot spot of each standard shape, in a 32 by 32 image; a number not listed here cannot
// be loaded.
constexpr StdShape std_shapes[] = {
    {32512, 0, 0},   {32513, 16, 16}, {32514, 16, 16}, {32515, 16, 16}, {32516, 16, 0},
    {32640, 16, 16}, {32641, 16, 16}, {32642, 16, 16}, {32643, 16, 16}, {32644, 16, 16},
    {32645, 16, 16}, {32646, 16, 16}, {32648, 16, 16}, {32650, 0, 0},   {32651, 0, 0},
};

// Copies both masks, so the caller may release its buffers afterwards. Each must hold stride *
// height bytes, which cannot be checked here.
HCURSOR make_own(int hot_x, int hot_y, int width, int height, const void* and_mask,
                 const void* xor_mask) {
  if (width <= 0 || height <= 0 || width > 256 || height > 256 || !and_mask || !xor_mask)
    return nullptr;
  auto img = std::make_unique<UserCursorImage>();
  img->standard = 0;
  img->width = width;
  img->height = height;
  // A hot spot outside the image is pulled to its nearest edge: 40 in a 32 wide cursor becomes 31.
  img->hot_x = std::clamp(hot_x, 0, width - 1);
  img->hot_y = std::clamp(hot_y, 0, height - 1);
  // Rows are padded to 16 bits: width 17 gives (17 + 15) / 16 * 2 = 4 bytes.
  size_t stride = (size_t)((width + 15) / 16 * 2);
  img->and_mask.assign((const uint8_t*)and_mask,
                       (const uint8_t*)and_mask + stride * (size_t)height);
  img->xor_mask.assign((const uint8_t*)xor_mask,
                       (const uint8_t*)xor_mask + stride * (size_t)height);
  HCURSOR h = (HCURSOR)img.get();
  cs().live.insert(img.get());
  cs().own.push_back(std::move(img));
  return h;
}

}  // namespace

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  CursorState& s = cs();
  // Standard shapes are cached, so loading the same number twice gives the same handle. Their
  // masks stay empty; the image carries just number, size and hot spot.
  if (!instance && IS_INTRESOURCE(name)) {
    int id = LOWORD((uintptr_t)name);
    for (auto& img : s.standard)
      if (img->standard == id) return (HCURSOR)img.get();
    for (const StdShape& sh : std_shapes)
      if (sh.id == id) {
        auto img = std::make_unique<UserCursorImage>();
        img->standard = id;
        img->width = img->height = 32;
        img->hot_x = sh.hot_x;
        img->hot_y = sh.hot_y;
        HCURSOR h = (HCURSOR)img.get();
        s.live.insert(img.get());
        s.standard.push_back(std::move(img));
        return h;
      }
    return nullptr;
  }
  std::string key = resource_key(name);
  for (Resource& r : s.resources)
    if (strcasecmp(r.name.c_str(), key.c_str()) == 0) return r.cursor;
  // Not registered yet: the program's resource file may hold it.
  return user_load_cursor_resource(instance, name);
}

void user_register_cursor_resource(HINSTANCE instance, LPCSTR name, int hot_x, int hot_y, int width,
                                   int height, const void* and_mask, const void* xor_mask) {
  HCURSOR c = make_own(hot_x, hot_y, width, height, and_mask, xor_mask);
  if (!c) return;
  std::string key = resource_key(name);
  for (Resource& r : cs().resources)
    if (strcasecmp(r.name.c_str(), key.c_str()) == 0) {
      r.cursor = c;  // the old image stays valid for whoever holds it
      return;
    }
  cs().resources.push_back({instance, key, c});
}

HCURSOR CreateCursor(HINSTANCE, int hot_x, int hot_y, int width, int height, const void* and_mask,
                     const void* xor_mask) {
  return make_own(hot_x, hot_y, width, height, and_mask, xor_mask);
}

// Refuses unknown handles, standard shapes and cursors still registered under a name. An image
// whose registration was replaced is no longer shared and can be destroyed.
BOOL DestroyCursor(HCURSOR cursor) {
  CursorState& s = cs();
  auto* img = (const UserCursorImage*)cursor;
  // The live test comes before img->standard because a stale handle must not be dereferenced.
  if (!cursor || !s.live.count(img) || img->standard) return FALSE;
  for (Resource& r : s.resources)
    if (r.cursor == cursor) return FALSE;  // resource cursors are shared
  // The current cursor is dropped before its image is freed, so no reader gets a dangling handle.
  if (s.current == cursor) {
    s.current = nullptr;
    s.serial++;
  }
  s.live.erase(img);
  s.own.erase(
      std::remove_if(s.own.begin(), s.own.end(),
                     [img](const std::unique_ptr<UserCursorImage>& p) { return p.get() == img; }),
      s.own.end());
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  CursorState& s = cs();
  // An unknown handle changes nothing and gets the current cursor back; NULL is accepted and hides
  // the cursor.
  if (cursor && !s.live.count((const UserCursorImage*)cursor)) return s.current;
  HCURSOR old = s.current;
  if (cursor != old) {
    s.current = cursor;
    s.serial++;
  }
  return old;
}

HCURSOR GetCursor() { return cs().current; }

int ShowCursor(BOOL show) {
  CursorState& s = cs();
  bool before = s.show_count >= 0;
  s.show_count += show ? 1 : -1;
  // Only crossing between 0 and -1 changes what is shown: going from -1 to -2 leaves the serial
  // alone.
  if (before != (s.show_count >= 0)) s.serial++;
  return s.show_count;
}

BOOL SetCursorPos(int x, int y) {
  user_input_mouse_move(x, y);
  return TRUE;
}

BOOL GetCursorPos(POINT* out) {
  if (!out) return FALSE;
  *out = user_input_pointer();
  return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
  RECT c{0, 0, 0, 0};
  if (rect) {
    RECT screen{0, 0, screen_width(), screen_height()};
    // A rectangle wholly off the screen intersects to an empty one, which frees the pointer just
    // as NULL does.
    IntersectRect(&c, rect, &screen);
  }
  cs().clip = c;
  POINT p = user_input_pointer();
  // The clip is stored first, then the pointer is sent to its old position again, so the input
  // code can apply the new limit.
  if (!IsRectEmpty(&c) && !PtInRect(&c, p)) user_input_mouse_move(p.x, p.y);
  return TRUE;
}

bool user_cursor_clip(RECT* out) {
  if (IsRectEmpty(&cs().clip)) return false;
  *out = cs().clip;
  return true;
}

BOOL GetClipCursor(RECT* out) {
  if (!out) return FALSE;
  if (!user_cursor_clip(out)) *out = RECT{0, 0, screen_width(), screen_height()};
  return TRUE;
}

const UserCursorImage* user_cursor_image(HCURSOR cursor) {
  auto* img = (const UserCursorImage*)cursor;
  // The handle is looked up by address alone, so asking about a destroyed cursor is allowed.
  return cursor && cs().live.count(img) ? img : nullptr;
}

HCURSOR user_shown_cursor() { return cs().show_count >= 0 ? cs().current : nullptr; }
unsigned user_cursor_serial() { return cs().serial; }
