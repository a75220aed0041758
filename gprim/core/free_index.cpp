// The free-list index: hash maps from link and address, an ordered map of
// the list keys, and a segment tree over block sizes (one leaf per even
// size) holding the smallest key and the address extremes below each node.
#include "gprim/core/free_index.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// Nodes of the index's maps and sets come from pools that keep what is
// given back: a free list that grows and shrinks with every free and
// placement then costs no trip to the system allocator (and the system
// allocator's counts, which the fuzzers' leak check watches, stay level).
template <size_t Size>
struct NodePool {
  union Slot {
    Slot* next;
    alignas(std::max_align_t) unsigned char bytes[Size];
  };
  static constexpr size_t CHUNK = 256;
  struct Chunk {
    Chunk* older;
    Slot slots[CHUNK];
  };
  static inline Slot* free_slots = nullptr;
  static inline Chunk* chunks = nullptr;  // kept until exit, reachable from here

  static void* take() {
    if (!free_slots) {
      auto* c = static_cast<Chunk*>(::operator new(sizeof(Chunk)));
      c->older = chunks;
      chunks = c;
      for (size_t i = 0; i < CHUNK; i++) {
        c->slots[i].next = free_slots;
        free_slots = &c->slots[i];
      }
    }
    Slot* s = free_slots;
    free_slots = s->next;
    return s;
  }
  static void give(void* p) {
    auto* s = static_cast<Slot*>(p);
    s->next = free_slots;
    free_slots = s;
  }
};

template <class T>
struct Pooled {
  using value_type = T;
  Pooled() = default;
  template <class U>
  Pooled(const Pooled<U>&) {}
  T* allocate(size_t n) {
    if (n == 1) return static_cast<T*>(NodePool<sizeof(T)>::take());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (n == 1) NodePool<sizeof(T)>::give(p);
    else ::operator delete(p);
  }
  template <class U>
  bool operator==(const Pooled<U>&) const {
    return true;
  }
  template <class U>
  bool operator!=(const Pooled<U>&) const {
    return false;
  }
};

template <class K, class V>
using PoolMap = std::map<K, V, std::less<K>, Pooled<std::pair<const K, V>>>;
template <class K>
using PoolSet = std::set<K, std::less<K>, Pooled<K>>;
template <class K, class V>
using PoolHash =
    std::unordered_map<K, V, std::hash<K>, std::equal_to<K>, Pooled<std::pair<const K, V>>>;

constexpr int LEAVES = 32768;  // sizes are even and below 65,536
constexpr int64_t NO_KEY = std::numeric_limits<int64_t>::max();
constexpr uintptr_t NO_LOW = std::numeric_limits<uintptr_t>::max();
constexpr uintptr_t NO_HIGH = 0;

struct Entry {
  int64_t key;
  uint32_t size;
  uintptr_t addr;
};

struct Leaf {
  PoolSet<int64_t> keys;
  PoolSet<uintptr_t> addrs;
};

struct Node {
  int64_t key = NO_KEY;
  uintptr_t low = NO_LOW, high = NO_HIGH;
};

struct Index {
  PoolHash<uint32_t, Entry> by_link;
  PoolHash<uintptr_t, uint32_t> by_addr;
  PoolMap<int64_t, uint32_t> order;  // key -> link, the list order
  PoolHash<uint32_t, Leaf> leaves;  // by size / 2, only sizes in the list
  std::vector<Node> tree;  // 1-based heap layout, leaves at LEAVES..
  int64_t front = 0, back = 0;  // the keys given at the head and the tail last
};

// Made on first use and never destroyed: blocks may be freed at exit.
Index& ix() {
  static Index* index = new Index;
  return *index;
}

Node merge(const Node& a, const Node& b) {
  Node n;
  n.key = a.key < b.key ? a.key : b.key;
  n.low = a.low < b.low ? a.low : b.low;
  n.high = a.high > b.high ? a.high : b.high;
  return n;
}

void update_leaf(uint32_t size) {
  Index& x = ix();
  if (x.tree.empty()) x.tree.resize(2 * LEAVES);
  uint32_t i = size >> 1;
  Node n;
  auto it = x.leaves.find(i);
  if (it != x.leaves.end()) {
    if (it->second.keys.empty()) {
      x.leaves.erase(it);
    } else {
      n.key = *it->second.keys.begin();
      n.low = *it->second.addrs.begin();
      n.high = *it->second.addrs.rbegin();
    }
  }
  uint32_t p = LEAVES + i;
  x.tree[p] = n;
  for (p >>= 1; p; p >>= 1) x.tree[p] = merge(x.tree[2 * p], x.tree[2 * p + 1]);
}

// The summary of the leaves lo..hi (sizes 2 * lo to 2 * hi).
Node range(uint32_t lo, uint32_t hi) {
  Index& x = ix();
  Node n;
  if (x.tree.empty() || lo > hi) return n;
  for (uint32_t l = lo + LEAVES, r = hi + LEAVES + 1; l < r; l >>= 1, r >>= 1) {
    if (l & 1) n = merge(n, x.tree[l++]);
    if (r & 1) n = merge(n, x.tree[--r]);
  }
  return n;
}

uint32_t leaf_of(uint32_t a) { return (a + 1) >> 1; }  // the first leaf whose size fits a

void insert(uint32_t link, uint32_t size, uintptr_t addr, int64_t key) {
  Index& x = ix();
  x.by_link[link] = Entry{key, size, addr};
  x.by_addr[addr] = link;
  x.order[key] = link;
  Leaf& leaf = x.leaves[size >> 1];
  leaf.keys.insert(key);
  leaf.addrs.insert(addr);
  update_leaf(size);
}

// Takes the block out of everything; its entry as it was.
Entry erase(uint32_t link) {
  Index& x = ix();
  auto it = x.by_link.find(link);
  if (it == x.by_link.end()) return Entry{NO_KEY, 0, 0};
  Entry e = it->second;
  x.by_link.erase(it);
  x.by_addr.erase(e.addr);
  x.order.erase(e.key);
  auto leaf = x.leaves.find(e.size >> 1);
  if (leaf != x.leaves.end()) {
    leaf->second.keys.erase(e.key);
    leaf->second.addrs.erase(e.addr);
  }
  update_leaf(e.size);
  return e;
}

uint32_t link_of_key(int64_t key) {
  if (key == NO_KEY) return 0;
  auto it = ix().order.find(key);
  return it == ix().order.end() ? 0 : it->second;
}

uint32_t link_of_addr(uintptr_t addr) {
  auto it = ix().by_addr.find(addr);
  return it == ix().by_addr.end() ? 0 : it->second;
}

}  // namespace

void fx_clear() {
  Index& x = ix();
  if (x.tree.empty() || x.leaves.size() > 1024) {
    x.tree.assign(2 * LEAVES, Node{});
  } else {
    // Few sizes in use: empty their leaves and paths only.
    for (auto& [i, leaf] : x.leaves) {
      leaf.keys.clear();
      leaf.addrs.clear();
      for (uint32_t p = LEAVES + i; p; p >>= 1) x.tree[p] = Node{};
    }
  }
  x.by_link.clear();
  x.by_addr.clear();
  x.order.clear();
  x.leaves.clear();
  x.front = x.back = 0;
}

void fx_push_front(uint32_t link, uint32_t size, uintptr_t addr) {
  Index& x = ix();
  if (x.order.empty()) x.front = x.back = 0;
  insert(link, size, addr, --x.front);
}

void fx_push_back(uint32_t link, uint32_t size, uintptr_t addr) {
  Index& x = ix();
  if (x.order.empty()) x.front = x.back = 0;
  insert(link, size, addr, ++x.back);
}

void fx_remove(uint32_t link) { erase(link); }

void fx_resize(uint32_t link, uint32_t size) {
  Entry e = erase(link);
  if (e.key != NO_KEY) insert(link, size, e.addr, e.key);
}

void fx_replace(uint32_t old_link, uint32_t link, uint32_t size, uintptr_t addr) {
  Entry e = erase(old_link);
  if (e.key != NO_KEY) insert(link, size, addr, e.key);
}

uint32_t fx_prev(uint32_t link) {
  Index& x = ix();
  auto it = x.by_link.find(link);
  if (it == x.by_link.end()) return 0;
  auto pos = x.order.find(it->second.key);
  if (pos == x.order.begin()) return 0;
  return std::prev(pos)->second;
}

uint32_t fx_tail() {
  Index& x = ix();
  return x.order.empty() ? 0 : x.order.rbegin()->second;
}

uint32_t fx_first_fit(uint32_t a) { return link_of_key(range(leaf_of(a), LEAVES - 1).key); }

uint32_t fx_best_fit(uint32_t a) {
  // The walk stops at the first block (in list order) with at most 8 bytes
  // over; without one it keeps the smallest size, the first of its size.
  uint32_t lo = leaf_of(a);
  uint32_t near = (a + 8) >> 1;
  if (near > LEAVES - 1) near = LEAVES - 1;
  if (uint32_t link = link_of_key(range(lo, near).key)) return link;
  Index& x = ix();
  if (x.tree.empty() || near + 1 > LEAVES - 1) return 0;
  // The leftmost leaf holding a block at or after near + 1: climb while the
  // nodes to the right are empty, then go down to their leftmost filled leaf.
  uint32_t i = near + 1 + LEAVES;
  while (x.tree[i].key == NO_KEY) {
    while (i & 1) i >>= 1;  // a right child: its parent's right end is reached
    if (i == 0) return 0;
    i++;
  }
  while (i < LEAVES) i = x.tree[2 * i].key != NO_KEY ? 2 * i : 2 * i + 1;
  return link_of_key(x.tree[i].key);
}

uint32_t fx_highest_fit(uint32_t a) {
  Node n = range(leaf_of(a), LEAVES - 1);
  return n.high == NO_HIGH ? 0 : link_of_addr(n.high);
}

uint32_t fx_lowest_fit(uint32_t a) {
  Node n = range(leaf_of(a), LEAVES - 1);
  return n.low == NO_LOW ? 0 : link_of_addr(n.low);
}
