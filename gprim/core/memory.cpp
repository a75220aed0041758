// The tagged memory allocator. Arenas of 65,535 bytes come from global memory
// and stay until shutdown; blocks are placed by the strategy in force, freed
// blocks are pushed on the free list and merged only when an allocation fails
// or the reserve is to be taken back.
//
// Header words: bits 0..15 the payload size (even, bit 0 = in use), bits
// 16..31 the number of the arena the block lies in, so that a free needs no
// search. Free-list links: arena number << 16 | offset of the block's header
// (0 = end; no header lies at offset 0).
#include "gprim/core/memory.h"

#include "gprim/core/asan.h"
#include "gprim/core/error.h"
#include "gprim/core/free_index.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/object.h"
#include "platform/global_memory.h"

#include <cstdint>
#include <cstring>
#include <vector>

#ifdef VYR_ASAN
#include <sanitizer/asan_interface.h>
// Arena headers, block headers, free payloads and the slack behind what a
// caller asked for are poisoned, so that the sanitizer build sees a read or
// write past a block's end or into a freed block; the allocator reads its
// own words unchecked.
#define HEAP_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define HEAP_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#define HEAP_WORD_ACCESS __attribute__((no_sanitize_address))
#else
#define HEAP_POISON(p, n) ((void)(p), (void)(n))
#define HEAP_UNPOISON(p, n) ((void)(p), (void)(n))
#define HEAP_WORD_ACCESS
#endif

namespace {

constexpr const char* MOD_MALLOC = "malloc";
constexpr const char* MOD_MEMMGR = "memmgr";

constexpr uint32_t USABLE_SIZE = MEM_ARENA_SIZE - MEM_ARENA_HEADER;  // 65,523
constexpr uint32_t FIRST_BLOCK = MEM_ARENA_HEADER;  // header offset 12
constexpr uint32_t BLOCKS_END = FIRST_BLOCK + 4 + MEM_MAX_BLOCK;  // 65,534
constexpr uint32_t IN_USE = 1;
constexpr uint32_t MAX_ARENAS = 0xFFFF;
constexpr unsigned WHOLE_LEFTOVER = 20;

struct ArenaSlot {
  HGLOBAL handle;
  uint8_t* base;
};

struct HandlerNode : ListNode {
  int (*fn)(int size);
};

// Index = arena number. Made on first use (allocations may come from other
// modules' static set-up) and never destroyed (blocks may be freed at exit).
std::vector<ArenaSlot>& arena_table() {
  static auto* table = new std::vector<ArenaSlot>;
  return *table;
}
uint32_t arena_head = 0;  // newest arena number + 1; 0 = none
uint32_t free_head = 0;
// The free-list index (gprim/core/free_index.h) is kept only while the list
// is long: a short list is walked faster than the index is kept up.
constexpr int INDEX_FROM = 64;  // blocks on the list at which the index is built
constexpr int INDEX_UNTIL = 16;  // and below which it is dropped again
int free_count = 0;
bool indexed = false;
bool compacted = true;
int placement = 0;
int recorded_strategy = 1;
int level = 0;
void* reserve = nullptr;
bool reserve_spent = false;
bool started = false;
int arena_limit = -1;
HandlerNode* handlers = nullptr;
int (*oom_callback)(int) = nullptr;

HEAP_WORD_ACCESS uint32_t rd32(const uint8_t* p) { return *reinterpret_cast<const uint32_t*>(p); }
HEAP_WORD_ACCESS void wr32(uint8_t* p, uint32_t v) { *reinterpret_cast<uint32_t*>(p) = v; }

uint8_t* at(uint32_t link) { return arena_table()[(link >> 16)].base + (link & 0xFFFF); }
uint32_t block_size(uint32_t link) { return rd32(at(link)) & 0xFFFE; }
uint32_t next_free(uint32_t link) { return rd32(at(link) + 4); }
void set_next_free(uint32_t link, uint32_t next) { wr32(at(link) + 4, next); }
void set_header(uint32_t link, uint32_t size, uint32_t in_use) {
  wr32(at(link), (link & 0xFFFF0000u) | size | in_use);
}
// Link `prev` (0 = the list head) now points at `next`.
void relink(uint32_t prev, uint32_t next) {
  if (prev) set_next_free(prev, next);
  else free_head = next;
}

// Sizes: below 4 bytes 4, else the next even number.
uint32_t round_request(unsigned size) {
  if (size < 4) return 4;
  if (size > MEM_MAX_BLOCK) return MEM_MAX_BLOCK + 2;  // fits nowhere
  return (size + 1) & ~1u;
}
// A split-off block keeps the next header at an offset of 4 modulo 8.
uint32_t granule(uint32_t n) { return ((n + 4 + 7) & ~7u) - 4; }

uint8_t* payload(uint32_t link) { return at(link) + 4; }

struct Choice {
  uint32_t prev = 0;
  uint32_t link = 0;
};

bool whole_block(int strategy, uint32_t s, uint32_t a) {
  uint32_t leftover = s - a;
  if (leftover <= WHOLE_LEFTOVER) return true;
  return (strategy == 0 || strategy == 1) && a < 12 && s < 40;
}

uintptr_t addr_of(uint32_t link) { return reinterpret_cast<uintptr_t>(at(link)); }

// The block the strategy chooses: the first that fits (0, 4), the best fit
// stopping at a leftover of 8 or less (1), the fitting block at the highest
// (2) or lowest (3) address, by walking the free list.
Choice walk_choose(int strategy, uint32_t a) {
  Choice best;
  uint32_t best_leftover = 0;
  uintptr_t best_addr = 0;
  uint32_t prev = 0;
  for (uint32_t cur = free_head; cur; prev = cur, cur = next_free(cur)) {
    uint32_t s = block_size(cur);
    if (s < a) continue;
    switch (strategy) {
      case 0:
      case 4: return Choice{prev, cur};
      case 1: {
        uint32_t leftover = s - a;
        if (!best.link || leftover < best_leftover) {
          best = Choice{prev, cur};
          best_leftover = leftover;
          if (leftover <= 8) return best;
        }
        break;
      }
      case 2:
      case 3: {
        uintptr_t addr = addr_of(cur);
        if (!best.link || (strategy == 2 ? addr > best_addr : addr < best_addr)) {
          best = Choice{prev, cur};
          best_addr = addr;
        }
        break;
      }
    }
  }
  return best;
}

void index_build() {
  fx_clear();
  for (uint32_t cur = free_head; cur; cur = next_free(cur))
    fx_push_back(cur, block_size(cur), addr_of(cur));
  indexed = true;
}

void index_drop() {
  fx_clear();
  indexed = false;
}

// The list has gained or lost a block: the index follows its length.
void count_free(int delta) {
  free_count += delta;
  if (!indexed && free_count >= INDEX_FROM) index_build();
  else if (indexed && free_count < INDEX_UNTIL) index_drop();
}

// The same choice as the walk, through the index while there is one.
Choice choose(int strategy, uint32_t a) {
  if (!indexed) return walk_choose(strategy, a);
  uint32_t link = 0;
  switch (strategy) {
    case 0:
    case 4: link = fx_first_fit(a); break;
    case 1: link = fx_best_fit(a); break;
    case 2: link = fx_highest_fit(a); break;
    case 3: link = fx_lowest_fit(a); break;
  }
  if (!link) return Choice{};
  return Choice{fx_prev(link), link};
}

// The caller may use the first `used` bytes of a payload of `size`; the
// slack behind them stays poisoned like the headers.
void expose(uint8_t* p, uint32_t size, unsigned used) {
  if (used > size) used = size;
  HEAP_UNPOISON(p, used);
  HEAP_POISON(p + used, size - used);
}

// Places a request of a (rounded) bytes, of which the caller asked for
// `used`; the zero-filled payload or NULL.
void* place(uint32_t a, unsigned used) {
  int strategy = placement;
  Choice c = choose(strategy, a);
  if (!c.link) return nullptr;
  uint32_t s = block_size(c.link);
  uint32_t given = c.link;
  uint32_t given_size = s;
  if (whole_block(strategy, s, a)) {
    relink(c.prev, next_free(c.link));
    if (indexed) fx_remove(c.link);
    count_free(-1);
  } else if (strategy == 2 || strategy == 4) {
    // Back part: B shrinks in place and stays in the list.
    uint32_t h = c.link & 0xFFFF;
    uint32_t g = ((h + s - a - 4) & ~7u) + 4;
    given = (c.link & 0xFFFF0000u) | g;
    given_size = h + s - g;
    set_header(c.link, g - h - 4, 0);
    if (indexed) fx_resize(c.link, g - h - 4);
  } else {
    // Front part: the rest becomes a free block in B's place.
    uint32_t n = granule(strategy == 1 && a < 12 ? 12 : a);
    uint32_t rest = c.link + 4 + n;
    set_header(rest, (s - n - 4) & ~1u, 0);
    set_next_free(rest, next_free(c.link));
    relink(c.prev, rest);
    if (indexed) fx_replace(c.link, rest, (s - n - 4) & ~1u, addr_of(rest));
    given_size = n;
  }
  set_header(given, given_size, IN_USE);
  uint8_t* p = payload(given);
  HEAP_UNPOISON(p, given_size);
  std::memset(p, 0, given_size);
  expose(p, given_size, used);
  return p;
}

bool new_arena() {
  if (arena_limit >= 0 && arena_table().size() >= (size_t)arena_limit) return false;
  if (arena_table().size() >= MAX_ARENAS) return false;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, MEM_ARENA_SIZE);
  if (!h) return false;
  uint8_t* base = static_cast<uint8_t*>(GlobalLock(h));
  if (!base || reinterpret_cast<uintptr_t>(base) % 8 != 0) {
    // Payloads are 8-byte aligned only on an aligned arena.
    if (base) GlobalUnlock(h);
    GlobalFree(h);
    return false;
  }
  uint32_t number = (uint32_t)arena_table().size();
  arena_table().push_back(ArenaSlot{h, base});
  HEAP_POISON(base, MEM_ARENA_SIZE);
  wr32(base, USABLE_SIZE);
  wr32(base + 4, number);
  wr32(base + 8, arena_head);
  arena_head = number + 1;
  uint32_t link = (number << 16) | FIRST_BLOCK;
  set_header(link, MEM_MAX_BLOCK, 0);
  set_next_free(link, 0);
  // The new block goes at the tail of the free list.
  uint32_t tail = 0;
  if (indexed) tail = fx_tail();
  else
    for (uint32_t cur = free_head; cur; cur = next_free(cur)) tail = cur;
  if (tail) set_next_free(tail, link);
  else free_head = link;
  if (indexed) fx_push_back(link, MEM_MAX_BLOCK, addr_of(link));
  count_free(1);
  return true;
}

// Rebuilds the free list from the arenas, joining neighbouring free blocks.
void merge_pass() {
  if (!free_head || compacted) return;
  uint32_t head = 0, tail = 0;
  int count = 0;
  for (uint32_t number = arena_head; number; number = rd32(arena_table()[number - 1].base + 8)) {
    uint32_t arena = (number - 1) << 16;
    uint32_t off = FIRST_BLOCK;
    while (off < BLOCKS_END) {
      uint32_t link = arena | off;
      uint32_t word = rd32(at(link));
      uint32_t s = word & 0xFFFE;
      if (s < 4 || off + 4 + s > BLOCKS_END || (word >> 16) != (number - 1)) {
        internal_error("", MOD_MALLOC, __LINE__);
      }
      uint32_t next = off + 4 + s;
      if (!(word & IN_USE)) {
        while (next < BLOCKS_END) {
          uint32_t w2 = rd32(at(arena | next));
          uint32_t s2 = w2 & 0xFFFE;
          if (w2 & IN_USE) break;
          if (s2 < 4 || next + 4 + s2 > BLOCKS_END) internal_error("", MOD_MALLOC, __LINE__);
          s += 4 + s2;
          next += 4 + s2;
        }
        set_header(link, s, 0);
        set_next_free(link, 0);
        if (tail) set_next_free(tail, link);
        else head = link;
        tail = link;
        count++;
      }
      off = next;
    }
  }
  free_head = head;
  compacted = true;
  index_drop();
  free_count = 0;
  count_free(count);
}

int call_handler_chain(int size) {
  for (HandlerNode* n = handlers; n; n = static_cast<HandlerNode*>(n->next)) {
    if (n->fn && n->fn(size)) return 1;
  }
  return 0;
}

// Runs the out-of-memory callback with itself removed, so that an
// allocation failing inside a handler calls no handler.
int run_oom_callback(int size) {
  if (!oom_callback) return 0;
  struct Restore {
    int (*cb)(int);
    ~Restore() { oom_callback = cb; }
  } restore{oom_callback};
  oom_callback = nullptr;
  return restore.cb(size);
}

// The header link of a block handed out, after checking that it is one.
uint32_t block_of(const void* block) {
  const uint8_t* p = static_cast<const uint8_t*>(block);
  // Payloads are 8-byte aligned; anything else was never handed out.
  if (reinterpret_cast<uintptr_t>(p) % 8 != 0) internal_error("", MOD_MALLOC, __LINE__);
  uint32_t word = rd32(p - 4);
  uint32_t number = word >> 16;
  if (number >= arena_table().size()) internal_error("", MOD_MALLOC, __LINE__);
  const uint8_t* base = arena_table()[number].base;
  if (p < base + FIRST_BLOCK + 4 || p >= base + BLOCKS_END || (p - base) % 8 != 0) {
    internal_error("", MOD_MALLOC, __LINE__);
  }
  // A header word must describe a block that lies inside its arena.
  uint32_t size = word & 0xFFFE;
  if (size < 4 || (uint32_t)(p - base) + size > BLOCKS_END)
    internal_error("", MOD_MALLOC, __LINE__);
  return (number << 16) | (uint32_t)(p - 4 - base);
}

void take_reserve() {
  merge_pass();
  void* r = place(MEM_RESERVE_SIZE, MEM_RESERVE_SIZE);
  if (r) {
    reserve = r;
    reserve_spent = false;
  }
}

}  // namespace

void mem_init() {
  if (started) return;
  started = true;
  arena_table().clear();
  arena_head = 0;
  free_head = 0;
  compacted = true;
  placement = 0;
  recorded_strategy = 1;
  level = 0;
  handlers = nullptr;
  reserve_spent = false;
  reserve = nullptr;
  index_drop();
  free_count = 0;
  if (new_arena()) reserve = place(MEM_RESERVE_SIZE, MEM_RESERVE_SIZE);
  if (!reserve) internal_error("", MOD_MEMMGR, __LINE__);
  oom_callback = call_handler_chain;
}

void mem_shutdown() {
  for (ArenaSlot& a : arena_table()) {
    HEAP_UNPOISON(a.base, MEM_ARENA_SIZE);
    GlobalUnlock(a.handle);
    GlobalFree(a.handle);
  }
  arena_table().clear();
  index_drop();
  free_count = 0;
  arena_head = 0;
  free_head = 0;
  compacted = true;
  handlers = nullptr;
  reserve = nullptr;
  reserve_spent = false;
  oom_callback = nullptr;
  started = false;
}

void* mem_alloc(unsigned size, const char*) {
  if (!started) mem_init();
  if (reserve_spent && level <= 0) return nullptr;
  uint32_t a = round_request(size);
  if (void* p = place(a, size)) return p;
  // A request larger than a whole arena's block would only take an arena in vain.
  if (a <= MEM_MAX_BLOCK && new_arena()) {
    if (void* p = place(a, size)) return p;
  }
  for (;;) {
    if (level > 0 && reserve) {
      void* r = reserve;
      reserve = nullptr;
      reserve_spent = true;
      mem_free(r);
    }
    merge_pass();
    if (void* p = place(a, size)) return p;
    if (level < 0 || !run_oom_callback((int)size)) break;
  }
  if (level >= 0) error_set(MEM_ERR_NO_MEMORY);
  return nullptr;
}

void mem_free(void* block) {
  if (!block) return;
  if (!started) internal_error("", MOD_MALLOC, __LINE__);
  uint32_t link = block_of(block);
  uint32_t word = rd32(at(link));
  if (!(word & IN_USE)) internal_error("", MOD_MALLOC, __LINE__);
  uint32_t s = word & 0xFFFE;
  set_header(link, s, 0);
  set_next_free(link, free_head);
  free_head = link;
  if (indexed) fx_push_front(link, s, addr_of(link));
  count_free(1);
  compacted = false;
  // The link word stays readable to the allocator only.
  HEAP_POISON(payload(link), s);
}

void* Realloc(void* block, unsigned size) {
  if (!block) return mem_alloc(size, "Realloc");
  if (!started) internal_error("", MOD_MALLOC, __LINE__);
  uint32_t link = block_of(block);
  uint32_t word = rd32(at(link));
  if (!(word & IN_USE)) internal_error("", MOD_MALLOC, __LINE__);
  uint32_t s = word & 0xFFFE;
  uint32_t a = round_request(size);
  // The same block when the size rounds into it as a new block of it would.
  if (a <= s && s - a < 8) {
    expose(static_cast<uint8_t*>(block), s, size);
    return block;
  }
  void* fresh = mem_alloc(size, "Realloc");
  if (!fresh) return nullptr;
  // The copy reads and writes whole blocks, slack included: the
  // allocator's own access.
  uint32_t fresh_size = block_size(block_of(fresh));
  HEAP_UNPOISON(block, s);
  HEAP_UNPOISON(fresh, fresh_size);
  std::memcpy(fresh, block, s < a ? s : a);
  expose(static_cast<uint8_t*>(fresh), fresh_size, size);
  mem_free(block);
  return fresh;
}

int mem_set_level(int new_level) {
  int old = level;
  level = new_level;
  if (started && new_level <= 0 && reserve_spent) take_reserve();
  return old;
}

int mem_reserve_held() { return reserve ? 1 : 0; }

int mem_add_handler(int (*handler)(int size)) {
  int before = set_alloc_strategy(2);
  auto* node = static_cast<HandlerNode*>(mem_alloc(sizeof(HandlerNode), "handler"));
  set_alloc_strategy(before);
  if (!node) return 0;
  node->fn = handler;
  node->next = handlers;
  handlers = node;
  return 1;
}

int set_alloc_strategy(int n) {
  int old = recorded_strategy;
  if (n == recorded_strategy || n < 0 || n > 4) return old;
  placement = n;
  recorded_strategy = n;
  return old;
}

void mem_test_arena_limit(int max_arenas) { arena_limit = max_arenas; }

unsigned mem_block_size(const void* block) {
  if (!block || !started) return 0;
  return block_size(block_of(block));
}

int mem_arena_count() { return (int)arena_table().size(); }

int mem_free_block_count() {
  int n = 0;
  for (uint32_t cur = free_head; cur; cur = next_free(cur)) n++;
  return n;
}

void mem_test_each_free(void (*fn)(const void* payload, unsigned size, void* ctx), void* ctx) {
  for (uint32_t cur = free_head; cur; cur = next_free(cur)) fn(payload(cur), block_size(cur), ctx);
}
