// The clipboard store and its link to the backend's system clipboard.
//
// While the process owns the system clipboard (it published what it put at
// CloseClipboard), the store is the truth. Otherwise, where a system
// clipboard exists, the store follows it: another program's text becomes the
// store's only format (CF_TEXT) at each OpenClipboard and at each question
// asked with the clipboard closed.
#include "platform/user_clipboard.h"
#include <strings.h>
#include <cstring>
#include <string>
#include <vector>
#include "platform/display_backend.h"
#include "platform/gdi_objects.h"
#include "platform/global_memory.h"
#include "platform/kernel_files.h"
#include "platform/kernel_misc.h"
#include "platform/text_cp1252.h"
#include "platform/user_window.h"

#define ERROR_CLIPBOARD_NOT_OPEN 1418

namespace {

constexpr UINT kFirstRegistered = 0xC000;

struct Entry {
  UINT format;
  HANDLE data;
};

struct ClipState {
  bool open = false;
  HWND opener = nullptr;
  HWND owner = nullptr;
  bool emptied = false;  // EmptyClipboard in the current open
  bool published = false;  // we own the system clipboard with the store
  bool foreign = false;  // the store holds another program's text
  std::string foreign_text;
  std::vector<Entry> entries;
  std::vector<std::string> names;  // registered formats from 0xC000
};

ClipState& cs() {
  static ClipState s;
  return s;
}

void free_data(const Entry& e) {
  if (e.format == CF_BITMAP) DeleteObject(static_cast<HBITMAP>(e.data));
  else GlobalFree(e.data);
}

void free_all() {
  ClipState& s = cs();
  for (const Entry& e : s.entries) free_data(e);
  s.entries.clear();
  s.foreign = false;
  s.foreign_text.clear();
}

Entry* find(UINT format) {
  for (Entry& e : cs().entries)
    if (e.format == format) return &e;
  return nullptr;
}

bool known_format(UINT format) {
  return format == CF_TEXT || format == CF_BITMAP ||
         (format >= kFirstRegistered && format - kFirstRegistered < cs().names.size());
}

// A global block holding the text and its end mark.
HGLOBAL text_block(const std::string& text) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  if (!mem) return nullptr;
  char* p = static_cast<char*>(GlobalLock(mem));
  std::memcpy(p, text.data(), text.size());
  GlobalUnlock(mem);
  return mem;
}

// The text of a CF_TEXT block: up to its end mark, never past the block.
std::string block_text(HGLOBAL mem) {
  SIZE_T size = GlobalSize(mem);
  const char* p = static_cast<const char*>(GlobalLock(mem));
  if (!p) return std::string();
  std::string text(p, strnlen(p, size));
  GlobalUnlock(mem);
  return text;
}

void become_foreign(const std::string& text) {
  ClipState& s = cs();
  if (s.foreign && s.foreign_text == text && find(CF_TEXT)) return;
  free_all();
  s.owner = nullptr;
  if (HGLOBAL mem = text_block(text)) {
    s.entries.push_back(Entry{CF_TEXT, mem});
    s.foreign = true;
    s.foreign_text = text;
  }
}

// Brings the store in line with the system clipboard when another program
// may have put something there.
void follow_system() {
  ClipState& s = cs();
  DisplayBackend* b = display_backend();
  if (!b || !b->has_system_clipboard()) return;
  if (s.published && b->clipboard_owned()) return;
  bool had_ours = s.published;
  s.published = false;
  std::string utf8;
  if (b->clipboard_read(utf8)) {
    become_foreign(lf_to_crlf(utf8_to_cp1252(utf8)));
  } else if (had_ours || s.foreign) {
    // Another program took it with nothing we can read, or its owner left.
    free_all();
    s.owner = nullptr;
  }
}

// Offers what was put in this open to other programs.
void publish() {
  ClipState& s = cs();
  DisplayBackend* b = display_backend();
  if (!b || !b->has_system_clipboard()) return;
  std::string utf8;
  const Entry* text = find(CF_TEXT);
  if (text) utf8 = cp1252_to_utf8(crlf_to_lf(block_text(text->data)));
  s.published = b->clipboard_own(text ? &utf8 : nullptr);
}

bool check_open() {
  if (cs().open) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

}  // namespace

BOOL OpenClipboard(HWND owner) {
  ClipState& s = cs();
  if (s.open) {
    // The same window may open it again; anyone else waits for it.
    if (s.opener == owner) return TRUE;
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (owner && !IsWindow(owner)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  follow_system();
  s.open = true;
  s.opener = owner;
  s.emptied = false;
  return TRUE;
}

BOOL CloseClipboard(void) {
  ClipState& s = cs();
  if (!check_open()) return FALSE;
  s.open = false;
  s.opener = nullptr;
  if (s.emptied) publish();
  s.emptied = false;
  return TRUE;
}

BOOL EmptyClipboard(void) {
  ClipState& s = cs();
  if (!check_open()) return FALSE;
  free_all();
  s.owner = s.opener;
  s.emptied = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  ClipState& s = cs();
  if (!check_open()) return nullptr;
  if (!data || !known_format(format)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  bool right_kind = format == CF_BITMAP ? GetObjectType(static_cast<HBITMAP>(data)) == OBJ_BITMAP
                                        : GlobalLock(data) != nullptr;
  if (!right_kind) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (format != CF_BITMAP) GlobalUnlock(data);
  if (s.foreign) free_all();  // putting anything ends the other program's content
  if (Entry* e = find(format)) {
    if (e->data != data) free_data(*e);
    e->data = data;
  } else {
    s.entries.push_back(Entry{format, data});
  }
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (!check_open()) return nullptr;
  Entry* e = find(format);
  return e ? e->data : nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  if (!cs().open) follow_system();
  return find(format) != nullptr;
}

UINT EnumClipboardFormats(UINT format) {
  ClipState& s = cs();
  if (!check_open()) return 0;
  SetLastError(ERROR_SUCCESS);
  size_t i = 0;
  if (format != 0) {
    while (i < s.entries.size() && s.entries[i].format != format) ++i;
    ++i;
  }
  return i < s.entries.size() ? s.entries[i].format : 0;
}

int CountClipboardFormats(void) {
  if (!cs().open) follow_system();
  return int(cs().entries.size());
}

UINT RegisterClipboardFormatA(LPCSTR name) {
  ClipState& s = cs();
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  for (size_t i = 0; i < s.names.size(); ++i)
    if (strcasecmp(s.names[i].c_str(), name) == 0) return UINT(kFirstRegistered + i);
  if (s.names.size() >= 0x4000) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  s.names.push_back(name);
  return UINT(kFirstRegistered + s.names.size() - 1);
}

HWND GetClipboardOwner(void) { return cs().owner; }
HWND GetOpenClipboardWindow(void) { return cs().open ? cs().opener : nullptr; }

void clipboard_put_foreign_text(const char* text) {
  ClipState& s = cs();
  s.published = false;
  become_foreign(text ? text : "");
}

void clipboard_reset(void) {
  ClipState& s = cs();
  free_all();
  s = ClipState{};
}
