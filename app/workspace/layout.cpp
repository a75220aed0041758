// The arrangement of the parts-bin windows, the circuit window and the
// description window inside the main window, the circuit window's zoom,
// and showing or hiding a window group.
#include <algorithm>
#include <vector>

#include "app/circuit/app_services.h"
#include "app/topline/top_line.h"
#include "app/workspace/workspace.h"
#include "gprim/drag/drag.h"
#include "gprim/window/window.h"

namespace {

// Works out where the parts-bin, circuit and description windows go inside the root area and moves
// them there. compute_layout only calculates: it reads the present rects and fills a WindowLayout,
// which layout_windows applies and circuit_window_zoom compares with the circuit window's rect.
// The bin list and the rect remembered by the zoom are shared state, so set_bin_windows has to run
// before a layout can place bins. sgroup stands apart and shows or hides one area.
std::vector<Area*> bin_windows;
Rect remembered_circuit{0, 0, 0, 0};
bool has_remembered = false;

int centre_x(const Rect& r) { return r.x + r.w / 2; }
int centre_y(const Rect& r) { return r.y + r.h / 2; }

Rect shrunk(Rect r) {
  r_expand(&r, -1, -1);
  return r;
}

Area* description_window() {
  return app_services.description_window ? app_services.description_window() : nullptr;
}

void move_window(Area* a, const Rect& r) {
  if (r_equal(&a->rect, &r)) return;
  if (win_is_a(a)) win_move(static_cast<Window*>(a), &r);
  else a_shape(a, &r);
}

}  // namespace

// The pointers are copied, not the windows, which must stay alive while registered. The clamp
// keeps compute_layout from writing past out->bins; a negative count empties the list.
void set_bin_windows(Area* const* windows, int count) {
  bin_windows.assign(windows, windows + std::clamp(count, 0, LAYOUT_MAX_BINS));
}

void compute_layout(const Rect* circuit_rect, int description_shown, const Rect* description_rect,
                    WindowLayout* out) {
  Area* root = a_root_area();
  const int rw = root ? root->rect.w : 0, rh = root ? root->rect.h : 0;
  const int fv = layout_frame_width();
  const int B = fv + 78, H = rh - 52, R = rw - fv - 79;
  // The circuit's centre decides each bin's side. It comes from the rect passed in, else the one
  // circuit_window_zoom remembered, else the current window's, else the full width.
  Rect circuit{0, 1, rw, H};
  if (circuit_rect) circuit = *circuit_rect;
  else if (has_remembered) circuit = remembered_circuit;
  else if (Window* w = current_circuit_window()) circuit = w->rect;
  const int middle = centre_x(circuit);
  int left = 0, right = R;
  out->bin_count = int(bin_windows.size());
  for (int i = 0; i < out->bin_count; i++) {
    Area* bin = bin_windows[i];
    bool shown = !(bin->flags & A_HIDDEN);
    int x;
    if (centre_x(bin->rect) < middle) {
      x = left;
      if (shown) left += B;
    } else {
      if (shown) right -= B;
      x = right;
    }
    // With less than a third of the root's width left, the next bin starts again at the edge. With
    // rw 1000, fv 24 and all bins on the left, B is 102 and R is 897: the sixth bin leaves 285,
    // under 333, so a seventh would get the first one's place.
    if (right - left < rw / 3) {
      left = 0;
      right = R;
    }
    out->bins[i] = shrunk(Rect{x, 1, B, H});
  }
  out->circuit = shrunk(Rect{left, 1, fv + right - left + 78, H});
  out->description = Rect{0, 0, 0, 0};
  if (description_shown && description_rect) {
    Rect& c = out->circuit;
    // With c.h 600 and a description 700 high, dh becomes 548, which leaves a gap of 2 and a
    // circuit 50 high.
    int dh = std::min(description_rect->h, std::max(0, c.h - 2 - 50));
    bool above = centre_y(*description_rect) >= rh / 2;
    Rect d{c.x, above ? c.y + c.h - dh : c.y, c.w, dh};
    c.h -= dh + 2;
    if (!above) c.y += dh + 2;
    out->description = d;
  }
}

void layout_windows(int recentre, int description_shown, const Rect* circuit_rect,
                    const Rect* description_rect) {
  Area* desc = description_window();
  Rect desc_now = desc ? desc->rect : Rect{0, 0, 0, 0};
  WindowLayout l;
  // The whole layout is computed before a window moves, because the bins' sides are judged from
  // their present rects.
  compute_layout(circuit_rect, description_shown && desc,
                 description_rect ? description_rect : &desc_now, &l);
  for (int i = 0; i < l.bin_count; i++)
    if (!(bin_windows[i]->flags & A_HIDDEN)) move_window(bin_windows[i], l.bins[i]);
  if (Window* w = current_circuit_window()) move_window(w, l.circuit);
  if (desc) {
    if (description_shown) {
      move_window(desc, l.description);
      if (desc->flags & A_HIDDEN) a_show(desc);
    } else if (!(desc->flags & A_HIDDEN)) {
      a_hide(desc);
    }
  }
  if (recentre && get_current_workspace()) recentre_workspace(get_current_workspace());
  Area* root = a_root_area();
  if (!root) return;
  for (Area* a = root->children; a; a = static_cast<Area*>(a->next)) {
    if (!a_is_window(a)) continue;
    Rect r = a->rect;
    // A window 300 wide at x 650 in a root 800 wide goes to 500; one wider than the root goes to
    // 0.
    r.x = std::clamp(r.x, 0, std::max(0, root->rect.w - r.w));
    r.y = std::clamp(r.y, 0, std::max(0, root->rect.h - r.h));
    move_window(a, r);
  }
}

void main_window_resized(int old_w, int old_h, int new_w, int new_h) {
  Rect old_root{0, 0, old_w, old_h}, new_root{0, 0, new_w, new_h};
  top_line_resized(&old_root, &new_root);
  int shown = app_services.description_shown ? app_services.description_shown() : 0;
  // The layout takes its size from the root's rect, not from new_w and new_h, so the root must
  // have its new size by now.
  layout_windows(0, shown, nullptr, nullptr);
}

int circuit_window_zoom(Window* window, Rect* out) {
  WindowLayout l;
  Rect present = window->rect;
  int shown = app_services.description_shown ? app_services.description_shown() : 0;
  Area* desc = description_window();
  compute_layout(&present, shown, desc ? &desc->rect : nullptr, &l);
  if (r_equal(&present, &l.circuit) && has_remembered) {
    *out = remembered_circuit;
    return 1;
  }
  // has_remembered is never reset, so after the first zoom this rect also decides the bins' sides
  // whenever compute_layout gets no circuit_rect.
  remembered_circuit = present;
  has_remembered = true;
  *out = l.circuit;
  return 0;
}

void sgroup(Area* area, Area* anchor) {
  Rect from{0, 0, 0, 0}, to = area->rect;
  if (anchor && area->parent) a_get_rect(anchor, area->parent, &from);
  if (area->flags & A_HIDDEN) {
    if (anchor) animate_zoom(area->parent, &from, &to);
    if (win_is_a(area)) {
      a_show(area);
      win_restack(static_cast<Window*>(area));
    } else {
      a_up_front(area);
      a_show(area);
    }
    return;
  }
  a_flush_damage();
  a_hide(area);
  if (anchor) animate_zoom(area->parent, &to, &from);
}
