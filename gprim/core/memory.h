// The toolkit's tagged memory allocator: one heap of fixed-size arenas taken
// from global memory, five placement strategies, an emergency reserve and a
// chain of out-of-memory handlers.
//
// Layout on 64-bit Linux: every arena is 65,535 bytes with a 12-byte header
// (usable size, arena number, next arena number). Blocks have a 4-byte header
// word (payload size, bit 0 = in use). A free block's first payload word holds
// a 32-bit link (arena number and offset of the next free block's header).
// Block headers always sit at an arena offset of 4 modulo 8, so every payload
// is 8-byte aligned: payload sizes are 4, 12, 20, ... bytes, except an arena's
// last block, which ends at the arena's 65,534th byte (a new arena holds one
// free block of 65,518 bytes, the largest request that can succeed).
#pragma once
#include <cstddef>

constexpr unsigned MEM_ARENA_SIZE = 65535;
constexpr unsigned MEM_ARENA_HEADER = 12;
constexpr unsigned MEM_MAX_BLOCK = 65518;
constexpr unsigned MEM_RESERVE_SIZE = 3072;
constexpr int MEM_ERR_NO_MEMORY = -7;

// A zero-filled block of at least size bytes, or NULL (error -7 unless the
// level is below 0 or the reserve is spent at level 0 or below).
void* mem_alloc(unsigned size, const char* tag);
// Returns a block; NULL is ignored; a block not in use is an internal error.
void mem_free(void* block);
// Resizes by copying into a new block (tag "Realloc"); the same block when the
// size rounds to the block's own; NULL (old block intact) when memory runs out.
void* Realloc(void* block, unsigned size);
// Sets the level (above 0: the reserve may be spent; below 0: fail quietly);
// returns the previous one.
int mem_set_level(int level);
// 1 while the emergency reserve is held.
int mem_reserve_held();
// Registers an out-of-memory handler (newest first); it frees what it can and
// returns nonzero when it freed something. 1 when registered, 0 without memory.
int mem_add_handler(int (*handler)(int size));
// Selects placement strategy 0..4; returns the number recorded before.
int set_alloc_strategy(int n);
// Start and stop of the allocator. mem_alloc before mem_init starts it.
void mem_init();
void mem_shutdown();

// Test hooks: limit the number of arenas that may be taken (-1 = no limit),
// and look at the heap.
void mem_test_arena_limit(int max_arenas);
unsigned mem_block_size(const void* block);
int mem_arena_count();
int mem_free_block_count();
// Calls fn with every free block's payload address and size, in free-list
// order (the plain walk the placement strategies are defined by).
void mem_test_each_free(void (*fn)(const void* payload, unsigned size, void* ctx), void* ctx);
