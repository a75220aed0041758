// The dialog template reader: a cursor over the template's bytes that
// refuses every read past their end.
#include "platform/user_dialog_template.h"
#include "platform/ctl_common.h"
#include "platform/kernel_codepage.h"
#include "platform/user_dialog.h"
#include <cstring>

namespace {

// Turns a dialog template's bytes into a DlgSpec, or refuses them with a reason.
// dlg_parse_template takes the fields in their stored order through a Reader, whose position each
// successful read moves on. A read past the end sets a lasting failure and gives zeros from then
// on, so the parser can read several fields and test ok() once before relying on them. The result
// is built in a local and moved to the caller only at the end, so a refused template leaves *out
// untouched.
class Reader {
 public:
  Reader(const void* p, size_t size) : p_(static_cast<const uint8_t*>(p)), size_(size) {}
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }

  template <typename T>
  T get() {
    T v{};
    // pos_ never exceeds size_, so this subtraction cannot wrap.
    if (!ok_ || size_ - pos_ < sizeof(T)) {
      ok_ = false;
      return v;
    }
    // Copied bytewise, since a field need not be aligned for T.
    memcpy(&v, p_ + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  void skip(size_t n) {
    if (!ok_ || size_ - pos_ < n) {
      ok_ = false;
      return;
    }
    pos_ += n;
  }
  // The next DWORD boundary (templates start on one); the end of the bytes
  // counts as reached.
  void align4() {
    // Position 30 goes to 32, and 32 stays. The clamp below keeps pos_ within size_.
    size_t to = (pos_ + 3) & ~(size_t)3;
    pos_ = to <= size_ ? to : size_;
  }
  // A UTF-16 string up to its end mark.
  std::string string() {
    std::string s;
    for (;;) {
      WCHAR c = get<WCHAR>();
      if (!ok_ || c == 0) return s;
      s += cp1252_from_unicode(c);
    }
  }
  // A string, or 0xFFFF and a number.
  bool string_or_number(std::string* s, WORD* number) {
    WORD first = get<WORD>();
    // False also stands for a failed read, so callers must test ok() as well.
    if (!ok_) return false;
    if (first == 0xFFFF) {
      *number = get<WORD>();
      return true;
    }
    // The word was the string's first character or its end mark, so it is read again as part of
    // the string.
    pos_ -= sizeof(WORD);
    *s = string();
    *number = 0;
    return false;
  }

 private:
  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

bool fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

}  // namespace

bool dlg_parse_template(const void* tpl, size_t size, DlgSpec* out, std::string* why) {
  if (!tpl || !out) return fail(why, "no template");
  Reader r(tpl, size);
  DlgSpec d;
  d.style = r.get<DWORD>();
  d.ex_style = r.get<DWORD>();
  WORD count = r.get<WORD>();
  d.x = r.get<short>();
  d.y = r.get<short>();
  d.cx = r.get<short>();
  d.cy = r.get<short>();
  if (!r.ok()) return fail(why, "the template's head does not fit in its block");
  std::string menu, cls;
  WORD number = 0;
  r.string_or_number(&menu, &number);
  d.has_menu = number != 0 || !menu.empty();
  if (r.string_or_number(&cls, &number)) return fail(why, "a dialog class given by number");
  d.class_name = cls;
  d.title = r.string();
  // Size and face are in the bytes only with this style; reading them without it would shift every
  // control that follows.
  if (d.style & DS_SETFONT) {
    d.point_size = r.get<WORD>();
    d.face = r.string();
  }
  if (!r.ok()) return fail(why, "a string of the dialog does not end inside the block");
  for (WORD i = 0; i < count; i++) {
    r.align4();
    DlgItemSpec it;
    it.style = r.get<DWORD>();
    it.ex_style = r.get<DWORD>();
    it.x = r.get<short>();
    it.y = r.get<short>();
    it.cx = r.get<short>();
    it.cy = r.get<short>();
    it.id = r.get<WORD>();
    // This also ends the loop early when count promises more controls than the bytes hold.
    if (!r.ok()) return fail(why, "a control does not fit in the block");
    std::string name;
    if (r.string_or_number(&name, &number)) {
      const char* predefined = ctl_class_for_atom(number);
      if (!predefined) return fail(why, "a control of an unknown class number");
      name = predefined;
    }
    if (!r.ok()) return fail(why, "a control's class does not end inside the block");
    if (name.empty()) return fail(why, "a control without a class");
    it.class_name = name;
    it.title_is_number = r.string_or_number(&it.title, &it.title_number);
    WORD extra = r.get<WORD>();
    if (!r.ok()) return fail(why, "a control's title does not end inside the block");
    if (extra) {
      // The count includes its own word.
      if (extra < sizeof(WORD)) return fail(why, "a control's creation data has a bad size");
      // A count of 6 means 4 bytes of data; a count of 2 leaves the data empty.
      size_t n = extra - sizeof(WORD);
      size_t at = r.pos();
      // The skip proves the range lies inside the template before the bytes are copied from it
      // directly.
      r.skip(n);
      if (!r.ok()) return fail(why, "a control's creation data does not fit in the block");
      const uint8_t* p = static_cast<const uint8_t*>(tpl) + at;
      it.data.assign(p, p + n);
    }
    d.items.push_back(std::move(it));
  }
  *out = std::move(d);
  return true;
}
