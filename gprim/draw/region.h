// Regions: sets of pixels made of rects, in the toolkit's upward-y frame.
// They are the toolkit's own, used for clipping, visible parts and damage.
//
// Their coordinates relate to the platform's downward-y frame by negating y:
// a Rect {x, y, w, h} is the device rectangle (left x, top -(y + h),
// right x + w, bottom -y). A NULL Region* stands for no region; where a
// region is required, NULL is an internal error (module "region").
//
// Operations that build a region return NULL (or 0) when memory runs out;
// callers fall back to whole rects.
#pragma once

#include "gprim/draw/rect.h"
#include "platform/win_types.h"

struct Region;

Region* rgn_empty();
// A region of the rect; an empty rect gives an empty region.
Region* rgn_from_rect(const Rect* r);
Region* rgn_copy(const Region* rgn);
void rgn_free(Region* rgn);

// The bounding box in the platform's frame, in a static record (all zero for
// an empty region). Valid until the next call.
RECT* rgn_box(const Region* rgn);

// Moves the region by (dx, dy) in the upward-y frame.
void rgn_offset(Region* rgn, int dx, int dy);

// *result = a and b, a or b, a without b, a exclusive-or b. When *result is
// NULL it is first created empty; *result may be a or b itself. 1 on
// success; 0 when memory runs out, and then *result is unchanged (a region
// created here is freed again and *result set back to NULL).
int rgn_intersect(const Region* a, const Region* b, Region** result);
int rgn_union(const Region* a, const Region* b, Region** result);
int rgn_subtract(const Region* a, const Region* b, Region** result);
int rgn_xor(const Region* a, const Region* b, Region** result);

// The same with a rect as the second operand.
int rgn_intersect_rect(const Region* a, const Rect* r, Region** result);
int rgn_union_rect(const Region* a, const Rect* r, Region** result);
int rgn_subtract_rect(const Region* a, const Rect* r, Region** result);
int rgn_xor_rect(const Region* a, const Rect* r, Region** result);

// Nonzero when some part of the rect lies in the region.
int rgn_rect_in(const Region* rgn, const Rect* r);
// 1 when the region is empty.
int rgn_is_empty(const Region* rgn);

// The rects that make up the region, for handing a clip region to the
// drawing layer: disjoint, in bands from bottom to top and left to right
// within a band. Valid until the region changes.
const Rect* rgn_rects(const Region* rgn, int* count);
