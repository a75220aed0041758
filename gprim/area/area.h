// The area tree: everything the toolkit shows is an Area, a rectangle in its
// parent's frame whose class draws it, hit-tests it and handles its events.
// Areas form a tree under one root HostArea (the main window's client area);
// child lists run from front to back.
//
// Frames: x grows to the right, y upward; an area's rect gives its
// bottom-left corner and size in its parent's frame, and its own frame has
// its origin at that corner. The root's frame is the main window's client
// area turned upside down (device y = root height - 1 - y).
//
// Misuse (NULL or non-area arguments, a_close without a_open, a_shape of an
// open area, c_shift between trees) is an internal error. Lack of memory
// never stops drawing: what cannot be painted now is damaged and painted at
// a later flush.
#pragma once

#include <cstdint>

#include "gprim/core/object.h"
#include "gprim/draw/rect.h"
#include "platform/win_types.h"

struct Region;
struct GPort;
struct Bitmap;
struct Font;
struct Event;

// Area flags.
constexpr int32_t A_HIDDEN = 0x1;  // the area and its subtree are not shown, not hit
constexpr int32_t A_HIGHLIGHTED = 0x2;  // the highlight slot has been called with 1
constexpr int32_t A_SENSITIVE = 0x4;  // takes part in hit tests
constexpr int32_t A_UNCLIPPED = 0x10;  // drawing is cut only to the parent's visible part
constexpr int32_t A_OVERLAY = 0x40;  // drawn and erased by its own draw slot at once
constexpr int32_t A_ON = 0x100;  // state bit of buttons and toggles
constexpr int32_t A_REGISTERED = 0x1000;  // registered for tick events
constexpr int32_t A_BACKGROUND_FIRST = 0x2000;  // draws itself before its children
constexpr int32_t A_OPAQUE = 0x4000;  // hides what lies behind it
constexpr int32_t A_SEE_THROUGH = 0x8000;  // an opaque area treated as not opaque

struct Area : ListNode {
  int32_t flags;
  Rect rect;  // position and size in the parent's frame
  Area* parent;  // NULL for a root
  Area* children;  // first (frontmost) child
  GPort* port;  // the drawing port while the area is open, else NULL
};

// The host of a tree or of a toolkit window: an area that owns a window.
struct HostArea : Area {
  HWND hwnd;
};

// Class record of areas: the object slots, then these in this order.
struct AreaClass : ClassRec {
  // 0 = not handled (bubbles on); nonzero stops bubbling; 2 also ends the
  // running modal loop.
  int (*event)(Area* area, Event* ev);
  // Paints through the open port; an overlay area is called with 0 to erase.
  void (*draw)(Area* area, int mode);
  void (*highlight)(Area* area, int on);
  // Whether the point (in the area's own frame) hits the area.
  int (*hit)(Area* area, int x, int y);
  // Cuts clip to the area's true outline; (x, y) is the area's origin in
  // the region's frame.
  void (*outline)(Area* area, Region* clip, int x, int y);
  // Removes from clip what the area hides of areas behind it.
  void (*cover)(Area* area, Region* clip, int x, int y);
  // Sets up a new port for the area (colours, owner).
  void (*colours)(Area* area, GPort* port);
};

extern AreaClass Area_class;
extern AreaClass HostArea_class;

// Slots of Area, for subclasses whose initialisers chain to them.
void area_class_init(ClassRec* rec);
void area_destroy(Object* obj);
Object* area_clone(Object* obj);
int area_check(Object* obj);
int area_event(Area* area, Event* ev);  // returns 0
int area_hit(Area* area, int x, int y);  // point inside rect {0, 0, w, h}
void host_area_class_init(ClassRec* rec);
void host_area_colours(Area* area, GPort* port);

// The class record of an area.
inline AreaClass* a_class(Area* area) { return static_cast<AreaClass*>(area->cls); }

// ---- The root and the process-wide marks ---------------------------------
// The root area of the main window (set by the main window when it makes
// its root; NULL before).
Area* a_root_area();
void a_set_root_area(Area* root);
// The area under the pointer (NULL when none).
Area* a_current_area();
// The running area of the innermost modal loop; the destroy slot of an area
// clears the mark when it is that area.
Area* a_running_area();
void a_set_running_area(Area* area);

// ---- Tree -----------------------------------------------------------------
// A new area: rect copied, flags hidden + sensitive, frontmost among the
// parent's children; NULL when memory runs out.
Area* a_create(AreaClass* cls, Area* parent, const Rect* rect);
// Detach and link frontmost / backmost / behind `after` (frontmost when
// NULL); each returns the parent's new child list.
Area* a_add(Area* area, Area* parent);
Area* a_append(Area* area, Area* parent);
Area* a_insert(Area* area, Area* parent, Area* after);
// Forgets the current area if it lies inside, unlinks the area; returns it.
Area* a_orphan(Area* area);
// Moves the area into another parent behind `after`, keeping its place on
// the screen.
void a_shift(Area* area, Area* parent, Area* after);
// Frontmost among its siblings, repainting only what becomes visible.
void a_up_front(Area* area);
// Destroys every child.
void a_free(Area* area);
Area* a_root(Area* area);
Area* a_head(Area* area);
// The next area in depth-first pre-order; NULL at the end.
Area* a_traverse(Area* area);
// 1 when other is the area or one of its ancestors.
int a_is_child(Area* area, Area* other);
// 1 when neither the area nor an ancestor is hidden and its top is the root.
int a_disp(Area* area);
// The area or its nearest ancestor that is an instance of cls; NULL when none.
Area* a_find_ancestor(Area* area, ClassRec* cls);
// The nearest HostArea at or above the area (the window it is drawn in).
Area* a_host(Area* area);
// 1 when the area is a toolkit window (a HostArea with a window of its own
// other than the root).
int a_is_window(Area* area);

// ---- Geometry ---------------------------------------------------------------
// Converts a point between the frames of two areas of one tree.
int c_shift(Area* from, int x, int y, Area* to, int* ox, int* oy);
void c_shift_rect(Area* from, const Rect* r, Area* to, Rect* out);
// The area's rect in other's frame.
Rect* a_get_rect(Area* area, Area* other, Rect* out);
void a_get_position(Area* area, Area* other, int* x, int* y);
void a_middle(Area* area, int* x, int* y);
// 1 inside other, -1 overlapping or touching, 0 apart.
int a_in_area(Area* area, Area* other);
void a_shape(Area* area, const Rect* r);
void a_move(Area* area, int x, int y);
void a_move_by(Area* area, int dx, int dy);
void a_centre(Area* area, int x, int y);
void a_position(Area* area, int x, int y, Area* other, int ox, int oy);
void a_constrain(Area* area);

// A toolkit window's a_shape goes through tk_services.window_shape, and the
// root's showing part comes from tk_services.root_clip
// (gprim/core/toolkit_services.h).

// ---- Showing ----------------------------------------------------------------
// Clears hidden: paints the root or an overlay at once when no repaint is
// pending, else damages the area. A toolkit window shows its window.
void a_show(Area* area);
// Sets hidden: erases an overlay at once when no repaint is pending, else
// damages what the area covered. A toolkit window hides its window.
void a_hide(Area* area);
// Calls the highlight slot when the highlighted bit changes and records the
// bit; returns the bit as it was.
int a_high(Area* area, int on);

// ---- The area under the pointer ----------------------------------------------
// Makes an area current: leave events to the old one and its ancestors up to
// the common one, enter events to the new one likewise, highlight.
void a_current(Area* area, Event* ev);
void a_set_current(Area* area);
void a_clear_current();
// When the current area lies inside the area: un-highlights it and makes
// none current, without events.
void a_forget_current(Area* area);
// Shows the cursor shape of the area's class (the arrow for NULL or none).
void a_set_cursor(Area* area);

// ---- Drawing into areas ---------------------------------------------------------
// 1 when the area can be drawn now (its port is set up); 0 when it is not
// displayed or its visible region cannot be made (its rect is then damaged).
int a_open(Area* area);
void a_close(Area* area);
// The visible part of the area in the root's frame, and the port set up for
// it (origin, clip, colours); NULL when it cannot be made.
Region* a_visible_region(Area* area, int* ox, int* oy);

// Drawing in the area's frame; while a repaint is pending they only damage
// their bounding rect (a_polyline does nothing then).
void a_line(Area* area, int x0, int y0, int x1, int y1, int pen);
void a_polyline(Area* area, const POINT* points, int count, int pen);
void a_frame_rect(Area* area, const Rect* r, int pen);
void a_fill_rect(Area* area, const Rect* r, int pen);
void a_text(Area* area, int x, int y, Font* font, const char* text, int length, int pen);
void a_copy_bitmap(Area* area, int x, int y, Bitmap* bitmap, const Rect* source);
void a_stencil(Area* area, int x, int y, Bitmap* bitmap, const Rect* source, int pen);
void a_frame(Area* area, int pen);
void a_paint(Area* area, int pen);
void a_clear(Area* area);
void a_invert(Area* area);
void a_box(Area* area);

// Repaints the area now, or damages it while a repaint is pending.
void a_draw(Area* area);
// Paints an area and its subtree through a port clipped to its visible part;
// 0 when a sub-port or region could not be made.
int g_draw(GPort* port, Area* area);
// Repaints the area over a region of the root's frame (NULL: its whole
// visible part); 0 when a port or region could not be made.
int a_redraw(Area* area, const Region* region);

// ---- Damage -----------------------------------------------------------------------
// Adds a rect of the area's frame, cut to what is visible.
void a_damage(Area* area, const Rect* r);
void a_damage_all(Area* area);
// Adds a region of the root's frame as it is (used for the window's paint
// requests and for repaints that could not be done).
void a_damage_region(const Region* region);
// Repaints all damage; run after every dispatched event.
void a_flush_damage();
// 1 while damage waits for the next flush.
int a_repaint_pending();
// The pending damage: its bounding rect in the root's frame (0 when none).
int a_damage_bounds(Rect* out);
// Drops pending damage (shutdown, rendering into bitmaps).
void a_drop_damage();

// ---- Tick registry ---------------------------------------------------------------
// Registers the area for tick events or cancels it; 0 when memory runs out.
int a_ticks(Area* area, int on);
// The number of tick-registered areas.
int a_tick_count();
// Calls fn for each registered area whose mask takes the event type, the
// most recent registration first, until fn returns nonzero (returned).
int a_ticks_each(int type, int (*fn)(Area* area, void* data), void* data);

// ---- Utilities ---------------------------------------------------------------------
struct AreaFreeze {
  int32_t was_hidden;
  Rect rect;  // the area's rect at freeze time
  Rect explicit_rect;  // a rect to repaint (flag 1 of a_thaw)
};
// Changing an area in several steps with one repaint.
void a_freeze(Area* area, AreaFreeze* saved);
void a_thaw(Area* area, AreaFreeze* saved, int flags);
// Runs the colours slots of the area's ancestors from the root down and then
// the area's own on a port.
void a_colours_chain(Area* area, GPort* port);
// Paints the area into a bitmap: the source rect of the area's frame lands
// at the bitmap's origin. 0 when a port or region cannot be made.
int a_to_bitmap(Area* area, Bitmap* bitmap, const Rect* source);
// Toolkit rect <-> top-left device rectangle of a target of the bitmap's height.
void rect_to_device(Bitmap* bitmap, const Rect* r, RECT* out);
void device_to_rect(Bitmap* bitmap, const RECT* in, Rect* out);
