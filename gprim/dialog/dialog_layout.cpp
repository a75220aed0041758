// Dialog layout: each function sets the anchor of its first control from
// its neighbours or from the bounds of all controls so far (pixels, y down).
#include <algorithm>
#include <climits>

#include "gprim/core/internal_error.h"
#include "gprim/core/messages.h"
#include "gprim/dialog/dialog.h"

namespace {
constexpr const char* MODULE = "dialogue";

// Groups of controls are runs of siblings, so the layout depends on the order of adding. A run
// that ends early or meets another kind of area is a caller's mistake and raises an internal error
// with the given line.
Ctrl* next_ctrl(Ctrl* c, int line) {
  auto* n = static_cast<Area*>(c->next);
  if (!n || !o_is_a(n, &Ctrl_class)) internal_error("", MODULE, line);
  return static_cast<Ctrl*>(n);
}

Dlog* dialog_of(Ctrl* c, int line) {
  if (!c || !o_is_a(c, &Ctrl_class)) internal_error("", MODULE, line);
  Dlog* d = ctrl_dialog(c);
  if (!d) internal_error("", MODULE, line);
  return d;
}
}  // namespace

// The bounds over the controls other than the count controls from skip (the
// ones being placed).
static DlgBounds bounds_except(Dlog* dlog, Ctrl* skip, int count) {
  // Left and top are held negated, so all four sides grow with max. A control with x 50 and label
  // 10 starts at 40 and gives left -40; the callers negate it again to get the real edge.
  DlgBounds b{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
  bool any = false;
  int skipping = 0;
  for (Area* a = dlog->children; a; a = static_cast<Area*>(a->next)) {
    if (!o_is_a(a, &Ctrl_class)) continue;
    auto* c = static_cast<Ctrl*>(a);
    // Skipping begins at the named control and lasts for count controls. With a null skip, as from
    // dlg_bounds, nothing matches and all controls are measured.
    if (c == skip) skipping = count;
    if (skipping > 0) {
      --skipping;
      continue;
    }
    b.left = std::max(b.left, c->label - c->x);
    b.top = std::max(b.top, c->above - c->y);
    b.right = std::max(b.right, c->x + c->width);
    b.bottom = std::max(b.bottom, c->y + c->below);
    any = true;
  }
  if (!any) b = DlgBounds{0, 0, 0, 0};
  return b;
}

DlgBounds dlg_bounds(Dlog* dlog) { return bounds_except(dlog, nullptr, 0); }

// The anchor x is the field's left edge, with the label reaching out to its left, so the new label
// is added to the gap. With o at x 20, width 100, a gap of 8 and a label of 30, c lands at x 158
// and its label starts at 128.
void dlg_right_of(Ctrl* c, Ctrl* o, int tight) {
  int gap = tight ? 8 : std::max(o->gap_right, c->gap_left);
  c->y = o->y;
  c->x = o->x + o->width + gap + c->label;
}

void dlg_right_of_top(Ctrl* c, Ctrl* o) {
  c->x = o->x + o->width + 8 + c->label;
  // Puts c's top edge, not its anchor, level with o's anchor.
  c->y = o->y + c->above;
}

// Lines up the outer left edges, labels included, and leaves the gap between o's lower edge and
// c's upper one.
void dlg_below(Ctrl* c, Ctrl* o, int tight) {
  int gap = tight ? 8 : std::max(o->gap_below, c->gap_above);
  c->x = o->x - o->label + c->label;
  c->y = o->y + o->below + gap + c->above;
}

// Stacks count siblings below the first, whose anchor must be set already. It returns the control
// after the column, or null if there is none, so a caller can go on from there.
Ctrl* dlg_column(Ctrl* first, int count, int equalise) {
  if (!first || count <= 0) internal_error("", MODULE, 153);
  Ctrl* prev = first;
  for (int i = 1; i < count; ++i) {
    Ctrl* c = next_ctrl(prev, 153);
    dlg_below(c, prev, 0);
    c->x = first->x - first->label + c->label;
    prev = c;
  }
  if (equalise) {
    int widest_label = 0, widest_field = 0, widest_plain = 0;
    Ctrl* c = first;
    for (int i = 0; i < count; ++i, c = static_cast<Ctrl*>(c->next)) {
      if (c->label > 0) {
        widest_label = std::max(widest_label, c->label);
        widest_field = std::max(widest_field, c->width);
      } else {
        widest_plain = std::max(widest_plain, c->width);
      }
    }
    // A control without a label spans the label and field columns together. With labels up to 40,
    // fields up to 100 and a plain control of 120, the plain ones become 140 wide and end level
    // with the fields; a plain one of 200 makes them all 200 and leaves the fields as they are.
    int full = std::max(widest_plain, widest_label + widest_field);
    int left_edge = first->x - first->label;
    c = first;
    for (int i = 0; i < count; ++i, c = static_cast<Ctrl*>(c->next)) {
      if (c->label > 0) {
        c->label = widest_label;
        c->width = widest_field;
      } else {
        c->width = full;
      }
      // The label's left edge stays where the column has it.
      c->x = left_edge + c->label;
    }
  }
  auto* after = static_cast<Area*>(prev->next);
  return after && o_is_a(after, &Ctrl_class) ? static_cast<Ctrl*>(after) : nullptr;
}

void dlg_row(Ctrl* first, int count) {
  if (!first || count <= 0) internal_error("", MODULE, 212);
  Ctrl* prev = first;
  for (int i = 1; i < count; ++i) {
    Ctrl* c = next_ctrl(prev, 217);
    c->x = prev->x + prev->width + std::max(prev->gap_right, c->gap_left) + c->label;
    c->y = first->y;
    prev = c;
  }
}

// Goes from right to left: each next control ends where the previous one's label begins, less the
// larger of the two facing gaps.
void dlg_row_left(Ctrl* first, int count) {
  if (!first || count <= 0) internal_error("", MODULE, 241);
  Ctrl* prev = first;
  for (int i = 1; i < count; ++i) {
    Ctrl* c = next_ctrl(prev, 241);
    c->x = prev->x - prev->label - std::max(prev->gap_left, c->gap_right) - c->width;
    c->y = first->y;
    prev = c;
  }
}

void dlg_button_column(Ctrl* first, int count) {
  Dlog* d = dialog_of(first, 153);
  // The column goes right of the rest.
  DlgBounds b = bounds_except(d, first, count);
  // The buttons are left out of the bounds because their anchors are not set yet. The first starts
  // 8 pixels right of everything else with its top level with the highest control: a stored top of
  // -12 means an edge at 12. The equalised column then gives the buttons one width.
  first->x = b.right + first->label + 8;
  first->y = first->above - b.top;
  dlg_column(first, count, 1);
}

void dlg_below_all_right(Ctrl* c) {
  Dlog* d = dialog_of(c, 130);
  DlgBounds b = bounds_except(d, c, 1);
  c->x = b.right - c->width;
  c->y = b.bottom + c->above + 8;
}

void dlg_below_all(Ctrl* c) {
  Dlog* d = dialog_of(c, 130);
  DlgBounds b = bounds_except(d, c, 1);
  // Undoes the negated left bound, so the label starts at the leftmost edge of the other controls.
  c->x = c->label - b.left;
  c->y = b.bottom + c->above + 8;
}

void dlg_above_all(Ctrl* c) {
  Dlog* d = dialog_of(c, 130);
  DlgBounds b = bounds_except(d, c, 1);
  c->x = -b.left;
  c->y = -b.top - c->below - 8;
}

// Call this once the other controls are placed, since the column is set against their bounds.
// Cancel must be added directly after OK, because the column takes OK and its next sibling.
void dlg_ok_cancel(Dlog* dlog, CtrlPressFn press) {
  CButton* ok = cbutton_add(dlog, DLG_OK, tk_msg(1), CF_DEFAULT, press);
  cbutton_add(dlog, DLG_CANCEL, tk_msg(0), CF_CANCEL, press);
  dlg_button_column(ok, 2);
}
