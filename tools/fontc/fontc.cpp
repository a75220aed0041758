// Font compiler: text source to the program's own font file form.
#include "tools/fontc/fontc.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Removing the carriage return as well lets sources with CRLF line ends parse like the others.
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

bool fail(std::string* error, int line, const std::string& why) {
  if (error) *error = "line " + std::to_string(line) + ": " + why;
  return false;
}

// Base 0 lets the prefix choose the base, so 0x41 is 65. The whole word must be a number within lo
// to hi: "12a" stops before its end and is refused, and a value too large for long is clamped by
// strtol and then fails the range. *out changes only on success.
bool parse_number(const std::string& s, int lo, int hi, int* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 0);
  if (*end || v < lo || v > hi) return false;
  *out = int(v);
  return true;
}

// The unsigned cast keeps a quoted byte above 127 in the range 128 to 255. A space cannot be
// quoted, because the statement is split at blanks before it gets here; it is given as 32.
bool parse_code(const std::string& s, int* out) {
  if (s.size() == 3 && s[0] == '\'' && s[2] == '\'') {
    *out = static_cast<unsigned char>(s[1]);
    return true;
  }
  return parse_number(s, 0, 255, out);
}

void put16(std::vector<uint8_t>* out, int v) {
  out->push_back(uint8_t(v & 0xFF));
  out->push_back(uint8_t((v >> 8) & 0xFF));
}

}  // namespace

bool fontc_parse(const std::string& text, FontSource* out, std::string* error) {
  *out = FontSource{};
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  while (std::getline(in, raw)) {
    line++;
    std::string s = trim(raw);
    if (s.empty() || s[0] == '#') continue;
    std::istringstream words(s);
    std::string key, a, b, extra;
    words >> key >> a >> b >> extra;
    if (key == "height") {
      // A height of 0 stands for "not given yet", which is why the accepted range starts at 1.
      if (out->height) return fail(error, line, "height given twice");
      if (!b.empty() || !parse_number(a, 1, 255, &out->height))
        return fail(error, line, "bad height");
    } else if (key == "width") {
      // A width of 0 is a valid choice, so the field's default of -1 marks a missing statement.
      if (!b.empty() || !parse_number(a, 0, 255, &out->header_width))
        return fail(error, line, "bad width");
    } else if (key == "char") {
      if (!out->height) return fail(error, line, "char before height");
      FontGlyphSrc g;
      if (!parse_code(a, &g.code) || !extra.empty()) return fail(error, line, "bad character code");
      for (const FontGlyphSrc& o : out->glyphs)
        if (o.code == g.code)
          return fail(error, line, "character " + std::to_string(g.code) + " given twice");
      // An empty glyph keeps width 0 and no rows, and the line after it is read as a new
      // statement.
      if (b == "empty") {
        out->glyphs.push_back(g);
        continue;
      }
      if (!b.empty()) return fail(error, line, "unexpected '" + b + "'");
      // The rows are taken straight from the stream, without the comment test above, because a row
      // that begins with '#' is ink. The line counter stands still during the loop, so messages
      // add r + 1.
      for (int r = 0; r < out->height; r++) {
        if (!std::getline(in, raw)) return fail(error, line + r + 1, "the glyph ends early");
        std::string row = trim(raw);
        if (row.empty() || row.find_first_not_of(".#") != std::string::npos)
          return fail(error, line + r + 1, "a glyph row holds only '.' and '#'");
        // The first row sets the width that the other rows must match.
        if (r == 0) g.width = int(row.size());
        if (int(row.size()) != g.width)
          return fail(error, line + r + 1, "rows of one glyph differ in width");
        if (g.width > 255) return fail(error, line + r + 1, "a glyph is wider than 255");
        g.rows.push_back(row);
      }
      line += out->height;
      out->glyphs.push_back(g);
    } else {
      return fail(error, line, "unknown statement '" + key + "'");
    }
  }
  if (!out->height) return fail(error, line, "no height");
  if (out->glyphs.empty()) return fail(error, line, "no glyphs");
  // fontc_build takes the code range from the first and last glyph, so the order matters to it.
  std::sort(out->glyphs.begin(), out->glyphs.end(),
            [](const FontGlyphSrc& x, const FontGlyphSrc& y) { return x.code < y.code; });
  return true;
}

// The glyph list must be sorted and not empty, since both ends are read without a test.
bool fontc_build(const FontSource& font, std::vector<uint8_t>* out, std::string* error) {
  out->clear();
  int first = font.glyphs.front().code, last = font.glyphs.back().code;
  int n = last - first + 1;
  // One slot for every code in the range, null where the source has no glyph. Codes 65 and 67 give
  // three slots, the middle one null.
  std::vector<const FontGlyphSrc*> by_code(size_t(n), nullptr);
  for (const FontGlyphSrc& g : font.glyphs) by_code[size_t(g.code - first)] = &g;
  std::vector<int> offsets(size_t(n), 0), widths(size_t(n), 0);
  int strip_width = 0, sum = 0;
  for (int i = 0; i < n; i++) {
    const FontGlyphSrc* g = by_code[size_t(i)];
    // A code without a glyph has width 0 and shares its offset with the code that follows.
    offsets[size_t(i)] = strip_width;
    widths[size_t(i)] = g ? g->width : 0;
    strip_width += widths[size_t(i)];
    sum += widths[size_t(i)];
  }
  // Offsets and the strip width are stored as signed 16-bit words, which end at 32767.
  if (strip_width > 32767) {
    if (error) *error = "the glyph strip is wider than 32767 pixels";
    return false;
  }
  // Adding n / 2 rounds to the nearest, and codes without a glyph count in n. Widths 5, 0 and 6
  // give (11 + 1) / 3 = 4.
  int header_width = font.header_width >= 0 ? font.header_width : (sum + n / 2) / n;
  // A font whose glyphs are all empty still gets a strip one pixel wide.
  int sw = std::max(strip_width, 1);
  put16(out, header_width);
  put16(out, font.height);
  put16(out, first);
  put16(out, last);
  // The strip: kind 0 (2 colours), one plane, rows bottom first.
  put16(out, 0);
  put16(out, 0);
  put16(out, sw);
  put16(out, font.height);
  put16(out, 0);
  int row_bytes = (sw + 7) / 8;
  for (int y = 0; y < font.height; y++) {
    std::vector<uint8_t> row(size_t(row_bytes), 0);
    // Source rows run from the top and file rows from the bottom, so with height 8 the first row
    // written is source row 7.
    int src_row = font.height - 1 - y;
    for (int i = 0; i < n; i++) {
      const FontGlyphSrc* g = by_code[size_t(i)];
      if (!g) continue;
      for (int x = 0; x < g->width; x++)
        if (g->rows[size_t(src_row)][size_t(x)] == '#') {
          int px = offsets[size_t(i)] + x;
          // The leftmost pixel is the highest bit: pixel 10 falls in byte 1 with mask 0x80 >> 2 =
          // 0x20.
          row[size_t(px >> 3)] |= uint8_t(0x80 >> (px & 7));
        }
    }
    out->insert(out->end(), row.begin(), row.end());
  }
  for (int i = 0; i < n; i++) {
    put16(out, offsets[size_t(i)]);
    put16(out, 0);
    put16(out, widths[size_t(i)]);
    put16(out, 0);
    put16(out, 0);
    put16(out, 0);
  }
  return true;
}

bool fontc_compile_file(const std::string& source, const std::string& output, std::string* error) {
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    if (error) *error = source + ": cannot be read";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  FontSource font;
  std::vector<uint8_t> bytes;
  std::string why;
  if (!fontc_parse(text.str(), &font, &why) || !fontc_build(font, &bytes, &why)) {
    if (error) *error = source + ": " + why;
    return false;
  }
  // The bytes go to a temporary name first, so a failed write does not leave a partial file under
  // the output name.
  std::string tmp = output + ".$$$";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    if (error) *error = tmp + ": cannot be created";
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and the close result counts too, because buffered
  // bytes may fail to reach the disk only then.
  ok = std::fclose(f) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), output.c_str()) != 0) {
    std::remove(tmp.c_str());
    if (error) *error = output + ": cannot be written";
    return false;
  }
  return true;
}
