// The workspace: the large area the circuit is drawn on, shown through a
// scrolling circuit window, and the application window class it and the
// other program windows are built on. Also the current workspace, placing
// an element into a workspace, closing the circuit and the arrangement of
// the program's windows inside the main window.
#pragma once
#include <cstdint>

#include "gprim/focus/focus.h"

struct Element;
struct Event;
struct Window;
struct WireRec;
struct POINT;

constexpr int WORKSPACE_W = 2000;
constexpr int WORKSPACE_H = 640;

// Every program window (no fields of its own); made with the opaque flag.
struct VyrWnd : Focus {};
// The circuit's area: its children are the circuit's elements.
struct WorkSpace : VyrWnd {
  int32_t words[2];
};

extern FocusClass VyrWnd_class;
extern FocusClass WorkSpace_class;
void vyr_wnd_class_init(ClassRec* rec);
void workspace_class_init(ClassRec* rec);
int vyr_wnd_event(Area* area, Event* ev);
int workspace_event(Area* area, Event* ev);

int is_vyr_wnd(Area* area);
// True for the circuit's workspace and for subcircuit definitions.
int is_workspace(Area* area);
// Installs is_workspace in the editor's services record.
void workspace_install_services();

// A new program window of the class in the parent (internal error when the
// parent is no area or the class no VyrWnd class); NULL without memory.
Area* create_vyr_wnd(FocusClass* cls, Area* parent, const Rect* rect);
// The circuit window with its 2000 x 640 workspace, centred, made the
// current workspace and shown; NULL when the window cannot be made.
WorkSpace* create_workspace(FocusClass* cls, Area* root);
// Back to the starting (centred) place; the scroll bars follow.
void recentre_workspace(WorkSpace* workspace);
// The zoom of the circuit window: toggles between the layout rect and the
// rect the user gave it. 1 with the remembered rect, 0 with the layout one.
int circuit_window_zoom(Window* window, Rect* out);

WorkSpace* get_current_workspace();
void set_current_workspace(WorkSpace* workspace);
// The window the current workspace is shown in; NULL when none.
Window* current_circuit_window();

// Placing an element that is not in the workspace (it stands in the root
// or elsewhere): 1 placed, 0 refused (an instrument in a subcircuit
// definition).
int place_element(Element* element, Area* workspace, Area* from);
int place_element_after(Element* element, Element* after, Area* workspace, Area* from);
// The variant after a move within one workspace: wires are not re-routed
// unless the element was spliced into a wire.
int place_element_moved(Element* element, Element* after, Area* workspace, Area* from);

// The first wire with an end on an element whose bounds meet the rect and
// whose path crosses the rect's edge (rect in frame's frame), with the
// crossing sides and points; NULL when none.
WireRec* find_wire_in_rect(Area* workspace, Area* frame, const Rect* rect, int* in_sides,
                           int* out_sides, POINT* in_point, POINT* out_point);

// 1 go on, 0 cancel: offers to save a modified circuit.
int ask_save_circuit();
// Empties the workspace for a new or opened circuit: 1 cleared, 0 cancelled.
int clear_circuit(Area* workspace, const char* title);
// Set by the revert command around its reopening: clear_circuit asks nothing.
void set_circuit_reverting(int on);

// Window layout: the parts-bin windows stacked at both sides, the circuit
// window between them and the description window above or below it.
constexpr int LAYOUT_MAX_BINS = 32;
struct WindowLayout {
  int bin_count;
  Rect bins[LAYOUT_MAX_BINS];
  Rect circuit;
  Rect description;
};
// The parts-bin windows in the order of the bin list (the bins module
// registers them; at most 32 are laid out).
void set_bin_windows(Area* const* windows, int count);
// circuit_rect: where the circuit window's centre is judged from (NULL: its
// present rect); description_rect: the description window's present rect.
void compute_layout(const Rect* circuit_rect, int description_shown, const Rect* description_rect,
                    WindowLayout* out);
void layout_windows(int recentre, int description_shown, const Rect* circuit_rect,
                    const Rect* description_rect);
// The application's handler of a change of the main window's size.
void main_window_resized(int old_w, int old_h, int new_w, int new_h);
// The layout's width of the frame and the vertical bar (2F + V).
int layout_frame_width();

// Shows a hidden area or window (brought to the front) or hides a shown one,
// with a zoom from or to the anchor when one is given.
void sgroup(Area* area, Area* anchor);
