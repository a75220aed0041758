/*
 * Works on the next pointers alone, with no count or tail kept, so finding the end, a predecessor
 * or an index costs a walk from the head. Appending is built from the tail search and the insert.
 * Deleting and freeing treat ownership differently: the first only unlinks, the second gives nodes
 * back. Sorting orders an array of node pointers and relinks from it, or merges the links when the
 * array cannot be had.
 */
#include "gprim/core/list.h"

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"

ListNode* l_add(ListNode* list, ListNode* node) {
  if (!node) internal_error("", "l_add", __LINE__);
  node->next = list;
  return node;
}

ListNode* l_tail(ListNode* list) {
  if (!list) return nullptr;
  while (list->next) list = list->next;
  return list;
}

ListNode* l_insert(ListNode* list, ListNode* after, ListNode* node) {
  if (!node) internal_error("", "l_insert", __LINE__);
  if (!after) {
    node->next = list;
    return node;
  }
  // The rest of the list is hooked to node first; the other order would lose it and link node to
  // itself.
  node->next = after->next;
  after->next = node;
  return list;
}

ListNode* l_append(ListNode* list, ListNode* node) {
  if (!node) internal_error("", "l_append", __LINE__);
  // For an empty list l_tail gives NULL, which l_insert takes as "in front", so node becomes the
  // head.
  return l_insert(list, l_tail(list), node);
}

ListNode* l_concat(ListNode* a, ListNode* b) {
  if (a) l_tail(a)->next = b;
  return a;
}

ListNode* l_delete(ListNode* list, ListNode* node) {
  if (!node) internal_error("", "l_delete", __LINE__);
  if (list == node) {
    ListNode* head = node->next;
    node->next = nullptr;
    return head;
  }
  for (ListNode* p = list; p; p = p->next) {
    if (p->next == node) {
      p->next = node->next;
      node->next = nullptr;
      return list;
    }
  }
  internal_error("", "l_delete", __LINE__);
}

ListNode* l_prev(ListNode* list, ListNode* node) {
  if (!node) internal_error("", "l_prev", __LINE__);
  for (ListNode* p = list; p; p = p->next) {
    if (p->next == node) return p;
  }
  return nullptr;
}

int l_size(ListNode* list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

ListNode* l_in_pos(ListNode* list, int n) {
  if (!list || n < 0) internal_error("", "l_in_pos", __LINE__);
  ListNode* p = list;
  // With three nodes, n = 2 stops on the last one, while n = 3 runs off the end and is reported
  // below.
  for (int i = 0; i < n && p; ++i) p = p->next;
  if (!p) internal_error("", "l_in_pos", __LINE__);
  return p;
}

int l_position(ListNode* list, ListNode* node) {
  if (!list || !node) internal_error("", "l_position", __LINE__);
  int i = 0;
  for (ListNode* p = list; p; p = p->next, ++i) {
    if (p == node) return i;
  }
  internal_error("", "l_position", __LINE__);
}

ListNode* l_find(ListNode* list, ClassRec* cls) {
  if (!cls) internal_error("", "l_find", __LINE__);
  for (ListNode* p = list; p; p = p->next) {
    // A plain record has no class and is an instance of none.
    if (p->cls && o_is_a(p, cls)) return p;
  }
  return nullptr;
}

ListNode* l_reverse(ListNode* list) {
  ListNode* head = nullptr;
  while (list) {
    ListNode* next = list->next;
    list->next = head;
    head = list;
    list = next;
  }
  return head;
}

void l_free(ListNode* list) {
  while (list) {
    ListNode* next = list->next;
    if (list->cls) o_free(list);
    else mem_free(list);
    list = next;
  }
}

// Stable merge sort of the links themselves, for when no array can be had.
static ListNode* merge_sort(ListNode* list, int n, SortCompare cmp) {
  // n bounds the run, not a NULL link: a half may still be chained to nodes beyond it until this
  // cut. Five nodes split into 2 and 3.
  if (n < 2) {
    if (list) list->next = nullptr;
    return list;
  }
  int half = n / 2;
  ListNode* right = list;
  for (int i = 0; i < half; ++i) right = right->next;
  // right had to be found before this call, which rewrites the left half's links.
  ListNode* a = merge_sort(list, half, cmp);
  ListNode* b = merge_sort(right, n - half, cmp);
  ListNode head;
  head.cls = nullptr;
  ListNode* tail = &head;
  while (a && b) {
    // Only a strictly smaller b goes first; on a tie a does, which keeps the sort stable.
    if (cmp(b, a) < 0) {
      tail->next = b;
      b = b->next;
    } else {
      tail->next = a;
      a = a->next;
    }
    tail = tail->next;
  }
  tail->next = a ? a : b;
  return head.next;
}

ListNode* l_sort(ListNode* list, SortCompare cmp) {
  if (!cmp) internal_error("", "l_sort", __LINE__);
  int n = l_size(list);
  if (n < 2) return list;
  // Without an array the links are merge-sorted instead, so that the list
  // is sorted all the same; a failed attempt is therefore made quietly.
  if (unsigned(n) > MEM_MAX_BLOCK / sizeof(void*)) return merge_sort(list, n, cmp);
  // Below level 0 a failing mem_alloc runs no out-of-memory callback and sets no error. The
  // caller's level returns before cmp runs.
  int level = mem_set_level(-1);
  void** array = static_cast<void**>(mem_alloc(unsigned(n * sizeof(void*)), "l_sort"));
  mem_set_level(level);
  if (!array) return merge_sort(list, n, cmp);
  int i = 0;
  for (ListNode* p = list; p; p = p->next) array[i++] = p;
  heapsort(array, n, cmp);
  for (i = 0; i + 1 < n; ++i)
    static_cast<ListNode*>(array[i])->next = static_cast<ListNode*>(array[i + 1]);
  ListNode* head = static_cast<ListNode*>(array[0]);
  static_cast<ListNode*>(array[n - 1])->next = nullptr;
  mem_free(array);
  return head;
}
