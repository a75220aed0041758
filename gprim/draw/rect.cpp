/*
 * Places, grows, joins, intersects and splits rects with plain integer arithmetic, treating each
 * axis as a half-open span from the origin to origin plus size. Callers pass pointers to their own
 * rects, and nothing is kept between calls. The public functions check their pointers first and
 * then dereference them, so they count on internal_error not returning. r_union and r_common work
 * out the edges in locals and store last, which is why out may be an input; r_inter writes its
 * results as it goes and allows less.
 */
#include "gprim/draw/rect.h"

#include "gprim/core/internal_error.h"
#include "gprim/misc/clamp.h"

// Half of v rounded toward minus infinity (arithmetic shift in C++20).
static int floor_half(int v) { return v >> 1; }

// Exact inverse of r_middle, because both use floor_half of the same size: w = 5 centred on x = 10
// gives origin 8, and 8 + 2 is 10 again.
void r_centre(Rect* r, int x, int y) {
  if (!r) internal_error("", "r_centre", __LINE__);
  r->x = x - floor_half(r->w);
  r->y = y - floor_half(r->h);
}

void r_middle(const Rect* r, int* x, int* y) {
  if (!r || !x || !y) internal_error("", "r_middle", __LINE__);
  *x = r->x + floor_half(r->w);
  *y = r->y + floor_half(r->h);
}

int r_contains(const Rect* r, int x, int y) {
  if (!r) internal_error("", "r_contains", __LINE__);
  return x >= r->x && x < r->x + r->w && y >= r->y && y < r->y + r->h;
}

// Distance of v outside [low, low + size) per r_delta's rule.
static int axis_delta(int v, int low, int size) {
  // Both edges yield 0, even the far one that r_contains excludes: with low 10 and size 5, v = 9
  // gives -1, 15 gives 0 and 16 gives 1.
  if (v <= low) return v - low;
  if (v >= low + size) return v - (low + size);
  return 0;
}

void r_delta(const Rect* r, int x, int y, int* dx, int* dy) {
  if (!r || !dx || !dy) internal_error("", "r_delta", __LINE__);
  *dx = axis_delta(x, r->x, r->w);
  *dy = axis_delta(y, r->y, r->h);
}

int r_equal(const Rect* a, const Rect* b) {
  if (!a || !b) internal_error("", "r_equal", __LINE__);
  return a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h;
}

// Negative amounts shrink, and the size is not held at zero: w = 4 with dx = -3 becomes -2, an
// empty rect.
void r_expand(Rect* r, int dx, int dy) {
  if (!r) internal_error("", "r_expand", __LINE__);
  r->x -= dx;
  r->w += 2 * dx;
  r->y -= dy;
  r->h += 2 * dy;
}

// Grows [*low, *low + *size) so that v lies inside.
static void axis_include(int32_t* low, int32_t* size, int v) {
  // v is a pixel to cover, hence the + 1: low 10 and size 5 with v = 17 become size 8.
  if (v >= *low + *size) *size = v - *low + 1;
  // The far edge must stay put, so size takes up the distance before low is overwritten.
  if (v < *low) {
    *size += *low - v;
    *low = v;
  }
}

void r_include(Rect* r, int x, int y) {
  if (!r) internal_error("", "r_include", __LINE__);
  axis_include(&r->x, &r->w, x);
  axis_include(&r->y, &r->h, y);
}

void r_move_by(const Rect* src, Rect* dst, int dx, int dy) {
  if (!src || !dst) internal_error("", "r_move_by", __LINE__);
  Rect moved = {src->x + dx, src->y + dy, src->w, src->h};
  *dst = moved;
}

void r_move_to(const Rect* src, Rect* dst, int x, int y) {
  if (!src || !dst) internal_error("", "r_move_to", __LINE__);
  Rect moved = {x, y, src->w, src->h};
  *dst = moved;
}

static int min_int(int a, int b) { return a < b ? a : b; }
static int max_int(int a, int b) { return a > b ? a : b; }

// An empty rect still counts with its position: {0, 0, 0, 0} and {10, 10, 5, 5} give {0, 0, 15,
// 15}.
void r_union(const Rect* a, const Rect* b, Rect* out) {
  if (!a || !b || !out) internal_error("", "r_union", __LINE__);
  int left = min_int(a->x, b->x);
  int bottom = min_int(a->y, b->y);
  int right = max_int(a->x + a->w, b->x + b->w);
  int top = max_int(a->y + a->h, b->y + b->h);
  *out = Rect{left, bottom, right - left, top - bottom};
}

int r_common(const Rect* a, const Rect* b, Rect* out) {
  if ((!a && !b) || !out) internal_error("", "r_common", __LINE__);
  if (!a || !b) {
    *out = a ? *a : *b;
    // The copy may itself be empty, so 1 promises a non-empty result only when both rects were
    // given.
    return 1;
  }
  int left = max_int(a->x, b->x);
  int bottom = max_int(a->y, b->y);
  int right = min_int(a->x + a->w, b->x + b->w);
  int top = min_int(a->y + a->h, b->y + b->h);
  if (right <= left || top <= bottom) {
    *out = Rect{0, 0, 0, 0};
    return 0;
  }
  *out = Rect{left, bottom, right - left, top - bottom};
  return 1;
}

void r_constrain(Rect* r, const Rect* bounds) {
  if (!r || !bounds) internal_error("", "r_constrain", __LINE__);
  int x = r->x;
  int y = r->y;
  // The upper limit is the last origin that still fits: bounds 0 to 100 and w = 30 allow x up to
  // 70. For a rect wider than the bounds it falls below the lower limit, and the outcome rests on
  // how clamp_int treats that.
  clamp_int(&x, bounds->x, bounds->x + bounds->w - r->w);
  clamp_int(&y, bounds->y, bounds->y + bounds->h - r->h);
  r->x = x;
  r->y = y;
}

int r_in_rect(const Rect* a, const Rect* b) {
  if (!a || !b) internal_error("", "r_in_rect", __LINE__);
  int a_right = a->x + a->w, a_top = a->y + a->h;
  int b_right = b->x + b->w, b_top = b->y + b->h;
  // Strict comparisons let rects that merely touch pass, so they end at -1 unless a fits inside b.
  if (a_right < b->x || b_right < a->x || a_top < b->y || b_top < a->y) return 0;
  if (a->x >= b->x && a_right <= b_right && a->y >= b->y && a_top <= b_top) return 1;
  return -1;
}

// Cuts a in the order below, above, left, right. For a = {0, 0, 10, 10} and b = {2, 3, 4, 4} the
// pieces are {0, 0, 10, 3}, {0, 7, 10, 3}, {0, 3, 2, 4} and {6, 3, 4, 4}, with common equal to b.
int r_inter(const Rect* a, const Rect* b, Rect* common, Rect pieces[4], int* count) {
  if (!a || !b || !common || !pieces || !count) internal_error("", "r_inter", __LINE__);
  // The origin of b is read again after *common is first written, so common must not be b.
  const int a_right = a->x + a->w, a_top = a->y + a->h;
  const int b_right = b->x + b->w, b_top = b->y + b->h;
  // common as edges, starting as a
  int c_left = a->x, c_bottom = a->y, c_right = a_right, c_top = a_top;
  *count = 0;
  *common = *a;

  if (a_top - 1 < b->y) return 0;
  if (a->y < b->y) pieces[(*count)++] = Rect{a->x, a->y, a->w, b->y - a->y};
  if (a->y <= b->y) c_bottom = b->y;

  if (b_top - 1 < a->y) return 0;
  c_top = min_int(a_top, b_top);
  if (a_top > b_top) pieces[(*count)++] = Rect{a->x, b_top, a->w, a_top - b_top};

  // c_bottom and c_top are final from here on, which keeps the side pieces from overlapping those
  // below and above.
  if (a_right - 1 < b->x) return 0;
  if (a->x < b->x) pieces[(*count)++] = Rect{a->x, c_bottom, b->x - a->x, c_top - c_bottom};
  if (a->x <= b->x) c_left = b->x;

  if (b_right - 1 < a->x) return 0;
  c_right = min_int(a_right, b_right);
  if (a_right > b_right)
    pieces[(*count)++] = Rect{b_right, c_bottom, a_right - b_right, c_top - c_bottom};

  *common = Rect{c_left, c_bottom, c_right - c_left, c_top - c_bottom};
  return 1;
}
