// The resource compiler: a line tokenizer, one builder per statement kind
// and the writer of the file's directory.
#include "tools/rescomp/rescomp.h"

#include "platform/user_resource_format.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace {

// ---- tokens ----------------------------------------------------------------------

struct Token {
  // Keeps "5" apart from 5: number() refuses a quoted token, so a quoted number can serve as a
  // name or label.
  bool quoted = false;
  std::string text;
};

// Splits a line into words and strings; false and a reason on a bad string.
bool tokenize(std::string_view line, std::vector<Token>* out, std::string* why) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (isspace((unsigned char)c)) {
      i++;
      continue;
    }
    // Reached only between tokens, so a '#' inside a string is text. The word loop below also
    // stops at '#', which lets a comment follow a word without a space.
    if (c == '#') break;
    Token t;
    if (c == '"') {
      t.quoted = true;
      i++;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          t.text += d;
          continue;
        }
        // A backslash at the end of the line leaves the string unclosed and is reported as such.
        if (i >= line.size()) break;
        char e = line[i++];
        switch (e) {
          case 'n': t.text += '\n'; break;
          case 't': t.text += '\t'; break;
          case '"': t.text += '"'; break;
          case '\\': t.text += '\\'; break;
          case 'x': {
            if (i + 2 > line.size() || !isxdigit((unsigned char)line[i]) ||
                !isxdigit((unsigned char)line[i + 1])) {
              *why = "\\x needs two hexadecimal digits";
              return false;
            }
            // The result is a raw byte: \x41 is 'A', and \x80 becomes the euro sign when wide()
            // converts it.
            t.text += (char)strtol(std::string(line.substr(i, 2)).c_str(), nullptr, 16);
            i += 2;
            break;
          }
          default: *why = std::string("unknown escape \\") + e; return false;
        }
      }
      if (!closed) {
        *why = "string without its closing quote";
        return false;
      }
    } else {
      // A quote ends a word too, so ab"c" gives two tokens.
      while (i < line.size() && !isspace((unsigned char)line[i]) && line[i] != '"' &&
             line[i] != '#')
        t.text += line[i++];
    }
    out->push_back(std::move(t));
  }
  return true;
}

// Base 0 accepts decimal, 0x hexadecimal and leading-zero octal: 0x10 is 16 and 010 is 8. The
// whole word must be used up, so 12a is no number and can still be a name.
std::optional<long> number(const Token& t) {
  if (t.quoted || t.text.empty()) return std::nullopt;
  char* end = nullptr;
  long v = strtol(t.text.c_str(), &end, 0);
  if (*end) return std::nullopt;
  return v;
}

// ---- output helpers ----------------------------------------------------------------

struct Out {
  std::vector<uint8_t> b;
  void u8(unsigned v) { b.push_back((uint8_t)v); }
  // Low byte first, whatever the host's byte order: 0x1234 is stored as 34 12. Higher bits are
  // dropped, so range checks belong to the callers.
  void u16(unsigned v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  void u32(uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void bytes(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
  // Counts from the start of this buffer, not of the file. The dialog builder relies on having an
  // Out of its own for this.
  void align4() {
    while (b.size() % 4) u8(0);
  }
  // Windows-1252 to UTF-16 (the 0x80-0x9F block has its own code points).
  void wide(const std::string& s) {
    static const uint16_t high[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    // Bytes outside the table's block have the same value in UTF-16. "OK" becomes 4F 00 4B 00 00
    // 00 with the terminator, and an empty string is just the two zero bytes.
    for (unsigned char c : s) u16(c >= 0x80 && c < 0xA0 ? high[c - 0x80] : c);
    u16(0);
  }
};

// Either id or name identifies the entry, as numbered tells; the other keeps its zero or empty
// value, which the duplicate test in add() compares as well.
struct Entry {
  std::string type;
  bool numbered;
  unsigned id;
  std::string name;
  std::vector<uint8_t> data;
};

// ---- flags -----------------------------------------------------------------------------

const std::map<std::string, uint32_t>& flag_names() {
  static const std::map<std::string, uint32_t> names = {
      {"WS_POPUP", 0x80000000},
      {"WS_CHILD", 0x40000000},
      {"WS_VISIBLE", 0x10000000},
      {"WS_DISABLED", 0x08000000},
      {"WS_CLIPSIBLINGS", 0x04000000},
      {"WS_CAPTION", 0x00C00000},
      {"WS_BORDER", 0x00800000},
      {"WS_DLGFRAME", 0x00400000},
      {"WS_VSCROLL", 0x00200000},
      {"WS_HSCROLL", 0x00100000},
      {"WS_SYSMENU", 0x00080000},
      {"WS_THICKFRAME", 0x00040000},
      {"WS_GROUP", 0x00020000},
      {"WS_TABSTOP", 0x00010000},
      {"DS_SETFONT", 0x40},
      {"DS_MODALFRAME", 0x80},
      {"DS_NOIDLEMSG", 0x100},
      {"DS_CENTER", 0x800},
      {"SS_LEFT", 0},
      {"SS_CENTER", 1},
      {"SS_RIGHT", 2},
      {"SS_ICON", 3},
      {"SS_BLACKRECT", 4},
      {"SS_BLACKFRAME", 7},
      {"SS_NOPREFIX", 0x80},
      {"BS_PUSHBUTTON", 0},
      {"BS_DEFPUSHBUTTON", 1},
      {"BS_AUTOCHECKBOX", 3},
      {"BS_AUTORADIOBUTTON", 9},
      {"BS_GROUPBOX", 7},
      {"ES_LEFT", 0},
      {"ES_MULTILINE", 4},
      {"ES_AUTOVSCROLL", 0x40},
      {"ES_AUTOHSCROLL", 0x80},
      {"ES_READONLY", 0x800},
      {"WS_EX_DLGMODALFRAME", 0x1},
      {"WS_EX_TOPMOST", 0x8},
  };
  return names;
}

// Takes names and numbers joined by '|' in one token: WS_BORDER|WS_VSCROLL|0x2 gives 0x00A00002.
// The result replaces what *out held, so a STYLE line discards the default style instead of adding
// to it.
bool parse_flags(const Token& t, uint32_t* out, std::string* why) {
  *out = 0;
  std::string s = t.text;
  size_t start = 0;
  // The <= lets an empty last part be looked at, so that a trailing '|' is refused as an unknown
  // flag.
  while (start <= s.size()) {
    size_t bar = s.find('|', start);
    std::string part = s.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (auto v = number(Token{false, part})) {
      *out |= (uint32_t)*v;
    } else {
      auto it = flag_names().find(part);
      if (it == flag_names().end()) {
        *why = "unknown flag '" + part + "'";
        return false;
      }
      *out |= it->second;
    }
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return true;
}

// ---- the compiler --------------------------------------------------------------------

class Compiler {
 public:
  explicit Compiler(std::string_view src) {
    std::string s(src);
    std::istringstream in(s);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
  }

  // Each pass handles one statement. Builders of statements that span lines read on through next()
  // and next_row() up to their END, so the loop resumes on the line after it. *out is assigned
  // only on success.
  bool run(std::vector<uint8_t>* out, std::string* error) {
    std::vector<Token> t;
    while (next(&t)) {
      if (t.empty()) continue;
      const std::string& kind = t[0].text;
      bool ok = kind == "STRING"   ? string_entry(t)
                : kind == "MENU"   ? menu_entry(t)
                : kind == "DIALOG" ? dialog_entry(t)
                : kind == "BITMAP" || kind == "ICON" || kind == "CURSOR"
                    ? picture_entry(t)
                    : fail("unknown statement '" + kind + "'");
      if (!ok) break;
    }
    // next() returns false both at the end of the source and on a bad line; error_ tells the two
    // apart.
    if (!error_.empty()) {
      *error = error_;
      return false;
    }
    Out o;
    for (char c : RESOURCE_FILE_MAGIC) o.u8((uint8_t)c);
    o.u32((uint32_t)entries_.size());
    // An entry is its type with a length, a 0 and the number or a 1 and the counted name, then the
    // data with its size. STRING 5 "Hi" takes 2 + 6 + 2 + 2 + 4 + 2 = 18 bytes. Nothing is padded
    // between entries, so a reader must step through them by these lengths.
    for (const Entry& e : entries_) {
      o.u16((unsigned)e.type.size());
      o.bytes(e.type);
      if (e.numbered) {
        o.u16(0);
        o.u16(e.id);
      } else {
        o.u16(1);
        o.u16((unsigned)e.name.size());
        o.bytes(e.name);
      }
      o.u32((uint32_t)e.data.size());
      o.b.insert(o.b.end(), e.data.begin(), e.data.end());
    }
    *out = std::move(o.b);
    return true;
  }

 private:
  std::vector<std::string> lines_;
  size_t at_ = 0;  // the next line
  std::string error_;
  std::vector<Entry> entries_;

  bool fail(const std::string& why) {
    // The first reason wins, because callers may fail again while unwinding: a bad string inside a
    // menu also ends in "the menu has no END", which must not hide it. at_ has already moved past
    // the line just read, which makes it that line's number counted from 1.
    if (error_.empty()) error_ = "line " + std::to_string(at_) + ": " + why;
    return false;
  }

  // The next line's tokens; false at the end or on a bad line.
  bool next(std::vector<Token>* t) {
    t->clear();
    if (at_ >= lines_.size() || !error_.empty()) return false;
    std::string why;
    const std::string& line = lines_[at_++];
    if (!tokenize(line, t, &why)) return fail(why);
    return true;
  }

  // The next line as it stands (picture rows), comments and blanks cut.
  bool next_row(std::string* row) {
    if (at_ >= lines_.size()) return fail("the picture ends before its last row");
    // Rows bypass the tokenizer because '#' is a cursor pixel. Only the blanks around the row are
    // cut; a blank line gives an empty row, which fails the width check.
    std::string s = lines_[at_++];
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t\r");
    *row = a == std::string::npos ? "" : s.substr(a, b - a + 1);
    return true;
  }

  // An unquoted number makes a numbered entry, anything else a named one. Names are stored in
  // upper case, so "main" and "MAIN" clash within one type, while a STRING and a MENU may share a
  // number.
  bool add(const std::string& type, const Token& name, std::vector<uint8_t> data) {
    Entry e{type, false, 0, "", std::move(data)};
    if (auto v = number(name)) {
      if (*v < 0 || *v > 0xFFFF) return fail("a resource number must be 0..65535");
      e.numbered = true;
      e.id = (unsigned)*v;
    } else {
      if (name.text.empty() || name.text.size() > 255)
        return fail("a resource name needs 1..255 characters");
      e.name = name.text;
      for (char& c : e.name) c = (char)toupper((unsigned char)c);
    }
    for (const Entry& x : entries_)
      if (x.type == type && x.numbered == e.numbered && x.id == e.id && x.name == e.name)
        return fail(type + " " + name.text + " is given twice");
    entries_.push_back(std::move(e));
    return true;
  }

  bool string_entry(const std::vector<Token>& t) {
    if (t.size() != 3 || !number(t[1]) || !t[2].quoted)
      return fail("STRING needs a number and a quoted text");
    // The text is stored as its bytes without a terminator; the entry's data size gives its
    // length.
    return add("STRING", t[1], std::vector<uint8_t>(t[2].text.begin(), t[2].text.end()));
  }

  // Items of one menu level up to its END.
  bool menu_level(Out* o, int depth) {
    // The menu itself is depth 0, so popups may nest eight deep inside it.
    if (depth > 8) return fail("menus nest at most 8 deep");
    std::vector<Token> t;
    // Offsets are kept, not pointers, since the buffer moves as it grows. Each level has its own
    // list, so a popup's last item is marked apart from the popup.
    std::vector<size_t> starts;  // where each item's flags are, to mark the last with MF_END
    while (next(&t)) {
      if (t.empty()) continue;
      const std::string& k = t[0].text;
      if (k == "END") {
        if (starts.empty()) return fail("a menu level needs at least one item");
        // The flag word is stored low byte first, so this sets the bit in its low byte: a grayed
        // last item goes from 0x0001 to 0x0081.
        o->b[starts.back()] |= 0x80;
        return true;
      }
      unsigned flags = 0;
      auto options = [&](size_t from) {
        for (size_t i = from; i < t.size(); i++) {
          if (t[i].text == "GRAYED") flags |= 0x1;
          else if (t[i].text == "CHECKED") flags |= 0x8;
          else return fail("unknown item option '" + t[i].text + "'");
        }
        return true;
      };
      starts.push_back(o->b.size());
      if (k == "SEPARATOR") {
        // A separator has the same shape as an item: flags, an id of 0 and an empty label.
        o->u16(0x800);
        o->u16(0);
        o->u8(0);
      } else if (k == "ITEM") {
        if (t.size() < 3 || !t[1].quoted || !number(t[2]))
          return fail("ITEM needs a quoted label and an id");
        if (!options(3)) return false;
        o->u16(flags);
        o->u16((unsigned)*number(t[2]) & 0xFFFF);
        o->bytes(t[1].text);
        o->u8(0);
      } else if (k == "POPUP") {
        if (t.size() < 2 || !t[1].quoted) return fail("POPUP needs a quoted label");
        if (!options(2)) return false;
        // A popup has no id word; the 0x10 bit is what tells a reader so. Its items follow its
        // label directly in the same buffer and end at the one marked as last.
        o->u16(flags | 0x10);
        o->bytes(t[1].text);
        o->u8(0);
        if (!menu_level(o, depth + 1)) return false;
      } else {
        return fail("unknown menu statement '" + k + "'");
      }
    }
    return fail("the menu has no END");
  }

  bool menu_entry(const std::vector<Token>& t) {
    if (t.size() != 2) return fail("MENU needs a name");
    Out o;
    if (!menu_level(&o, 0)) return false;
    return add("MENU", t[1], std::move(o.b));
  }

  struct Control {
    // CONTROL has no place for an extended style, so ex_style is written as 0.
    uint32_t style, ex_style = 0;
    int x, y, cx, cy, id;
    bool atom;
    unsigned cls_atom;
    std::string cls, text;
  };

  // The lines are gathered first and written after END, because the control count and the font
  // stand before the controls in the data. STYLE, CAPTION, FONT and CONTROL lines may therefore
  // come in any order; only the order among the controls is kept.
  bool dialog_entry(const std::vector<Token>& t) {
    if (t.size() != 6) return fail("DIALOG needs a name and x y cx cy");
    int rect[4];
    for (int i = 0; i < 4; i++) {
      auto v = number(t[(size_t)i + 2]);
      if (!v || *v < -32768 || *v > 32767) return fail("dialog rect values must be 16-bit numbers");
      rect[i] = (int)*v;
    }
    uint32_t style = 0x80C80080,
             ex_style = 0;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
    std::string caption, face;
    int points = -1;
    std::vector<Control> controls;
    std::vector<Token> l;
    std::string why;
    bool ended = false;
    while (next(&l)) {
      if (l.empty()) continue;
      const std::string& k = l[0].text;
      if (k == "END") {
        ended = true;
        break;
      }
      if (k == "STYLE" || k == "EXSTYLE") {
        // parse_flags leaves its reason in why; if why is empty, the line had the wrong number of
        // words.
        if (l.size() != 2 || !parse_flags(l[1], k == "STYLE" ? &style : &ex_style, &why))
          return fail(why.empty() ? k + " needs flags" : why);
      } else if (k == "CAPTION") {
        if (l.size() != 2 || !l[1].quoted) return fail("CAPTION needs a quoted title");
        caption = l[1].text;
      } else if (k == "FONT") {
        if (l.size() != 3 || !number(l[1]) || !l[2].quoted)
          return fail("FONT needs points and a quoted face");
        points = (int)*number(l[1]);
        face = l[2].text;
      } else if (k == "CONTROL") {
        if (l.size() != 9 || !l[3].quoted)
          return fail("CONTROL needs class id \"text\" x y cx cy flags");
        Control c{};
        static const std::map<std::string, unsigned> atoms = {
            {"BUTTON", 0x80},  {"EDIT", 0x81},      {"STATIC", 0x82},
            {"LISTBOX", 0x83}, {"SCROLLBAR", 0x84}, {"COMBOBOX", 0x85}};
        // A quoted class is taken as a window class name unchecked; an unquoted one must be a
        // predefined class from the table.
        if (l[1].quoted) {
          c.atom = false;
          c.cls = l[1].text;
        } else if (auto a = atoms.find(l[1].text); a != atoms.end()) {
          c.atom = true;
          c.cls_atom = a->second;
        } else {
          return fail("unknown control class '" + l[1].text + "'");
        }
        // Pairs each field with its token; token 3, the text, is skipped.
        int* nums[] = {&c.id, &c.x, &c.y, &c.cx, &c.cy};
        const size_t at[] = {2, 4, 5, 6, 7};
        for (int i = 0; i < 5; i++) {
          auto v = number(l[at[i]]);
          // Both signed and unsigned spellings are let through: an id of -1 and one of 65535 are
          // both stored as FF FF.
          if (!v || *v < -32768 || *v > 65535) return fail("control numbers must be 16-bit");
          *nums[i] = (int)*v;
        }
        c.text = l[3].text;
        if (!parse_flags(l[8], &c.style, &why)) return fail(why);
        // Added to whatever flags the line gives, so a control cannot be made without these two.
        c.style |= 0x50000000;  // WS_CHILD | WS_VISIBLE
        controls.push_back(c);
      } else {
        return fail("unknown dialog statement '" + k + "'");
      }
    }
    if (!ended) return fail("the dialog has no END");
    if (controls.size() > 0xFFFF) return fail("too many controls");
    if (points >= 0) style |= 0x40;  // DS_SETFONT
    Out o;
    o.u32(style);
    o.u32(ex_style);
    o.u16((unsigned)controls.size());
    for (int v : rect) o.u16((unsigned)v & 0xFFFF);
    o.u16(0);  // no menu
    o.u16(0);  // the default class
    o.wide(caption);
    // Tests the style rather than points, since STYLE may set the bit without a FONT line. The
    // size and face must then still be there, as 0 and an empty string, or a reader would take the
    // first control for them.
    if (style & 0x40) {
      o.u16((unsigned)std::max(points, 0));
      o.wide(face);
    }
    for (const Control& c : controls) {
      // Dialog templates need each control to start on a 4-byte boundary. The fixed header is 22
      // bytes; without a font, the caption "Hi!" adds 8, so two zero bytes bring 30 up to 32.
      o.align4();
      o.u32(c.style);
      o.u32(c.ex_style);
      for (int v : {c.x, c.y, c.cx, c.cy}) o.u16((unsigned)v & 0xFFFF);
      o.u16((unsigned)c.id & 0xFFFF);
      if (c.atom) {
        // 0xFFFF says that a class number follows instead of a name: BUTTON is stored as FF FF 80
        // 00.
        o.u16(0xFFFF);
        o.u16(c.cls_atom);
      } else {
        o.wide(c.cls);
      }
      o.wide(c.text);
      o.u16(0);  // no creation data
    }
    o.align4();
    return add("DIALOG", t[1], std::move(o.b));
  }

  // BITMAP, ICON and CURSOR: a header line, rows of pixel characters, END.
  bool picture_entry(const std::vector<Token>& t) {
    const std::string& kind = t[0].text;
    size_t want = kind == "CURSOR" ? 6 : 4;
    if (t.size() != want)
      return fail(kind + (kind == "CURSOR" ? " needs name width height hot_x hot_y"
                                           : " needs name width height"));
    std::vector<long> v;
    for (size_t i = 2; i < t.size(); i++) {
      auto n = number(t[i]);
      if (!n) return fail(kind + " sizes must be numbers");
      v.push_back(*n);
    }
    long w = v[0], h = v[1];
    if (w < 1 || h < 1 || w > 1024 || h > 1024) return fail("picture sizes must be 1..1024");
    // v has a third and fourth value only for a cursor, so the kind must be tested first.
    if (kind == "CURSOR" && (v[2] < 0 || v[2] >= w || v[3] < 0 || v[3] >= h))
      return fail("the hot spot must lie inside the cursor");
    std::vector<std::string> rows;
    for (long y = 0; y < h; y++) {
      std::string row;
      if (!next_row(&row)) return false;
      if ((long)row.size() != w)
        return fail("row " + std::to_string(y + 1) + " has " + std::to_string(row.size()) +
                    " pixels, not " + std::to_string(w));
      for (char c : row) {
        bool ok = kind == "CURSOR" ? strchr(".#ox", c) != nullptr
                                   : isxdigit((unsigned char)c) || (kind == "ICON" && c == '.');
        // strchr also finds the terminating zero of its string, so a zero byte in the row has to
        // be refused separately.
        if (ok && c) continue;
        return fail(std::string("'") + c + "' is no " +
                    (kind == "CURSOR" ? "cursor pixel (. # o x)" : "palette index (0-9, a-f)"));
      }
      rows.push_back(row);
    }
    // END must be on the very next line: a blank or comment line here is an error, unlike in menus
    // and dialogs.
    std::vector<Token> end;
    if (!next(&end) || end.size() != 1 || end[0].text != "END")
      return fail(kind + " needs END after its rows");
    Out o;
    bool ok = kind == "BITMAP" ? bitmap(rows, (int)w, (int)h, &o)
              : kind == "ICON" ? icon(rows, (int)w, (int)h, &o)
                               : cursor(rows, (int)w, (int)h, (int)v[2], (int)v[3], &o);
    return ok && add(kind, t[1], std::move(o.b));
  }

  bool pixel_index(char c, unsigned* out) {
    if (!isxdigit((unsigned char)c))
      return fail(std::string("'") + c + "' is no palette index (0-9, a-f)");
    *out = (unsigned)strtol(std::string(1, c).c_str(), nullptr, 16);
    return true;
  }

  bool bitmap(const std::vector<std::string>& rows, int w, int h, Out* o) {
    // The standard 16 colours of the screen, as RGBQUADs (blue, green, red, 0).
    static const uint8_t rgb[16][3] = {
        {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
        {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
        {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    // Four bits a pixel, rounded up to whole 4-byte groups: 10 pixels give (40 + 31) / 32 * 4 = 8
    // bytes, 8 pixels give 4.
    int stride = ((w * 4 + 31) / 32) * 4;
    // The 40-byte BITMAPINFOHEADER: one plane, 4 bits a pixel, no compression, 16 palette colours.
    // The palette and the pixels follow it directly.
    o->u32(40);
    o->u32((uint32_t)w);
    o->u32((uint32_t)h);
    o->u16(1);
    o->u16(4);
    o->u32(0);
    o->u32((uint32_t)(stride * h));
    o->u32(0);
    o->u32(0);
    o->u32(16);
    o->u32(0);
    for (auto& c : rgb) {
      o->u8(c[2]);
      o->u8(c[1]);
      o->u8(c[0]);
      o->u8(0);
    }
    // A positive height means that the bottom row is stored first.
    for (int y = h - 1; y >= 0; y--) {
      std::vector<uint8_t> line((size_t)stride, 0);
      for (int x = 0; x < w; x++) {
        unsigned p = 0;
        if (!pixel_index(rows[(size_t)y][(size_t)x], &p)) return false;
        // The left pixel of a pair goes into the high half of the byte: 1 then f gives 0x1F.
        line[(size_t)x / 2] |= (uint8_t)(x % 2 ? p : p << 4);
      }
      o->b.insert(o->b.end(), line.begin(), line.end());
    }
    return true;
  }

  bool icon(const std::vector<std::string>& rows, int w, int h, Out* o) {
    // One bit a pixel, rounded up to 2 bytes: 16 pixels take 2 bytes, 17 take 4.
    int stride = (w + 15) / 16 * 2;
    o->u16((unsigned)w);
    o->u16((unsigned)h);
    std::vector<uint8_t> mask((size_t)(stride * h), 0), colours;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        char c = rows[(size_t)y][(size_t)x];
        unsigned p = 0;
        // A transparent pixel sets its mask bit and still stores colour 0 below, so the colours
        // stay one byte for each pixel. A 32 x 32 icon is 4 + 128 + 1024 = 1156 bytes.
        if (c == '.') mask[(size_t)(y * stride + x / 8)] |= (uint8_t)(0x80 >> (x % 8));
        else if (!pixel_index(c, &p)) return false;
        colours.push_back((uint8_t)p);
      }
    o->b.insert(o->b.end(), mask.begin(), mask.end());
    o->b.insert(o->b.end(), colours.begin(), colours.end());
    return true;
  }

  bool cursor(const std::vector<std::string>& rows, int w, int h, int hx, int hy, Out* o) {
    int stride = (w + 15) / 16 * 2;
    std::vector<uint8_t> and_mask((size_t)(stride * h), 0), xor_mask((size_t)(stride * h), 0);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        char c = rows[(size_t)y][(size_t)x];
        // The leftmost pixel is the highest bit: x = 10 falls in byte 1 of its row with bit 0x20.
        uint8_t bit = (uint8_t)(0x80 >> (x % 8));
        size_t at = (size_t)(y * stride + x / 8);
        // The screen is ANDed with the first mask and XORed with the second: '.' leaves it as it
        // is, '#' gives black, 'o' white and 'x' inverts it.
        switch (c) {
          case '.': and_mask[at] |= bit; break;
          case '#': break;
          case 'o': xor_mask[at] |= bit; break;
          case 'x':
            and_mask[at] |= bit;
            xor_mask[at] |= bit;
            break;
          default: return fail(std::string("'") + c + "' is no cursor pixel (. # o x)");
        }
      }
    // The hot spot comes before the size; the length of both masks follows from the size alone.
    for (int v : {hx, hy, w, h}) o->u16((unsigned)v);
    o->b.insert(o->b.end(), and_mask.begin(), and_mask.end());
    o->b.insert(o->b.end(), xor_mask.begin(), xor_mask.end());
    return true;
  }
};

}  // namespace

bool rescomp_compile(std::string_view source, std::vector<uint8_t>* out, std::string* error) {
  Compiler c(source);
  return c.run(out, error);
}

bool rescomp_compile_file(const char* source, const char* output, std::string* error) {
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    *error = std::string(source) + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<uint8_t> bytes;
  std::string why;
  // Compiling ends before a file is opened for writing, so a source error leaves the existing
  // output alone.
  if (!rescomp_compile(text.str(), &bytes, &why)) {
    *error = std::string(source) + ": " + why;
    return false;
  }
  // Written beside the target and renamed, so a failed write leaves no half file.
  std::string tmp = std::string(output) + ".tmp";
  FILE* f = fopen(tmp.c_str(), "wb");
  bool ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failing close counts as a failed write
  // because buffered bytes may be lost there.
  if (f && fclose(f) != 0) ok = false;
  if (!ok || rename(tmp.c_str(), output) != 0) {
    remove(tmp.c_str());
    *error = std::string(output) + ": cannot be written";
    return false;
  }
  return true;
}
