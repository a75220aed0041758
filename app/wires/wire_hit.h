// Hit tests on wire paths, in the workspace frame: the segment under a
// rectangle, and where a path crosses a rectangle's edge (used to splice a
// part into a wire and to find junction places).
#pragma once
#include "gprim/draw/rect.h"
#include "platform/win_types.h"

struct WireRec;
struct WireSegment;

// 1 when a segment of the wire passes through the rect at a distance along
// the segment shorter than the segment; the segment found and its
// neighbours (NULL at the ends) are returned.
int find_segment_at(const WireRec* wire, const Rect* rect, WireSegment** previous,
                    WireSegment** segment, WireSegment** next);
// The number of places where the path crosses the rect's edge: for each
// segment reaching into the rect, a start outside adds the opposite of its
// direction to *in_sides (with the point where it reaches the rect in
// *in_point) and an end outside adds its direction to *out_sides (with the
// point where it leaves in *out_point).
int wire_crossing(const WireRec* wire, const Rect* rect, int* in_sides, int* out_sides,
                  POINT* in_point, POINT* out_point);
// The variant that reports at once a corner of the path inside the rect:
// 1 with the corner and the directions of the runs into and out of it.
int wire_corner_in_rect(const WireRec* wire, const Rect* rect, POINT* corner, int* dir_in,
                        int* dir_out);
