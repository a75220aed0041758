// The resource file: reading and checking its directory, lookups by type
// and name, and the loaders that make strings, menus, bitmaps, icons and
// cursors of the layer from the stored bytes.
#include "platform/user_resource.h"
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/user_cursor.h"
#include "platform/user_menu.h"
#include "platform/user_wm.h"
#include "platform/user_resource_format.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <strings.h>
#include <vector>

namespace {

struct Entry {
  // Resource type, kept as stored and compared without regard to case by find().
  std::string type;
  // Chooses which key is valid: id when true, name when false.
  bool numbered = false;
  unsigned id = 0;
  std::string name;  // upper case
  // Position and length inside ResourceFile::bytes. An offset is kept rather than a pointer, so
  // the entry holds no address of its own.
  size_t offset = 0, size = 0;
};

struct ResourceFile {
  std::vector<uint8_t> bytes;
  std::vector<Entry> entries;
};

// The one open file, or null when none is open. Its byte vector backs every pointer that
// user_find_resource() hands out, so replacing or resetting it ends their life.
std::unique_ptr<ResourceFile>& current() {
  static std::unique_ptr<ResourceFile> f;
  return f;
}

// Bounds-checked little-endian reading.
struct Reader {
  const uint8_t* p;
  size_t size, at = 0;
  // Sticky: once a read runs short it stays false and later reads give 0 or empty text, so callers
  // may read several fields and test once.
  bool ok = true;
  bool need(size_t n) {
    // `at` never passes `size`, so the subtraction cannot wrap; `at + n > size` could overflow for
    // a huge n. Nothing is consumed here, callers advance `at` themselves.
    if (!ok || n > size - at) ok = false;
    return ok;
  }
  unsigned u16() {
    if (!need(2)) return 0;
    unsigned v = p[at] | (p[at + 1] << 8);
    at += 2;
    return v;
  }
  uint32_t u32() {
    // Low half first, in separate statements so the order is fixed: bytes 78 56 34 12 give
    // 0x12345678.
    uint32_t lo = u16();
    return lo | ((uint32_t)u16() << 16);
  }
  std::string text(size_t n) {
    if (!need(n)) return {};
    std::string s((const char*)p + at, n);
    at += n;
    return s;
  }
  // A string ending in 0 (the end mark is taken too).
  bool cstring(std::string* out) {
    if (!ok) return false;
    const void* end = memchr(p + at, 0, size - at);
    if (!end) return ok = false;
    size_t n = (size_t)((const uint8_t*)end - (p + at));
    *out = std::string((const char*)p + at, n);
    at += n + 1;
    return true;
  }
};

// Walks the entries in file order and records where each one's data lies, without copying it.
// Returns "" or the tail of an error message; f may then hold some entries, and the caller drops
// it.
std::string parse(ResourceFile& f) {
  Reader r{f.bytes.data(), f.bytes.size()};
  if (r.text(sizeof RESOURCE_FILE_MAGIC) !=
      std::string(RESOURCE_FILE_MAGIC, sizeof RESOURCE_FILE_MAGIC))
    return "is no resource file";
  uint32_t count = r.u32();
  if (!r.ok || count > RESOURCE_MAX_ENTRIES) return "is damaged (bad entry count)";
  for (uint32_t i = 0; i < count; i++) {
    Entry e;
    e.type = r.text(r.u16());
    unsigned kind = r.u16();
    // A reader that has already run short also gives kind 0 and lands here; the need() check on
    // the data below then reports the entry as running past the end.
    if (kind == 0) {
      e.numbered = true;
      e.id = r.u16();
    } else if (kind == 1) {
      e.name = r.text(r.u16());
      // The cast keeps bytes above 0x7F from reaching toupper() as negative values, which it does
      // not accept.
      for (char& c : e.name) c = (char)toupper((unsigned char)c);
    } else if (r.ok) {
      return "is damaged (entry " + std::to_string(i + 1) + " has a bad name)";
    }
    e.size = r.u32();
    e.offset = r.at;
    if (!r.need(e.size))
      return "is damaged (entry " + std::to_string(i + 1) + " runs past the end)";
    r.at += e.size;
    f.entries.push_back(std::move(e));
  }
  if (r.at != f.bytes.size()) return "is damaged (bytes after the last entry)";
  return "";
}

// Linear search in which the first match wins. A null name is refused, so the plain number 0
// cannot be looked up, though "#0" can.
const Entry* find(const char* type, LPCSTR name) {
  ResourceFile* f = current().get();
  if (!f || !type || !name) return nullptr;
  bool numbered = IS_INTRESOURCE(name);
  unsigned id = numbered ? LOWORD((uintptr_t)name) : 0;
  // "#123" names the number 123.
  if (!numbered && name[0] == '#') {
    char* end = nullptr;
    long v = strtol(name + 1, &end, 10);
    // Only digits up to 65535 count as a number: "#12a", "#" and "#70000" remain ordinary names.
    if (end != name + 1 && !*end && v >= 0 && v <= 0xFFFF) {
      numbered = true;
      id = (unsigned)v;
    }
  }
  for (const Entry& e : f->entries) {
    if (strcasecmp(e.type.c_str(), type) != 0 || e.numbered != numbered) continue;
    if (numbered ? e.id == id : strcasecmp(e.name.c_str(), name) == 0) return &e;
  }
  return nullptr;
}

// ---- menus -----------------------------------------------------------------------

// Reads the items of one level into `menu`; false on damaged data.
bool read_menu_level(Reader& r, HMENU menu, int depth) {
  // The top level is depth 0, so 17 nested levels are accepted; the limit bounds the recursion on
  // damaged data.
  if (depth > 16) return false;
  for (;;) {
    unsigned flags = r.u16();
    if (!r.ok) return false;
    // Popup items store no id, so reading one would shift everything after it.
    unsigned id = (flags & MF_POPUP) ? 0 : r.u16();
    std::string label;
    // Separators carry a label in the data too; it must be read to reach the next item, though it
    // is not used.
    if (!r.cstring(&label)) return false;
    UINT add = flags & (MF_GRAYED | MF_CHECKED | MF_SEPARATOR);
    if (flags & MF_POPUP) {
      HMENU sub = CreatePopupMenu();
      if (!read_menu_level(r, sub, depth + 1)) {
        // Not yet attached to `menu`, so destroying the parent would not free it.
        DestroyMenu(sub);
        return false;
      }
      AppendMenuA(menu, add | MF_POPUP, (UINT_PTR)sub, label.c_str());
    } else {
      AppendMenuA(menu, add, id, (flags & MF_SEPARATOR) ? nullptr : label.c_str());
    }
    // The end mark sits on the last item itself, so it is tested after that item, and any submenu
    // under it, has been added. A level therefore has at least one item.
    if (flags & MF_END) return true;
  }
}

// ---- icons -------------------------------------------------------------------------

struct IconRec {
  int width, height;
  HBITMAP mask, colour;
};

// Live icons. An HICON is the address of its IconRec, and this set tells real handles from others.
std::set<IconRec*>& icons() {
  static std::set<IconRec*> s;
  return s;
}

// Compares the handle's address with the set before anything reads through it, so a destroyed or
// foreign handle gives null.
IconRec* icon_rec(HICON icon) {
  auto* r = (IconRec*)icon;
  return icons().count(r) ? r : nullptr;
}

}  // namespace

std::string user_resource_open(const char* path) {
  std::string name = path ? path : "";
  FILE* f = path ? fopen(path, "rb") : nullptr;
  if (!f) return name + ": cannot be read";
  auto file = std::make_unique<ResourceFile>();
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0)
    file->bytes.insert(file->bytes.end(), buf, buf + n);
  bool failed = ferror(f);
  fclose(f);
  if (failed) return name + ": cannot be read";
  // Parsed before it becomes current, so a failed open leaves the earlier file in use.
  std::string why = parse(*file);
  if (!why.empty()) return name + ": " + why;
  current() = std::move(file);
  return "";
}

void user_resource_close() { current().reset(); }

const uint8_t* user_find_resource(const char* type, LPCSTR name, size_t* size) {
  const Entry* e = find(type, name);
  if (!e) return nullptr;
  if (size) *size = e->size;
  // An empty resource still has an address inside the file.
  return current()->bytes.data() + e->offset;
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  size_t n = 0;
  const uint8_t* p = user_find_resource("STRING", MAKEINTRESOURCEA(id), &n);
  if (!p) return 0;
  // One byte is kept for the end mark: with size 5, "Hello" is cut to "Hell" and 4 is returned.
  n = std::min(n, (size_t)size - 1);
  memcpy(buffer, p, n);
  buffer[n] = 0;
  return (int)n;
}

HMENU LoadMenuA(HINSTANCE, LPCSTR name) {
  size_t n = 0;
  const uint8_t* p = user_find_resource("MENU", name, &n);
  if (!p || n == 0) return nullptr;
  HMENU bar = CreateMenu();
  Reader r{p, n};
  if (!read_menu_level(r, bar, 0)) {
    // Submenus already appended are destroyed along with the bar.
    DestroyMenu(bar);
    return nullptr;
  }
  return bar;
}

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
  size_t n = 0;
  const uint8_t* p = user_find_resource("BITMAP", name, &n);
  if (!p || n < sizeof(BITMAPINFOHEADER)) return nullptr;
  // Copied into aligned memory and checked before GDI reads it.
  std::vector<uint8_t> copy(p, p + n);
  BITMAPINFOHEADER h;
  memcpy(&h, copy.data(), sizeof h);
  // Only uncompressed 4-bit, bottom-up bitmaps pass. The size limits also keep the stride
  // arithmetic below from overflowing.
  if (h.biSize != sizeof h || h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > 16384 ||
      h.biHeight > 16384 || h.biPlanes != 1 || h.biBitCount != 4 || h.biCompression != 0)
    return nullptr;
  size_t colours = 16 * sizeof(RGBQUAD);
  // Rows are padded to 4 bytes: width 10 is 40 bits, which takes 8 bytes.
  size_t stride = (size_t)((h.biWidth * 4 + 31) / 32) * 4;
  if (n < sizeof h + colours + stride * (size_t)h.biHeight) return nullptr;
  HDC dc = GetDC(nullptr);
  HBITMAP b = CreateDIBitmap(dc, &h, CBM_INIT, copy.data() + sizeof h + colours,
                             (const BITMAPINFO*)copy.data(), DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  return b;
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  size_t n = 0;
  const uint8_t* p = user_find_resource("ICON", name, &n);
  if (!p) return nullptr;
  Reader r{p, n};
  int w = (int)r.u16(), h = (int)r.u16();
  if (!r.ok || w < 1 || h < 1 || w > 1024 || h > 1024) return nullptr;
  // Mask rows are padded to 2 bytes, as CreateBitmap expects: width 20 takes 4 bytes.
  size_t mstride = (size_t)(w + 15) / 16 * 2;
  // The mask is followed by one byte per pixel, without row padding.
  if (!r.need(mstride * (size_t)h + (size_t)w * (size_t)h)) return nullptr;
  const uint8_t* mask = p + r.at;
  const uint8_t* pix = mask + mstride * (size_t)h;
  // The colour part: 4 bits a pixel, rows padded to 2 bytes; transparent pixels
  // black, so that drawing with XOR leaves the screen there.
  size_t cstride = (size_t)(w * 4 + 15) / 16 * 2;
  std::vector<uint8_t> colour(cstride * (size_t)h, 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // The leftmost pixel is the highest bit: x = 10 is bit 0x20 of the row's second byte. A set
      // bit means transparent.
      bool clear = mask[(size_t)y * mstride + (size_t)x / 8] & (0x80 >> (x % 8));
      uint8_t v = clear ? 0 : (uint8_t)(pix[(size_t)y * (size_t)w + (size_t)x] & 0x0F);
      // Two pixels share a byte, the even x in the high half.
      colour[(size_t)y * cstride + (size_t)x / 2] |= (uint8_t)(x % 2 ? v : v << 4);
    }
  auto* rec =
      new IconRec{w, h, CreateBitmap(w, h, 1, 1, mask), CreateBitmap(w, h, 1, 4, colour.data())};
  // Either bitmap may have failed, so the one that exists is freed before giving up.
  if (!rec->mask || !rec->colour) {
    if (rec->mask) DeleteObject(rec->mask);
    if (rec->colour) DeleteObject(rec->colour);
    delete rec;
    return nullptr;
  }
  icons().insert(rec);
  return (HICON)rec;
}

BOOL DrawIcon(HDC dc, int x, int y, HICON icon) {
  IconRec* r = icon_rec(icon);
  if (!r || !dc) return FALSE;
  HDC mem = CreateCompatibleDC(dc);
  if (!mem) return FALSE;
  HGDIOBJ old = SelectObject(mem, r->mask);
  // A one-bit source takes the target's text colour for 0 bits and its background colour for 1
  // bits. Black and white make the AND clear opaque pixels and keep transparent ones.
  COLORREF text = SetTextColor(dc, RGB(0, 0, 0)), bk = SetBkColor(dc, RGB(255, 255, 255));
  BitBlt(dc, x, y, r->width, r->height, mem, 0, 0, SRCAND);
  SetTextColor(dc, text);
  SetBkColor(dc, bk);
  SelectObject(mem, r->colour);
  // Opaque pixels are now 0, so XOR puts the icon's colour there; transparent ones are XORed with
  // 0 and stay unchanged.
  BitBlt(dc, x, y, r->width, r->height, mem, 0, 0, SRCINVERT);
  // Takes the icon's bitmap out of the DC, since DestroyIcon could not delete it while selected.
  SelectObject(mem, old);
  DeleteDC(mem);
  return TRUE;
}

BOOL DestroyIcon(HICON icon) {
  IconRec* r = icon_rec(icon);
  if (!r) return FALSE;
  // Out of the set first, so the handle is no longer recognised and a second call returns FALSE.
  icons().erase(r);
  DeleteObject(r->mask);
  DeleteObject(r->colour);
  delete r;
  return TRUE;
}

bool user_icon_size(HICON icon, SIZE* out) {
  IconRec* r = icon_rec(icon);
  if (!r || !out) return false;
  *out = {r->width, r->height};
  return true;
}

HCURSOR user_load_cursor_resource(HINSTANCE instance, LPCSTR name) {
  size_t n = 0;
  const uint8_t* p = user_find_resource("CURSOR", name, &n);
  if (!p) return nullptr;
  Reader r{p, n};
  int hx = (int)r.u16(), hy = (int)r.u16(), w = (int)r.u16(), h = (int)r.u16();
  size_t stride = (size_t)(w + 15) / 16 * 2;
  // Two one-bit masks of equal size must follow the header, hence twice the stride times the
  // height.
  if (!r.ok || w < 1 || h < 1 || w > 256 || h > 256 || !r.need(2 * stride * (size_t)h))
    return nullptr;
  const uint8_t* and_mask = p + r.at;
  user_register_cursor_resource(instance, name, hx, hy, w, h, and_mask,
                                and_mask + stride * (size_t)h);
  // LoadCursorA comes back here for names it does not know: once is enough.
  static bool inside = false;
  // The inner call has already registered the cursor above, so it returns null to end the
  // recursion instead of calling LoadCursorA again.
  if (inside) return nullptr;
  inside = true;
  HCURSOR c = LoadCursorA(instance, name);
  inside = false;
  return c;
}
