// Global memory handles and the memory status.
#include "platform/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(GlobalMemory, FixedBlockHandleIsItsAddress) {
  // GPTR asks for a fixed, zeroed block, so the handle can be used directly as a pointer.
  HGLOBAL h = GlobalAlloc(GPTR, 100);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_EQ(GlobalSize(h), 100u);
  auto* p = static_cast<unsigned char*>(h);
  for (int i = 0; i < 100; i++) EXPECT_EQ(p[i], 0);
  // A fixed block shrinks in place and grows only when it may move.
  EXPECT_EQ(GlobalReAlloc(h, 50, 0), h);
  EXPECT_EQ(GlobalSize(h), 50u);
  // Without GMEM_MOVEABLE the block may not change its address. The refusal must leave the old
  // block and its size of 50 intact.
  EXPECT_EQ(GlobalReAlloc(h, 5000, 0), nullptr);
  EXPECT_EQ(GlobalSize(h), 50u);
  std::memset(h, 7, 50);
  // From here on only the returned handle is used. Offsets 49 and 50 straddle the old end: the
  // last kept byte and the first zeroed one.
  HGLOBAL moved = GlobalReAlloc(h, 5000, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), 5000u);
  EXPECT_EQ(static_cast<unsigned char*>(moved)[49], 7);
  EXPECT_EQ(static_cast<unsigned char*>(moved)[50], 0);
  EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST(GlobalMemory, MoveableBlockIsLockedToReachItsBytes) {
  HGLOBAL h = GlobalAlloc(GHND, 64);
  ASSERT_NE(h, nullptr);
  void* p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, h);
  EXPECT_EQ(GlobalLock(h), p);
  // Two locks are held, so the first unlock reports that the block is still locked and the second
  // that it is not.
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));
  HGLOBAL same = GlobalReAlloc(h, 100000, GMEM_ZEROINIT);
  EXPECT_EQ(same, h);
  EXPECT_EQ(GlobalSize(h), 100000u);
  EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(h))[99999], 0);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, StaleHandlesAreRefused) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  ASSERT_EQ(GlobalFree(h), nullptr);
  int local = 0;
  // One handle has been freed and the other is a stack address that GlobalAlloc did not return.
  // GlobalFree signals failure by handing the handle back.
  for (HGLOBAL bad : {h, static_cast<HGLOBAL>(&local)}) {
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GlobalReAlloc(bad, 10, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalFree(bad), bad);
  }
}

TEST(GlobalMemory, StatusDescribesTheMachine) {
  MEMORYSTATUS ms{};
  GlobalMemoryStatus(&ms);
  // The structure went in zeroed, so the call itself has to fill in the length.
  EXPECT_EQ(ms.dwLength, sizeof(MEMORYSTATUS));
  EXPECT_GT(ms.dwTotalPhys, 0u);
  EXPECT_LE(ms.dwAvailPhys, ms.dwTotalPhys);
  EXPECT_LE(ms.dwMemoryLoad, 100u);
  EXPECT_GE(ms.dwTotalPageFile, ms.dwTotalPhys);
  EXPECT_GT(ms.dwTotalVirtual, 0u);
  GlobalMemoryStatus(nullptr);
}

}  // namespace
