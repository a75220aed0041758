// Heapsort over pointer arrays and the list sort built on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gprim/core/error.h"
#include "gprim/core/list.h"
#include "gprim/core/memory.h"
#include "gprim/core/sort.h"

#include "tests/gprim/heap_env.h"

namespace {

int compare_ints(const void* a, const void* b) {
  int x = *static_cast<const int*>(a), y = *static_cast<const int*>(b);
  return x < y ? -1 : x > y;
}

std::vector<int> sorted_by_heapsort(std::vector<int> values) {
  std::vector<void*> ptrs;
  for (int& v : values) ptrs.push_back(&v);
  heapsort(ptrs.data(), int(ptrs.size()), compare_ints);
  std::vector<int> out;
  for (void* p : ptrs) out.push_back(*static_cast<int*>(p));
  return out;
}

TEST(Heapsort, Tables) {
  std::vector<std::vector<int>> cases = {
      {},
      {1},
      {2, 1},
      {1, 2},
      {3, 1, 2},
      {5, 4, 3, 2, 1},
      {1, 2, 3, 4, 5},
      {7, 7, 7},
      {2, 1, 2, 1, 2, 1, 0},
      {-5, 100, 0, -5, 3, 99, 42, 1},
  };
  for (const auto& c : cases) {
    std::vector<int> want = c;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted_by_heapsort(c), want);
  }
  heapsort(nullptr, 0, compare_ints);  // nothing to sort
}

TEST(Heapsort, RandomArrays) {
  std::mt19937 rng(7);
  for (int n = 0; n < 200; n += 7) {
    std::vector<int> values(static_cast<size_t>(n));
    for (int& v : values) v = int(rng() % 20);
    std::vector<int> want = values;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(sorted_by_heapsort(values), want) << n;
  }
}

// List nodes carrying a key; plain records (class pointer 0).
struct KeyNode {
  ListNode node;
  int key;
};

int compare_keys(const void* a, const void* b) {
  // KeyNode begins with its ListNode, so a node pointer is a KeyNode pointer.
  int x = reinterpret_cast<const KeyNode*>(a)->key, y = reinterpret_cast<const KeyNode*>(b)->key;
  return x < y ? -1 : x > y;
}

ListNode* build(std::vector<KeyNode>& nodes, const std::vector<int>& keys) {
  nodes.assign(keys.size(), KeyNode{});
  ListNode* list = nullptr;
  for (size_t i = keys.size(); i-- > 0;) {
    nodes[i].key = keys[i];
    nodes[i].node.next = list;
    list = &nodes[i].node;
  }
  return list;
}

std::vector<int> keys_of(ListNode* list) {
  std::vector<int> out;
  for (; list; list = list->next) out.push_back(reinterpret_cast<KeyNode*>(list)->key);
  return out;
}

TEST(ListSort, SortsAndRelinks) {
  std::vector<std::vector<int>> cases = {{}, {4}, {2, 1}, {3, 9, 1, 9, 0, -2}};
  for (const auto& c : cases) {
    std::vector<KeyNode> nodes;
    ListNode* list = build(nodes, c);
    ListNode* sorted = l_sort(list, compare_keys);
    std::vector<int> want = c;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(keys_of(sorted), want);
    EXPECT_EQ(l_size(sorted), int(c.size()));
  }
}

TEST(ListSort, OneNodeNeedsNoMemory) {
  std::vector<KeyNode> nodes;
  ListNode* list = build(nodes, {5});
  int free_blocks = mem_free_block_count();
  EXPECT_EQ(l_sort(list, compare_keys), list);
  EXPECT_EQ(list->next, nullptr);
  // An allocation and free would have left one more free block.
  EXPECT_EQ(mem_free_block_count(), free_blocks);
}

TEST(ListSort, SortsWithoutAnArrayToo) {
  // More nodes than one heap block can hold pointers for: the array cannot
  // be had, and the list is sorted all the same, quietly.
  const int n = int(MEM_MAX_BLOCK / sizeof(void*)) + 500;
  std::mt19937 rng(11);
  std::vector<int> keys(static_cast<size_t>(n));
  for (int& k : keys) k = int(rng() % 1000);
  std::vector<KeyNode> nodes;
  ListNode* list = build(nodes, keys);
  error_reset();
  ListNode* sorted = l_sort(list, compare_keys);
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys_of(sorted), keys);
  EXPECT_EQ(error_last(), 0);
}

TEST(ListSort, SortsWhenTheHeapIsFull) {
  // Fill the heap within a fixed number of arenas, then sort a list that
  // needs a small array.
  mem_free(mem_alloc(4, "start"));  // the heap starts with its first arena
  mem_test_arena_limit(mem_arena_count());
  std::vector<void*> hogs;
  for (;;) {
    void* p = mem_alloc(8, "hog");
    if (!p) break;
    hogs.push_back(p);
  }
  error_reset();
  std::vector<KeyNode> nodes;
  ListNode* list = build(nodes, {3, 1, 2, 5, 4});
  ListNode* sorted = l_sort(list, compare_keys);
  EXPECT_EQ(keys_of(sorted), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(error_last(), 0);  // the failed attempt was quiet
  for (void* p : hogs) mem_free(p);
  mem_test_arena_limit(-1);
  error_reset();
}

}  // namespace
