// The eleven built-in bins, their buttons in the top line, opening one bin
// at a time, and the bins' services entries.
#include "app/bins/parts_bins.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/circuit/app_services.h"
#include "app/circuit/element.h"
#include "app/circuit/part_kinds.h"
#include "app/files/app_message.h"
#include "app/files/circuit_records.h"
#include "app/library/library_files.h"
#include "app/models/model_library.h"
#include "app/program/program_options.h"
#include "app/topline/top_line.h"
#include "app/workspace/workspace.h"
#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/port.h"
#include "gprim/files/resource.h"
#include "gprim/focus/focus.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/startup/startup_state.h"
#include "gprim/window/window.h"

namespace {

// Makes the library windows of the parts bins, gives each bin of the table a button in the top
// line's row, and shows one bin's window in place of another. build_parts_bins creates windows,
// pictures and buttons in table order and then loads the parts. A press goes through switch_bin,
// which closes the open bin before opening the next, so the rect kept in the row passes from
// window to window. The open state is the BIN_OPEN flag of the buttons, and the services functions
// work on the same list of libraries and the same buttons.
struct BinRow {
  int32_t title;
  uint8_t flags;  // bits 0-2: a gap of value x 6 before the button; 0x08 open at start
};
// The second row's 0x0B splits into 0x0B & 7 = 3, a gap of 3 x 6 = 18, and 0x08, open at start.
// The row order is also the order in which the picture file is read.
constexpr BinRow kBinTable[PARTS_BIN_COUNT] = {
    {646, 0}, {647, 0x0B}, {648, 0}, {649, 0}, {650, 0}, {651, 0},
    {652, 0}, {653, 0x01}, {654, 0}, {655, 0}, {656, 0},
};
constexpr int BIN_WINDOW_FLAGS = 0x617;

PartsBinList* g_list = nullptr;
// The bin windows' remembered rects of their zoom, by window.
struct Zoomed {
  Window* window;
  // Where the window stood before it was zoomed, not the layout's rect.
  Rect rect;
};
Zoomed g_zoomed[LAYOUT_MAX_BINS];
// Slots are taken in the order in which windows are first zoomed; destroy_parts_bins sets the
// count back to 0.
int g_zoomed_count = 0;

int bin_cursor(Area*) { return 1; }

// The rect a bin window opens at first: {1, 1, B, rootH - 52} shrunk by 1.
Rect start_rect() {
  Area* root = a_root_area();
  const int rh = root ? root->rect.h : 0;
  Rect r{1, 1, layout_frame_width() + PARTS_BIN_W, rh - 52};
  r_expand(&r, -1, -1);
  // Without a root area the height starts at 0 - 52 = -52, so the clamps are what keep the rect at
  // least 4 x 4.
  r.w = std::max(r.w, 4);
  r.h = std::max(r.h, 4);
  return r;
}

void list_destroy(Object* obj) {
  // Cleared before the area goes, so get_parts_bin_list cannot hand out a freed row.
  if (obj == g_list) g_list = nullptr;
  area_destroy(obj);
}

// The button owns its two pictures but not its bin. The bin's link back is cleared only when it
// still names this button.
void button_destroy(Object* obj) {
  auto* b = static_cast<PartsBin*>(obj);
  b_free(b->normal);
  b_free(b->pressed);
  b->normal = b->pressed = nullptr;
  if (b->bin && b->bin->button == b) b->bin->button = nullptr;
  area_destroy(obj);
}

int button_event(Area* area, Event* ev) {
  if (ev->type == E_LEFT_DOWN) {
    switch_bin(static_cast<PartsBin*>(area));
    return 1;
  }
  return area_event(area, ev);
}

void button_draw(Area* area, int) {
  auto* b = static_cast<PartsBin*>(area);
  const bool open = area->flags & BIN_OPEN;
  // Swapping the light and dark edge colours of an open button makes it look pressed in.
  const int light = pen_colour(open ? C_InstDark : C_InstLight);
  const int dark = pen_colour(open ? C_InstLight : C_InstDark);
  const int w = area->rect.w, h = area->rect.h;
  a_line(area, 0, 0, 0, h - 1, light);
  a_line(area, 0, h - 1, w - 1, h - 1, light);
  a_line(area, w - 1, h - 1, w - 1, 0, dark);
  a_line(area, w - 1, 0, 0, 0, dark);
  if (Bitmap* pic = open ? b->pressed : b->normal) a_copy_bitmap(area, 1, 1, pic, nullptr);
}

// A bin window's close box closes the bin's button.
void bin_window_closed(Object* parent, void*) {
  auto* w = static_cast<Window*>(parent);
  // The library is taken as the first child of the window's pane; each link is checked, as the
  // window may have no pane or another kind of content.
  Area* lib = w && win_is_a(w) && w->pane ? w->pane->children : nullptr;
  if (lib && is_library(lib)) {
    auto* b = static_cast<Library*>(lib)->button;
    // close_bin answers 0 when the button is not marked open; the window is then simply hidden
    // below.
    if (b && close_bin(static_cast<PartsBin*>(b))) return;
  }
  if (w) a_hide(w);
}

// A button must sit directly in the row, because opening and closing share the rect remembered
// there.
PartsBinList* list_of(PartsBin* b) {
  if (!b->parent || !o_is_a(b->parent, &PartsBinList_class))
    internal_error("", "partsbin", __LINE__);
  return static_cast<PartsBinList*>(b->parent);
}

// The bin windows, in the order of the list, for the window layout.
void register_bin_windows() {
  Area* windows[LAYOUT_MAX_BINS];
  int n = 0;
  for (Library* l = get_first_library(); l && n < LAYOUT_MAX_BINS; l = l->next_bin)
    if (Window* w = win_of(l)) windows[n++] = w;
  set_bin_windows(windows, n);
}

// ---- Services -------------------------------------------------------------------
const char* window_title(Library* l) {
  Window* w = win_of(l);
  // The empty string stands in for a missing window or title, so the strcmp in the title search
  // never gets NULL.
  return w && w->title ? w->title : "";
}

Area* service_bin_by_title(const char* title, int create) {
  for (Library* l = get_first_library(); l; l = l->next_bin)
    if (std::strcmp(window_title(l), title) == 0) return l;
  // A new bin is appended to the list, so nothing is made while the list has no head.
  if (!create || !get_first_library()) return nullptr;
  Library* l = create_parts_bin(title, 0);
  // The window layout works from the registered windows, so they are registered again to include
  // the new one. This bin gets no button, and service_open_bin will only show its window.
  if (l) register_bin_windows();
  return l;
}

Area* service_first_bin() { return get_first_library(); }

int service_bin_count() {
  int n = 0;
  for (Library* l = get_first_library(); l; l = l->next_bin) n++;
  return n;
}

Area* service_bin_window(int index) {
  Library* l = index >= 0 ? bin_by_number(index) : nullptr;
  return l ? win_of(l) : nullptr;
}

// A bin with a button opens alone; another library window is only shown.
void service_open_bin(int index) {
  Library* l = index >= 0 ? bin_by_number(index) : nullptr;
  if (!l) return;
  if (l->button && o_is_a(l->button, &PartsBin_class)) {
    open_only(static_cast<PartsBin*>(l->button));
  } else if (Window* w = win_of(l)) {
    a_show(w);
    win_restack(w);
  }
}

// The restriction flags hide the first library or the other bins. A bin
// of the hidden kind that is open closes, and when no bin stays open the
// first allowed one opens: the second bin, or the first library when only
// that is allowed.
void service_restrict_bins(int first_hidden, int others_hidden) {
  int i = 0;
  for (Library* l = get_first_library(); l; l = l->next_bin, i++) {
    // With first_hidden 1 and others_hidden 0, only i = 0 gets past this line; with the values
    // swapped, every bin but that one does.
    if (!(i == 0 ? first_hidden : others_hidden)) continue;
    auto* b = l->button && o_is_a(l->button, &PartsBin_class) ? static_cast<PartsBin*>(l->button)
                                                              : nullptr;
    // An open bin goes through close_bin so that its button's flag and the remembered rect stay in
    // step with the window. A visible window without an open button is hidden directly.
    if (b && (b->flags & BIN_OPEN)) close_bin(b);
    else if (Window* w = win_of(l); w && !(w->flags & A_HIDDEN)) a_hide(w);
  }
  // With both kinds hidden there is nothing to open, and an allowed bin that is still open is left
  // alone.
  if ((first_hidden && others_hidden) || open_bin_of(g_list)) return;
  service_open_bin(others_hidden ? 0 : 1);
}

void service_add_sample(Area* bin, Element* sample) {
  // The area comes from outside as a plain Area, so its class is checked before the cast to
  // Library.
  if (!bin || !is_library(bin) || !sample) return;
  auto* lib = static_cast<Library*>(bin);
  add_to_library(lib, sample, nullptr);
  relayout_library(lib);
}

int service_is_bin(Area* area) { return is_library(area); }
// While a library text is read, its definitions go with the window it is
// read into.
Area* service_first_library_window() {
  Library* reading = library_reading_window();
  return reading ? reading : get_first_library();
}

}  // namespace

AreaClass PartsBinList_class = {{&Area_class, parts_bin_list_class_init, sizeof(PartsBinList),
                                 "PartsBinList", nullptr, nullptr, nullptr, nullptr, 0},
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr,
                                nullptr};
AreaClass PartsBin_class = {{&Area_class, parts_bin_class_init, sizeof(PartsBin), "PartsBin",
                             nullptr, nullptr, nullptr, nullptr, 0},
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr,
                            nullptr};

void parts_bin_list_class_init(ClassRec* rec) {
  // The base init runs first; the slots set after it replace the inherited ones, and the reverse
  // order would risk losing them.
  area_class_init(rec);
  rec->destroy = list_destroy;
}

void parts_bin_class_init(ClassRec* rec) {
  area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  rec->destroy = button_destroy;
  rec->cursor = bin_cursor;
  c->event = button_event;
  c->draw = button_draw;
}

PartsBinList* get_parts_bin_list() { return g_list; }

Library* create_parts_bin(const char* title, int first) {
  Area* root = a_root_area();
  if (!root) return nullptr;
  // The bottom edge lies 52 above the root's: for a root 600 high, y is 600 - 2052 = -1452 and
  // -1452 + 2000 = 548.
  Rect lr{0, root->rect.h - 2052, PARTS_BIN_W, PARTS_BIN_H};
  auto* lib = static_cast<Library*>(create_vyr_wnd(&Library_class, root, &lr));
  if (!lib) return nullptr;
  lib->next_bin = nullptr;
  lib->button = nullptr;
  lib->next_y = lib->rect.h;
  a_show(lib);
  Rect wr = start_rect();
  Window* w = win_create_with_pane(&Window_class, root, &wr, lib, BIN_WINDOW_FLAGS, title);
  if (!w) {
    // The library is freed here because no window was made to hold it.
    o_free(lib);
    return nullptr;
  }
  // Bins start hidden; open_bin shows the window when its button is opened.
  a_hide(w);
  if (first) {
    set_first_library(lib);
    // From now on the circuit's inline library is read into the bins.
    library_files_fill_services();
  } else if (!append_library(lib)) {
    internal_error("", "partsbin", 501);
  }
  win_set_close(w, bin_window_closed);
  // The width is given as the same value twice, so it is fixed: 78 - 1 = 77 for a library still at
  // its created width. The height may run from 4 to 32767.
  win_set_limits(w, lib->rect.w - 1, 4, lib->rect.w - 1, 0x7FFF);
  relayout_library(lib);
  win_update_bars(w);
  return lib;
}

PartsBin* create_bin_button(AreaClass* cls, PartsBinList* list, const Rect* rect,
                            Library* library) {
  // The class may be PartsBin or one derived from it; anything else would make the cast below
  // wrong.
  if (!cls || !cl_is_a(cls, &PartsBin_class)) internal_error("", "partsbin", __LINE__);
  auto* b = static_cast<PartsBin*>(a_create(cls, list, rect));
  if (!b) return nullptr;
  b->flags |= A_OPAQUE;
  // Only this direction of the link is set; the caller sets the library's button and hands over
  // the pictures.
  b->bin = library;
  b->spare = 0;
  b->normal = b->pressed = nullptr;
  return b;
}

// Opens without looking for another open bin; switch_bin and open_only close that one first.
int open_bin(PartsBin* b) {
  if (!b || (b->flags & BIN_OPEN)) return 0;
  PartsBinList* list = list_of(b);
  b->flags |= BIN_OPEN;
  a_damage_all(b);
  Window* w = b->bin ? win_of(b->bin) : nullptr;
  if (w) {
    // Moved before it is shown, so the window appears where the last closed bin stood.
    win_move(w, &list->remembered);
    a_show(w);
    win_restack(w);
    focus_set(b->bin);
  }
  return 1;
}

int close_bin(PartsBin* b) {
  if (!b || !(b->flags & BIN_OPEN)) return 0;
  PartsBinList* list = list_of(b);
  if (Window* w = b->bin ? win_of(b->bin) : nullptr) {
    // Must be saved while closing, since the next open_bin places its window by it.
    list->remembered = w->rect;
    a_hide(w);
  }
  b->flags &= ~BIN_OPEN;
  a_damage_all(b);
  return 1;
}

PartsBin* open_bin_of(PartsBinList* list) {
  if (!list) return nullptr;
  for (Area* a = list->children; a; a = static_cast<Area*>(a->next))
    if (o_is_a(a, &PartsBin_class) && (a->flags & BIN_OPEN)) return static_cast<PartsBin*>(a);
  return nullptr;
}

void switch_bin(PartsBin* b) {
  // A press on the button of the open bin does nothing, so the button alone cannot close its bin.
  if (!b || (b->flags & BIN_OPEN)) return;
  PartsBin* open = open_bin_of(list_of(b));
  if (open) close_bin(open);
  open_bin(b);
}

void open_only(PartsBin* b) {
  if (!b) return;
  // Unlike switch_bin this accepts a button that is already open: it is not closed, and open_bin
  // then returns 0.
  if (PartsBin* open = open_bin_of(list_of(b)); open && open != b) close_bin(open);
  open_bin(b);
}

int bin_window_zoom(Window* window, Rect* out) {
  WindowLayout l;
  const int shown = app_services.description_shown ? app_services.description_shown() : 0;
  Area* desc = app_services.description_window ? app_services.description_window() : nullptr;
  compute_layout(nullptr, shown, desc ? &desc->rect : nullptr, &l);
  Rect layout = window->rect;  // bins not among the first 32 keep their own
  int i = 0;
  for (Library* lib = get_first_library(); lib && i < l.bin_count; lib = lib->next_bin, i++)
    if (win_of(lib) == window) layout = l.bins[i];
  Zoomed* z = nullptr;
  for (int k = 0; k < g_zoomed_count; k++)
    if (g_zoomed[k].window == window) z = &g_zoomed[k];
  // From rect A with layout L, the first call stores A and gives L with 0. Once the window stands
  // at L, the next call gives A back with 1.
  if (r_equal(&window->rect, &layout) && z) {
    *out = z->rect;
    return 1;
  }
  // When the table is full a new window still gets the layout's rect, but its old one is not
  // remembered.
  if (!z && g_zoomed_count < LAYOUT_MAX_BINS) z = &g_zoomed[g_zoomed_count++];
  if (z) *z = Zoomed{window, window->rect};
  *out = layout;
  return 0;
}

void apply_colour_options(const char* fg, const char* bg, const char*) {
  short v;
  // Text that does not start with a number leaves the default colour as it was; "%hd" needs a
  // short to write to.
  if (fg && std::sscanf(fg, "%hd", &v) == 1) g_default_foreground = v;
  if (bg && std::sscanf(bg, "%hd", &v) == 1) g_default_background = v;
}

int build_parts_bins() {
  Area* row = get_bin_row();
  Area* root = a_root_area();
  if (!row || !root) return 0;
  Rect lr{0, 0, row->rect.w, BIN_ROW_HEIGHT};
  g_list = static_cast<PartsBinList*>(a_create(&PartsBinList_class, row, &lr));
  if (!g_list) return 0;
  g_list->flags |= A_OPAQUE;
  g_list->remembered = start_rect();
  FILE* pics = res_open(PARTS_BIN_PICTURES);
  if (!pics) return 0;
  int x = 0, ok = 1;
  PartsBin* open_at_start = nullptr;
  for (int i = 0; i < PARTS_BIN_COUNT && ok; i++) {
    const BinRow& row_def = kBinTable[i];
    const char* title = app_services.program_message ? app_services.program_message(row_def.title)
                                                     : program_msg(row_def.title);
    Library* lib = create_parts_bin(title ? title : "", i == 0);
    // The file is read straight through, the normal picture and then the pressed one for each bin,
    // so no bin may be skipped.
    Bitmap* normal = lib ? b_load(pics) : nullptr;
    Bitmap* pressed = normal ? b_load(pics) : nullptr;
    // A NULL here covers all three failures: no library, no normal picture or no pressed one.
    if (!pressed) {
      b_free(normal);
      ok = 0;
      break;
    }
    // With pictures 24 wide, the first button starts at 2 and ends at 28; the second starts at 28
    // + 18 + 2 = 48.
    x += (row_def.flags & 7) * 6 + 2;
    // The extra 2 leaves room for the one-pixel edge around the picture, which button_draw puts at
    // 1, 1.
    Rect br{x, 1, normal->width + 2, normal->height + 2};
    PartsBin* b = create_bin_button(&PartsBin_class, g_list, &br, lib);
    if (!b) {
      // The pictures are not yet the button's, so they are freed here; once assigned below,
      // button_destroy frees them.
      b_free(normal);
      b_free(pressed);
      ok = 0;
      break;
    }
    // Buttons stand left to right in the order of the table.
    a_append(b, g_list);
    b->normal = normal;
    b->pressed = pressed;
    // The way back from window to button, used by bin_window_closed and the services.
    lib->button = b;
    a_show(b);
    x += b->rect.w;
    if (row_def.flags & BIN_OPEN_AT_START) open_at_start = b;
  }
  res_close(pics);
  if (!ok) return 0;
  a_show(g_list);
  register_bin_windows();
  if (open_at_start) open_only(open_at_start);
  register_model_libraries();
  int models_ok = 1;
  // A missing default model library makes the result 0 but does not stop the part library from
  // being loaded.
  for (int kind = 0; kind < BUILTIN_KIND_COUNT; kind++)
    if (has_model_libraries(kind) && default_model_library(kind) < 0) models_ok = 0;
  const int parts_ok = load_part_library(opt_ansi ? PART_LIBRARY_ANSI : PART_LIBRARY_DIN);
  return models_ok && parts_ok;
}

void destroy_parts_bins() {
  // The layout lets go of the windows before they are freed below.
  set_bin_windows(nullptr, 0);
  g_zoomed_count = 0;
  // The buttons first: they clear their bins' links to them.
  if (g_list) o_free(g_list);
  while (Library* l = get_first_library()) {
    Window* w = win_of(l);
    if (w) o_free(w);
    else o_free(l);
    if (get_first_library() == l) set_first_library(l->next_bin);
  }
  set_library_record_owner(nullptr);
}

// Only stores function pointers, so it does not need the bins to be built yet.
void bins_fill_services(AppServices* s) {
  s->parts_bin_by_title = service_bin_by_title;
  s->first_parts_bin = service_first_bin;
  s->add_bin_sample = service_add_sample;
  s->is_parts_bin = service_is_bin;
  s->first_library_window = service_first_library_window;
  s->parts_bin_count = service_bin_count;
  s->parts_bin_window = service_bin_window;
  s->open_parts_bin = service_open_bin;
  s->restrict_parts_bins = service_restrict_bins;
}
