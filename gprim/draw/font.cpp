// Fonts: the registry, platform fonts from a description, own fonts from
// their files, and text measuring.
#include "gprim/draw/font.h"

#include "gprim/draw/bitmap.h"
#include "gprim/draw/font_file.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Hands out platform fonts, held as an HFONT, and own fonts, loaded by name, and measures text in
// both. f_parse splits a description and passes it to f_req, which returns a registered font with
// one more use or makes and registers a new one; size 0 asks for an own font. Each successful
// f_req needs its own f_free, since the font is destroyed when the last use goes.
constexpr const char* MOD_MGR = "font_mgr";
constexpr const char* MOD_UTIL = "f_util";

namespace {
struct Entry {
  Font* font;
  char* name;
  int size, flags;
  int uses;
};
}  // namespace
// A slot is free when its font is null.
Entry registry[F_REGISTRY_MAX];

// A context for measuring platform fonts.
namespace {
// Keeps the font selected for its lifetime. The old object is selected again before the context
// goes, so the font can be deleted afterwards.
struct MeasureDC {
  HDC dc;
  HGDIOBJ old = nullptr;
  explicit MeasureDC(HFONT f) : dc(CreateCompatibleDC(nullptr)) {
    if (!dc) internal_error("", MOD_UTIL, __LINE__);
    old = SelectObject(dc, f);
  }
  ~MeasureDC() {
    SelectObject(dc, old);
    DeleteDC(dc);
  }
};
}  // namespace

void destroy_font(Font* f) {
  if (!f) return;
  b_free(f->strip);
  mem_free(f->offsets);
  mem_free(f->widths);
  if (f->hfont) DeleteObject(f->hfont);
  mem_free(f);
}

Font* platform_font(const char* name, int size, int flags) {
  int height = size;
  if (size > 0) {
    HDC dc = CreateCompatibleDC(nullptr);
    int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) DeleteDC(dc);
    // Positive sizes are points, and a negative height asks the platform for character height
    // instead of cell height: 12 points at 96 dots per inch give -16. A negative size is passed on
    // unchanged.
    height = -(size * dpi / 72);
  }
  HFONT hf = CreateFontA(
      height, 0, 0, 0, (flags & F_BOLD) ? FW_BOLD : FW_NORMAL, (flags & F_ITALIC) ? 1 : 0,
      (flags & F_UNDERLINE) ? 1 : 0, (flags & F_STRIKEOUT) ? 1 : 0,
      f_dbcs_system ? SHIFTJIS_CHARSET : ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
      PROOF_QUALITY, f_dbcs_system ? DEFAULT_PITCH : (VARIABLE_PITCH | FF_SWISS), name);
  if (!hf) return nullptr;
  Font* f = static_cast<Font*>(mem_alloc(sizeof(Font), "font"));
  if (!f) {
    DeleteObject(hf);
    return nullptr;
  }
  f->hfont = hf;
  TEXTMETRICA tm{};
  {
    MeasureDC m(hf);
    GetTextMetricsA(m.dc, &tm);
  }
  f->width = tm.tmAveCharWidth;
  f->height = tm.tmHeight;
  f->first = tm.tmFirstChar;
  f->last = tm.tmLastChar;
  f->line_height = tm.tmHeight;
  f->ascent = tm.tmAscent;
  f->leading = tm.tmExternalLeading;
  f->ave_width = tm.tmAveCharWidth;
  f->dbcs = tm.tmCharSet == SHIFTJIS_CHARSET || tm.tmCharSet == HANGEUL_CHARSET ||
            tm.tmCharSet == CHINESEBIG5_CHARSET;
  return f;
}

char* copy_name(const char* s) {
  size_t n = std::strlen(s);
  char* c = static_cast<char*>(mem_alloc(unsigned(n + 1), "font name"));
  if (c) std::memcpy(c, s, n + 1);
  return c;
}

}  // namespace

int f_dbcs_system = 0;

Font* f_req(const char* name, int size, int flags) {
  if (!name) internal_error("", MOD_MGR, __LINE__);
  if (std::strlen(name) > 60000) return nullptr;
  flags &= F_BOLD | F_ITALIC | F_UNDERLINE | F_STRIKEOUT;
  // Own fonts take no style, so requests differing only in flags share one entry.
  if (size == 0) flags = 0;
  int free_slot = -1;
  for (int i = 0; i < F_REGISTRY_MAX; i++) {
    Entry& e = registry[i];
    if (!e.font) {
      // The first gap is remembered but the search goes on, as the same font may be registered
      // further along.
      if (free_slot < 0) free_slot = i;
      continue;
    }
    // The same request gives the font made before.
    if (e.size == size && e.flags == flags && strcasecmp(e.name, name) == 0) {
      e.uses++;
      return e.font;
    }
  }
  if (free_slot < 0) return nullptr;
  // The registry needs the name beyond this call. Copying it before the font is made leaves only
  // the copy to release on failure.
  char* copy = copy_name(name);
  if (!copy) return nullptr;
  Font* f = size == 0 ? f_load_named(name) : platform_font(name, size, flags);
  if (!f) {
    mem_free(copy);
    return nullptr;
  }
  registry[free_slot] = Entry{f, copy, size, flags, 1};
  return f;
}

Font* f_parse(const char* description) {
  if (!description) internal_error("", MOD_MGR, __LINE__);
  const char* comma = std::strchr(description, ',');
  // Without a comma the whole description names an own font.
  if (!comma) return f_req(description, 0, 0);
  size_t n = size_t(comma - description);
  char face[LF_FACESIZE];
  // Face names longer than the platform takes cannot name a font.
  if (n >= sizeof face) return nullptr;
  std::memcpy(face, description, n);
  face[n] = 0;
  const char* p = comma + 1;
  char* end = nullptr;
  long size = std::strtol(p, &end, 10);
  // When end equals p no number was read.
  if (end == p || size < -1000 || size > 1000) return nullptr;
  int flags = 0;
  // Letters count in either case and unknown ones are skipped: "Face,12,bi" asks for 12 points,
  // bold and italic.
  const char* letters = std::strchr(end, ',');
  if (letters) {
    for (const char* c = letters + 1; *c; c++) {
      switch (std::toupper(static_cast<unsigned char>(*c))) {
        case 'B': flags |= F_BOLD; break;
        case 'I': flags |= F_ITALIC; break;
        case 'U': flags |= F_UNDERLINE; break;
        case 'S': flags |= F_STRIKEOUT; break;
        default: break;
      }
    }
  }
  return f_req(face, int(size), flags);
}

int f_text_width(Font* font, const char* text, int length) {
  if (!font || !text) internal_error("", MOD_UTIL, __LINE__);
  if (length <= 0) return 0;
  if (font->hfont) {
    MeasureDC m(font->hfont);
    SIZE s{0, 0};
    GetTextExtentPoint32A(m.dc, text, length, &s);
    return s.cx;
  }
  // Without a width table each byte counts the same, even outside first to last.
  if (!font->widths) return length * font->width;
  int sum = 0;
  for (int i = 0; i < length; i++) {
    int c = static_cast<unsigned char>(text[i]);
    // Characters the font does not have add nothing to the width.
    if (c >= font->first && c <= font->last) sum += font->widths[c - font->first];
  }
  return sum;
}

int f_char_width(Font* font, int c) {
  if (!font) internal_error("", MOD_UTIL, __LINE__);
  // A negative char becomes its byte value, -32 turning into 224, before it is used as an index.
  c &= 0xFF;
  if (c < font->first) return 0;
  if (font->dbcs) {
    // This comes before the general range check, which would answer 0 for these bytes.
    if (c >= 0x80 && c > font->last) return font->width;
    if (c >= 0x81 && c <= 0x9F) return 0;  // a lead byte: its pair is measured whole
  }
  if (c > font->last) return 0;
  if (font->widths) return font->widths[c - font->first];
  if (font->hfont) {
    MeasureDC m(font->hfont);
    INT w = 0;
    GetCharWidthA(m.dc, UINT(c), UINT(c), &w);
    return w;
  }
  return font->width;
}

void f_free(Font* font) {
  if (!font) return;
  for (Entry& e : registry) {
    if (e.font != font) continue;
    // Other holders still use the font, so only the count drops.
    if (--e.uses > 0) return;
    mem_free(e.name);
    e = Entry{};
    destroy_font(font);
    return;
  }
  // A font that was never registered (f_load) is freed as it is.
  destroy_font(font);
}

void f_free_all() {
  // Uses are ignored here: registered fonts go even while callers hold them, and those pointers
  // become invalid. Unregistered fonts are not reached.
  for (Entry& e : registry) {
    if (!e.font) continue;
    destroy_font(e.font);
    mem_free(e.name);
    e = Entry{};
  }
}

int f_count() {
  int n = 0;
  for (const Entry& e : registry) n += e.font != nullptr;
  return n;
}
