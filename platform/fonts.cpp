// Logical fonts on FreeType and fontconfig, rendered without smoothing.
#include "platform/fonts.h"
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>

// Turns a LOGFONTA into a cached face and renders its characters into one-bit glyphs. font_open
// looks the description up by its logical key; on a miss, resolve picks a font file through
// fontconfig, FreeType opens it, and the pixel size and any artificial bold or slant are settled.
// Descriptions that lead to the same file, size and style share one face. Metrics are filled when
// a face is made, glyphs when font_glyph is first asked for them. One process-wide state owns it
// all, and font_shutdown ends the life of the pointers and references handed out.
struct FontFace {
  FT_Face ft = nullptr;  // NULL: no font could be opened; empty glyphs
  std::string file;  // where it came from (printing embeds the same font)
  int index = 0;
  int ppem = 12;
  bool synth_bold = false, synth_italic = false;
  FontMetrics m;
  std::string family;
  FontGlyph glyphs[256];
  bool loaded[256] = {};
};

namespace {

struct FontState {
  FT_Library lib = nullptr;
  bool lib_failed = false;
  // Owns the faces. The unique_ptr keeps a face at one address while the map grows, which the
  // pointers in `logical` and those held by callers rely on.
  std::map<std::string, std::unique_ptr<FontFace>> faces;  // by file, size, style
  // Borrowed pointers into `faces`; several keys may point at one face. It can be cleared on its
  // own without harming a face in use.
  std::map<std::string, FontFace*> logical;  // by logical description
};

FontState& fs() {
  static FontState s;
  return s;
}

// Starts FreeType on first use. A failure is remembered in lib_failed, so later calls return NULL
// at once instead of trying again for each font.
FT_Library library() {
  FontState& s = fs();
  if (!s.lib && !s.lib_failed && FT_Init_FreeType(&s.lib) != 0) {
    s.lib = nullptr;
    s.lib_failed = true;
  }
  return s.lib;
}

std::string lower(const char* s) {
  std::string r;
  // A NULL string gives an empty result. The cast to unsigned char is needed because tolower is
  // undefined for negative values, which plain char can yield for accented letters.
  for (; s && *s; s++) r += char(std::tolower(static_cast<unsigned char>(*s)));
  return r;
}

enum class Kind { Sans, Serif, Mono };

// Faces the program and the window layer ask for, by the kind of installed
// face that stands in for them.
bool alias_kind(const std::string& face, Kind* kind) {
  // Compared as whole strings, so the caller must pass the name already in lower case. On false
  // *kind is left as it was.
  static const char* sans[] = {"arial",
                               "helv",
                               "helvetica",
                               "ms sans serif",
                               "ms shell dlg",
                               "ms shell dlg 2",
                               "microsoft sans serif",
                               "system",
                               "swiss",
                               "tahoma",
                               "verdana",
                               "small fonts",
                               "segoe ui",
                               "arial narrow"};
  static const char* serif[] = {"times new roman", "times",   "tms rmn", "ms serif",
                                "roman",           "georgia", "serif"};
  static const char* mono[] = {"courier",        "courier new", "fixedsys", "terminal",
                               "lucida console", "modern",      "monospace"};
  for (const char* n : sans)
    if (face == n) return *kind = Kind::Sans, true;
  for (const char* n : serif)
    if (face == n) return *kind = Kind::Serif, true;
  for (const char* n : mono)
    if (face == n) return *kind = Kind::Mono, true;
  return false;
}

// Families in order of preference; resolve takes the first one that is really installed.
const std::vector<const char*>& kind_families(Kind k) {
  static const std::vector<const char*> sans{"Liberation Sans", "DejaVu Sans"},
      serif{"Liberation Serif", "DejaVu Serif"}, mono{"Liberation Mono", "DejaVu Sans Mono"};
  return k == Kind::Sans ? sans : k == Kind::Serif ? serif : mono;
}

struct Match {
  std::string file, family;
  int index = 0;
  // Weight and slant of the font that was found, in fontconfig's units, not those that were asked
  // for. font_open compares the two to decide whether bold or italic must be imitated.
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// fontconfig's best font for a family; `exact` asks that the family be the
// one named.
bool match_family(const char* family, int weight, bool italic, bool exact, Match* out) {
  FcPattern* pat = FcPatternCreate();
  if (!pat) return false;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  // LOGFONT weights use the OpenType scale (400 regular, 700 bold), while fontconfig has its own,
  // hence the conversion.
  FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // FcFontMatch expects both substitution steps to have been run on the pattern; they apply the
  // configuration's rules and fill in what the pattern leaves open.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* m = FcFontMatch(nullptr, pat, &res);
  FcPatternDestroy(pat);
  if (!m) return false;
  bool ok = false;
  FcChar8* file = nullptr;
  if (FcPatternGetString(m, FC_FILE, 0, &file) == FcResultMatch) {
    // fontconfig answers with its nearest font even when the family is not installed. With `exact`
    // the answer counts only if one of the font's family names equals the wanted one, ignoring
    // case.
    bool family_ok = !exact;
    FcChar8* fam = nullptr;
    std::string want = lower(family);
    for (int i = 0; FcPatternGetString(m, FC_FAMILY, i, &fam) == FcResultMatch; i++) {
      if (i == 0) out->family = reinterpret_cast<const char*>(fam);
      if (lower(reinterpret_cast<const char*>(fam)) == want) family_ok = true;
    }
    if (family_ok) {
      // The strings belong to the pattern m, so they are copied before it is destroyed below.
      out->file = reinterpret_cast<const char*>(file);
      if (FcPatternGetInteger(m, FC_INDEX, 0, &out->index) != FcResultMatch) out->index = 0;
      if (FcPatternGetInteger(m, FC_WEIGHT, 0, &out->weight) != FcResultMatch)
        out->weight = FC_WEIGHT_REGULAR;
      if (FcPatternGetInteger(m, FC_SLANT, 0, &out->slant) != FcResultMatch)
        out->slant = FC_SLANT_ROMAN;
      ok = true;
    }
  }
  FcPatternDestroy(m);
  return ok;
}

bool resolve(const LOGFONTA& lf, int weight, bool italic, Match* out) {
  // One byte longer than the field and zeroed, so the name is terminated even when it fills all
  // LF_FACESIZE characters.
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
  std::string face = lower(name);
  Kind kind = Kind::Sans;
  bool aliased = !face.empty() && alias_kind(face, &kind);
  if (!aliased && !face.empty() && match_family(name, weight, italic, true, out)) return true;
  if (!aliased) {
    int family = lf.lfPitchAndFamily & 0xF0;
    // Fixed pitch wins over the family bits: FIXED_PITCH with FF_ROMAN gives a monospaced face,
    // not a serif one.
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN) kind = Kind::Mono;
    else if (family == FF_ROMAN) kind = Kind::Serif;
    else kind = Kind::Sans;
  }
  for (const char* fam : kind_families(kind))
    if (match_family(fam, weight, italic, true, out)) return true;
  return match_family("sans-serif", weight, italic, false, out);
}

// Division rounded to nearest for non-negative a and positive b, halves upward: 5 / 2 gives (10 +
// 2) / 4 = 3. A zero divisor gives 0.
int round_div(long long a, long long b) { return b ? int((a * 2 + b) / (b * 2)) : 0; }

// Made-up metrics for a face without a font, so that text layout still has sizes to work with:
// ppem 12 gives ascent 52 / 5 = 10, descent 2 and average width 6.
void fill_null_metrics(FontFace* f) {
  f->m.ascent = (f->ppem * 4 + 4) / 5;
  f->m.descent = f->ppem - f->m.ascent;
  f->m.height = f->ppem;
  f->m.ave_width = std::max(1, f->ppem / 2);
  f->m.max_width = f->ppem;
}

// Pixel size from the logical height: negative is the em (character)
// height, positive the cell height (ascent + descent).
int ppem_for(FT_Face ft, LONG lf_height) {
  // Height 0 asks for the default size, taken here as an em of 12 pixels.
  if (lf_height == 0) lf_height = -12;
  if (lf_height < 0) return std::clamp<int>(-lf_height, 1, 2048);
  TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  long cell = 0;
  // The cell is measured with the same OS/2 Windows ascent and descent that fill_metrics uses, so
  // the resulting height comes close to the one asked for.
  if (os2 && os2->usWinAscent + os2->usWinDescent > 0) cell = os2->usWinAscent + os2->usWinDescent;
  else cell = ft->ascender - ft->descender;
  if (cell <= 0 || ft->units_per_EM == 0) return std::clamp<int>(lf_height, 1, 2048);
  // Scales the cell height down to the em: height 16 with 2048 units per em and a cell of 2355
  // units gives 32768 / 2355, rounded to 14 pixels.
  return std::clamp(round_div((long long)lf_height * ft->units_per_EM, cell), 1, 2048);
}

void fill_metrics(FontFace* f, const LOGFONTA& lf) {
  FT_Face ft = f->ft;
  if (FT_IS_SCALABLE(ft)) {
    TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    long upem = ft->units_per_EM ? ft->units_per_EM : 2048;
    long asc = ft->ascender, desc = -ft->descender;
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
      asc = os2->usWinAscent;
      desc = os2->usWinDescent;
    }
    // Font units to pixels: an ascent of 1854 units at 16 pixels and 2048 units per em is 14.48,
    // so 14.
    f->m.ascent = round_div(asc * f->ppem, upem);
    f->m.descent = round_div(desc * f->ppem, upem);
    f->m.height = f->m.ascent + f->m.descent;
    long gap = ft->height - (ft->ascender - ft->descender);
    f->m.external_leading = std::max(0, round_div(std::max(0L, gap) * f->ppem, upem));
    f->m.ave_width =
        os2 && os2->xAvgCharWidth > 0 ? round_div(long(os2->xAvgCharWidth) * f->ppem, upem) : 0;
    // The extra pixel matches the one font_glyph adds to the advance of an artificially bold
    // glyph.
    f->m.max_width =
        round_div(long(ft->max_advance_width) * f->ppem, upem) + (f->synth_bold ? 1 : 0);
  } else {
    // The size metrics of a bitmap strike are 26.6 fixed point, so shifting by 6 leaves whole
    // pixels.
    f->m.ascent = int(ft->size->metrics.ascender >> 6);
    f->m.descent = int((-ft->size->metrics.descender) >> 6);
    f->m.height = f->m.ascent + f->m.descent;
    f->m.max_width = int(ft->size->metrics.max_advance >> 6);
  }
  f->m.internal_leading = std::max(0, f->m.height - f->ppem);
  // Fonts that state no average width are measured by their letter x. This renders a glyph, so the
  // pixel size must already be set on the face.
  if (f->m.ave_width <= 0) f->m.ave_width = std::max(1, font_glyph(f, 'x').advance);
  f->m.weight = lf.lfWeight ? int(lf.lfWeight) : FW_NORMAL;
  f->m.italic = lf.lfItalic != 0;
  f->m.fixed_pitch = FT_IS_FIXED_WIDTH(ft) != 0;
}

// Holds the fields that affect the choice of face, for example "arial|-12|700|0|34". If font_open
// or fill_metrics starts to depend on another field it must be added here, or differing fonts
// would share a cached face.
std::string logical_key(const LOGFONTA& lf) {
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
  return lower(name) + "|" + std::to_string(lf.lfHeight) + "|" + std::to_string(lf.lfWeight) + "|" +
         std::to_string(lf.lfItalic ? 1 : 0) + "|" + std::to_string(lf.lfPitchAndFamily);
}

}  // namespace

FontSource font_source(FontFace* face) {
  FontSource src;
  if (!face || !face->ft) return src;
  // Borrowed from the face, so it is valid until font_shutdown.
  src.file = face->file.c_str();
  src.index = face->index;
  src.ppem = face->ppem;
  src.synth_bold = face->synth_bold;
  src.synth_italic = face->synth_italic;
  return src;
}

uint32_t font_cp1252_to_unicode(uint8_t ch) {
  static const uint16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  // Only 0x80 to 0x9F differ from Unicode; 0x80 reads high[0], 0x20AC. A 0 in the table marks a
  // code without a character, which font_glyph draws as the missing glyph.
  if (ch >= 0x80 && ch < 0xA0) return high[ch - 0x80];
  return ch;
}

FontFace* font_open(const LOGFONTA& lf) {
  FontState& s = fs();
  std::string lkey = logical_key(lf);
  auto it = s.logical.find(lkey);
  if (it != s.logical.end()) return it->second;

  int weight = lf.lfWeight ? int(lf.lfWeight) : FW_NORMAL;
  bool italic = lf.lfItalic != 0;
  Match m;
  FT_Library lib = library();
  FT_Face ft = nullptr;
  if (lib && resolve(lf, weight, italic, &m) && FT_New_Face(lib, m.file.c_str(), m.index, &ft) != 0)
    ft = nullptr;
  int ppem = 12;
  bool sb = false, si = false;
  if (ft) {
    ppem = ppem_for(ft, lf.lfHeight);
    // Bold is imitated when at least semibold was asked for and the font found is lighter than
    // that, such as a request for 700 answered by a regular face. Bitmap fonts are left as they
    // are, since there is no outline to thicken or slant.
    sb = weight >= FW_SEMIBOLD && m.weight < FC_WEIGHT_DEMIBOLD && FT_IS_SCALABLE(ft);
    si = italic && m.slant == FC_SLANT_ROMAN && FT_IS_SCALABLE(ft);
  } else if (lf.lfHeight) {
    ppem = std::clamp<int>(std::abs(int(lf.lfHeight)), 1, 2048);
  }
  // The requested weight and slant are part of the key as well as the imitation flags, because the
  // face's metrics report them.
  std::string fkey = m.file + "#" + std::to_string(m.index) + "@" + std::to_string(ppem) +
                     (sb ? "b" : "") + (si ? "i" : "") + "/" + std::to_string(weight) +
                     (italic ? "I" : "");
  auto fit = s.faces.find(fkey);
  if (fit != s.faces.end()) {
    // The file had to be opened to learn the pixel size; the cached face has its own FT_Face, so
    // this one is closed.
    if (ft) FT_Done_Face(ft);
    s.logical[lkey] = fit->second.get();
    return fit->second.get();
  }
  auto face = std::make_unique<FontFace>();
  face->ft = ft;
  face->file = ft ? m.file : std::string();
  face->index = m.index;
  face->ppem = ppem;
  face->synth_bold = sb;
  face->synth_italic = si;
  face->family = ft ? m.family : std::string();
  if (ft) {
    if (FT_IS_SCALABLE(ft)) {
      // Clearing the local ft only marks the failure. face->ft still holds the handle, which is
      // closed below, and the face then works without a font.
      if (FT_Set_Pixel_Sizes(ft, 0, FT_UInt(ppem)) != 0) ft = nullptr;
    } else if (ft->num_fixed_sizes > 0) {
      // A bitmap font: the strike nearest the asked size.
      int best = 0;
      for (int i = 1; i < ft->num_fixed_sizes; i++)
        if (std::abs(ft->available_sizes[i].height - ppem) <
            std::abs(ft->available_sizes[best].height - ppem))
          best = i;
      if (FT_Select_Size(ft, best) != 0) ft = nullptr;
      else face->ppem = ft->available_sizes[best].height;
    }
    if (!ft) {
      FT_Done_Face(face->ft);
      face->ft = nullptr;
    }
  }
  // Taken before the move, which leaves `face` empty.
  FontFace* f = face.get();
  s.faces[fkey] = std::move(face);
  s.logical[lkey] = f;
  if (f->ft) fill_metrics(f, lf);
  else fill_null_metrics(f);
  return f;
}

const FontMetrics& font_metrics(FontFace* face) { return face->m; }

const FontGlyph& font_glyph(FontFace* f, uint8_t ch) {
  // The glyph lives in the face's own array, so the returned reference stays good as long as the
  // face.
  FontGlyph& g = f->glyphs[ch];
  if (f->loaded[ch]) return g;
  // Set before rendering, so a glyph that fails to load stays blank and is not tried again on each
  // call.
  f->loaded[ch] = true;
  if (!f->ft) {
    g.advance = f->m.ave_width;
    return g;
  }
  FT_Face ft = f->ft;
  uint32_t u = font_cp1252_to_unicode(ch);
  // Glyph index 0 is the font's missing-glyph shape.
  FT_UInt gi = u ? FT_Get_Char_Index(ft, u) : 0;
  if (f->synth_italic) {
    // Shears by 0x366A / 0x10000, about 0.21: a point 10 pixels above the baseline moves about 2
    // pixels right. The transform stays set on the FT_Face, so the other branch clears it.
    FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
    FT_Set_Transform(ft, &shear, nullptr);
  } else {
    FT_Set_Transform(ft, nullptr, nullptr);
  }
  if (FT_Load_Glyph(ft, gi, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return g;
  FT_GlyphSlot slot = ft->glyph;
  // Must come before rendering, while the glyph is still an outline. The strength 1 << 6 is one
  // pixel in 26.6 units.
  if (f->synth_bold && slot->format == FT_GLYPH_FORMAT_OUTLINE)
    FT_Outline_Embolden(&slot->outline, 1 << 6);
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
    return g;
  // Rounds the 26.6 advance to whole pixels: 480 (7.5 pixels) gives 512 >> 6 = 8.
  g.advance = int((slot->advance.x + 32) >> 6) + (f->synth_bold ? 1 : 0);
  const FT_Bitmap& bm = slot->bitmap;
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.width = int(bm.width);
  g.height = int(bm.rows);
  g.bits.assign(size_t(g.width) * g.height, 0);
  for (int y = 0; y < g.height; y++) {
    // With a negative pitch the rows lie bottom first in memory, so the row number is turned round
    // to keep g.bits top row first.
    const uint8_t* row =
        bm.buffer + (bm.pitch >= 0 ? y * bm.pitch : (g.height - 1 - y) * -bm.pitch);
    for (int x = 0; x < g.width; x++) {
      uint8_t v;
      // Eight pixels to a byte, leftmost in the highest bit: x = 9 is bit 6 of row[1].
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[x >> 3] >> (7 - (x & 7))) & 1;
      else v = row[x] >= 128 ? 1 : 0;  // a grey bitmap strike: threshold
      g.bits[size_t(y) * g.width + x] = v;
    }
  }
  return g;
}

// Takes a byte count, so the text needs no terminator. There is no kerning, and measuring also
// renders and caches glyphs not used before.
int font_text_width(FontFace* face, const char* text, int length) {
  int w = 0;
  for (int i = 0; i < length; i++) w += font_glyph(face, uint8_t(text[i])).advance;
  return w;
}

const char* font_family(FontFace* face) { return face->family.c_str(); }

int font_add_file(const char* path) {
  FT_Library lib = library();
  if (!lib || !path) return 0;
  FT_Face ft = nullptr;
  // A face index of -1 opens the file only to read how many faces it holds.
  if (FT_New_Face(lib, path, -1, &ft) != 0) return 0;
  int n = int(ft->num_faces);
  FT_Done_Face(ft);
  if (n <= 0 || !FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path))) return 0;
  // The faces themselves are kept, because callers may still hold pointers to them.
  fs().logical.clear();  // new faces may now match names that fell back
  return n;
}

// Faces are closed before the library they belong to. The next font_open starts FreeType afresh.
void font_shutdown() {
  FontState& s = fs();
  s.logical.clear();
  for (auto& kv : s.faces)
    if (kv.second->ft) FT_Done_Face(kv.second->ft);
  s.faces.clear();
  if (s.lib) FT_Done_FreeType(s.lib);
  s.lib = nullptr;
}
