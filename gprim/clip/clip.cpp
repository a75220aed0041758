// The clipboard area, the held object and the text and picture formats.
#include "gprim/clip/clip.h"

#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/core/messages.h"
#include "gprim/draw/bitmap.h"
#include "gprim/startup/startup.h"
#include "gprim/window/main_window.h"
#include "platform/gdi_blit.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/global_memory.h"
#include "platform/kernel_misc.h"
#include "platform/profile.h"
#include "platform/user_clipboard.h"
#include "platform/user_wm.h"
#include "messages/env_msg.h"

namespace {

// Moves text, pictures and whole toolkit objects on and off the system clipboard. clip_put keeps
// the object itself under the clipboard area and publishes only its address; clip_get hands the
// object out when the address on the clipboard matches the held one. clip_init has to come first,
// since the object calls depend on the area and format it stores here. A function that opens the
// clipboard closes it before returning, and a block or bitmap belongs to the clipboard once
// SetClipboardData has accepted it.
struct ClipState {
  Area* area = nullptr;
  unsigned format = 0;
  Area* held = nullptr;
};
ClipState& cs() {
  static ClipState s;
  return s;
}

// The held object is a child of the clipboard area, so both pointers are dropped before the area
// is destroyed and later calls find nothing held. Another instance of the class leaves the state
// alone.
void clipboard_destroy(Object* obj) {
  ClipState& s = cs();
  if (obj == s.area) {
    s.area = nullptr;
    s.held = nullptr;
  }
  area_destroy(obj);
}

void clipboard_class_init(ClassRec* rec) {
  area_class_init(rec);
  rec->destroy = clipboard_destroy;
  rec->clone = method_no_clone;
}

void out_of_memory() {
  const char* text = tk_msg(TK_MSG_OUT_OF_MEMORY);
  show_message(main_window(), text ? text : "");
}

// A global block of the given bytes; the out-of-memory text when it fails.
HGLOBAL block_of(const void* data, size_t size) {
  // The clipboard requires movable memory, which has an address only while it is locked.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  void* p = h ? GlobalLock(h) : nullptr;
  if (!p) {
    if (h) GlobalFree(h);
    out_of_memory();
    return nullptr;
  }
  std::memcpy(p, data, size);
  GlobalUnlock(h);
  return h;
}

// Opens the clipboard on the main window and empties it; false when another
// window has it open.
bool open_empty() {
  if (!OpenClipboard(main_window())) return false;
  // Emptying also makes the main window the clipboard's owner and clears the old formats, so the
  // new data does not mix with them.
  EmptyClipboard();
  return true;
}

// A platform bitmap of its own with the picture of the object (the
// toolkit's bitmap keeps its own platform bitmap in its cache).
HBITMAP picture_of(Area* object) {
  int w = object->rect.w, h = object->rect.h;
  if (w <= 0 || h <= 0) return nullptr;
  Bitmap* picture = b_create(BM_16, w, h);
  if (!picture) return nullptr;
  Rect source{0, 0, w, h};
  HBITMAP copy = nullptr;
  // Each handle stays null when an earlier step failed, so the code below can run straight through
  // and release just what was obtained.
  HBITMAP from = a_to_bitmap(object, picture, &source) ? b_use(picture) : nullptr;
  HDC screen = from ? GetDC(nullptr) : nullptr;
  HDC src = screen ? CreateCompatibleDC(screen) : nullptr;
  HDC dst = screen ? CreateCompatibleDC(screen) : nullptr;
  // Made to match the screen, not dst: a fresh memory DC holds a monochrome bitmap, and a match to
  // it would lose the colours.
  if (src && dst) copy = CreateCompatibleBitmap(screen, w, h);
  if (copy) {
    HGDIOBJ old_src = SelectObject(src, from);
    HGDIOBJ old_dst = SelectObject(dst, copy);
    BitBlt(dst, 0, 0, w, h, src, 0, 0, SRCCOPY);
    // The old bitmaps go back before the DCs are deleted, because a bitmap still selected into a
    // DC cannot be handed on or deleted.
    SelectObject(src, old_src);
    SelectObject(dst, old_dst);
  }
  if (src) DeleteDC(src);
  if (dst) DeleteDC(dst);
  if (screen) ReleaseDC(nullptr, screen);
  // The source handle belongs to this bitmap, so it is freed only after the copy.
  b_free(picture);
  return copy;
}

// When another program replaces the clipboard's content the private format disappears, and the
// held object no longer counts although it is still kept.
bool holds_object() { return cs().held && cs().format && IsClipboardFormatAvailable(cs().format); }

}  // namespace

AreaClass Clipboard_class = {{&Area_class, clipboard_class_init, sizeof(Clipboard), "Clipboard",
                              nullptr, nullptr, nullptr, nullptr, 0},
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr,
                             nullptr};

void clip_init(const char* format_name) {
  ClipState& s = cs();
  Area* root = a_root_area();
  if (!root) internal_error("", "clipinit", 13);
  // Half the root's size, centred: a root of 800 by 600 gives a rect at (200, 150) of 400 by 300.
  Rect r{root->rect.w / 4, root->rect.h / 4, root->rect.w / 2, root->rect.h / 2};
  s.area = a_create(&Clipboard_class, root, &r);
  if (!s.area) internal_error("", "clipinit", 13);
  s.held = nullptr;
  s.format = RegisterClipboardFormatA(format_name);
}

Area* clip_area() { return cs().area; }
unsigned clip_format() { return cs().format; }
Area* clip_held() { return cs().held; }

void clip_put(Area* object) {
  ClipState& s = cs();
  if (!object || !s.area) return;
  // The object is detached first because it gets a new parent below; this also covers putting the
  // held object again.
  if (object->parent) a_orphan(object);
  object->rect.x = 0;
  object->rect.y = 0;
  HBITMAP picture = picture_of(object);
  // Putting the held object a second time must not free it, hence the comparison.
  if (s.held && s.held != object) o_free(s.held);
  s.held = object;
  a_add(object, s.area);
  // The block receives the pointer's own bytes, not the object's content.
  HGLOBAL block = block_of(&object, sizeof object);
  // If the clipboard cannot be filled, the block and picture are still ours to free, while the
  // object stays held.
  if (!block || !open_empty()) {
    if (block) GlobalFree(block);
    if (picture) DeleteObject(picture);
    return;
  }
  SetClipboardData(s.format, block);
  if (picture) SetClipboardData(CF_BITMAP, picture);
  CloseClipboard();
}

int clip_put_text(const char* text) {
  if (!text) return 0;
  // CF_TEXT needs the closing NUL, so "abc" takes 4 bytes and an empty text 1.
  HGLOBAL block = block_of(text, std::strlen(text) + 1);
  if (!block) return 0;
  if (!open_empty()) {
    GlobalFree(block);
    return 0;
  }
  int ok = SetClipboardData(CF_TEXT, block) != nullptr;
  CloseClipboard();
  return ok;
}

Area* clip_get() {
  if (!holds_object() || !OpenClipboard(main_window())) return nullptr;
  // The block names the object: only our own held object is given out.
  Area* named = nullptr;
  if (HGLOBAL h = GetClipboardData(cs().format)) {
    if (GlobalSize(h) >= sizeof named)
      if (void* p = GlobalLock(h)) {
        std::memcpy(&named, p, sizeof named);
        GlobalUnlock(h);
      }
  }
  CloseClipboard();
  // The address is compared and not followed, so one left by another run of the program yields
  // null.
  return named == cs().held ? named : nullptr;
}

// clip_get has already closed the clipboard and takes no reference, so nothing is left to undo.
void clip_release(Area* area) { (void)area; }

char* clip_get_text() {
  // Opening is the last test, so a return from here never leaves the clipboard open.
  if (holds_object() || !IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(main_window()))
    return nullptr;
  char* copy = nullptr;
  if (HGLOBAL h = GetClipboardData(CF_TEXT)) {
    size_t size = GlobalSize(h);
    const char* p = static_cast<const char*>(GlobalLock(h));
    if (p) {
      // The text ends at its NUL or at the end of the block, whichever comes first.
      size_t len = strnlen(p, size);
      // A 16-byte block holding "abc" gives len 3 and a 4-byte copy; one with no NUL gives 16 and
      // 17.
      copy = static_cast<char*>(mem_alloc((unsigned)len + 1, "clip_text"));
      if (copy) {
        std::memcpy(copy, p, len);
        copy[len] = '\0';
      }
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return copy;
}

int clip_holds(ClassRec* cls) { return holds_object() && o_is_a(cs().held, cls) ? 1 : 0; }

int clip_empty() {
  ClipState& s = cs();
  // Taken before anything is freed, and it counts other programs' formats as content too.
  int had = s.held != nullptr || CountClipboardFormats() > 0;
  if (s.held) o_free(s.held);
  s.held = nullptr;
  if (open_empty()) CloseClipboard();
  return had;
}

void clip_viewer() {
  char command[260];
  // Without an INI entry the command is clipbrd.exe.
  GetPrivateProfileStringA("Clipboard", "ClipboardViewer", "clipbrd.exe", command, sizeof command,
                           g_ini_file());
  WinExec(command, SW_SHOW);
}

// Takes over the bitmap on every path: the clipboard accepts it or it is deleted, so the caller
// must not use it afterwards.
void clip_put_grab(HBITMAP bitmap, int width, int height) {
  (void)width;
  (void)height;
  if (!bitmap) return;
  if (!open_empty()) {
    DeleteObject(bitmap);
    return;
  }
  if (!SetClipboardData(CF_BITMAP, bitmap)) DeleteObject(bitmap);
  CloseClipboard();
}
