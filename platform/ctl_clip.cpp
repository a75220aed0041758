// The edit control's clipboard text, through the layer's clipboard.
#include "platform/ctl_clip.h"
#include <cstring>
#include <new>
#include "platform/global_memory.h"
#include "platform/user_clipboard.h"

bool ctl_clip_put_text(HWND owner, const char* text) {
  if (!text) return false;
  size_t n = strlen(text) + 1;
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, n);
  if (!mem) return false;
  memcpy(GlobalLock(mem), text, n);
  GlobalUnlock(mem);
  if (!OpenClipboard(owner)) {
    GlobalFree(mem);
    return false;
  }
  bool ok = EmptyClipboard() && SetClipboardData(CF_TEXT, mem);
  if (!ok) GlobalFree(mem);  // the clipboard took nothing
  CloseClipboard();
  return ok;
}

char* ctl_clip_get_text(HWND owner) {
  if (!OpenClipboard(owner)) return nullptr;
  char* copy = nullptr;
  if (HANDLE mem = GetClipboardData(CF_TEXT)) {
    const char* text = static_cast<const char*>(GlobalLock(mem));
    if (text) {
      // The block need not hold an end: stop at its size.
      size_t n = strnlen(text, GlobalSize(mem));
      copy = new (std::nothrow) char[n + 1];
      if (copy) {
        memcpy(copy, text, n);
        copy[n] = 0;
      }
      GlobalUnlock(mem);
    }
  }
  CloseClipboard();
  return copy;
}
