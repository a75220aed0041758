// The part terminal file: the delivered file holds every kind with its
// pictures and terminals; damaged files fail with their reason and leave no
// kind half-loaded.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/circuit/part_kinds.h"
#include "app/circuit/part_pictures.h"
#include "gprim/draw/bitmap.h"
#include "tests/app/parts_fixture.h"

namespace {

// Terminal counts the device builders expect of each kind.
constexpr int TERMINALS[39] = {2, 2, 2, 2, 2, 3, 2, 2, 1, 4, 2, 3, 2, 2, 5, 3, 2, 2, 2, 2,
                               5, 4, 3, 3, 3, 3, 4, 4, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 3};

std::vector<uint8_t> file_bytes() {
  std::ifstream in(built_part_file(), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Returns the reader's result. The loaded kinds, the status and the failed kind are global, so
// callers inspect them after this call.
int read_bytes(const std::vector<uint8_t>& bytes) {
  FILE* f = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::rewind(f);
  int ok = read_part_terminals(f);
  std::fclose(f);
  return ok;
}

// The offset of kind k's entry in the delivered file.
size_t entry_offset(const std::vector<uint8_t>& b, int k) {
  // An entry is eight pictures followed by a terminal count byte and, for each of four rotations,
  // three bytes per terminal. A picture has a 10-byte header with its width at offset 4 and height
  // at 6, low byte first, then rows padded to whole bytes: a width of 17 takes 3 bytes a row. A
  // picture with a zero side is its header alone. Two terminals make the tail 1 + 4 * 3 * 2 = 25
  // bytes.
  size_t pos = 0;
  for (int kind = 0; kind <= k; kind++) {
    if (kind == k) return pos;
    for (int i = 0; i < 8; i++) {
      int w = b[pos + 4] | (b[pos + 5] << 8), h = b[pos + 6] | (b[pos + 7] << 8);
      pos += 10 + (w > 0 && h > 0 ? size_t(h) * ((w + 7) / 8) : 0);
    }
    pos += 1 + 4 * 3 * b[pos];
  }
  return pos;
}

// These tests overwrite the global kind table, and load_test_parts reads the file once per
// program, so the table has to be reloaded here.
class PartFileTest : public PartsTest {
 protected:
  void TearDown() override {
    // Later tests find the delivered kinds again.
    FILE* f = std::fopen(built_part_file().c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(read_part_terminals(f));
    std::fclose(f);
    PartsTest::TearDown();
  }
};

TEST_F(PartFileTest, EveryKindHasItsPicturesTerminalsAndName) {
  for (int k = 0; k < BUILTIN_KIND_COUNT; k++) {
    const PartKind& kind = part_kinds[k];
    SCOPED_TRACE(k);
    ASSERT_NE(kind.bitmaps[0], nullptr);
    ASSERT_NE(kind.select_bitmaps[0], nullptr);
    EXPECT_EQ(kind.term_count, TERMINALS[k]);
    EXPECT_STREQ(kind.name, ("kind" + std::to_string(k)).c_str());
    for (int r = 0; r < 4; r++) {
      // The connector has a picture in rotation 0 alone.
      if (k == KIND_CONNECTOR && r > 0) {
        EXPECT_EQ(kind.bitmaps[r], nullptr);
        continue;
      }
      ASSERT_NE(kind.bitmaps[r], nullptr);
      ASSERT_NE(kind.terms[r], nullptr);
      // Every terminal lies on the picture's edge, on the side it faces.
      Bitmap* b = kind.bitmaps[r];
      for (int i = 0; i < kind.term_count; i++) {
        const TermEntry& t = kind.terms[r][i];
        // Loaded coordinates are 2 more than the pixel position: x = 2 is the first column, and in
        // a picture 16 wide the right edge is x = 17. The top side has the largest y, so y counts
        // upwards.
        int px = t.x - 2, py = t.y - 2;
        switch (t.side) {
          case SIDE_RIGHT: EXPECT_EQ(px, b->width - 1); break;
          case SIDE_LEFT: EXPECT_EQ(px, 0); break;
          case SIDE_TOP: EXPECT_EQ(py, b->height - 1); break;
          case SIDE_BOTTOM: EXPECT_EQ(py, 0); break;
          default: ADD_FAILURE() << "side " << int(t.side);
        }
      }
    }
  }
  // A quarter turn swaps the picture's sides.
  EXPECT_EQ(part_kinds[1].bitmaps[1]->width, part_kinds[1].bitmaps[0]->height);
}

// Loading adds 2 to the stored byte and wraps at 256, so 254 becomes 0.
TEST_F(PartFileTest, StoredCoordinatesAreMinusTwoModulo256) {
  std::vector<uint8_t> b = file_bytes();
  // Steps back from kind 1's entry over kind 0's 24 terminal bytes and its count byte. The check
  // below confirms that the offset landed on the count.
  size_t terms = entry_offset(b, 1) - 4 * 2 * 3 - 1;  // kind 0's count byte
  ASSERT_EQ(b[terms], 2);
  b[terms + 1] = 254;  // rotation 0, terminal 0, x
  ASSERT_TRUE(read_bytes(b));
  EXPECT_EQ(part_kinds[0].terms[0][0].x, 0);
}

TEST_F(PartFileTest, ALaterPictureOfZeroSizeIsNone) {
  // Kind 1's rotation-1 picture: replace it by a zero-size header.
  std::vector<uint8_t> b = file_bytes();
  size_t pos = entry_offset(b, 1);
  int w = b[pos + 4] | (b[pos + 5] << 8), h = b[pos + 6] | (b[pos + 7] << 8);
  size_t second = pos + 10 + size_t(h) * ((w + 7) / 8);
  int w2 = b[second + 4] | (b[second + 5] << 8), h2 = b[second + 6] | (b[second + 7] << 8);
  // The pixel rows go too, since a zero-size picture is followed directly by the next header. Left
  // in, they would be read as that header and shift everything behind them.
  b.erase(b.begin() + long(second + 10),
          b.begin() + long(second + 10 + size_t(h2) * ((w2 + 7) / 8)));
  // A zero width is enough; the height keeps its old value.
  b[second + 4] = b[second + 5] = 0;
  ASSERT_TRUE(read_bytes(b));
  EXPECT_NE(part_kinds[1].bitmaps[0], nullptr);
  EXPECT_EQ(part_kinds[1].bitmaps[1], nullptr);
  EXPECT_NE(part_kinds[1].bitmaps[2], nullptr);
  EXPECT_NE(part_kinds[2].bitmaps[0], nullptr);
}

// One way to spoil a fresh copy of the file, with the status and the kind number the reader must
// report for it.
struct Damage {
  const char* what;
  void (*change)(std::vector<uint8_t>& b);
  PartFileStatus status;
  int kind;
};

// The expected kind is the entry being read when the fault is met. A terminal's side is its last
// byte, so the byte before kind 9's entry is a side of kind 8. The huge picture's bytes 0xFF and
// 0x7F make a width of 32767.
const Damage DAMAGES[] = {
    {"empty file", [](std::vector<uint8_t>& b) { b.clear(); }, PA_TRUNCATED, 0},
    {"cut inside kind 5", [](std::vector<uint8_t>& b) { b.resize(entry_offset(b, 5) + 30); },
     PA_TRUNCATED, 5},
    {"cut before the last terminal", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); },
     PA_TRUNCATED, 38},
    {"first picture of zero size",
     [](std::vector<uint8_t>& b) {
       size_t p = entry_offset(b, 3);
       b[p + 4] = b[p + 5] = 0;
     },
     PA_BAD_PICTURE, 3},
    {"picture of an unknown kind",
     [](std::vector<uint8_t>& b) {
       size_t p = entry_offset(b, 7);
       b[p] = 5;
     },
     PA_BAD_PICTURE, 7},
    {"huge picture",
     [](std::vector<uint8_t>& b) {
       size_t p = entry_offset(b, 2);
       b[p + 4] = 0xFF;
       b[p + 5] = 0x7F;
     },
     PA_PICTURE_TOO_LARGE, 2},
    {"unknown side", [](std::vector<uint8_t>& b) { b[entry_offset(b, 9) - 1] = 3; }, PA_BAD_SIDE,
     8},
};

// Kinds read before the fault must be emptied as well: a file cut in kind 38 leaves kinds 0 to 37
// without pictures or terminals.
TEST_F(PartFileTest, DamagedFilesFailWithTheirReasonAndLeaveNoKindLoaded) {
  for (const Damage& d : DAMAGES) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> b = file_bytes();
    d.change(b);
    EXPECT_FALSE(read_bytes(b));
    EXPECT_EQ(part_terminals_status(), d.status) << part_file_status_text(part_terminals_status());
    EXPECT_EQ(part_terminals_failed_kind(), d.kind);
    for (int k = 0; k < BUILTIN_KIND_COUNT; k++) {
      EXPECT_EQ(part_kinds[k].bitmaps[0], nullptr);
      EXPECT_EQ(part_kinds[k].terms[0], nullptr);
      EXPECT_EQ(part_kinds[k].term_count, 0);
    }
  }
}

TEST_F(PartFileTest, AMissingFileIsNotFound) {
  char dir[] = "/tmp/c2paXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // In an empty working directory the lookup by plain file name finds nothing, until the test
  // writes the file there.
  ASSERT_EQ(chdir(dir), 0);
  // Nor through the data directory the test programs are given.
  std::string data = getenv("VYR_DATA") ? getenv("VYR_DATA") : "";
  // The value was copied into a string first, because the pointer from getenv need not survive
  // this call.
  unsetenv("VYR_DATA");
  EXPECT_FALSE(load_part_terminals());
  EXPECT_EQ(part_terminals_status(), PA_NOT_FOUND);
  // The file beside the program is found through the disk fallback.
  std::vector<uint8_t> b = file_bytes();
  FILE* f = std::fopen(PART_TERMINAL_FILE, "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
  EXPECT_TRUE(load_part_terminals());
  std::remove(PART_TERMINAL_FILE);
  if (!data.empty()) setenv("VYR_DATA", data.c_str(), 1);
  // The file is already removed and the directory is left before rmdir, which takes only an empty
  // directory. Later tests also need the old working directory.
  ASSERT_EQ(chdir(old), 0);
  rmdir(dir);
}

}  // namespace
