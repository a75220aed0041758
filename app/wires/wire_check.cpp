// Repair of wiring that an interrupted operation left half made.
#include "app/wires/wire_check.h"

#include <unordered_set>

#include "app/circuit/terminal.h"
#include "app/wires/wire.h"
#include "gprim/area/area.h"

namespace {

// Gathers the terminals of a subtree into a set, then clears the wire field of each terminal whose
// record fails the two-way link test and counts those cleared.
void collect(Area* a, std::unordered_set<Terminal*>& terminals) {
  for (Area* c = a->children; c; c = static_cast<Area*>(c->next)) {
    if (is_terminal(c)) terminals.insert(static_cast<Terminal*>(c));
    collect(c, terminals);
  }
}

}  // namespace

int check_wiring(Area* area) {
  if (!area) return 0;
  std::unordered_set<Terminal*> terminals;
  collect(area, terminals);
  int repaired = 0;
  for (Terminal* t : terminals) {
    WireRec* w = t->wire;
    if (!w) continue;
    const int end = w->ends[0] == t ? 0 : w->ends[1] == t ? 1 : -1;
    Terminal* other = end < 0 ? nullptr : w->ends[1 - end];
    // Membership in the set is tested before other->wire is read, so an end pointer to something
    // outside the subtree is not followed.
    if (end >= 0 && other && other != t && terminals.count(other) && other->wire == w) continue;
    t->wire = nullptr;
    ++repaired;
  }
  return repaired;
}
