// The parts bins: eleven library windows, one open at a time through a row
// of buttons in the top line, filled at start-up from the part library
// file. The first bin is the head of the list of bins (the first library).
#pragma once
#include <cstdint>

#include "app/library/library.h"

struct Bitmap;
struct Window;

constexpr int PARTS_BIN_COUNT = 11;
constexpr int PARTS_BIN_TITLE_FIRST = 646;  // the titles are 646..656
constexpr int32_t BIN_OPEN_AT_START = 0x08;
constexpr int32_t BIN_OPEN = A_ON;  // a button's open flag
constexpr int PARTS_BIN_W = 78;
constexpr int PARTS_BIN_H = 2000;

// The row of bin buttons, with the remembered rect of the open bin window.
struct PartsBinList : Area {
  Rect remembered;
};
// One button.
struct PartsBin : Area {
  Library* bin;
  int32_t spare;
  Bitmap* normal;
  Bitmap* pressed;
};
extern AreaClass PartsBinList_class;
extern AreaClass PartsBin_class;
void parts_bin_list_class_init(ClassRec* rec);
void parts_bin_class_init(ClassRec* rec);

// The start-up's parts bins: 1 success, 0 failure (a missing part library
// leaves the bins empty and gives 0).
int build_parts_bins();
// The row of buttons (NULL before build_parts_bins).
PartsBinList* get_parts_bin_list();

// A bin window with the title; the first becomes the head of the list.
// NULL when it cannot be made.
Library* create_parts_bin(const char* title, int first);
PartsBin* create_bin_button(AreaClass* cls, PartsBinList* list, const Rect* rect, Library* library);
// 1 opened / closed, 0 when it already was (or the button is NULL).
int open_bin(PartsBin* button);
int close_bin(PartsBin* button);
// With another bin open: closes it and opens this one.
void switch_bin(PartsBin* button);
// Closes the open one and opens this one.
void open_only(PartsBin* button);
PartsBin* open_bin_of(PartsBinList* list);
// The bin window's zoom toggle (as the circuit window's): 1 with the
// remembered rect in *out, 0 with the layout's.
int bin_window_zoom(Window* window, Rect* out);
// The options Fg and Bg ("%hd") into the default pens' colours.
void apply_colour_options(const char* fg, const char* bg, const char* palette);

// The bins' entries of the services record.
struct AppServices;
void bins_fill_services(AppServices* services);
// Frees the buttons' pictures, the row and the bin windows (tests).
void destroy_parts_bins();
