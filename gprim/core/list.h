// Singly linked lists of ListNode objects. A list is a pointer to its first
// node; NULL is the empty list; the last node's next is NULL. A node belongs
// to at most one list at a time. Plain records laid out like a node whose
// first word (the class pointer) is 0 are accepted too.
//
// Operations that change a list return its new head; the caller stores it.
// Misuse (a NULL node, an index out of range, a node not in its list) is an
// internal error, named after the function.
#pragma once

#include "gprim/core/object.h"
#include "gprim/core/sort.h"

// Puts node in front; returns node.
ListNode* l_add(ListNode* list, ListNode* node);
// Puts node after the last node; returns the head.
ListNode* l_append(ListNode* list, ListNode* node);
// Links node behind after, or in front when after is NULL; returns the head.
ListNode* l_insert(ListNode* list, ListNode* after, ListNode* node);
// Links b behind the last node of a and returns a. When a is empty the
// result is empty and b is not taken.
ListNode* l_concat(ListNode* a, ListNode* b);
// Unlinks node and clears its next; returns the new head.
ListNode* l_delete(ListNode* list, ListNode* node);
// The node before node; NULL when node is the head or not in the list.
ListNode* l_prev(ListNode* list, ListNode* node);
// The last node; NULL for an empty list.
ListNode* l_tail(ListNode* list);
// The number of nodes.
int l_size(ListNode* list);
// The n-th node, counted from 0.
ListNode* l_in_pos(ListNode* list, int n);
// The index of node, counted from 0.
int l_position(ListNode* list, ListNode* node);
// The first node that is an instance of cls or of a subclass; NULL when
// none. Plain records (class pointer 0) never match.
ListNode* l_find(ListNode* list, ClassRec* cls);
// Reverses the links in place; returns the new head.
ListNode* l_reverse(ListNode* list);
// Destroys every node: objects through o_free, plain records through
// mem_free.
void l_free(ListNode* list);
// Sorts ascending by cmp (which receives two nodes); returns the new head.
// Neither allocates nor frees a node. The list is always sorted, also when
// no memory can be had for the sorting array.
ListNode* l_sort(ListNode* list, SortCompare cmp);
