// The digital types' symbols in both styles: every one reads as a symbol
// file, and the DIN style keeps the distinctive style's terminals in every
// rotation, its picture sizes and its overlays, so that a circuit wired in
// one style stays wired in the other.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/circuit/part_kinds.h"
#include "app/circuit/part_pictures.h"
#include "gprim/draw/bitmap.h"
#include "tools/digsyms/digsyms.h"

namespace {

struct ReadSymbol {
  bool ok = false;
  int terms = 0;
  std::vector<TermEntry> points;  // every rotation's, in order
  std::vector<Rect> sizes;  // the rotations' pictures, then the overlays'
  int overlays = 0;
};

ReadSymbol read_symbol(const std::vector<uint8_t>& bytes) {
  ReadSymbol out;
  FILE* f = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  if (!f) return out;
  PartKind kind{};
  out.ok = read_part_icons(f, &kind) == PA_OK;
  if (out.ok) {
    out.terms = kind.term_count;
    for (int r = 0; r < 4; ++r) {
      Rect size{};
      if (kind.bitmaps[r]) b_rect(kind.bitmaps[r], &size);
      out.sizes.push_back(size);
      for (int t = 0; t < kind.term_count; ++t) out.points.push_back(kind.terms[r][t]);
    }
    while (ftell(f) < long(bytes.size())) {
      Bitmap* b = b_load(f);
      if (!b) break;
      Rect size{};
      out.sizes.push_back(*b_rect(b, &size));
      b_free(b);
      ++out.overlays;
    }
    out.ok = ftell(f) == long(bytes.size());  // nothing left unread
  }
  free_part_icons(&kind);
  fclose(f);
  return out;
}

TEST(DigitalSymbols, BothStylesReadAndAgree) {
  const std::vector<DigitalSymbol> plain = digital_symbols(false), din = digital_symbols(true);
  ASSERT_EQ(plain.size(), din.size());
  ASSERT_EQ(plain.size(), 32u + 10u);
  for (size_t i = 0; i < plain.size(); ++i) {
    SCOPED_TRACE(plain[i].type);
    ASSERT_EQ(plain[i].type, din[i].type);
    const ReadSymbol a = read_symbol(plain[i].bytes), b = read_symbol(din[i].bytes);
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(a.terms, b.terms);
    ASSERT_EQ(a.points.size(), b.points.size());
    for (size_t k = 0; k < a.points.size(); ++k) {
      EXPECT_EQ(a.points[k].x, b.points[k].x) << k;
      EXPECT_EQ(a.points[k].y, b.points[k].y) << k;
      EXPECT_EQ(a.points[k].side, b.points[k].side) << k;
    }
    ASSERT_EQ(a.sizes.size(), b.sizes.size());
    for (size_t k = 0; k < a.sizes.size(); ++k) {
      EXPECT_EQ(a.sizes[k].w, b.sizes[k].w) << k;
      EXPECT_EQ(a.sizes[k].h, b.sizes[k].h) << k;
    }
    EXPECT_EQ(a.overlays, b.overlays);
  }
}

TEST(DigitalSymbols, StylesDifferWhereTheShapesDo) {
  const std::vector<DigitalSymbol> plain = digital_symbols(false), din = digital_symbols(true);
  for (size_t i = 0; i < plain.size(); ++i) {
    const std::string& t = plain[i].type;
    const bool box = t == "HA" || t == "RS" || t == "JK3" || t == "D" || t == "Volt" ||
                     t == "Probe" || t == "Seg7" || t == "Seg7D";
    EXPECT_EQ(plain[i].bytes == din[i].bytes, box) << t;
  }
}

}  // namespace
