// Input events and their dispatch. A raw event comes from the main window's
// input translation (or from the recorder's hook); events a reader does not
// want yet wait in a queue of 16. The dispatcher offers each event to the
// areas registered for its type, then to the keyboard focus filter, then to
// the area hit by its position, from which it bubbles up through the
// ancestors until a handler takes it. e_run is the modal loop.
#pragma once

#include <cstdint>

struct Area;

typedef int16_t KeyCode;

// Event types (one bit each); masks are ORs of them, -1 takes every type.
constexpr int E_LEFT_DOWN = 1;
constexpr int E_LEFT_UP = 2;
constexpr int E_RIGHT_DOWN = 4;
constexpr int E_RIGHT_UP = 8;
constexpr int E_MIDDLE_DOWN = 16;
constexpr int E_MIDDLE_UP = 32;
constexpr int E_MOTION = 64;
constexpr int E_ENTER = 128;
constexpr int E_LEAVE = 256;
constexpr int E_KEY = 512;
constexpr int E_TICK = 1024;
constexpr int E_QUIT = 2048;
constexpr int E_NULL = 0x4000;
constexpr int E_BUTTONS =
    E_LEFT_DOWN | E_LEFT_UP | E_RIGHT_DOWN | E_RIGHT_UP | E_MIDDLE_DOWN | E_MIDDLE_UP;
constexpr int E_ALL = -1;

// Modifier bits (at most one: Shift before Alt before Ctrl).
constexpr int32_t MOD_CTRL = 0x08;
constexpr int32_t MOD_SHIFT = 0x10;
constexpr int32_t MOD_ALT = 0x20;

// Key codes: 0x20..0xFF a character; else KEY_VK + the virtual-key code,
// KEY_SHIFT added with Shift; KEY_CTRL added with Ctrl; KEY_ALT stands for
// Alt in key names and accelerators.
constexpr int KEY_VK = 0x100;
constexpr int KEY_SHIFT = 0x200;
constexpr int KEY_ALT = 0x400;
constexpr int KEY_CTRL = 0x800;
constexpr int KEY_F1 = 0x170;  // F1..F12 are 0x170..0x17B

// Flags of i_get_event and of the raw source.
constexpr int I_IDLE = 1;  // flush damage first; null events throttled
constexpr int I_OUTERMOST = 2;  // the caller is the outermost loop
// The caller may be kept waiting for input until its next null event is due
// (a modal loop; never the pump of a run, which polls between steps).
constexpr int I_WAIT = 4;

struct Event {
  Area* target;  // the area hit (set by dispatch; NULL when none)
  int16_t type;  // one type bit
  int16_t detail;  // key: the KeyCode; buttons: 1 for a double press
  int32_t x, y;  // position in the frame of the area receiving it
  int32_t dx, dy;  // pointer movement since the previous raw event
  int32_t root_x, root_y;  // position in the root's frame
  int32_t time;  // centiseconds since the system started
  int32_t modifiers;  // MOD_* bits
};

// The raw-event hook: replaces the platform source while set. Returns like
// ip_event.
typedef int (*RawEventHook)(Event* out, int flags);

// ---- Reading ------------------------------------------------------------------
// The next event whose type is in mask: the oldest queued match, else raw
// events are read and those not matching queued until one matches. The
// event read becomes the last event.
void i_get_event(int mask, Event* out, int flags);
void i_set_hook(RawEventHook hook);
RawEventHook i_get_hook();
// The flags the latest raw read was made with (I_OUTERMOST: for the
// outermost modal loop; menu commands are carried out only then).
int i_last_read_flags();
// Position of the last event, in the root's frame.
void i_last_pos(int* x, int* y);
int i_alt_down();
// The last event read.
const Event* i_last_event();
// Up/down state of the left and right buttons from the raw events read.
int i_left_down();
int i_right_down();

// The queue (for the reader and for tests).
void queue_event(const Event* ev);
// Takes the oldest queued event whose type is in mask; 0 when none.
int unqueue_event(int mask, Event* out);
int queue_count();
void queue_clear();

// ---- Building, sending and dispatching ------------------------------------------
// An event at the last event's position (both position fields) with its
// movement, stamped with the current time.
Event* e_build(Event* ev, int type, int detail);
// Calls the area's event slot with a copy whose x and y are converted from
// the root's frame into the area's; 0 when the class has no event slot.
int e_send(Event* ev, Area* area);
// Routes one event from top; the first nonzero handler result, or 0.
int e_dispatch(Event* ev, Area* top);
// Hit test from area; stores the hit area in ev->target and ev's position
// in its frame.
Area* e_hit(Event* ev, Area* area);
// Copies the event with its position converted from one frame to another.
void e_shift(Area* from, Event* ev, Area* to, Event* out);
// The modal loop: runs until a handler answers 2 (returns that event's
// target), e_stop is called or the area is destroyed (returns the area).
Area* e_run(Area* area);
void e_stop();
// The next event of the mask, not dispatched, with its position in area's
// frame.
void e_event(Area* area, int mask, Event* out);
// The depth of running e_run loops.
int e_run_depth();

// ---- Provided by the main window's input translation ------------------------------
// The platform raw-event source: pumps until an event is made; 1 unless it
// is a null event.
int ip_event(Event* out, int flags);
// Forgets the previous null event and positions (mouse_check).
void ip_reset_state();
