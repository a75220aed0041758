// The grid of the workspace: its step (0 = no grid and no snapping; the
// pitch is step x 6 units), whether it is shown, its dot pattern, and the
// snapping of elements so that their terminal points land on the grid.
#pragma once
#include <cstdint>

struct Area;
struct Element;

// Colour options of the workspace grid and of the main window's
// background; -1 means unset (the foreground / the default pen).
extern int32_t C_WsGrid;
extern int32_t C_Screen;

constexpr int GRID_UNIT = 6;  // units per grid step
constexpr int GRID_PATTERN_W = 288;
constexpr int GRID_PATTERN_H = 144;
// The largest step kept as it is (its pitch fills the pattern's height).
constexpr int GRID_MAX_STEP = GRID_PATTERN_H / GRID_UNIT;

// Stores both; when either changed the current workspace is repainted.
void set_grid(int step, int shown);
int grid_step();
int grid_shown();
// Tiles the dot pattern over the area (nothing when hidden or step 0).
void draw_grid(Area* area);
// Frees the pattern (end of the program, tests).
void free_grid_pattern();

// The move that puts (x + 2, y + 2) on the grid: (0, 0) without a grid.
void snap_offset(int x, int y, int* dx, int* dy);
// The move of an element in area's frame: the point of its first left or
// right terminal supplies y, the first top or bottom one x; a coordinate
// without such a terminal is not moved.
void get_snap_offset(Element* element, Area* area, int* dx, int* dy);
// Moves the element by its snap offset; the second form moves its wires
// along through the rubber band.
void snap_element(Element* element, Area* area);
void snap_element_with_wires(Element* element, Area* area, Area* workspace);
