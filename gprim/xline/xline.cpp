// One-line fields: the classes, making a field in its frame and pane, its
// text and width, drawing, and the focus.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/draw/font.h"
#include "gprim/draw/port.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/xline/xline.h"
#include "gprim/xline/xline_internal.h"

namespace {
// Builds and maintains one-line text fields, each nested as frame, scroll pane and field.
// create_xline makes the three together, and destroying the frame takes the others along. Changes
// of text or column run through xline_set, which adjusts the field's width and ends in
// shift_to_cursor to keep the cursor in view. Several fields may point to one cursor, so the code
// checks that the cursor's line is this field before treating it as standing here.
constexpr const char* MODULE = "xline";
constexpr int NO_FONT_WIDTH = 8, NO_FONT_HEIGHT = 12;

ScrollPane* pane_of(Xline* line) {
  Area* p = line->parent;
  return p && o_is_a(p, &ScrollPane_class) ? static_cast<ScrollPane*>(p) : nullptr;
}

int text_length(const Xline* line) { return int(std::strlen(line->text)); }

// Keeps the cursor's column inside the pane, the field covering the pane.
void shift_to_cursor(Xline* line) {
  ScrollPane* pane = pane_of(line);
  if (!pane) return;
  const int pane_w = pane->rect.w;
  const int field_w = std::max(line->rect.w, pane_w);
  int x = line->rect.x;
  // A cursor standing in another field, or a field not displayed, has no influence on the shift.
  if (line->cursor && line->cursor->line == line && a_disp(line)) {
    const int cx = line->cursor->rect.x, cw = xline_cell_width(line);
    // With a pane of 80, cells of 8 and the cursor at 96, x becomes 80 - 8 - 96 = -24, which puts
    // the cursor's cell at the pane's right edge.
    if (cx + x < 0) x = -cx;
    if (cx + cw + x > pane_w) x = pane_w - cw - cx;
  }
  // field_w is at least pane_w, so the lower bound is never above 0, as clamp requires. The limits
  // leave no gap on either side of the field.
  x = std::clamp(x, pane_w - field_w, 0);
  if (x == line->rect.x && field_w == line->rect.w && line->rect.h == pane->rect.h) return;
  spane_place_content(pane, x, 0, field_w, pane->rect.h);
}

void xline_focused(Area* area, int on) {
  auto* line = static_cast<Xline*>(area);
  // Gaining the focus only starts the ticks that drive the blinking; it does not show the cursor.
  // Losing it hides the cursor if it stands here.
  if (on) {
    a_ticks(line, 1);
    return;
  }
  if (xcursor_in(line->cursor, line)) xcursor_off(line->cursor);
  a_ticks(line, 0);
}

void margin_draw(Area* area, int mode) {
  if (mode == 0) return;
  a_clear(area);
  if (!(area->flags & XL_FRAMED)) return;
  Area* pane = area->children;
  // The pane or the field may be absent, for instance while create_xline is still building them.
  Xline* line = pane && pane->children && o_is_a(pane->children, &Xline_class)
                    ? static_cast<Xline*>(pane->children)
                    : nullptr;
  // The frame shows the field that holds the keyboard.
  if (line && is_focus(line)) a_frame(area, PEN_FG);
}

void margin_class_init(ClassRec* rec) {
  // The base class goes first, since it would otherwise overwrite the draw slot set below.
  area_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = margin_draw;
}
}  // namespace

XlineClass Xline_class = {{{&Focus_class, xline_class_init, sizeof(Xline), "Xline", nullptr,
                            nullptr, nullptr, nullptr, 0},
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr,
                           nullptr},
                          nullptr,
                          nullptr,
                          nullptr};

AreaClass XlineMargin_class = {{&Area_class, margin_class_init, sizeof(XlineMargin), "XlineMargin",
                                nullptr, nullptr, nullptr, nullptr, 0},
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr,
                               nullptr};

void xline_class_init(ClassRec* rec) {
  // Runs before the slots are set, so that the field's methods replace the inherited ones. A
  // subclass does the same with this function.
  focus_class_init(rec);
  rec->destroy = xline_destroy;
  rec->clone = method_no_clone;
  auto* c = static_cast<XlineClass*>(rec);
  c->event = xline_event;
  c->draw = xline_draw;
  c->focused = xline_focused;
}

void xline_destroy(Object* obj) {
  auto* line = static_cast<Xline*>(obj);
  // Focus, ticks and cursor are let go while the text is still there, because giving them up can
  // call back into the field or paint in it. Without xcursor_leave the cursor would keep a pointer
  // to the freed field.
  focus_drop(line);
  a_ticks(line, 0);
  xcursor_leave(line);
  mem_free(line->text);
  line->text = nullptr;
  mem_free(line->allowed);
  line->allowed = nullptr;
  focus_destroy(obj);
}

// Always positive, so the divisions by the cell size elsewhere cannot divide by zero.
int xline_cell_width(const Xline* line) {
  return line->font && line->font->width > 0 ? line->font->width : NO_FONT_WIDTH;
}
int xline_cell_height(const Xline* line) {
  return line->font && line->font->height > 0 ? line->font->height : NO_FONT_HEIGHT;
}

void xline_draw_text(Xline* line, int pen) {
  if (line->font) a_text(line, 0, 0, line->font, line->text, text_length(line), pen);
}

void xline_draw(Area* area, int mode) {
  if (mode == 0) return;
  auto* line = static_cast<Xline*>(area);
  a_clear(line);
  xline_draw_text(line, PEN_FG);
  Xcursor* c = line->cursor;
  // The clearing above removed the cursor's picture, so a lit one is painted once more. light()
  // would do nothing here, as lit is already set.
  if (c && c->line == line && c->lit) {
    if (c->draw) c->draw(c);
    else a_fill_rect(line, &c->rect, PEN_INVERT);
  }
}

Xline* create_xline(XlineClass* cls, Area* parent, const Rect* rect, int margin_x, int margin_y,
                    int max_length, Xcursor* cursor, int framed, Font* font) {
  if (!parent || !o_is_a(parent, &Area_class)) internal_error("", MODULE, __LINE__);
  if (!cls || !cl_is_a(cls, &Xline_class)) internal_error("", MODULE, __LINE__);
  if (!rect || max_length < 1) internal_error("", MODULE, __LINE__);
  if (!cursor) {
    const int cw = font && font->width > 0 ? font->width : NO_FONT_WIDTH;
    const int ch = font && font->height > 0 ? font->height : NO_FONT_HEIGHT;
    // Fields made without a cursor share this one, so it stands in only one of them at a time.
    cursor = make_default_xcursor(cw, ch + margin_y);
    if (!cursor) return nullptr;
  }
  // A rect at 10, 10 of 80 x 12 with margins of 2 gives a frame at 8, 8 of 84 x 16. The pane
  // inside it then lies exactly on the requested rect.
  Rect outer{rect->x - margin_x, rect->y - margin_y, rect->w + 2 * margin_x,
             rect->h + 2 * margin_y};
  auto* margin = static_cast<XlineMargin*>(a_create(&XlineMargin_class, parent, &outer));
  if (!margin) return nullptr;
  // Its background goes down before the pane and the field.
  margin->flags |= A_BACKGROUND_FIRST;
  if (framed) margin->flags |= XL_FRAMED;
  Rect inner{margin_x, margin_y, rect->w, rect->h};
  ScrollPane* pane = spane_create(&ScrollPane_class, margin, &inner);
  Rect all{0, 0, rect->w, rect->h};
  auto* line = pane ? static_cast<Xline*>(a_create(cls, pane, &all)) : nullptr;
  char* text =
      line ? static_cast<char*>(mem_alloc(unsigned(max_length) + 2, "xline_current")) : nullptr;
  // text is null if the pane, the field or the buffer failed, so one test covers all three.
  if (!text) {
    // The pane and the field go with the frame.
    o_free(margin);
    return nullptr;
  }
  std::memset(text, 0, size_t(max_length) + 2);
  line->text = text;
  line->max_length = max_length;
  line->allowed = nullptr;
  line->fill = 0;
  line->cursor = cursor;
  line->font = font;
  // The field takes the keyboard focus itself, so that the keys reach it.
  line->flags |= XL_INSERT;
  // Shown from the inside out, so the field and pane are already visible when the frame appears.
  a_show(line);
  a_show(pane);
  a_show(margin);
  return line;
}

XlineMargin* xline_margin(Xline* line) {
  Area* pane = line ? line->parent : nullptr;
  Area* margin = pane ? pane->parent : nullptr;
  return margin && o_is_a(margin, &XlineMargin_class) ? static_cast<XlineMargin*>(margin) : nullptr;
}

const char* get_xline_text(Xline* line) { return line->text; }

void set_xline_text(Xline* line, const char* text) {
  // A null text counts as empty, and text longer than max_length is cut. The terminating zero
  // always fits in the buffer.
  const size_t n = std::min(std::strlen(text ? text : ""), size_t(line->max_length));
  if (n) std::memcpy(line->text, text, n);
  line->text[n] = 0;
  a_damage_all(line);
  // The column of -1 leaves the focus where it is and does not move the cursor.
  xline_set(line, int(n), -1);
}

int set_xline_allowed(Xline* line, const char* allowed) {
  char* copy = nullptr;
  if (allowed) {
    const size_t n = std::strlen(allowed);
    copy = static_cast<char*>(mem_alloc(unsigned(n) + 1, "xline_allowed"));
    // The old set is freed only after the copy succeeded, so a failure leaves the field as it was.
    if (!copy) return 0;
    std::memcpy(copy, allowed, n + 1);
  }
  mem_free(line->allowed);
  line->allowed = copy;
  return 1;
}

void xline_cursor_home(Xline* line) {
  if (line->cursor) set_xcursor(line->cursor, line, 0, line->cursor->rect.y);
}

int xline_cursor_column(Xline* line) {
  return xcursor_in(line->cursor, line) ? line->cursor->rect.x / xline_cell_width(line) : -1;
}

void xline_set(Xline* line, int length, int column) {
  // The column comes first; the shift at the end then works with the new cursor position and the
  // new width.
  if (column >= 0) {
    focus_set(line);
    if (line->cursor)
      set_xcursor(line->cursor, line, column * xline_cell_width(line), line->cursor->rect.y);
  }
  if (length >= 0) {
    Rect r = line->rect;
    r.w = length * xline_cell_width(line);
    // The field never gets narrower than its pane, so a short text still fills it.
    if (ScrollPane* pane = pane_of(line)) r.w = std::max(r.w, pane->rect.w);
    if (r.w != line->rect.w) {
      // Damaged before and after the change, so that both the old and the new extent are
      // repainted.
      a_damage_all(line);
      a_shape(line, &r);
      a_damage_all(line);
    }
  }
  shift_to_cursor(line);
}

Xline* xline_neighbour(Xline* line, int step, int wrap) {
  XlineMargin* own = xline_margin(line);
  Area* parent = own ? own->parent : nullptr;
  if (!parent) return nullptr;
  // Children run from the newest to the oldest: creation order is backwards.
  std::vector<Xline*> fields;
  int at = -1;
  for (Area* a = parent->children; a; a = static_cast<Area*>(a->next)) {
    if (!o_is_a(a, &XlineMargin_class) || !a->children) continue;
    Area* inner = a->children->children;
    if (!inner || !o_is_a(inner, &Xline_class)) continue;
    if (a == own) at = int(fields.size());
    fields.push_back(static_cast<Xline*>(inner));
  }
  if (at < 0) return nullptr;
  // For fields made in the order A, B, C the list was C, B, A, with A at index 2. Reversed, A is
  // at 3 - 1 - 2 = 0, and step 1 leads to B.
  std::reverse(fields.begin(), fields.end());
  const int n = int(fields.size());
  // Any step that is not positive goes back by one.
  int i = (n - 1 - at) + (step > 0 ? 1 : -1);
  if (i < 0 || i >= n) {
    if (!wrap || n < 2) return nullptr;
    // With three fields, -1 becomes 2 and 3 becomes 0. A single field gives null even with wrap,
    // never itself.
    i = (i + n) % n;
  }
  return fields[size_t(i)];
}
