// Contacts of a definition, the terminal entries they give its instances,
// the instances' terminals made from them, and the icon layout.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/circuit/display_settings.h"
#include "app/circuit/terminal.h"
#include "app/subcircuit/macro.h"
#include "app/wires/wire.h"
#include "gprim/draw/font.h"

namespace {

// Keeps a definition's contacts, the entries scaled from them and the terminals of its instances
// in step, all tied together by the slot index. compute_entries goes from contacts to entries, and
// rebuild_instance_terminals from entries to terminals. layout_icon works the other way round: it
// picks the icon size, spreads the entries and moves the contacts to match. make_contact only
// fills a slot, so its callers must bring the entries up to date afterwards.
constexpr int CONTACT_SIZE = 5;

// Rounds halves away from zero, so 7 / 2 gives 4 and -7 / 2 gives -4. A zero divisor, as from a
// workspace 10 wide in compute_entries, gives 0.
int rounded_div(long a, long b) { return b ? int(std::lround(double(a) / double(b))) : 0; }

// The edge a point is nearest: the first smallest of right, top, left, bottom.
int nearest_edge(int x, int y, int w, int h) {
  // In a workspace of 100 by 60, the point 90,30 has the distances 10, 30, 90 and 30, so the right
  // edge wins.
  const int d[4] = {w - x, h - y, x, y};
  const int sides[4] = {SIDE_RIGHT, SIDE_TOP, SIDE_LEFT, SIDE_BOTTOM};
  int best = 0;
  for (int i = 1; i < 4; i++)
    if (d[i] < d[best]) best = i;
  return sides[best];
}

// Puts a contact's place on the edge of the side, inside the workspace.
void on_edge(MacroFace* face, int side, int* x, int* y) {
  const int w = face->rect.w, h = face->rect.h;
  // The 7 is the contact's size of 5 plus a margin of 2. Only the coordinate across the edge is
  // set; the other keeps its value within the clamp, whose upper bound never falls below 2.
  if (side == SIDE_RIGHT) *x = w - 7;
  else if (side == SIDE_TOP) *y = h - 7;
  else if (side == SIDE_LEFT) *x = 2;
  else *y = 2;
  *x = std::clamp(*x, 2, std::max(2, w - 7));
  *y = std::clamp(*y, 2, std::max(2, h - 7));
}

Terminal* contact_terminal(MacroContact* c) {
  for (Area* a = c->children; a; a = static_cast<Area*>(a->next))
    if (is_terminal(a)) return static_cast<Terminal*>(a);
  return nullptr;
}

// The edge side of a contact: its terminal faces the other way.
int contact_edge(MacroContact* c) {
  Terminal* t = contact_terminal(c);
  return t ? dir_opposite(t->side) : 0;
}

void move_contact(MacroContact* c, int x, int y) {
  if (c->rect.x == x && c->rect.y == y) return;
  Terminal* t = contact_terminal(c);
  // This call needs the terminal still at its old place, and the reroute below needs it at the new
  // one, so the move stands between them.
  if (t && t->wire && (c->flags & E_PLACED)) draw_wire(t->wire, 0);
  a_move(c, x, y);
  if (t && t->wire) reroute_wire(t->wire);
  update_element_bounds(c);
}

}  // namespace

// A negative index takes the first free slot; a full table, an index out of range or a taken slot
// gives null. The side names the edge, and an invalid one is replaced by the nearest edge.
MacroContact* make_contact(MacroFace* face, int x, int y, int side, int index) {
  if (index < 0)
    for (int i = 0; i < MACRO_SLOTS && index < 0; i++)
      if (!face->contacts[i]) index = i;
  if (index < 0 || index >= MACRO_SLOTS || face->contacts[index]) return nullptr;
  if (!dir_valid(side)) side = nearest_edge(x, y, face->rect.w, face->rect.h);
  on_edge(face, side, &x, &y);
  Rect r{x, y, CONTACT_SIZE, CONTACT_SIZE};
  auto* c = static_cast<MacroContact*>(create_element(&MacroContact_class, face, &r, nullptr, 0));
  if (!c) return nullptr;
  // The terminal sits at the centre of the 5 by 5 contact and faces inwards: a contact on the
  // right edge has a terminal facing left.
  TermEntry entry{2, 2, uint8_t(dir_opposite(side))};
  if (!create_terminal(&ContactTerminal_class, c, &entry, 0)) {
    o_free(c);
    return nullptr;
  }
  c->index = index;
  c->face = face;
  face->contacts[index] = c;
  c->flags |= E_PLACED;
  update_element_bounds(c);
  a_show(c);
  return c;
}

// Here w and h are the inner size, without the margins. For 72 by 20, right gives x 76, top y 23,
// left x 1 and bottom y 0; the coordinate along the edge stays.
void normalise_entries(TermEntry* entries, int w, int h) {
  for (int i = 0; i < MACRO_SLOTS; i++) {
    TermEntry& e = entries[i];
    if (e.side == SIDE_RIGHT) e.x = w + 4;
    else if (e.side == SIDE_TOP) e.y = h + 3;
    else if (e.side == SIDE_LEFT) e.x = 1;
    else if (e.side == SIDE_BOTTOM) e.y = 0;
  }
}

void compute_entries(MacroFace* face) {
  const int ww = face->rect.w, wh = face->rect.h;
  const int iw = face->icon_w, ih = face->icon_h;
  for (int i = 0; i < MACRO_SLOTS; i++) {
    TermEntry& e = face->entries[i];
    MacroContact* c = face->contacts[i];
    if (!c) {
      e = TermEntry{0, 0, 0};
      continue;
    }
    e.side = uint8_t(contact_edge(c));
    // The contact's centre is measured inside a border of 5 and scaled to the icon's inner width.
    // With x 163, a workspace 330 wide and an icon 78 wide, this is 160 * 72 / 320 + 3 = 39.
    e.x = rounded_div(long(c->rect.x + 2 - 5) * (iw - 6), ww - 10) + 3;
    e.y = rounded_div(long(c->rect.y + 2 - 5) * (ih - 4), wh - 10) + 2;
    e.x = std::clamp(e.x, 1, iw - 2);
    e.y = std::clamp(e.y, 0, ih - 1);
  }
  normalise_entries(face->entries, iw - 6, ih - 4);
}

int rebuild_instance_terminals(MacroFace* face) {
  int ok = 1;
  for (MacroIcon* icon = face->first_instance; icon; icon = icon->next_instance) {
    icon->rect.w = face->icon_w;
    icon->rect.h = face->icon_h;
    for (int i = 0; i < MACRO_SLOTS; i++) {
      const TermEntry& e = face->entries[i];
      Terminal* t = find_terminal(icon, i);
      if (!e.side) {
        if (!t) continue;
        // The wire refers to the terminal at its end, so it goes before the terminal does.
        if (t->wire) delete_wire(t->wire);
        o_free(t);
      } else if (t) {
        // A terminal already in place is skipped, which leaves its wire's route untouched.
        if (!terminal_matches_entry(t, &e)) continue;
        WireRec* w = t->wire;
        if (w && (icon->flags & E_PLACED)) draw_wire(w, 0);
        place_terminal(t, &e);
        if (w) reroute_wire(w);
      } else if (!create_terminal(&Terminal_class, icon, &e, i)) {
        // A failure is remembered but the loop goes on, so the other terminals and instances are
        // still updated.
        ok = 0;
      }
    }
    update_element_bounds(icon);
  }
  return ok;
}

void layout_icon(MacroFace* face) {
  std::vector<MacroContact*> by_side[4];
  auto side_index = [](int side) { return side == 1 ? 0 : side == 2 ? 1 : side == 4 ? 2 : 3; };
  for (MacroContact* c : face->contacts)
    if (c && contact_edge(c)) by_side[side_index(contact_edge(c))].push_back(c);
  for (int s = 0; s < 4; s++) {
    const bool horizontal_side = s == 1 || s == 3;  // top and bottom: ordered by x
    // The sort is stable, so contacts at equal places keep their slot order.
    std::stable_sort(by_side[s].begin(), by_side[s].end(), [&](MacroContact* a, MacroContact* b) {
      return horizontal_side ? a->rect.x < b->rect.x : a->rect.y < b->rect.y;
    });
  }
  const int n = int(std::strlen(face->name));
  const int name_w = part_font && n ? f_text_width(part_font, face->name, n) : 0;
  const int across = int(std::max(by_side[1].size(), by_side[3].size()));
  const int down = int(std::max(by_side[0].size(), by_side[2].size()));
  auto grown = [](int need, int least) {
    int v = least;
    while (v < need) v += 12;
    return v;
  };
  // Each terminal needs 12 units, with one more 12 for the ends. Five on top need 72 and fit the
  // least width; six need 84, which is one growth step.
  const int inner_w = grown(std::max(name_w + 12, 12 * (across + 1)), 72);
  const int inner_h = grown(12 * (down + 1), 20);
  face->icon_w = inner_w + 6;
  face->icon_h = inner_h + 4;
  for (int s = 0; s < 4; s++) {
    const int count = int(by_side[s].size());
    if (!count) continue;
    const bool along_x = s == 1 || s == 3;
    const int m = along_x ? inner_w : inner_h;
    // One terminal sits in the middle; more are spread as wide as fits.
    int step = 0;
    if (count > 1)
      while (m >= count + (count - 1) * (step + 1)) step++;
    const int side = s == 0 ? SIDE_RIGHT : s == 1 ? SIDE_TOP : s == 2 ? SIDE_LEFT : SIDE_BOTTOM;
    for (int k = 0; k < count; k++) {
      MacroContact* c = by_side[s][size_t(k)];
      // Centres the row: three terminals on 72 units get a step of 34, so the offsets are 2, 36
      // and 70.
      const int offset = (m - step * (count - 1)) / 2 + k * step;
      TermEntry& e = face->entries[c->index];
      e.side = uint8_t(side);
      if (along_x) e.x = offset + 3;
      else e.y = offset + 2;
      // The contact follows to the matching place on its edge.
      int cx = c->rect.x, cy = c->rect.y;
      // Reverses the scaling of compute_entries: x 39 in a workspace 330 wide gives 36 * 320 / 72
      // + 3 = 163.
      if (along_x) cx = rounded_div(long(e.x - 3) * (face->rect.w - 10), inner_w) + 5 - 2;
      else cy = rounded_div(long(e.y - 2) * (face->rect.h - 10), inner_h) + 5 - 2;
      on_edge(face, side, &cx, &cy);
      move_contact(c, cx, cy);
    }
  }
  // The loop set only the coordinates along the edges; this adds the ones across them before the
  // instances are rebuilt.
  normalise_entries(face->entries, inner_w, inner_h);
  rebuild_instance_terminals(face);
}
