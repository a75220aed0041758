// The main window's own area (the root of the area tree) as the program
// shows it: its background in the C_Screen colour with a line along its
// top edge, and the application window's event handling (hot keys, the
// restart request of a run).
#pragma once

struct Area;

// Gives the root area the program's class. The root was made by the
// toolkit's main window; the class adds no fields, only handlers.
void main_area_install(Area* root);
