#include "gprim/core/sort.h"

#include "gprim/core/internal_error.h"

// Sifts a[root] down the heap a[0, n).
static void sift_down(void** a, int root, int n, SortCompare cmp) {
  for (;;) {
    int child = 2 * root + 1;
    if (child >= n) return;
    // The right child is taken only when the left compares strictly less.
    if (child + 1 < n && cmp(a[child], a[child + 1]) < 0) ++child;
    if (cmp(a[root], a[child]) >= 0) return;
    void* t = a[root];
    a[root] = a[child];
    a[child] = t;
    root = child;
  }
}

void heapsort(void** array, int n, SortCompare cmp) {
  if (n < 2) return;
  if (!array || !cmp) internal_error("", "heapsort", __LINE__);
  for (int i = n / 2 - 1; i >= 0; --i) sift_down(array, i, n, cmp);
  for (int end = n - 1; end > 0; --end) {
    void* t = array[0];
    array[0] = array[end];
    array[end] = t;
    sift_down(array, 0, end, cmp);
  }
}
