// Builds dialog templates in memory, laid out the way the toolkit lays them
// out: DLGTEMPLATE, DS_SETFONT size and face, DLGITEMTEMPLATEs, UTF-16
// strings, 4-byte alignment. The layer's own dialogs (the common dialogs)
// are made from these, and so are the tests' dialogs.
#pragma once
#include <cstring>
#include <vector>
#include "platform/global_memory.h"
#include "platform/kernel_codepage.h"
#include "platform/user_dialog.h"

// Predefined control classes of a template.
enum : WORD {
  DLG_BUTTON = 0x80,
  DLG_EDIT = 0x81,
  DLG_STATIC = 0x82,
  DLG_LISTBOX = 0x83,
  DLG_SCROLLBAR = 0x84,
  DLG_COMBOBOX = 0x85
};

class DialogTemplateBuilder {
 public:
  // dialog_class NULL: the dialog class of the layer.
  DialogTemplateBuilder(DWORD style, const char* title, short cx, short cy, WORD point = 8,
                        const char* face = "Helv", const char* dialog_class = nullptr) {
    word32(style);
    word32(0);
    count_at_ = bytes_.size();
    word(0);
    word(0);
    word(0);
    word((WORD)cx);
    word((WORD)cy);
    word(0);  // no menu
    if (dialog_class) text(dialog_class);
    else word(0);
    text(title);
    if (style & DS_SETFONT) {
      word(point);
      text(face);
    }
  }
  // A control of a predefined class (0x80..0x85) or, with class_name, one
  // by name.
  DialogTemplateBuilder& add(WORD atom, DWORD style, short x, short y, short cx, short cy, WORD id,
                             const char* title = "", const char* class_name = nullptr) {
    align();
    word32(style | WS_CHILD | WS_VISIBLE);
    word32(0);
    word((WORD)x);
    word((WORD)y);
    word((WORD)cx);
    word((WORD)cy);
    word(id);
    if (class_name) {
      text(class_name);
    } else {
      word(0xFFFF);
      word(atom);
    }
    text(title);
    word(0);  // no creation data
    count_++;
    memcpy(bytes_.data() + count_at_, &count_, sizeof count_);
    return *this;
  }
  std::vector<uint8_t>& bytes() { return bytes_; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  // A zero-filled global block holding the template (the caller frees it),
  // `cut` bytes shorter than the template when asked; NULL when memory
  // runs out.
  HGLOBAL global(size_t cut = 0) const {
    size_t n = bytes_.size() - cut;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, n);
    if (!h) return nullptr;
    memcpy(GlobalLock(h), bytes_.data(), n);
    return h;
  }

 private:
  void word(WORD w) {
    bytes_.push_back((uint8_t)(w & 0xFF));
    bytes_.push_back((uint8_t)(w >> 8));
  }
  void word32(DWORD d) {
    word((WORD)(d & 0xFFFF));
    word((WORD)(d >> 16));
  }
  void text(const char* s) {
    int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
    std::vector<WCHAR> w((size_t)n);
    MultiByteToWideChar(CP_ACP, 0, s, -1, w.data(), n);
    for (WCHAR c : w) word(c);
  }
  void align() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  std::vector<uint8_t> bytes_;
  size_t count_at_ = 0;
  WORD count_ = 0;
};
