// The Z record of a circuit file: where the circuit window stands, where the
// workspace stands inside its pane, and the description window's place and
// whether it is shown. It is written from the circuit window and applied to
// it on reading; without a window the values read are kept and written back.
#pragma once
#include <cstdio>

#include "gprim/draw/rect.h"

struct Area;

struct WindowGeometry {
  // The workspace pane's rect in the window's parent's frame, grown by 1 to
  // the left, 15 downward, 18 in width and 33 in height (the frame, bars
  // and caption around it).
  Rect window;
  Rect workspace;  // in its pane
  Rect description;
  int description_shown;
};

// The text after the letter: "0" and 13 integers. 0 when fewer.
int parse_geometry_record(const char* text, WindowGeometry* out);
// "Z 0 ..." with CR LF; 0 when it does not fit.
int format_geometry_record(const WindowGeometry& g, char* out, int size);

// The geometry of the workspace's window (the description part as last
// read); 0 when the workspace lies in no toolkit window.
int workspace_geometry(Area* workspace, WindowGeometry* out);
// Moves the workspace's window and places the workspace in its pane.
void apply_workspace_geometry(Area* workspace, const WindowGeometry& g);

// Makes this module the owner of the Z record (the program's start-up).
void install_geometry_record();
void remove_geometry_record();
// Forgets the values read (a new circuit).
void forget_window_geometry();
