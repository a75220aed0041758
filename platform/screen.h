// The virtual screen: one software framebuffer of 8-bit palette indices that
// every window, dialog and menu is composed into. Display backends read the
// pixels, the palette and the accumulated damage from here and present them.
#pragma once
#include "platform/win_types.h"
#include <cstdint>
#include <vector>

// Default size of the screen until a backend or a test resizes it.
constexpr int SCREEN_DEFAULT_WIDTH = 1024;
constexpr int SCREEN_DEFAULT_HEIGHT = 768;
// Colours the screen shows; pixel values beyond this show black.
constexpr int SCREEN_COLOURS = 16;
// Size of the palette table a backend may index with any pixel byte.
constexpr int SCREEN_PALETTE_ENTRIES = 256;

struct ScreenRGB {
  uint8_t r, g, b;
};

int screen_width();
int screen_height();
// Bytes from one row to the next (equal to the width).
int screen_stride();
// Pixel rows, top row first; row y begins at screen_pixels() + y * stride.
uint8_t* screen_pixels();
uint8_t* screen_row(int y);

// 256 entries: the first 16 are the screen's colours, the rest black.
const ScreenRGB* screen_palette();
// Sets one colour (index 0..15); the whole screen becomes damaged.
void screen_set_palette_entry(int index, ScreenRGB colour);
// Puts back the standard 16 colours.
void screen_reset_palette();
// Counts palette changes, so a backend can rebuild its colour map lazily.
uint32_t screen_palette_serial();

// Resizes the screen (both sizes at least 1, at most 16384). Pixels inside
// both sizes are kept, new pixels are 0; the whole screen becomes damaged.
// Returns false for sizes out of range (the screen is left unchanged).
bool screen_resize(int width, int height);
// Counts resizes.
uint32_t screen_size_serial();
// Fills the whole screen with one index and damages it (start-up, tests).
void screen_clear(uint8_t index);

// Damage: screen rectangles (device coordinates, right/bottom exclusive)
// changed since the backend last took them. Drawing calls this; rects are
// clipped to the screen, empty ones dropped; many small rects are merged.
void screen_damage(const RECT& r);
void screen_damage_all();
bool screen_has_damage();
// Bounding box of all damage (empty RECT when none).
RECT screen_damage_bounds();
// Hands the damage rectangles to the caller and clears them.
std::vector<RECT> screen_take_damage();
