// The player's note windows: a text window over the root with the note's
// text in the font "demo.fnt", shown until a click or key (or, when "DW" is
// set, that many seconds); in the editing mode the text can be edited and
// the window stays until it is closed. Where no toolkit window can be made
// the note is a framed area with a title line, closed by a click or key.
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
// mode the note is titled for editing and runs modally on `source` until
// its window is closed; the result has its text and rect then.
NoteResult demo_show_note(const std::string& text, const Rect& rect, bool editing,
                          RawEventHook source);
