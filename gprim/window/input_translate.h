// Input translation: the toolkit's message pump turns the window manager's
// mouse, keyboard and quit messages into toolkit events in the root's frame
// and dispatches everything else; null events when nothing is waiting. Also
// the message-filter hook for F1 in dialogs and menus, and the screen grab.
#pragma once

#include "gprim/area/event.h"
#include "platform/user_types.h"

// The help request a captioned window gets for F1 in a dialog or menu loop
// (wParam: the window the key was for).
constexpr UINT WM_TOOLKIT_HELP = 0x5F4;
// Null events come no closer than this while the caller is idle and no area
// takes ticks.
constexpr DWORD IP_NULL_INTERVAL_MS = 100;
// Ticks come no closer than this to a caller that may wait.
constexpr DWORD IP_TICK_MS = 10;
// Double presses: the second of two presses (or releases) closer than this
// in time and distance.
constexpr int IP_DOUBLE_CS = 50;
constexpr int IP_DOUBLE_PIXELS = 3;

// Pumps until an event is made (the event's time is in centiseconds).
void pump_messages(Event* out, int flags);
// One message as an event; 0 when it is no input for the toolkit.
int message_to_event(MSG* msg, Event* out);
// Marks double presses of the left and right buttons (downs and ups
// counted separately): detail 1 for the second of a pair, else 0.
void ip_mark_double(Event* ev);

// Screen points (of the main window's client area) in the root's frame.
void ip_screen_to_root(int sx, int sy, int* x, int* y);

// The screen grab: armed, the pump hands every message to it; a dragged
// rectangle is copied into a bitmap and given to tk_services.grab_sink (the
// clipboard: without a sink nothing is copied).
void ip_start_grab();
int ip_grab_state();  // 0 off, 1 armed, 2 dragging

// The message-filter hook (installed by the start-up).
LRESULT CALLBACK MsgFilterHook(int code, WPARAM wp, LPARAM lp);
void ip_set_filter_hook(HHOOK hook);
