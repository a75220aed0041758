// The text pane: creation, the line table and preferred size, drawing of
// the lines, the selection and the caret, and the replacement of the
// selection.
#include "gprim/text/xpane.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "gprim/area/cursor.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/draw/font.h"
#include "gprim/draw/palette.h"
#include "gprim/draw/port.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/startup/startup_state.h"
#include "gprim/text/xlayout.h"
#include "gprim/text/xpane_internal.h"
#include "gprim/undo/undo.h"
#include "platform/user_metrics.h"

namespace {
constexpr const char* MODULE = "xpane";
// Without a font the pane still lays out (nothing is drawn then).
constexpr int NO_FONT_WIDTH = 8;
constexpr int NO_FONT_HEIGHT = 12;

// Layout, selection drawing and hit testing all measure through this function, so their positions
// agree. The context is the pane itself.
int char_width(void* ctx, unsigned char c) {
  auto* pane = static_cast<XPane*>(ctx);
  return pane->font ? f_char_width(pane->font, c) : NO_FONT_WIDTH;
}

int font_height(const XPane* pane) { return pane->font ? pane->font->height : NO_FONT_HEIGHT; }

void check(XPane* pane) {
  if (!pane || !o_is_a(pane, &XPane_class) || !pane->text || !pane->layout)
    internal_error("", MODULE, __LINE__);
}

// The line table depends on the text, the font, the margins, the limits and the pane's width, and
// must be rebuilt after a change to one of them. References to single lines do not survive it.
void build(XPane* pane) {
  XLayoutParams p{pane->max_w,    pane->rect.w,     pane->margin,
                  pane->indent,   pane->top_margin, xpane_line_height(pane),
                  pane->alignment};
  xlayout_build(pane->text->data, pane->text->length, p, char_width, pane, pane->layout);
}

// ---- Drawing ------------------------------------------------------------------
// The bottom of a line's cell in the pane's frame (y grows upward).
int line_bottom(XPane* pane, const XLine& line) { return pane->rect.h - line.y - line.height; }

// An offset before the line gives its left edge, one behind it the right end of its text, so
// callers need not clip first.
int text_x(XPane* pane, const XLine& line, int offset) {
  int x = line.x;
  const char* t = pane->text->data;
  for (int i = line.start; i < offset && i < line.start + line.length; ++i)
    x += char_width(pane, (unsigned char)t[i]);
  return x;
}

// The selection's colours: 0 when it is shown by inversion.
int selection_colours(XPane* pane, int* back, int* text) {
  // The pane's own colour goes before the program-wide option, and that before the system's
  // highlight colour. Without a palette no index can be used, and the selection is inverted.
  int colour = pane->sel_colour >= 0 ? pane->sel_colour : xpane_sel_option;
  if (colour < 0 && gb_palette) colour = gb_nearest_index(GetSysColor(COLOR_HIGHLIGHT));
  if (colour < 0 || !gb_palette) return 0;
  *back = colour;
  *text = gb_nearest_index(GetSysColor(COLOR_HIGHLIGHTTEXT));
  return 1;
}

void draw_line(XPane* pane, const XLine& line, int sel_back, int sel_text, int colours) {
  const int bottom = line_bottom(pane, line);
  const int lh = line.height;
  // The text stands at the top of the line's cell, with leading and spacing below it. In a pane
  // 100 high, a line at 2 with font height 12 and line height 15 has its text at 86 and its bottom
  // at 83.
  const int y = pane->rect.h - line.y - font_height(pane);
  const char* t = pane->text->data;
  if (pane->font) a_text(pane, line.x, y, pane->font, t + line.start, line.length, PEN_FG);
  // The rule closes a paragraph: a line that was merely wrapped, or the last one without a '\n',
  // gets none.
  if ((pane->flags & XP_RULED) && line.start + line.length < pane->text->length &&
      t[line.start + line.length] == '\n')
    a_line(pane, 0, bottom, pane->rect.w - 1, bottom, PEN_FG);
  if (!pane->active) return;
  // The part of the selection on this line; it is empty for a caret and for lines outside the
  // selection.
  const int from = std::max(pane->sel.start, line.start);
  const int to = std::min(pane->sel.end, line.start + line.length);
  if (from >= to) return;
  const int x0 = text_x(pane, line, from), x1 = text_x(pane, line, to);
  Rect r{x0, bottom, x1 - x0, lh};
  if (!colours) {
    a_fill_rect(pane, &r, PEN_INVERT);
    return;
  }
  // The fill covers the text drawn above, so the selected part is drawn again on top in its own
  // colour.
  a_fill_rect(pane, &r, pen_colour(sel_back));
  if (pane->font) a_text(pane, x0, y, pane->font, t + from, to - from, pen_colour(sel_text));
}

// The caret is removed by inverting the same rectangle a second time. Text, line table and
// selection start must therefore be unchanged between showing and hiding it.
void caret_rect(XPane* pane, Rect* r) {
  int x, y;
  xpane_point_of(pane, pane->sel.start, &x, &y);
  *r = {x - 1, y, 1, font_height(pane)};
}

void xpane_draw(Area* area, int mode) {
  if (mode == 0) return;
  auto* pane = static_cast<XPane*>(area);
  a_clear(pane);
  int back = 0, text = 0;
  const int colours = selection_colours(pane, &back, &text);
  for (const XLine& line : pane->layout->lines) draw_line(pane, line, back, text, colours);
  // a_clear has wiped an earlier caret, so one inversion brings the picture back in step with
  // caret_shown.
  if (pane->caret_shown) {
    Rect r;
    caret_rect(pane, &r);
    a_fill_rect(pane, &r, PEN_INVERT);
  }
}

// ---- Slots ------------------------------------------------------------------------
Object* xpane_clone(Object* obj) {
  auto* pane = static_cast<XPane*>(obj);
  check(pane);
  auto* copy = static_cast<XPane*>(area_clone(obj));
  if (!copy) return nullptr;
  // The settings come along; the buffer and the line table are its own.
  copy->font = pane->font;
  copy->filter = pane->filter;
  copy->min_w = pane->min_w;
  copy->max_w = pane->max_w;
  copy->min_h = pane->min_h;
  copy->max_h = pane->max_h;
  copy->margin = pane->margin;
  copy->top_margin = pane->top_margin;
  copy->indent = pane->indent;
  copy->sel_colour = pane->sel_colour;
  copy->spacing = pane->spacing;
  copy->alignment = pane->alignment;
  copy->size_fn = pane->size_fn;
  copy->text = xblock_create(pane->text->data);
  copy->layout = new (std::nothrow) XLayout;
  // Either may be null here; xpane_destroy can release such a copy because xblock_free and delete
  // accept null.
  if (!copy->text || !copy->layout) {
    o_free(copy);
    return nullptr;
  }
  copy->active = 0;
  copy->caret_shown = 0;
  copy->sel = {0, 0};
  copy->anchor = 0;
  // Comes last, since the lines depend on the font, margins and limits copied above.
  build(copy);
  return copy;
}

int xpane_cursor(Area*) { return T_SHAPE_BEAM; }

void xpane_focused_slot(Area* area, int on) {
  auto* pane = static_cast<XPane*>(area);
  if (on) {
    // The caret goes to the text's end only when the pane was inactive; being told of the focus
    // again leaves the selection alone.
    if (!pane->active) {
      pane->active = 1;
      const int end = pane->text->length;
      pane->sel = {end, end};
      pane->anchor = end;
      a_damage_all(pane);
    }
    a_ticks(pane, 1);
    xpane_touch(pane);
    return;
  }
  xpane_show_caret(pane, 0);
  a_ticks(pane, 0);
  if (pane->active) {
    pane->active = 0;
    a_damage_all(pane);
  }
}
}  // namespace

// A negative value means that no colour is set, and selection_colours falls back to the system's
// highlight.
int16_t xpane_sel_option = -1;

XPaneClass XPane_class = {{{{&Focus_class, xpane_class_init, sizeof(XPane), "XPane", nullptr,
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
                           nullptr},
                          nullptr,
                          nullptr,
                          nullptr};

void xpane_class_init(ClassRec* rec) {
  // The base class fills the record first; called later, it could overwrite the slots set below.
  focus_class_init(rec);
  rec->destroy = xpane_destroy;
  rec->clone = xpane_clone;
  rec->cursor = xpane_cursor;
  auto* c = static_cast<XPaneClass*>(rec);
  c->event = xpane_event;
  c->draw = xpane_draw;
  c->focused = xpane_focused_slot;
  // Without a changed function, xpane_default_replace sets XP_CHANGED in the pane's flags instead.
  c->changed = nullptr;
  c->replace = xpane_default_replace;
  c->tab = nullptr;
}

void xpane_destroy(Object* obj) {
  auto* pane = static_cast<XPane*>(obj);
  // Told while its text and lines still exist.
  focus_drop(pane);
  undo_forget(pane);
  a_ticks(pane, 0);
  xblock_free(pane->text);
  // Cleared so that check stops a later use of the pane instead of letting it read freed text.
  pane->text = nullptr;
  delete pane->layout;
  pane->layout = nullptr;
  focus_destroy(obj);
}

XPane* xpane_create(XPaneClass* cls, Area* parent, const Rect* rect, const char* text) {
  if (!cls || !cl_is_a(cls, &XPane_class) || !rect || !text) internal_error("", MODULE, __LINE__);
  // The class is set up before a_create makes an object of it; cls may be a class derived from
  // XPane_class.
  cl_init(cls);
  XBlock* block = xblock_create(text);
  // Buffer and line table are made before the area, and a step runs only when the one before it
  // succeeded. After a failure both can be freed without a half-made pane to undo.
  auto* layout = block ? new (std::nothrow) XLayout : nullptr;
  auto* pane = layout ? static_cast<XPane*>(a_create(cls, parent, rect)) : nullptr;
  if (!pane) {
    delete layout;
    xblock_free(block);
    return nullptr;
  }
  pane->text = block;
  pane->layout = layout;
  pane->sel = {0, 0};
  pane->anchor = 0;
  pane->active = 0;
  pane->font = g_toolkit_font;
  pane->filter = xpane_default_filter;
  // Equal limits hold the pane at its given height, and lines wrap at its given width, until
  // xpane_set_limits changes them.
  pane->min_w = pane->max_w = rect->w;
  pane->min_h = pane->max_h = rect->h;
  pane->margin = 2;
  // Taken from the font, so the font must be set before.
  pane->top_margin = pane->font ? pane->font->leading : 0;
  pane->caret_shown = 0;
  pane->indent = 0;
  pane->sel_colour = -1;
  pane->spacing = 0;
  pane->alignment = 0;
  pane->size_fn = xpane_default_size;
  // Builds the lines without going through xpane_layout, so size_fn is not called during creation.
  build(pane);
  return pane;
}

void xpane_set_limits(XPane* pane, int min_w, int max_w, int min_h, int max_h) {
  check(pane);
  pane->min_w = min_w;
  pane->max_w = max_w;
  pane->min_h = min_h;
  pane->max_h = max_h;
  // A result of 0 means that no size function took over the redrawing, so the whole pane is
  // damaged here.
  if (xpane_layout(pane) == 0) a_damage_all(pane);
}

void xpane_relines(XPane* pane) {
  check(pane);
  build(pane);
}

int xpane_line_height(XPane* pane) {
  const int leading = pane->font ? pane->font->leading : 0;
  return font_height(pane) + leading + pane->spacing;
}

void xpane_preferred_size(XPane* pane, int* width, int* height) {
  check(pane);
  const XLayout& l = *pane->layout;
  *width = std::max(pane->min_w, l.widest + 2 * pane->margin + pane->indent);
  // Three lines of height 15 with a top margin of 3 ask for 51. The upper limit used below is
  // raised to min_h when max_h is smaller, because std::clamp needs ordered limits.
  int h = static_cast<int>(l.lines.size()) * xpane_line_height(pane) + 2 * pane->top_margin;
  *height = std::clamp(h, pane->min_h, std::max(pane->min_h, pane->max_h));
}

// Returns 0 when the size already fits, when there is no size function or when that function
// returns 0; the caller must then damage what changed. Nonzero means the size function has dealt
// with it.
int xpane_layout(XPane* pane) {
  check(pane);
  build(pane);
  int w, h;
  xpane_preferred_size(pane, &w, &h);
  if (w == pane->rect.w && h == pane->rect.h) return 0;
  return pane->size_fn ? pane->size_fn(pane, w, h) : 0;
}

int xpane_default_size(XPane* pane, int width, int height) {
  // With y growing upward, the top edge stays where it was: a pane at y 50 and 100 high that
  // shrinks to 60 moves to y 90, and its top remains at 150.
  Rect r{pane->rect.x, pane->rect.y + pane->rect.h - height, width, height};
  // Damaged before and after the change, so that both the old and the new area are redrawn.
  a_damage_all(pane);
  a_shape(pane, &r);
  // Aligned lines take their free width from the pane's new width.
  build(pane);
  a_damage_all(pane);
  return 1;
}

// The pointer leads into the pane's own buffer and may become invalid with the next change of the
// text.
const char* xpane_get_text(XPane* pane) {
  check(pane);
  return pane->text->data;
}

int xpane_set_text(XPane* pane, const char* text) {
  check(pane);
  if (!text) internal_error("", MODULE, __LINE__);
  XRange whole;
  xblock_whole(pane->text, &whole);
  if (!xblock_replace(pane->text, whole, text)) return 0;
  xpane_show_caret(pane, 0);
  const int end = pane->text->length;
  pane->sel = {end, end};
  pane->anchor = end;
  if (xpane_layout(pane) == 0) a_damage_all(pane);
  return 1;
}

void xpane_set_selection(XPane* pane, XRange range) {
  check(pane);
  xrange_check(range);
  const int length = pane->text->length;
  // The end is limited from the already limited start, which keeps the range ordered. For a text
  // of length 10, {5, 40} becomes {5, 10} and {12, 15} becomes the caret {10, 10}.
  range.start = std::clamp(range.start, 0, length);
  range.end = std::clamp(range.end, range.start, length);
  const XRange old = pane->sel;
  if (old.start == range.start && old.end == range.end) return;
  // The caret is placed by the selection, so it must go before the selection changes.
  xpane_show_caret(pane, 0);
  pane->sel = range;
  // An inactive pane shows no selection, so nothing on the screen has changed.
  if (pane->active) xpane_damage_ranges(pane, old, range);
}

void xpane_select(XPane* pane, XRange range) {
  check(pane);
  // The focus comes first: gaining it puts the caret at the text's end, which would otherwise undo
  // the range set below.
  focus_set(pane);
  xpane_set_selection(pane, range);
  // Read back from the pane, because the range may have been limited to the text.
  pane->anchor = pane->sel.start;
  xpane_touch(pane);
}

void xpane_select_all(XPane* pane) {
  check(pane);
  xpane_select(pane, {0, pane->text->length});
}

// Goes through the class's slot, so a derived class can check or alter a replacement before or
// instead of xpane_default_replace.
int xpane_replace(XPane* pane, const char* text) {
  check(pane);
  auto* cls = static_cast<XPaneClass*>(pane->cls);
  if (!cls->replace) internal_error("", "xreplace", __LINE__);
  return cls->replace(pane, text);
}

// The copy belongs to the caller and comes from mem_alloc. An empty range gives an empty string;
// null means that memory ran out.
char* xpane_copy_range(XPane* pane, XRange range) {
  check(pane);
  xrange_check(range);
  if (range.start < 0 || range.end > pane->text->length) internal_error("", "xrange", __LINE__);
  const int n = range.end - range.start;
  auto* copy = static_cast<char*>(mem_alloc(n + 1, "xrange"));
  if (!copy) return nullptr;
  memcpy(copy, pane->text->data + range.start, n);
  copy[n] = '\0';
  return copy;
}

int xpane_count_lines(XPane* pane) {
  check(pane);
  return std::max(1, static_cast<int>(pane->layout->lines.size()));
}

int xpane_offset_at(XPane* pane, int x, int y) {
  check(pane);
  const auto& lines = pane->layout->lines;
  const int top = pane->rect.h - pane->top_margin;
  const int lh = xpane_line_height(pane);
  const int n = (top - y - 1) < 0 ? 0 : (top - y - 1) / lh;
  if (n >= static_cast<int>(lines.size())) return pane->text->length;
  const XLine& line = lines[n];
  int left = line.x;
  const char* t = pane->text->data;
  for (int i = line.start; i < line.start + line.length; ++i) {
    const int w = char_width(pane, (unsigned char)t[i]);
    // The nearer side of a character wins: for one at 10 with width 8, x 13 gives the offset
    // before it and x 14 the one behind it.
    if (left + w / 2 > x) return i;
    left += w;
  }
  return line.start + line.length;
}

// Gives the lower left of the text at offset. An offset where a line was wrapped belongs to the
// following line, so the point lies at that line's start.
void xpane_point_of(XPane* pane, int offset, int* x, int* y) {
  check(pane);
  const XLine& line = pane->layout->lines[xlayout_line_of(*pane->layout, offset)];
  *x = text_x(pane, line, offset);
  *y = pane->rect.h - line.y - font_height(pane);
}

void xpane_show_caret(XPane* pane, int on) {
  // The caret can appear only in an active pane without selected text; otherwise a request to show
  // it hides it.
  on = on && pane->active && pane->sel.start == pane->sel.end;
  xpane_note_change();
  // Inverting twice would erase what should stay, so nothing is drawn when the state is already
  // right.
  if (!!pane->caret_shown == !!on) return;
  pane->caret_shown = static_cast<uint8_t>(on);
  Rect r;
  caret_rect(pane, &r);
  a_fill_rect(pane, &r, PEN_INVERT);
}

void xpane_damage_ranges(XPane* pane, XRange a, XRange b) {
  // What changed is the symmetric difference of the two ranges.
  XRange parts[2];
  int n = 0;
  // An empty range is moved to the other's start, so only the real selection is damaged. Going
  // from a caret at 20 to 3..8 damages 3..8 and nothing up to 20.
  if (a.start == a.end) a = {b.start, b.start};
  if (b.start == b.end) b = {a.start, a.start};
  // Extending 3..8 to 3..12 leaves the starts equal and damages 8..12. For ranges that do not
  // touch, the parts also cover the gap between them.
  if (a.start != b.start) parts[n++] = {std::min(a.start, b.start), std::max(a.start, b.start)};
  if (a.end != b.end) parts[n++] = {std::min(a.end, b.end), std::max(a.end, b.end)};
  for (int i = 0; i < n; ++i) xpane_damage_text(pane, parts[i].start, parts[i].end, 0);
}

void xpane_damage_text(XPane* pane, int from, int to, int to_bottom) {
  const XLayout& l = *pane->layout;
  const XLine& first = l.lines[xlayout_line_of(l, from)];
  const XLine& last = l.lines[xlayout_line_of(l, to)];
  // Damage covers whole lines over the full width, from the top of the first to the bottom of the
  // last, or to the pane's bottom edge at 0.
  const int top = pane->rect.h - first.y;
  const int bottom = to_bottom ? 0 : line_bottom(pane, last);
  Rect r{0, bottom, pane->rect.w, top - bottom};
  a_damage(pane, &r);
}

int xpane_default_replace(XPane* pane, const char* text) {
  check(pane);
  if (!text) internal_error("", "xreplace", __LINE__);
  const XRange range = pane->sel;
  // Counted before the text changes, to tell afterwards whether the lines below have moved.
  const int old_lines = xpane_count_lines(pane);
  // The caret goes while the line table still matches the text.
  xpane_show_caret(pane, 0);
  if (!xblock_replace(pane->text, range, text)) {
    xpane_touch(pane);
    return 0;
  }
  const int after = range.start + static_cast<int>(strlen(text));
  pane->sel = {after, after};
  pane->anchor = after;
  auto* cls = static_cast<XPaneClass*>(pane->cls);
  if (cls->changed) cls->changed(pane);
  else pane->flags |= XP_CHANGED;
  // Taken from the old line table, before xpane_layout rebuilds it. The line's start lies at or
  // before the replaced range, so this offset means the same place in the new text.
  const XLayout& l = *pane->layout;
  const int first_line = xlayout_line_of(l, range.start);
  const int first_start = l.lines[first_line].start;
  if (xpane_layout(pane) == 0) {
    // Only from the first changed line on: to the end of its line when the
    // line count stayed, else everything below.
    const int same = xpane_count_lines(pane) == old_lines;
    xpane_damage_text(pane, first_start, same ? after : pane->text->length, !same);
  }
  xpane_touch(pane);
  // Follows the layout, because the caret's place is found in the new line table.
  xscroll(pane);
  return 1;
}

int xscroll(XPane* pane) {
  check(pane);
  Area* parent = pane->parent;
  if (!pane->active || !parent || !o_is_a(parent, &ScrollPane_class)) return 0;
  int x, y;
  xpane_point_of(pane, pane->sel.end, &x, &y);
  const int lh = xpane_line_height(pane);
  // The strip is as high as the line's cell: text at 86 with font height 12 and line height 15
  // gives a bottom of 83. With the margin of 2 it spans x - 2 to x and so includes the caret's
  // column at x - 1.
  Rect r{x - pane->margin, y + font_height(pane) - lh, 2, lh};
  spane_show_rect(static_cast<ScrollPane*>(parent), &r);
  return 1;
}
