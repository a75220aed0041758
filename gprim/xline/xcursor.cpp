// The text cursor of one-line fields: at most one is current; drawing it
// twice erases it.
#include <algorithm>
#include <cstring>

#include "gprim/core/memory.h"
#include "gprim/draw/port.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/startup/startup.h"
#include "gprim/xline/xline.h"
#include "gprim/xline/xline_internal.h"

namespace {
// Shows, moves and blinks text cursors whose picture is inverted onto a field, so that painting it
// again removes it. In this code light() does the painting, and only when lit differs from the
// wanted state. shown says that the cursor stands visibly in its field, lit whether its picture is
// on the screen at this moment of the blinking. A move therefore switches the cursor off at the
// old place, changes line and rect, and switches it on at the new one.
Xcursor* g_current = nullptr;
Xcursor* g_default = nullptr;

void invert_cell(Xcursor* cursor) { a_fill_rect(cursor->line, &cursor->rect, PEN_INVERT); }

int32_t g_changed = 0;  // when a cursor last moved, showed or hid

void paint(Xcursor* cursor) {
  if (!cursor->line) return;
  (cursor->draw ? cursor->draw : invert_cell)(cursor);
}

// Puts the picture on or off the screen (drawing twice erases).
void light(Xcursor* cursor, int on) {
  // Without this test, switching on a cursor that is already lit would erase it.
  if (!!cursor->lit == !!on) return;
  cursor->lit = on;
  paint(cursor);
}
}  // namespace

Xcursor* current_xcursor() { return g_current; }
Xcursor* default_xcursor() { return g_default; }

Xcursor* create_xcursor(XcursorDrawFn draw, const Rect* rect, const Rect* pane_rect, Area* parent,
                        ScrollPane* pane) {
  auto* c = static_cast<Xcursor*>(mem_alloc(sizeof(Xcursor), "Xcursor"));
  if (!c) return nullptr;
  std::memset(c, 0, sizeof *c);
  c->draw = draw;
  // Only the size is taken; set_xcursor supplies the position.
  if (rect) c->rect = Rect{0, 0, rect->w, rect->h};
  c->pane = pane;
  if (pane_rect && parent) {
    ScrollPane* own = spane_create(&ScrollPane_class, parent, pane_rect);
    if (!own) {
      mem_free(c);
      return nullptr;
    }
    // box marks the pane as owned, so free_xcursor frees it. A pane passed in by the caller is
    // only used, never freed.
    c->box = own;
    c->pane = own;
  }
  return c;
}

void free_xcursor(Xcursor* cursor) {
  if (!cursor) return;
  // The picture has to be erased while the cursor and its field still exist.
  xcursor_off(cursor);
  if (g_current == cursor) g_current = nullptr;
  if (cursor == g_default) g_default = nullptr;
  if (cursor->box) o_free(cursor->box);
  mem_free(cursor);
}

void free_default_xcursor() { free_xcursor(g_default); }

Xcursor* make_default_xcursor(int width, int height) {
  // The size counts only when the cursor is made; later calls return the existing one unchanged.
  if (!g_default) {
    Rect cell{0, 0, width, height};
    g_default = create_xcursor(nullptr, &cell, nullptr, nullptr, nullptr);
  }
  return g_default;
}

void xcursor_on(Xcursor* cursor) {
  if (!cursor || !cursor->line) return;
  // Restarts the blink period, so a cursor that has just moved stays lit for a full one.
  g_changed = gb_time(nullptr);
  cursor->shown = 1;
  light(cursor, 1);
}

void xcursor_off(Xcursor* cursor) {
  if (!cursor) return;
  g_changed = gb_time(nullptr);
  cursor->shown = 0;
  light(cursor, 0);
}

void blink_xcursor(Xcursor* cursor, Xline* line, int32_t now) {
  // With the last change at 1000, ticks up to 1049 do nothing and the one at 1050 turns the
  // picture over. shown stays set through the dark phase.
  if (!xcursor_in(cursor, line) || !cursor->shown || now - g_changed < XLINE_BLINK_CS) return;
  g_changed = now;
  light(cursor, !cursor->lit);
}

int xcursor_in(Xcursor* cursor, Xline* line) { return cursor && line && cursor->line == line; }

void toggle_xcursor_in(Xcursor* cursor, Xline* line) {
  if (!xcursor_in(cursor, line)) return;
  if (cursor->shown) xcursor_off(cursor);
  else xcursor_on(cursor);
}

void hide_xcursor() {
  if (g_current) xcursor_off(g_current);
}

void set_xcursor(Xcursor* cursor, Xline* line, int x, int y) {
  if (!cursor || !line) return;
  const int cw = xline_cell_width(line), ch = xline_cell_height(line);
  const int length = int(std::strlen(line->text));
  // With cells 8 wide, x 19 gives column 2, or column 1 if the text has one character. The next
  // line holds a full field of 5 characters to column 4.
  int column = std::min(std::max(x, 0) / cw, length);
  column = std::max(0, std::min(column, line->max_length - 1));
  const int row = std::max(y, 0) / ch;
  const int nx = column * cw, ny = row * ch;
  if (g_current == cursor && cursor->line == line && cursor->rect.x == nx && cursor->rect.y == ny) {
    xcursor_on(cursor);
    return;
  }
  hide_xcursor();
  // Needed as well, since this cursor may be shown without being the current one. It must precede
  // the new line and rect, because erasing paints at the stored place.
  xcursor_off(cursor);
  cursor->line = line;
  cursor->rect.x = nx;
  cursor->rect.y = ny;
  g_current = cursor;
  // With both values -1 this leaves focus and width alone and only shifts the field in its pane,
  // so it does not call back here.
  xline_set(line, -1, -1);
  if (cursor->pane) {
    Rect r = cursor->rect;
    spane_show_rect(cursor->pane, &r);
  }
  xcursor_on(cursor);
}

void xcursor_leave(Xline* line) {
  for (Xcursor* c : {g_current, g_default, line->cursor}) {
    // The same cursor may appear twice in the list; the second time its line is already null and
    // it is skipped.
    if (!c || c->line != line) continue;
    xcursor_off(c);
    c->line = nullptr;
  }
}
