// Heapsort over arrays of pointers.
#pragma once

// Compares two elements: negative, zero or positive for less, equal or
// greater. It receives the elements themselves (the stored pointers).
typedef int (*SortCompare)(const void* a, const void* b);

// Sorts n pointers in place, ascending by cmp. The order of elements that
// compare equal is not kept.
void heapsort(void** array, int n, SortCompare cmp);
