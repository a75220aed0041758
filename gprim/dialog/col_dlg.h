// The colour choices: the toolkit's swatch dialog over a few palette
// colours, and the platform's colour dialog that the menus' colour rows use.
#pragma once

// One swatch per palette index (at most 16 are shown) and a Cancel button;
// initial is the position of the swatch that has the focus first. The
// position of the chosen swatch, or -1 when cancelled (or memory ran out).
int col_dlg(const char* title, const int* indices, int count, int initial);

// The platform's colour dialog over the main window, starting at the system
// palette's entry initial (0-15; others start at entry 0). The program's
// palette index nearest to the chosen colour, or -1 when cancelled.
int colour_choose(int initial);
