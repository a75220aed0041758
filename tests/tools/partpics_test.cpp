// The part-picture compiler: the delivered source compiles; broken sources
// are refused with the line at fault.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tools/partpics/partpics.h"

namespace {

// Compiles picture sources for the parts and reads the output by byte offset. One test takes the
// delivered source, one builds a full set of kinds from a single pattern to check the turned
// picture and terminals, and one goes through refusals with their exact message. partpics_compile
// returns 1 or 0 and accepts a source only when all its kinds are there, which is why the pattern
// has to be repeated.
std::string delivered() {
  std::ifstream in(std::string(VYR_SOURCE_DIR) + "/data/parts/wvyra.pa.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PartPics, TheDeliveredSourceCompiles) {
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_EQ(partpics_compile(delivered(), &out, &error), 1) << error;
  // Kind 0 starts with a 2-colour picture header of a non-zero size.
  ASSERT_GT(out.size(), 10u);
  EXPECT_EQ(out[0] | (out[1] << 8), 0);
  EXPECT_GT(out[4] | (out[5] << 8), 0);
}

TEST(PartPics, AQuarterTurnMovesTerminalsAndSides) {
  std::string one =
      "kind 0 x\nrotations 0 1\nterminal 0 1 left\nterminal 2 0 bottom\npicture\n###\n#..\nend\n";
  std::string src;
  for (int k = 0; k < PARTPICS_KINDS; k++) {
    std::string e = one;
    // Character 5 is the digit after "kind ". Replacing it with a longer number such as 12 makes
    // the text grow, so two-digit kinds fit as well.
    e.replace(5, 1, std::to_string(k));
    src += e;
  }
  std::vector<uint8_t> out;
  std::string error;
  ASSERT_EQ(partpics_compile(src, &out, &error), 1) << error;
  // Rotation 0: 3 x 2, 2 rows of 1 byte. Rotation 1: 2 x 3. Rotations 2, 3: none.
  size_t pos = 0;
  // Checks one header and steps over its picture. The widths here are at most 3, so a row is one
  // byte; a picture of size 0 x 0 is a bare 10-byte header.
  auto header = [&](int w, int h) {
    EXPECT_EQ(out[pos + 4], w);
    EXPECT_EQ(out[pos + 6], h);
    pos += 10 + size_t(w && h ? h : 0);
  };
  header(3, 2);
  EXPECT_EQ(out[pos - 2], 0x80);  // bottom row "#.."
  EXPECT_EQ(out[pos - 1], 0xE0);  // top row "###"
  header(2, 3);
  header(0, 0);
  header(0, 0);
  // Four more pictures of the same sizes come before the terminals; only their sizes are checked.
  for (auto [w, h] : {std::pair{3, 2}, {2, 3}, {0, 0}, {0, 0}}) header(w, h);
  ASSERT_EQ(out[pos], 2);
  pos++;
  // Rotation 0 as written; rotation 1: (x, y) -> (H - 1 - y, x), left -> bottom, bottom -> right.
  std::vector<uint8_t> r0 = {0, 1, 4, 2, 0, 8}, r1 = {0, 0, 8, 1, 2, 1};
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + long(pos), out.begin() + long(pos + 6)), r0);
  EXPECT_EQ(std::vector<uint8_t>(out.begin() + long(pos + 6), out.begin() + long(pos + 12)), r1);
}

TEST(PartPics, BrokenSourcesNameTheirLine) {
  struct {
    const char* src;
    const char* error;
  } cases[] = {
      {"kind 1 x\n", "line 1: kinds must come in order from 0"},
      {"picture\n", "line 1: 'picture' outside a kind"},
      {"kind 0 x\nterminal 1 2 up\n", "line 2: unknown side 'up'"},
      {"kind 0 x\nterminal 1\n", "line 2: terminal needs x, y and a side"},
      {"kind 0 x\nrotations 1 2\n", "line 2: rotation 0 is required"},
      {"kind 0 x\nrotations 0 4\n", "line 2: rotation out of range"},
      {"kind 0 x\npicture\n##\n#\nend\n", "line 4: picture rows of different lengths"},
      {"kind 0 x\npicture\n#x\nend\n", "line 3: picture holds other than '#' and '.'"},
      {"kind 0 x\nterminal 5 0 left\npicture\n##\nend\n",
       "line 5: a terminal lies outside the picture"},
      {"kind 0 x\npicture\n##\n", "line 3: the last kind is not finished"},
      {"kind 0 x\npicture\n##\nend\n", "line 4: expected 39 kinds"},
      {"kind 0 x\nbogus\n", "line 2: unknown word 'bogus'"},
  };
  for (auto& c : cases) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_EQ(partpics_compile(c.src, &out, &error), 0) << c.src;
    EXPECT_EQ(error, c.error) << c.src;
  }
}

}  // namespace
