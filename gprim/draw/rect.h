// The toolkit's rectangle and the functions that compute with it.
//
// Origin at the bottom-left corner, y growing upward. A Rect covers the
// points x <= px < x + w and y <= py < y + h; its right edge is x + w and its
// top edge y + h. A rect with w or h <= 0 is empty. Every rect argument must
// be non-NULL (internal error otherwise) unless said below.
#pragma once

#include <cstdint>

struct Rect {
  int32_t x, y, w, h;
};

// Moves the rect so that its middle (x + w/2, y + h/2) lies on (x, y);
// halves round toward minus infinity.
void r_centre(Rect* r, int x, int y);
// The middle point (x + w/2, y + h/2), halves rounded toward minus infinity.
void r_middle(const Rect* r, int* x, int* y);
// 1 when the point lies in the rect (right and top edges excluded).
int r_contains(const Rect* r, int x, int y);
// How far the point lies outside the rect on each axis (0 when within).
void r_delta(const Rect* r, int x, int y, int* dx, int* dy);
// 1 when all four fields are equal.
int r_equal(const Rect* a, const Rect* b);
// Grows by dx left and right and by dy at the bottom and the top.
void r_expand(Rect* r, int dx, int dy);
// Grows the rect so that the point lies inside.
void r_include(Rect* r, int x, int y);
// dst = src moved by (dx, dy); dst may be src.
void r_move_by(const Rect* src, Rect* dst, int dx, int dy);
// dst = src with its origin at (x, y); dst may be src.
void r_move_to(const Rect* src, Rect* dst, int x, int y);
// The smallest rect holding both; out may be a or b.
void r_union(const Rect* a, const Rect* b, Rect* out);
// The intersection: 1 when it is not empty, else out = {0, 0, 0, 0} and 0.
// When one of a and b is NULL, out is a copy of the other and 1.
int r_common(const Rect* a, const Rect* b, Rect* out);
// Moves the rect (size kept) into bounds on each axis. A rect larger than the
// bounds ends on the left (bottom) edge when it started beyond that edge,
// else on the right (top) edge.
void r_constrain(Rect* r, const Rect* bounds);
// 0 when the rects are apart (sharing an edge is not apart), 1 when a lies
// wholly inside b, -1 otherwise.
int r_in_rect(const Rect* a, const Rect* b);
// Splits a against b. On 1, common is the part of a inside b and pieces[0 ..
// *count - 1] the parts of a outside b (below, above, left, right; the left
// and right pieces span only common's height), which with common cover a
// exactly once. 0 when a and b do not meet; common and pieces then hold no
// meaning.
int r_inter(const Rect* a, const Rect* b, Rect* common, Rect pieces[4], int* count);
