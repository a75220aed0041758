// The editor's text buffer: sizing in 32-byte steps, replacement, the
// 0x8000-byte limit and the consistency checks.
#include "gprim/text/xblock.h"

#include <gtest/gtest.h>

#include <string>

#include "gprim/core/memory.h"
#include "heap_env.h"
#include "internal_error_check.h"

namespace {

// Checks the text buffer through its own calls. BlockPtr makes a block from a C string and frees
// it when the scope ends, so a test that stops early at an ASSERT leaks nothing. The tests compare
// the length, the content and the allocated size that mem_block_size reports, and pair an edit
// that is accepted with one that is refused near the limit. text() reads by length rather than up
// to the terminator.
struct BlockPtr {
  XBlock* block;
  explicit BlockPtr(const char* text) : block(xblock_create(text)) {}
  ~BlockPtr() { xblock_free(block); }
  std::string text() const { return std::string(block->data, block->length); }
};

TEST(XBlock, CapacityGrowsInStepsOf32) {
  // The capacity has to hold the text and its terminating NUL, rounded up to 32: length 31 needs
  // 32 bytes and fits one step, length 32 needs 33 and takes 64.
  struct Case {
    int length;
    unsigned capacity;
  } cases[] = {{0, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 96}};
  for (const Case& c : cases) {
    std::string text(c.length, 'a');
    BlockPtr b(text.c_str());
    ASSERT_NE(b.block, nullptr);
    EXPECT_EQ(b.block->length, c.length);
    EXPECT_GE(mem_block_size(b.block->data), c.capacity) << c.length;
    // The reported size may lie up to 7 bytes above the step, so the check takes a range instead
    // of one value.
    EXPECT_LT(mem_block_size(b.block->data), c.capacity + 8) << c.length;
  }
}

TEST(XBlock, ReplaceInsertsDeletesAndShrinks) {
  BlockPtr b("hello world");
  ASSERT_EQ(xblock_replace(b.block, {5, 11}, ", there"), 1);
  EXPECT_EQ(b.text(), "hello, there");
  ASSERT_EQ(xblock_replace(b.block, {0, 0}, std::string(40, 'x').c_str()), 1);
  // 12 + 40 characters; with the NUL that is 53 bytes, hence a block of 64.
  EXPECT_EQ(b.block->length, 52);
  EXPECT_GE(mem_block_size(b.block->data), 64u);
  ASSERT_EQ(xblock_replace(b.block, {0, 40}, ""), 1);
  EXPECT_EQ(b.text(), "hello, there");
  // Back at 12 characters the block must really have shrunk to one step of 32, not just kept its
  // 64 bytes with a shorter length.
  EXPECT_LT(mem_block_size(b.block->data), 40u);
  EXPECT_EQ(b.block->data[b.block->length], '\0');
  XRange whole;
  xblock_whole(b.block, &whole);
  EXPECT_EQ(whole.start, 0);
  EXPECT_EQ(whole.end, 12);
}

TEST(XBlock, LineLengthAndChar) {
  BlockPtr b("ab\ncde\n\nf");
  struct Case {
    // The length counts from the offset itself to the next line feed, not from the start of the
    // line: offset 1 leaves just "b". Offset 7 is the empty line between two feeds, and 9 is the
    // end of the text.
    int offset, length;
  } cases[] = {{0, 2}, {1, 1}, {3, 3}, {7, 0}, {8, 1}, {9, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(xblock_line_length(b.block, c.offset), c.length) << c.offset;
  EXPECT_EQ(xblock_char(b.block, 4), 'd');
}

TEST(XBlock, ReplacementNeedingA0x8000BlockIsRefusedWhole) {
  const int longest = XBLOCK_LIMIT - XBLOCK_STEP - 1;  // its block is 0x7FE0 bytes
  std::string text(longest - 10, 'a');
  BlockPtr b(text.c_str());
  ASSERT_NE(b.block, nullptr);
  EXPECT_EQ(xblock_replace(b.block, {0, 0}, std::string(10, 'b').c_str()), 1);
  EXPECT_EQ(b.block->length, longest);
  const std::string before = b.text();
  EXPECT_EQ(xblock_replace(b.block, {5, 5}, "c"), 0);
  // What counts is the resulting length: swapping one character for two grows a full block by one
  // and is refused, while one for one below still goes in.
  EXPECT_EQ(xblock_replace(b.block, {0, 1}, "cc"), 0);
  EXPECT_EQ(b.text(), before);
  EXPECT_EQ(xblock_replace(b.block, {0, 1}, "c"), 1);
  EXPECT_EQ(xblock_create(std::string(XBLOCK_LIMIT, 'a').c_str()), nullptr);
}

TEST(XBlock, ConsistencyChecks) {
  BlockPtr b("abc");
  expect_internal_error([] { xblock_create(nullptr); }, "xblock");
  // A range whose start lies after its end is reported by the range check; {0, 9} is well ordered
  // but runs past the 3 characters, so the block's check reports it.
  expect_internal_error([&] { xblock_replace(b.block, {2, 1}, "x"); }, "xrange");
  expect_internal_error([&] { xblock_replace(b.block, {0, 9}, "x"); }, "xblock");
  EXPECT_EQ(b.text(), "abc");
}

}  // namespace
