// Singly linked lists of ListNode objects and plain records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gprim/core/list.h"
#include "gprim/core/memory.h"
#include "gprim/core/msgbox_hook.h"
#include "gprim/core/object.h"
#include "gprim/startup/stop.h"

#include "tests/gprim/heap_env.h"
#include "tests/gprim/internal_error_check.h"

namespace {

// Plain records (class pointer 0), owned by the fixture.
struct Nodes {
  // Sized once in the constructor and never resized, so the node pointers handed to the list
  // functions stay valid for the whole test.
  std::vector<ListNode> n;
  explicit Nodes(int count) : n(size_t(count)) {
    for (ListNode& node : n) {
      node.cls = nullptr;
      node.next = nullptr;
    }
  }
  ListNode* operator[](int i) { return &n[size_t(i)]; }
  // Links nodes i0, i1, ... in that order; returns the head.
  ListNode* chain(std::initializer_list<int> order) {
    // Builds from the back, so each node can point at the finished rest: {2, 0, 1} links 1 to
    // null, then 0 to 1, then 2 to 0. Reusing a node overwrites its next pointer and so cuts up
    // any earlier list that held it.
    ListNode* head = nullptr;
    for (auto it = order.end(); it != order.begin();) {
      --it;
      n[size_t(*it)].next = head;
      head = &n[size_t(*it)];
    }
    return head;
  }
  // The indices of the list's nodes in order.
  std::vector<int> order(ListNode* list) {
    std::vector<int> out;
    // The index is a pointer difference, so each node must come from this vector. The size check
    // ends a looped list one entry past the node count: four nodes in a ring give five indices,
    // which fails the comparison instead of hanging the test.
    for (; list && out.size() <= n.size(); list = list->next) out.push_back(int(list - n.data()));
    return out;
  }
};

using V = std::vector<int>;

// The list has no header object: a null pointer is the empty list, and the returned pointer is the
// new head, which the caller must keep. A null node, unlike a null list, is an internal error.
TEST(List, AddAppendInsert) {
  Nodes n(5);
  ListNode* list = nullptr;
  list = l_append(list, n[0]);  // into an empty list
  EXPECT_EQ(n.order(list), (V{0}));
  list = l_add(list, n[1]);
  EXPECT_EQ(list, n[1]);
  list = l_append(list, n[2]);
  EXPECT_EQ(n.order(list), (V{1, 0, 2}));
  list = l_insert(list, n[0], n[3]);
  EXPECT_EQ(n.order(list), (V{1, 0, 3, 2}));
  list = l_insert(list, nullptr, n[4]);  // no after: in front
  EXPECT_EQ(n.order(list), (V{4, 1, 0, 3, 2}));
  EXPECT_EQ(n[2]->next, nullptr);

  expect_internal_error([&] { l_add(list, nullptr); }, "l_add");
  expect_internal_error([&] { l_append(list, nullptr); }, "l_append");
  expect_internal_error([&] { l_insert(list, n[0], nullptr); }, "l_insert");
}

TEST(List, Concat) {
  Nodes n(4);
  ListNode* a = n.chain({0, 1});
  ListNode* b = n.chain({2, 3});
  EXPECT_EQ(n.order(l_concat(a, b)), (V{0, 1, 2, 3}));
  // An empty first list gives an empty list; b is not taken.
  Nodes m(2);
  ListNode* c = m.chain({0, 1});
  EXPECT_EQ(l_concat(nullptr, c), nullptr);
  EXPECT_EQ(m.order(c), (V{0, 1}));
  // Chaining node 0 alone resets its next pointer, detaching it from the four-node list joined
  // above.
  EXPECT_EQ(n.order(l_concat(n.chain({0}), nullptr)), (V{0}));
}

// A removed node has its next pointer cleared. Deleting the last remaining node returns null, the
// empty list.
TEST(List, Delete) {
  Nodes n(4);
  ListNode* list = n.chain({0, 1, 2, 3});
  list = l_delete(list, n[0]);  // the head: the second node becomes the head
  EXPECT_EQ(list, n[1]);
  EXPECT_EQ(n[0]->next, nullptr);
  list = l_delete(list, n[2]);
  EXPECT_EQ(n.order(list), (V{1, 3}));
  EXPECT_EQ(n[2]->next, nullptr);
  list = l_delete(list, n[3]);
  EXPECT_EQ(n.order(list), (V{1}));
  list = l_delete(list, n[1]);
  EXPECT_EQ(list, nullptr);

  ListNode* again = n.chain({0, 1});
  expect_internal_error([&] { l_delete(again, n[3]); }, "l_delete");  // not in the list
  expect_internal_error([&] { l_delete(again, nullptr); }, "l_delete");
  expect_internal_error([&] { l_delete(nullptr, n[0]); }, "l_delete");
}

// A null from l_prev is ambiguous: it stands for the head as well as for a node that is not in the
// list. Code that must tell them apart can use l_position, which reports a missing node as an
// internal error.
TEST(List, PrevTailSize) {
  Nodes n(4);
  ListNode* list = n.chain({0, 1, 2});
  EXPECT_EQ(l_prev(list, n[0]), nullptr);  // the head
  EXPECT_EQ(l_prev(list, n[2]), n[1]);
  EXPECT_EQ(l_prev(list, n[3]), nullptr);  // not in the list
  expect_internal_error([&] { l_prev(list, nullptr); }, "l_prev");
  EXPECT_EQ(l_tail(list), n[2]);
  EXPECT_EQ(l_tail(nullptr), nullptr);
  EXPECT_EQ(l_size(list), 3);
  EXPECT_EQ(l_size(nullptr), 0);
}

TEST(List, InPosAndPosition) {
  Nodes n(4);
  ListNode* list = n.chain({2, 0, 1});
  EXPECT_EQ(l_in_pos(list, 0), list);
  EXPECT_EQ(l_in_pos(list, 2), n[1]);
  // Positions run from 0 to the size less one, so with three nodes 3 is the first bad one. An
  // empty list has no valid position, not even 0.
  expect_internal_error([&] { l_in_pos(list, l_size(list)); }, "l_in_pos");
  expect_internal_error([&] { l_in_pos(list, -1); }, "l_in_pos");
  expect_internal_error([&] { l_in_pos(nullptr, 0); }, "l_in_pos");

  EXPECT_EQ(l_position(list, n[2]), 0);
  EXPECT_EQ(l_position(list, n[1]), 2);
  expect_internal_error([&] { l_position(list, n[3]); }, "l_position");
  expect_internal_error([&] { l_position(nullptr, n[0]); }, "l_position");
  expect_internal_error([&] { l_position(list, nullptr); }, "l_position");
}

TEST(List, Reverse) {
  Nodes n(3);
  EXPECT_EQ(l_reverse(nullptr), nullptr);
  EXPECT_EQ(n.order(l_reverse(n.chain({0}))), (V{0}));
  EXPECT_EQ(n.order(l_reverse(n.chain({0, 1, 2}))), (V{2, 1, 0}));
}

// A class below ListNode and one below that, to find by kind.
int destroyed = 0;

// Counts the call and then hands the object on, so the normal destruction still takes place.
void counting_destroy(Object* obj) {
  ++destroyed;
  object_destroy(obj);
}

// The parent's init runs first and the destroy slot is set after it, so that the counting version
// is the one that stays.
void base_init(ClassRec* rec) {
  ListNode_class.init(rec);
  rec->destroy = counting_destroy;
}

ClassRec Base_class = {&ListNode_class, base_init, sizeof(ListNode), "TestBase", nullptr,
                       nullptr,         nullptr,   nullptr,          0};

void derived_init(ClassRec* rec) { base_init(rec); }

ClassRec Derived_class = {&Base_class,   derived_init, sizeof(ListNode),
                          "TestDerived", nullptr,      nullptr,
                          nullptr,       nullptr,      0};

// After the four adds the order is plain, other, derived, base. The search returns the first node
// of the class or of one below it, which is why asking for Base_class yields derived and asking
// for ListNode_class yields other.
TEST(List, FindByClass) {
  ListNode plain = {};
  ListNode* base = reinterpret_cast<ListNode*>(o_new(&Base_class));
  ListNode* derived = reinterpret_cast<ListNode*>(o_new(&Derived_class));
  ListNode* other = reinterpret_cast<ListNode*>(o_new(&ListNode_class));
  ASSERT_TRUE(base && derived && other);
  ListNode* list = nullptr;
  list = l_add(list, base);
  list = l_add(list, derived);
  list = l_add(list, other);
  list = l_add(list, &plain);  // plain records are skipped, not an error
  EXPECT_EQ(l_find(list, &Derived_class), derived);
  EXPECT_EQ(l_find(list, &Base_class), derived);  // a subclass instance counts
  EXPECT_EQ(l_find(list, &ListNode_class), other);
  EXPECT_EQ(l_find(nullptr, &Base_class), nullptr);
  // This record lives on the stack, so it must leave the list before l_free releases the nodes.
  list = l_delete(list, &plain);
  destroyed = 0;
  l_free(list);
  EXPECT_EQ(destroyed, 2);  // base and derived went through their destroy slot
}

TEST(List, FreeTakesObjectsAndPlainRecords) {
  // Plain records from the heap go back through mem_free.
  ListNode* list = nullptr;
  for (int i = 0; i < 3; ++i) {
    ListNode* rec = static_cast<ListNode*>(mem_alloc(sizeof(ListNode), "record"));
    ASSERT_NE(rec, nullptr);
    list = l_add(list, rec);
    list = l_add(list, reinterpret_cast<ListNode*>(o_new(&Base_class)));
  }
  // Taken after all the allocations, so the difference comes from l_free alone: three plain
  // records and three objects make six more free blocks. Neighbouring free blocks are not joined
  // until an allocation fails, so the count is exact.
  int free_before = mem_free_block_count();
  destroyed = 0;
  l_free(list);
  EXPECT_EQ(destroyed, 3);
  EXPECT_EQ(mem_free_block_count(), free_before + 6);
  l_free(nullptr);
}

}  // namespace
