// The program-wide palette of 16 colours and its platform palette.
#pragma once
#include <cstdint>

#include "platform/gdi_types.h"

constexpr int PALETTE_SIZE = 16;

struct PalColour {
  int16_t red, green, blue;
};

// The toolkit's colours, index 0 black to 15 white.
extern PalColour gb_palette_colours[PALETTE_SIZE];
// The standard colours.
extern const PalColour gb_default_colours[PALETTE_SIZE];
// The platform palette (NULL before gb_palette_init).
extern HPALETTE gb_palette;
// The palette index nearest to the system highlight colour.
extern int gb_highlight_index;

// Builds the platform palette from n colours, selects and realises it in the
// main window's context (the screen when there is no main window); 1 on success.
int gb_palette_init(const PalColour* colours, int n);
// After a system colour change: index 2 takes the application-workspace colour.
void gb_palette_syscolour();
// The nearest palette index of an RGB colour.
int gb_nearest_index(COLORREF colour);
// Deletes the platform palette (shutdown).
void gb_palette_free();
// The main window whose context realises the palette (set by the main window).
extern HWND gb_palette_window;
