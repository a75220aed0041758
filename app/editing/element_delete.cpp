// Deleting and discarding elements, the stray connectors a deletion leaves,
// and the elements whose freeing waits for the end of a run.
#include <vector>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/element.h"
#include "app/circuit/terminal.h"
#include "app/editing/element_edit.h"
#include "app/program/sim_control.h"
#include "app/wires/wire.h"
#include "engine/analysis/run.h"

namespace {

// Deleted while a run was in progress: the run's devices point into them
// (live-state words, device slots, node lists), so they are freed only once
// the run has ended.
std::vector<Element*> after_run;

int is_instrument(Element* e) {
  return app_services.is_instrument && app_services.is_instrument(e);
}

// The run is told before a part it simulates goes: it restarts when edits
// restart it, else it stops. A paused run is resumed first so that its
// remembered state does not undo the request.
void tell_run(Element*) {
  if (SimState == SIMSTATE_IDLE) return;
  if (simulation_paused()) pause_simulation(0);
  if (opt_concurrent && analysis_active) SimState = SIMSTATE_RESTART;
  else if (SimState != SIMSTATE_ABORT && SimState != SIMSTATE_RESTART) SimState = SIMSTATE_STOP;
}

}  // namespace

void delete_element(Element* e, int rejoin) {
  delete_element_wires(e, rejoin);
  if (is_instrument(e)) {
    if (e->flags & E_SELECTED) e->flags &= ~E_SELECTED;
    if (app_services.instrument_to_shelf) app_services.instrument_to_shelf(e);
    else a_hide(e);
    return;
  }
  if (SimState != SIMSTATE_IDLE) {
    tell_run(e);
    e->flags &= ~E_PLACED;
    if (!(e->flags & A_HIDDEN)) a_hide(e);
    a_orphan(e);
    after_run.push_back(e);
    return;
  }
  o_free(e);
}

void discard_element(Element* e) { delete_element(e, 1); }

void free_elements_after_run() {
  if (SimState != SIMSTATE_IDLE) return;
  std::vector<Element*> list;
  list.swap(after_run);
  for (Element* e : list) o_free(e);
}

int elements_waiting_for_run_end() { return int(after_run.size()); }

int remove_stray_connector(Element* c) {
  if (!c || !is_connector(c)) return 0;
  auto* comp = static_cast<Component*>(c);
  if (comp->label && comp->label[0]) return 0;
  int sides = 0;
  for (Area* a = c->children; a; a = static_cast<Area*>(a->next))
    if (is_terminal(a) && static_cast<Terminal*>(a)->wire) sides |= static_cast<Terminal*>(a)->side;
  constexpr int ACROSS = SIDE_LEFT | SIDE_RIGHT, UPRIGHT = SIDE_TOP | SIDE_BOTTOM;
  if (sides != 0 && sides != ACROSS && sides != UPRIGHT) return 0;
  delete_element(c, 1);
  return 1;
}
