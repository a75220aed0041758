// The exported interface on the circuit: walking its elements, their
// terminals and wires, and steering the simulation and its settings.
#include <cmath>
#include <cstring>

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/circuit/terminal.h"
#include "app/simulate/node_numbering.h"
#include "app/subcircuit/macro.h"
#include "app/wires/wire.h"
#include "engine/analysis/run.h"
#include "engine/analysis/sim_host.h"
#include "ext/api/api_handles.h"
#include "ext/include/vyrext.h"

namespace {

// Children that are not elements are skipped; a null parent gives null, as an empty one does.
Element* first_element(Area* parent) {
  for (Area* a = parent ? parent->children : nullptr; a; a = static_cast<Area*>(a->next))
    if (is_element(a)) return static_cast<Element*>(a);
  return nullptr;
}

Terminal* terminal_of(void* element, int32_t id) {
  Element* e = api_element(element);
  return e ? find_terminal(e, id) : nullptr;
}

// A wire has two ends; whichever is not t is the answer. An unknown element, an unknown terminal
// id and an unwired terminal all give null.
Terminal* far_end(void* element, int32_t id) {
  Terminal* t = terminal_of(element, id);
  if (!t || !t->wire) return nullptr;
  return t->wire->ends[0] == t ? t->wire->ends[1] : t->wire->ends[0];
}

// Halves away from zero.
double round_half_away(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// Snaps a requested count to one the settings use: 74 gives 50, 250 becomes 2.5 hundreds and
// rounds up to 300, 3000 gives 5000, and from 6000 on it is 10000.
int time_points_of(double v) {
  if (v < 75) return 50;
  if (v < 1150) return int(round_half_away(v / 100.0) * 100);
  if (v < 1500) return 1000;
  if (v < 2500) return 2000;
  if (v < 6000) return 5000;
  return 10000;
}

}  // namespace

extern "C" {

// A null workspace means the main circuit. For a subcircuit instance the walk goes into its
// definition, not its own children; any other element gives null. The hooks are tested first
// because they may be unset.
VYR_EXPORT void* VyrFirstComp(void* workspace) {
  if (!workspace) return first_element(api_main_circuit());
  Element* e = api_element(workspace);
  if (e && app_services.is_subcircuit_instance && app_services.is_subcircuit_instance(e) &&
      net_element_hooks.macro_definition)
    return first_element(net_element_hooks.macro_definition(e));
  return nullptr;
}

// Carries on from the element's own place in the sibling list, so a caller that removes elements
// must fetch the next one before removing this one.
VYR_EXPORT void* VyrNextComp(void* element) {
  Element* e = api_element(element);
  if (!e) return nullptr;
  for (Area* a = static_cast<Area*>(e->next); a; a = static_cast<Area*>(a->next))
    if (is_element(a)) return a;
  return nullptr;
}

// Components match by label, instruments by the name VyrGetCompName gives them. The first match in
// list order wins, so duplicates further on are not reached, and a component without a label never
// matches.
VYR_EXPORT void* VyrCompFind(void* workspace, const char* text) {
  if (!text) return nullptr;
  for (void* e = VyrFirstComp(workspace); e; e = VyrNextComp(e)) {
    Component* c = api_component(e);
    if (c && c->label && strcmp(c->label, text) == 0) return e;
    if (!c && net_element_hooks.instrument_index &&
        net_element_hooks.instrument_index(static_cast<Element*>(e)) >= 0 &&
        strcmp(VyrGetCompName(e), text) == 0)
      return e;
  }
  return nullptr;
}

// Looks through the main circuit only; elements inside subcircuit definitions are not searched.
VYR_EXPORT void* VyrFirstSelected(void) {
  for (void* e = VyrFirstComp(nullptr); e; e = VyrNextComp(e))
    if (static_cast<Element*>(e)->flags & E_SELECTED) return e;
  return nullptr;
}

// The four rectangle queries answer 0 for an unknown handle, which a caller cannot tell from a
// real position of 0.
VYR_EXPORT int32_t VyrGetCompX(void* e) { return api_element(e) ? api_element(e)->rect.x : 0; }
VYR_EXPORT int32_t VyrGetCompY(void* e) { return api_element(e) ? api_element(e)->rect.y : 0; }
VYR_EXPORT int32_t VyrGetCompWidth(void* e) { return api_element(e) ? api_element(e)->rect.w : 0; }
VYR_EXPORT int32_t VyrGetCompHeight(void* e) { return api_element(e) ? api_element(e)->rect.h : 0; }
VYR_EXPORT int32_t VyrGetCompDir(void* e) {
  Component* c = api_component(e);
  return c ? c->rotation : 0;
}

// Counts the terminals among the children; other child areas do not count.
VYR_EXPORT int32_t VyrGetNumTabs(void* element) {
  Element* e = api_element(element);
  if (!e) return 0;
  int n = 0;
  for (Area* a = e->children; a; a = static_cast<Area*>(a->next)) n += is_terminal(a) ? 1 : 0;
  return n;
}

VYR_EXPORT void* VyrGetAttachedComp(void* element, int32_t terminal) {
  Terminal* t = far_end(element, terminal);
  return t ? t->parent : nullptr;
}

VYR_EXPORT int32_t VyrGetAttachedTab(void* element, int32_t terminal) {
  // A contact's terminal 1 stands for its terminal on the instances: the
  // used entries before its own.
  Element* e = api_element(element);
  if (e && terminal == 1 && is_macro_contact_element(e)) {
    auto* c = static_cast<MacroContact*>(e);
    int n = 0;
    // With index 3 and entries 0 and 2 in use, the answer is 2: the empty entry 1 is passed over.
    // A contact without a face answers 0.
    for (int i = 0; c->face && i < c->index && i < MACRO_SLOTS; i++)
      n += c->face->contacts[i] ? 1 : 0;
    return n;
  }
  Terminal* t = far_end(element, terminal);
  // 0 can be a real answer here, so -1 marks a terminal with nothing attached.
  return t ? t->id : -1;
}

VYR_EXPORT int32_t VyrGetWireColor(void* element, int32_t terminal) {
  Terminal* t = terminal_of(element, terminal);
  return t && t->wire ? t->wire->colour : 0;
}

VYR_EXPORT int32_t VyrSelect(void* element) {
  Element* e = api_element(element);
  if (!e) return 0;
  // The class callback runs only on a real change and after the flag is set, so it sees the new
  // state. Selecting twice still returns 1 but calls nothing the second time.
  if (!(e->flags & E_SELECTED)) {
    e->flags |= E_SELECTED;
    if (e_class(e)->selected) e_class(e)->selected(e, 1);
  }
  return 1;
}

VYR_EXPORT int32_t VyrUnSelect(void* element) {
  Element* e = api_element(element);
  if (!e) return 0;
  if (e->flags & E_SELECTED) {
    e->flags &= ~E_SELECTED;
    if (e_class(e)->selected) e_class(e)->selected(e, 0);
  }
  return 1;
}

// This and the next two calls only write the requested state and return. Go acts only when idle,
// so it cannot disturb a run in progress.
VYR_EXPORT void VyrGo(void) {
  if (SimState == SIMSTATE_IDLE) SimState = SIMSTATE_RESTART;
}

// Restart is ignored when idle. While a stop is still pending it replaces that stop.
VYR_EXPORT void VyrRestartSimulation(void) {
  if (SimState != SIMSTATE_IDLE) SimState = SIMSTATE_RESTART;
}

// Ignored when idle, so no stop request is left over to meet the next start.
VYR_EXPORT void VyrStopSimulation(void) {
  if (SimState != SIMSTATE_IDLE) SimState = SIMSTATE_STOP;
}

VYR_EXPORT int32_t VyrGetAnalysisType(void) { return sim_host().settings.analysis_type; }

// The indices match those of Vyr_Set_Global_Vars; keep the two switches in step. An unknown index
// reads 0.
VYR_EXPORT double Vyr_Get_Global_Vars(int32_t index) {
  const SimSettings& s = sim_host().settings;
  switch (index) {
    case 0: return s.analysis_type;
    case 1: return s.steady_state_check;
    case 2: return s.pause_after_screen;
    case 3: return s.wide_results;
    case 4: return s.tolerance;
    case 5: return s.time_points;
    case 6: return s.bode_points;
    default: return 0.0;
  }
}

VYR_EXPORT void Vyr_Set_Global_Vars(int32_t index, double v) {
  SimSettings& s = sim_host().settings;
  // The switches arrive as doubles: any magnitude above 0.1 is on, so -1 is on and 0.05 is off.
  const int flag = std::fabs(v) > 0.1 ? 1 : 0;
  switch (index) {
    case 0: s.analysis_type = flag; break;
    case 1: s.steady_state_check = flag; break;
    case 2: s.pause_after_screen = flag; break;
    case 3: s.wide_results = flag; break;
    case 4: {
      // The limits come before the logarithm, so zero and negative values become 1e-9 and never
      // reach log10. The result is then rounded to a whole power of ten: 0.003 has the logarithm
      // -2.52, which rounds to -3 and gives 0.001.
      if (v > 0.11) v = 0.1;
      if (v < 9e-10) v = 1e-9;
      s.tolerance = std::pow(10.0, round_half_away(std::log10(v)));
      break;
    }
    case 5: s.time_points = time_points_of(v); break;
    case 6: {
      const int n = time_points_of(v);
      // Bode points use the same steps but stop at 1000: a request for 3000 gives 5000 and is cut
      // to 1000.
      s.bode_points = n > 1000 ? 1000 : n;
      break;
    }
    default: break;
  }
}

VYR_EXPORT void VyrErrorHandler(int32_t, int32_t) {}

}  // extern "C"
