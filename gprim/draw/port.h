// Drawing ports: every drawing goes through a GPort, which has a target (the
// screen through a host area's window, or an off-screen Bitmap), an origin,
// a clip region and two colour indices. Coordinates are the toolkit's
// upward-y frame: a pixel (x, y) of a target of height H is device row
// H - 1 - y; a Rect {x, y, w, h} covers device rows H - y - h .. H - 1 - y.
//
// Pens select a colour and copy or invert (XOR); the low byte is the code:
//   0 foreground        1 background        2 the index in the top byte
//   3 fg XOR bg         4 bg XOR highlight   5 top-byte index XOR highlight
//   6 top-byte index XOR the index in the third byte
// Codes 3 to 6 invert: drawing them twice leaves the pixels as they were.
#pragma once
#include <cstdint>

#include "gprim/draw/bitmap.h"
#include "gprim/draw/font.h"
#include "gprim/draw/rect.h"
#include "platform/gdi_types.h"

struct Area;
struct Region;

struct GPort {  // tag "GPort"
  Bitmap* bitmap;  // the target; the screen bitmap for ports of areas
  Area* area;  // the host area (root or window); NULL off screen
  int32_t x, y;  // origin of the drawing frame in the target's frame
  Region* clip;  // in the target's frame (the port owns it); NULL = none
  uint16_t foreground, background;
  HDC dc;  // while begun
  int16_t open_count;  // a_open nesting
  int16_t begin_count;  // gp_begin nesting
  HBITMAP saved_bitmap;  // the context's bitmap before ours was selected
  GPort* prev_lock;  // the port that had our bitmap selected before us
  // Set while begun: what gp_begin took off the origin, and the device frame.
  int32_t begin_dx, begin_dy;
  int32_t device_height;  // height of the device frame (rows are flipped in it)
  HWND dc_window;  // window whose context we hold (NULL: the screen)
  int32_t dc_kind;  // 0 none, 1 screen, 2 window, 3 memory
  HBITMAP parked;  // stand-in selected while another port borrows our bitmap
};

// Pen codes and makers.
constexpr int PEN_FG = 0;
constexpr int PEN_BG = 1;
constexpr int PEN_INDEX = 2;
constexpr int PEN_INVERT = 3;
constexpr int PEN_BG_HILITE = 4;
constexpr int PEN_INDEX_HILITE = 5;
constexpr int PEN_INDEX_XOR = 6;
constexpr int pen_colour(int index) { return PEN_INDEX | (index << 24); }
constexpr int pen_xor_highlight(int index) { return PEN_INDEX_HILITE | (index << 24); }
constexpr int pen_xor(int a, int b) { return PEN_INDEX_XOR | (a << 24) | ((b & 0xFF) << 16); }

// The most device contexts in use by ports at once.
constexpr int GP_MAX_DCS = 5;

// ---- Ports -------------------------------------------------------------------
GPort* gp_new();
// Same target, origin and colours; no clip and no context (a copy of a begun
// port has the origin the port has outside its begin).
GPort* gp_copy(GPort* port);
// Frees the port and its clip; a begun port is an internal error.
void gp_free(GPort* port);
// Nesting; the first begin takes a device context and sets it up, the last
// end gives it back.
void gp_begin(GPort* port);
void gp_end(GPort* port);
// A begun port drawing into a bitmap (origin 0, no clip, colours of the
// model, or foreground = the screen's highest index and background 0);
// NULL when memory or the platform bitmap fails. Ended and freed by gp_close.
GPort* gp_open_bitmap(Bitmap* bitmap, GPort* model);
void gp_close(GPort* port);
// Makes a begun bitmap port draw into another bitmap.
void gp_select_bitmap(GPort* port, Bitmap* bitmap);
// Replaces the clip (the port takes the region; NULL = none); applies at once
// to a begun port.
void gp_set_clip(GPort* port, Region* clip);
void gp_set_colours(GPort* port, int foreground, int background);
// 1 when the record looks like a live port.
int gp_valid(const GPort* port);
// The number of device contexts ports hold now.
int gp_dc_count();

// ---- Drawing (begun port, the port's frame) ------------------------------------
void gp_pixel(GPort* port, int x, int y, int pen);
// Both end points are drawn.
void gp_line(GPort* port, int x0, int y0, int x1, int y1, int pen);
void gp_polyline(GPort* port, const POINT* points, int count, int pen);
void gp_frame_rect(GPort* port, const Rect* r, int pen);
void gp_fill_rect(GPort* port, const Rect* r, int pen);
void gp_fill_all(GPort* port, int pen);
// A 2-colour bitmap shows its 1 bits in the foreground and its 0 bits in the
// background colour; others copy their colours. source NULL: the whole bitmap.
void gp_copy_bitmap(GPort* port, int x, int y, Bitmap* bitmap, const Rect* source);
// Port pixels of source (in from's frame) into the bitmap at (x, y).
void gp_grab(Bitmap* bitmap, int x, int y, GPort* from, const Rect* source);
// The set pixels of a 2-colour bitmap in the pen colour (inverting pens
// invert); the others are left.
void gp_stencil(GPort* port, int x, int y, Bitmap* bitmap, const Rect* source, int pen);
// Repeats the source rect left to right and bottom to top over r.
void gp_tile(GPort* port, const Rect* r, Bitmap* bitmap, const Rect* source);
// Glyph pixels in the pen colour at (x, y), the bottom-left of the text's
// cell box; the background is left.
void gp_text(GPort* port, int x, int y, Font* font, const char* text, int length, int pen);
// Moves the pixels of r by (dx, dy) where they lie in `region` (port frame;
// NULL: everywhere), only into the clip; returns the region to repaint (port
// frame) or NULL when it cannot be made.
Region* gp_scroll(GPort* port, int dx, int dy, const Rect* r, const Region* region);

// The palette index a pen puts down on the port's target (copy pens) or the
// XOR mask it applies (inverting pens), and whether it inverts.
int gp_pen_value(GPort* port, int pen, int* inverts);

// ---- Locks -------------------------------------------------------------------
// Bracket drawing into a bitmap; on the screen they hide the mouse cursor.
void g_lock(Bitmap* bitmap);
void g_unlock(Bitmap* bitmap);
