// The player's note windows: a framed area over the root with a title line
// and the note's text in the font "demo.fnt", shown until a click or key
// (or, when "DW" is set, that many seconds).
#pragma once

#include <string>

#include "gprim/area/event.h"
#include "gprim/draw/rect.h"

struct NoteResult {
  std::string text;  // the note's text when it closed
  Rect rect;  // its rect when it closed
  bool escape;  // closed by the Escape key
};

// Shows the note (rect: its content in the root's frame, kept inside the
// root) and waits, reading the real input from `source`. In the editing
// mode the note is titled for editing and waits for a click or key only.
NoteResult demo_show_note(const std::string& text, const Rect& rect, bool editing,
                          RawEventHook source);
