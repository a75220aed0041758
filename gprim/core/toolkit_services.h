// What the toolkit's lower modules call up through, in one record: the area
// tree asks the window module to move windows, the port asks it for a
// window's content offset, the pump hands screen grabs to the clipboard, and
// so on. tk_install_services fills the toolkit's own entries once at
// start-up; the later modules that provide the others set theirs there too.
// A NULL entry means the default each field names.
#pragma once
#include "platform/win_types.h"

struct Area;
struct Rect;
struct Region;

struct ToolkitServices {
  // Toolkit windows and dialogs are moved and resized by their own module:
  // a_shape of a window calls this instead of changing the rect.
  void (*window_shape)(Area* window, const Rect* r);
  // The part of the root's frame that shows on the screen (the client area
  // less the windows above the main window and its own child windows), as a
  // new region in the root's frame; NULL when it cannot be made. NULL entry:
  // the root's whole rect shows.
  Region* (*root_clip)(Area* root);
  // The offset of a toolkit window's content from its area origin (NULL:
  // none).
  void (*window_offset)(Area* window, int* dx, int* dy);
  // Where the screen grab's bitmap goes (the clipboard); NULL: nothing is
  // copied.
  void (*grab_sink)(HBITMAP bitmap, int width, int height);
  // Whether client clicks reach toolkit windows (menu commands allowed, or a
  // drag running); NULL: always.
  int (*clicks_allowed)();
  // The scrolling of a pane's child by (dx, dy); NULL: the child is moved.
  void (*pane_scroll)(Area* pane, int dx, int dy);
  // An edit command on a text pane (the text-pane editor): command 0 cut,
  // 1 copy, 2 paste, 3 clear, 4 select all does it and answers 1; 0x10 + a
  // command asks whether that command may be used now (1 or 0). Answers -1
  // when the area is no text pane. NULL: no area is a text pane.
  int (*text_edit_command)(Area* pane, int command);
};

extern ToolkitServices tk_services;

// One entry of a services record for the checks below (every layer's
// record uses them): its name and whether it is set.
struct ServiceEntry {
  const char* name;
  bool set;
};
// The names of the unset entries, at most max of them into names, and how
// many are unset in all.
int list_unset_services(const ServiceEntry* entries, int count, const char** names, int max);

// Fills the entries the toolkit provides itself (window shape, root clip).
void tk_install_services();
// The names of the entries still unset, at most max of them, and how many
// are unset in all. The program's start-up reports those it relies on.
int tk_missing_services(const char** names, int max);
