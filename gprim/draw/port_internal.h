// Helpers shared by the port's modules: the y flip onto the device frame
// and the colours of a port's target.
#pragma once
#include "gprim/draw/port.h"
#include "platform/gdi_types.h"

// What kind of context a begun port holds (GPort::dc_kind).
constexpr int GP_DC_NONE = 0;
constexpr int GP_DC_SCREEN = 1;
constexpr int GP_DC_WINDOW = 2;
constexpr int GP_DC_MEMORY = 3;

// A palette index as the colour the port's target takes (a 2-colour target
// shows any nonzero index as white).
COLORREF gp_colour_ref(GPort* port, int index);

// Device column of port x, and device row of the pixel at port y.
inline int gp_dev_x(const GPort* p, int x) { return x + p->x; }
inline int gp_dev_y(const GPort* p, int y) { return p->device_height - 1 - (y + p->y); }
// The device rectangle of a port rect (rows flipped, right/bottom exclusive).
inline RECT gp_dev_rect(const GPort* p, const Rect& r) {
  int left = r.x + p->x;
  int bottom = p->device_height - (r.y + p->y);
  return RECT{left, bottom - r.h, left + r.w, bottom};
}

// A port whose bitmap another context needs for a while gives it up (a 1x1
// stand-in takes its place in the port's context) and takes it back.
void gp_park(GPort* holder);
void gp_unpark(GPort* holder);
