// An index of the allocator's free list, so that a placement finds the block
// its strategy chooses without walking the list: the same block the walk
// would find, for every strategy. The list order is kept as keys (the list
// runs in increasing key order), and the blocks are indexed by size with
// the smallest key and the lowest and highest address of each size range.
//
// Blocks are named by the allocator's links (arena number << 16 | header
// offset); the index never touches the heap itself.
#pragma once
#include <cstdint>

// Forgets every block.
void fx_clear();
// A block entered at the head or at the tail of the list.
void fx_push_front(uint32_t link, uint32_t size, uintptr_t addr);
void fx_push_back(uint32_t link, uint32_t size, uintptr_t addr);
// A block leaves the list.
void fx_remove(uint32_t link);
// A block shrinks in place (it keeps its list position).
void fx_resize(uint32_t link, uint32_t size);
// A new block takes the list position of old.
void fx_replace(uint32_t old_link, uint32_t link, uint32_t size, uintptr_t addr);
// The block before link in the list, 0 at the head; the last block, 0 when empty.
uint32_t fx_prev(uint32_t link);
uint32_t fx_tail();
// The block each walk would choose for a request of a bytes (0: none fits):
// the first in list order that fits; the best fit (the first with at most 8
// bytes left over, else the smallest fitting size, the first of it in list
// order); the fitting block at the highest or at the lowest address.
uint32_t fx_first_fit(uint32_t a);
uint32_t fx_best_fit(uint32_t a);
uint32_t fx_highest_fit(uint32_t a);
uint32_t fx_lowest_fit(uint32_t a);
