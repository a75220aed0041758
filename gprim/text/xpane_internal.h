// What the text pane's modules share and nobody else uses.
#pragma once

#include "gprim/text/xpane.h"

struct Event;

int xpane_event(Area* area, Event* ev);
// Notes the time of a key or caret change (the blink counts from it).
void xpane_note_change();
// Damages what differs between two selections.
void xpane_damage_ranges(XPane* pane, XRange a, XRange b);
// Damages the lines holding the offsets from..to (to_bottom: down to the
// pane's bottom).
void xpane_damage_text(XPane* pane, int from, int to, int to_bottom);
