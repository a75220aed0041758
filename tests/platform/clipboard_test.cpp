// The clipboard on the headless backend: formats in and out, ownership of
// the data (replaced and emptied handles are freed), refusals, and another
// program's text through the harness.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "platform/gdi_objects.h"
#include "platform/global_memory.h"
#include "platform/harness/harness_clipboard.h"
#include "platform/user_clipboard.h"

namespace {

// Puts blocks and bitmaps on the clipboard and then checks the handles, the order of formats, the
// text and what has been freed. The clipboard owns a handle from the moment SetClipboardData
// accepts it, so tests free only handles it refused. Text is built one byte longer than the string
// in zero-filled memory, which supplies the terminator. The reading helper opens and closes the
// clipboard itself, so it is called after a test has closed its own session. Clipboard state
// outlives a test, so the fixture resets it before and after.
HGLOBAL text_block(const char* text) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, strlen(text) + 1);
  std::memcpy(GlobalLock(mem), text, strlen(text));
  GlobalUnlock(mem);
  return mem;
}

// The string is copied while the block is locked and the clipboard open, as the block stays the
// clipboard's. The two markers keep a failed open and absent text apart from text that is empty.
std::string clipboard_text() {
  std::string out = "<none>";
  if (!OpenClipboard(nullptr)) return "<not open>";
  if (HGLOBAL mem = GetClipboardData(CF_TEXT)) {
    out = static_cast<const char*>(GlobalLock(mem));
    GlobalUnlock(mem);
  }
  CloseClipboard();
  return out;
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { harness_clipboard_reset(); }
  void TearDown() override { harness_clipboard_reset(); }
};

TEST_F(ClipboardTest, FormatsPutAreGivenBackAndMissingOnesAreNull) {
  UINT objects = RegisterClipboardFormatA("VYR");
  EXPECT_GE(objects, 0xC000u);
  // Names are compared without regard to case, so both spellings share one number.
  EXPECT_EQ(RegisterClipboardFormatA("vyr"), objects);
  EXPECT_NE(RegisterClipboardFormatA("Other"), objects);
  EXPECT_EQ(RegisterClipboardFormatA(""), 0u);

  HGLOBAL text = text_block("caf\xE9\r\nline");
  HBITMAP picture = CreateBitmap(8, 8, 1, 4, nullptr);
  HGLOBAL object = GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(SetClipboardData(objects, object), object);
  EXPECT_EQ(SetClipboardData(CF_BITMAP, picture), picture);
  EXPECT_EQ(SetClipboardData(CF_TEXT, text), text);
  EXPECT_EQ(GetClipboardData(objects), object);
  EXPECT_EQ(GetClipboardData(CF_BITMAP), picture);
  EXPECT_EQ(GetClipboardData(RegisterClipboardFormatA("Other")), nullptr);
  EXPECT_EQ(GetClipboardData(8), nullptr);  // a standard format nobody put
  // Enumeration starts from 0 and goes on from the format last returned. Formats come back in the
  // order they were put, and 0 ends the list.
  UINT order[4] = {EnumClipboardFormats(0), 0, 0, 0};
  for (int i = 1; i < 4; ++i) order[i] = EnumClipboardFormats(order[i - 1]);
  EXPECT_EQ(order[0], objects);
  EXPECT_EQ(order[1], UINT(CF_BITMAP));
  EXPECT_EQ(order[2], UINT(CF_TEXT));
  EXPECT_EQ(order[3], 0u);
  EXPECT_TRUE(CloseClipboard());

  EXPECT_EQ(clipboard_text(), "caf\xE9\r\nline");
  EXPECT_TRUE(IsClipboardFormatAvailable(objects));
  EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormatA("Other")));
  EXPECT_EQ(CountClipboardFormats(), 3);
}

TEST_F(ClipboardTest, DataBelongsToTheClipboardAndIsFreedWhenReplaced) {
  HGLOBAL first = text_block("one");
  HGLOBAL second = text_block("two");
  HBITMAP picture = CreateBitmap(4, 4, 1, 4, nullptr);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, first);
  SetClipboardData(CF_BITMAP, picture);
  SetClipboardData(CF_TEXT, second);
  // A size of 0 stands for a handle that no longer names a block. The first block is freed at
  // once, while the clipboard is still open.
  EXPECT_EQ(GlobalSize(first), 0u) << "the replaced text block is freed";
  EXPECT_EQ(GetClipboardData(CF_TEXT), second);
  EmptyClipboard();
  EXPECT_EQ(GlobalSize(second), 0u);
  EXPECT_EQ(GetObjectType(picture), 0u) << "the bitmap is deleted on emptying";
  EXPECT_EQ(EnumClipboardFormats(0), 0u);
  CloseClipboard();
}

TEST_F(ClipboardTest, RefusesUseWhileClosedAndWrongHandles) {
  HGLOBAL text = text_block("x");
  // A refused handle stays with the caller. The same block is tried again below and is freed at
  // the end of the test.
  EXPECT_EQ(SetClipboardData(CF_TEXT, text), nullptr);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_FALSE(CloseClipboard());

  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(SetClipboardData(CF_BITMAP, text), nullptr) << "a global block is no bitmap";
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
  EXPECT_EQ(SetClipboardData(0xC123, text), nullptr) << "a format never registered";
  // Only the address of this local is used: it is a non-null pointer that GlobalAlloc never
  // returned.
  int stale;
  EXPECT_EQ(SetClipboardData(CF_TEXT, &stale), nullptr);
  EXPECT_TRUE(CloseClipboard());
  GlobalFree(text);
}

TEST_F(ClipboardTest, AnotherProgramsTextReplacesEverything) {
  UINT objects = RegisterClipboardFormatA("VYR");
  HBITMAP picture = CreateBitmap(4, 4, 1, 4, nullptr);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(objects, GlobalAlloc(GMEM_MOVEABLE, 4));
  SetClipboardData(CF_BITMAP, picture);
  CloseClipboard();
  ASSERT_TRUE(IsClipboardFormatAvailable(objects));

  // The other program offers text only, yet the private format and the bitmap must go too, and the
  // bitmap is deleted just as on emptying.
  harness_clipboard_other_program_puts("from elsewhere \x80");
  EXPECT_FALSE(IsClipboardFormatAvailable(objects));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(GetObjectType(picture), 0u);
  EXPECT_EQ(clipboard_text(), "from elsewhere \x80");
  EXPECT_EQ(GetClipboardOwner(), nullptr);
}

}  // namespace
