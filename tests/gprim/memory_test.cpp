// The tagged allocator: sizes, placement strategies, deferred merging, the
// reserve, the out-of-memory handlers and the failure paths (arenas limited
// by the test hook).
#include "gprim/core/memory.h"

#include "gprim/core/asan.h"
#include "gprim/core/error.h"
#include "gprim/core/msgbox_hook.h"
#include "gprim/startup/stop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

std::string last_box;
int capture_box(const char* text, const char*, unsigned) {
  last_box = text;
  return 1;
}

namespace {
class Memory : public ::testing::Test {
 protected:
  void SetUp() override {
    mem_shutdown();
    mem_test_arena_limit(-1);
    mem_init();
    error_reset();
    msgbox_set_hook(capture_box);
    last_box.clear();
  }
  void TearDown() override {
    mem_set_level(0);
    mem_shutdown();
    mem_test_arena_limit(-1);
    msgbox_set_hook(nullptr);
    error_reset();
  }
  // Start again with the heap held to one arena.
  void one_arena() {
    mem_shutdown();
    mem_test_arena_limit(1);
    mem_init();
  }
};
}  // namespace

// Looks at whole blocks, the slack behind a request included (which the
// sanitizer build keeps poisoned for the caller).
#ifdef VYR_ASAN
__attribute__((no_sanitize_address))
#endif
bool all_zero(const void* p, unsigned n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (unsigned i = 0; i < n; i++) {
    if (b[i]) return false;
  }
  return true;
}

TEST_F(Memory, RequestSizesRoundToBlockSizes) {
  struct Case {
    unsigned request, block;
  } cases[] = {{0, 4},  {1, 4},   {3, 4},   {4, 4},     {5, 12},
               {6, 12}, {12, 12}, {13, 20}, {100, 100}, {101, 108}};
  for (const Case& c : cases) {
    void* p = mem_alloc(c.request, "test");
    ASSERT_NE(p, nullptr) << c.request;
    EXPECT_EQ(mem_block_size(p), c.block) << c.request;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << c.request;
    EXPECT_TRUE(all_zero(p, mem_block_size(p))) << c.request;
  }
}

TEST_F(Memory, ReusedBlockIsZeroFilled) {
  auto* p = static_cast<unsigned char*>(mem_alloc(40, "test"));
  std::memset(p, 0xAB, 40);
  mem_free(p);
  auto* q = static_cast<unsigned char*>(mem_alloc(40, "test"));
  EXPECT_EQ(q, p);
  EXPECT_TRUE(all_zero(q, 40));
}

TEST_F(Memory, ReallocKeepsBlockWhenSizeRoundsToIt) {
  void* p = mem_alloc(10, "test");
  EXPECT_EQ(Realloc(p, 9), p);
  EXPECT_EQ(Realloc(p, 12), p);
  std::memcpy(p, "abcdefghij", 10);
  char* q = static_cast<char*>(Realloc(p, 200));
  ASSERT_NE(q, nullptr);
  EXPECT_NE(static_cast<void*>(q), p);
  EXPECT_EQ(std::memcmp(q, "abcdefghij", 10), 0);
  EXPECT_TRUE(all_zero(q + 12, 188));
  char* r = static_cast<char*>(Realloc(q, 4));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(std::memcmp(r, "abcd", 4), 0);
  mem_free(r);
  void* fresh = Realloc(nullptr, 30);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(mem_block_size(fresh), 36u);
}

TEST_F(Memory, ReallocWithoutMemoryKeepsOldBlock) {
  one_arena();
  char* p = static_cast<char*>(mem_alloc(100, "test"));
  std::memcpy(p, "kept", 5);
  EXPECT_EQ(Realloc(p, MEM_MAX_BLOCK), nullptr);
  EXPECT_EQ(error_last(), MEM_ERR_NO_MEMORY);
  EXPECT_STREQ(p, "kept");
  mem_free(p);
}

TEST_F(Memory, LargestRequestTakesANewArenaAndLargerOnesFail) {
  EXPECT_EQ(mem_arena_count(), 1);
  void* p = mem_alloc(MEM_MAX_BLOCK, "big");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(mem_arena_count(), 2);
  EXPECT_EQ(mem_block_size(p), MEM_MAX_BLOCK);
  EXPECT_EQ(error_last(), 0);
  EXPECT_EQ(mem_alloc(MEM_MAX_BLOCK + 1, "too big"), nullptr);
  EXPECT_EQ(error_last(), MEM_ERR_NO_MEMORY);
  EXPECT_EQ(mem_alloc(0xFFFFFFFFu, "too big"), nullptr);
}

int handler_calls = 0;
int handler_size = 0;
void* handler_victim = nullptr;
int freeing_handler(int size) {
  handler_calls++;
  handler_size = size;
  if (!handler_victim) return 0;
  mem_free(handler_victim);
  handler_victim = nullptr;
  return 1;
}

TEST_F(Memory, TooLargeRequestAsksTheHandlersFirst) {
  handler_calls = 0;
  ASSERT_EQ(mem_add_handler(freeing_handler), 1);
  EXPECT_EQ(mem_alloc(70000, "too big"), nullptr);
  EXPECT_EQ(handler_calls, 1);
  EXPECT_EQ(handler_size, 70000);
  EXPECT_EQ(error_last(), MEM_ERR_NO_MEMORY);
}

// Fills every free byte of a one-arena heap; returns the blocks taken.
std::vector<void*> fill_heap() {
  std::vector<void*> taken;
  int old = mem_set_level(-1);
  for (unsigned size = 32768; size >= 4;) {
    void* p = mem_alloc(size, "fill");
    if (p) taken.push_back(p);
    else size /= 2;
  }
  mem_set_level(old);
  return taken;
}

TEST_F(Memory, FreedNeighboursStayApartUntilAnAllocationFails) {
  one_arena();
  void* a = mem_alloc(20000, "a");
  void* b = mem_alloc(20000, "b");
  ASSERT_NE(b, nullptr);
  std::vector<void*> rest = fill_heap();
  EXPECT_EQ(mem_free_block_count(), 0);
  mem_free(a);
  mem_free(b);
  EXPECT_EQ(mem_free_block_count(), 2);
  // Neither block alone holds 30,000 bytes; the two together do.
  void* joined = mem_alloc(30000, "joined");
  EXPECT_EQ(joined, a);
  EXPECT_EQ(error_last(), 0);
  EXPECT_EQ(mem_arena_count(), 1);
}

TEST_F(Memory, QuietLevelFailsWithoutErrorOrHandlers) {
  one_arena();
  handler_calls = 0;
  mem_add_handler(freeing_handler);
  std::vector<void*> all = fill_heap();
  int old = mem_set_level(-1);
  EXPECT_EQ(mem_alloc(100, "quiet"), nullptr);
  EXPECT_EQ(mem_set_level(old), -1);
  EXPECT_EQ(error_last(), 0);
  EXPECT_EQ(handler_calls, 0);
  EXPECT_EQ(mem_reserve_held(), 1);
}

TEST_F(Memory, HandlerThatFreesMemoryLetsTheAllocationSucceed) {
  one_arena();
  handler_calls = 0;
  mem_add_handler(freeing_handler);
  handler_victim = mem_alloc(5000, "victim");
  std::vector<void*> all = fill_heap();
  void* p = mem_alloc(4000, "after handler");
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(handler_calls, 1);
  EXPECT_EQ(handler_size, 4000);
  EXPECT_EQ(error_last(), 0);
}

int nested_calls = 0;
void* nested_result = reinterpret_cast<void*>(1);
int allocating_handler(int) {
  nested_calls++;
  nested_result = mem_alloc(1000, "inside handler");
  return 0;
}

TEST_F(Memory, HandlerThatAllocatesDoesNotRecurse) {
  one_arena();
  nested_calls = 0;
  mem_add_handler(allocating_handler);
  std::vector<void*> all = fill_heap();
  EXPECT_EQ(mem_alloc(1000, "outer"), nullptr);
  EXPECT_EQ(nested_calls, 1);
  EXPECT_EQ(nested_result, nullptr);
  EXPECT_EQ(error_last(), MEM_ERR_NO_MEMORY);
  // The chain is back in place for the next failure.
  EXPECT_EQ(mem_alloc(1000, "again"), nullptr);
  EXPECT_EQ(nested_calls, 2);
}

int first_calls = 0, second_calls = 0;
int first_handler(int) {
  first_calls++;
  return 0;
}
int second_handler(int size) {
  second_calls++;
  return freeing_handler(size);
}

TEST_F(Memory, HandlersRunNewestFirstAndStopAtTheFirstThatFreed) {
  one_arena();
  first_calls = second_calls = 0;
  mem_add_handler(first_handler);
  mem_add_handler(second_handler);
  handler_victim = mem_alloc(3000, "victim");
  std::vector<void*> all = fill_heap();
  EXPECT_NE(mem_alloc(2500, "needs the victim"), nullptr);
  EXPECT_EQ(second_calls, 1);
  EXPECT_EQ(first_calls, 0);
  // With nothing left to free both are asked, newest first, then it fails.
  EXPECT_EQ(mem_alloc(2500, "nothing left"), nullptr);
  EXPECT_EQ(second_calls, 2);
  EXPECT_EQ(first_calls, 1);
}

TEST_F(Memory, ReserveIsSpentAtRaisedLevelAndTakenBackLater) {
  one_arena();
  std::vector<void*> all = fill_heap();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(mem_reserve_held(), 1);
  EXPECT_EQ(mem_alloc(2000, "plain"), nullptr);
  error_reset();
  int old = mem_set_level(1);
  void* critical = mem_alloc(2000, "critical");
  EXPECT_NE(critical, nullptr);
  EXPECT_EQ(mem_reserve_held(), 0);
  // Back at level 0 nothing 3,072 bytes long is free: every allocation fails at once.
  mem_set_level(old);
  EXPECT_EQ(mem_reserve_held(), 0);
  EXPECT_EQ(mem_alloc(4, "small"), nullptr);
  EXPECT_EQ(error_last(), 0);
  // Once enough is free, lowering the level takes the reserve back.
  mem_free(critical);
  for (size_t i = 0; i < all.size() && i < 2; i++) mem_free(all[i]);
  mem_set_level(0);
  EXPECT_EQ(mem_reserve_held(), 1);
  EXPECT_NE(mem_alloc(4, "small"), nullptr);
}

TEST_F(Memory, StrategyNumbersAndTheStartingQuirk) {
  // Recorded 1 at start while strategy 0 is in force: selecting 1 changes nothing.
  EXPECT_EQ(set_alloc_strategy(1), 1);
  EXPECT_EQ(set_alloc_strategy(7), 1);
  EXPECT_EQ(set_alloc_strategy(-1), 1);
  EXPECT_EQ(set_alloc_strategy(3), 1);
  EXPECT_EQ(set_alloc_strategy(0), 3);
  // Registering a handler selects 2 for its node and then the number before.
  EXPECT_EQ(mem_add_handler(first_handler), 1);
  EXPECT_EQ(set_alloc_strategy(0), 0);
}

TEST_F(Memory, HandlerNodeComesFromTheTopOfTheHeap) {
  void* before = mem_alloc(8, "probe");
  mem_free(before);
  mem_add_handler(first_handler);
  // Strategy 2 gave the node the back of the arena's big block, so the
  // front of it is still where the next front-placed request goes.
  void* after = mem_alloc(8, "probe");
  EXPECT_EQ(after, before);
}

// Free blocks a (100 bytes), b (300) and c (200), separated by used blocks and
// followed by the arena's remaining block; the free list is c, b, a, rest.
namespace {
struct Layout {
  char *a, *b, *c;
};
}  // namespace
Layout make_layout() {
  Layout l;
  l.a = static_cast<char*>(mem_alloc(100, "a"));
  mem_alloc(100, "sep");
  l.b = static_cast<char*>(mem_alloc(300, "b"));
  mem_alloc(100, "sep");
  l.c = static_cast<char*>(mem_alloc(196, "c"));
  mem_alloc(100, "sep");
  mem_free(l.a);
  mem_free(l.b);
  mem_free(l.c);
  return l;
}

TEST_F(Memory, PlacementStrategies) {
  struct Case {
    int strategy;
    unsigned request;
    const char* expect;  // "a", "b", "c" front, "c-back", "top"
    unsigned block;
  } cases[] = {
      {0, 150, "c", 156},  // first that fits in list order, front part
      {0, 90, "c", 92},  // list order c, b, a: c fits first
      {1, 90, "a", 100},  // best fit: a, leftover 10, given whole
      {1, 250, "b", 252},  // best fit among b and the rest
      {1, 4, "a", 12},  // split blocks give at least 12 bytes
      {2, 150, "top", 0},  // highest address: the rest of the arena, back part
      {3, 150, "b", 156},  // lowest fitting address
      {4, 150, "c-back", 0},  // first that fits, back part
      {4, 190, "c", 196},  // leftover 6: whole
  };
  for (const Case& k : cases) {
    mem_shutdown();
    mem_init();
    // From the start: 0 is in force and 1 recorded, so select through 0.
    set_alloc_strategy(0);
    set_alloc_strategy(k.strategy);
    Layout l = make_layout();
    char* p = static_cast<char*>(mem_alloc(k.request, "probe"));
    ASSERT_NE(p, nullptr);
    std::string what = k.expect;
    SCOPED_TRACE(testing::Message() << "strategy " << k.strategy << " request " << k.request);
    if (what == "a") {
      EXPECT_EQ(p, l.a);
    }
    if (what == "b") {
      EXPECT_EQ(p, l.b);
    }
    if (what == "c") {
      EXPECT_EQ(p, l.c);
    }
    if (what == "c-back") {
      EXPECT_GT(p, l.c);
      EXPECT_EQ(p + mem_block_size(p), l.c + mem_block_size(l.c) + 4 + mem_block_size(p));
    }
    if (what == "top") {
      EXPECT_GT(p, l.c + 300);
    }
    if (k.block) {
      EXPECT_EQ(mem_block_size(p), k.block);
    }
    EXPECT_GE(mem_block_size(p), k.request);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
  }
}

TEST_F(Memory, FreeingABlockTwiceIsAnInternalError) {
  void* p = mem_alloc(16, "twice");
  mem_free(p);
  try {
    mem_free(p);
    FAIL() << "no internal error";
  } catch (const GbStop& stop) {
    EXPECT_NE(stop.status, 0);
  }
  EXPECT_NE(last_box.find("malloc."), std::string::npos) << last_box;
}

TEST_F(Memory, FreeingAPointerInsideABlockIsAnInternalError) {
  char* p = static_cast<char*>(mem_alloc(64, "inner"));
  EXPECT_THROW(mem_free(p + 16), GbStop);
  EXPECT_THROW(mem_free(p + 3), GbStop);
  mem_free(nullptr);
}

TEST_F(Memory, StartWithoutMemoryIsAnInternalError) {
  mem_shutdown();
  mem_test_arena_limit(0);
  EXPECT_THROW(mem_init(), GbStop);
  EXPECT_NE(last_box.find("memmgr."), std::string::npos) << last_box;
  mem_shutdown();
  mem_test_arena_limit(-1);
}

TEST_F(Memory, ArenasGrowWhileMemoryLasts) {
  mem_shutdown();
  mem_test_arena_limit(3);
  mem_init();
  std::vector<void*> blocks;
  while (void* p = mem_alloc(30000, "grow")) blocks.push_back(p);
  EXPECT_EQ(mem_arena_count(), 3);
  EXPECT_EQ(error_last(), MEM_ERR_NO_MEMORY);
  // Two 30,000-byte blocks fit each arena, the first one's beside the reserve.
  EXPECT_EQ(blocks.size(), 6u);
}

// ---- Placement against the plain walk of the free list ---------------------

struct FreeBlock {
  uintptr_t payload;
  unsigned size;
};

void collect_free(const void* payload, unsigned size, void* ctx) {
  static_cast<std::vector<FreeBlock>*>(ctx)->push_back(
      {reinterpret_cast<uintptr_t>(payload), size});
}

unsigned rounded(unsigned n) {
  return n < 4 ? 4 : n > MEM_MAX_BLOCK ? MEM_MAX_BLOCK + 2 : (n + 1) & ~1u;
}

// The block each strategy's walk of the list in list order chooses; -1: none fits.
int walk_choice(int strategy, const std::vector<FreeBlock>& list, unsigned a) {
  int best = -1;
  for (int i = 0; i < (int)list.size(); i++) {
    unsigned s = list[i].size;
    if (s < a) continue;
    if (strategy == 0 || strategy == 4) return i;
    if (strategy == 1) {
      if (best < 0 || s - a < list[best].size - a) {
        best = i;
        if (s - a <= 8) return best;
      }
    } else if (best < 0 || (strategy == 2 ? list[i].payload > list[best].payload
                                          : list[i].payload < list[best].payload)) {
      best = i;
    }
  }
  return best;
}

// The payload the chosen block gives: its own, or its back part.
uintptr_t given_payload(int strategy, const FreeBlock& b, unsigned a) {
  unsigned leftover = b.size - a;
  bool whole = leftover <= 20 || ((strategy == 0 || strategy == 1) && a < 12 && b.size < 40);
  if (whole || (strategy != 2 && strategy != 4)) return b.payload;
  uintptr_t header = b.payload - 4;
  return ((header + b.size - a - 4) & ~uintptr_t(7)) + 4 + 4;
}

TEST_F(Memory, PlacementChoosesWhatTheWalkOfTheFreeListChooses) {
  for (int strategy = 0; strategy <= 4; strategy++) {
    SCOPED_TRACE("strategy " + std::to_string(strategy));
    mem_shutdown();
    mem_test_arena_limit(4);
    mem_init();
    set_alloc_strategy(strategy == 0 ? 1 : 0);
    set_alloc_strategy(strategy);
    std::mt19937 random(12345u + (unsigned)strategy);
    std::vector<void*> live;
    int compared = 0;
    size_t longest = 0;
    for (int step = 0; step < 20000; step++) {
      // Phases that mostly allocate and phases that mostly free, so that the
      // list grows long and shrinks again.
      unsigned alloc_share = (step / 2000) % 2 ? 3 : 7;
      if (live.empty() || random() % 10 < alloc_share) {
        unsigned pick = random() % 100;
        unsigned n = pick < 60   ? random() % 64
                     : pick < 92 ? 64 + random() % 1000
                                 : 1000 + random() % 20000;
        std::vector<FreeBlock> list;
        mem_test_each_free(collect_free, &list);
        longest = std::max(longest, list.size());
        unsigned a = rounded(n);
        int choice = walk_choice(strategy, list, a);
        void* p = mem_alloc(n, "replay");
        error_reset();
        if (choice >= 0) {
          ASSERT_EQ(reinterpret_cast<uintptr_t>(p), given_payload(strategy, list[choice], a))
              << "step " << step;
          compared++;
        }
        if (p) live.push_back(p);
      } else {
        size_t i = random() % live.size();
        mem_free(live[i]);
        live[i] = live.back();
        live.pop_back();
      }
    }
    // The run must have met full arenas (merging passes), and long lists
    // (hundreds of blocks) as well as short ones.
    EXPECT_GT(compared, 5000);
    EXPECT_GT(longest, 200u);
    EXPECT_EQ(mem_arena_count(), 4);
    for (void* p : live) mem_free(p);
  }
}

#ifdef VYR_ASAN
// Each access lies just outside what the caller may touch: the slack behind
// a request, the next block's header, a freed block, the arena's header.
TEST_F(Memory, AccessOutsideABlockIsCaughtBySanitizer) {
  struct Case {
    const char* name;
    void (*access)();
  } cases[] = {
      {"one byte past a 10-byte request (slack)",
       [] { static_cast<volatile char*>(mem_alloc(10, "overrun"))[10] = 1; }},
      {"one byte past a 12-byte block (next header)",
       [] { static_cast<volatile char*>(mem_alloc(12, "overrun"))[12] = 1; }},
      {"the byte before a block (its header)",
       [] { static_cast<volatile char*>(mem_alloc(12, "overrun"))[-1] = 1; }},
      {"a read of a freed block",
       [] {
         auto* p = static_cast<volatile char*>(mem_alloc(40, "freed"));
         mem_free(const_cast<char*>(p));
         (void)p[8];
       }},
      {"past a block shrunk in place by Realloc",
       [] {
         auto* p = static_cast<volatile char*>(mem_alloc(12, "shrunk"));
         p = static_cast<volatile char*>(Realloc(const_cast<char*>(p), 9));
         p[9] = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.access(), "use-after-poison");
  }
}

TEST_F(Memory, EveryByteAskedForIsUsable) {
  for (unsigned n : {1u, 5u, 10u, 12u, 13u, 100u, 3000u}) {
    auto* p = static_cast<char*>(mem_alloc(n, "use"));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5A, n);
    auto* q = static_cast<char*>(Realloc(p, n + 50));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[n - 1], 0x5A);
    std::memset(q, 0, n + 50);
    mem_free(q);
  }
}
#endif

}  // namespace
