// Offering the circuit for saving, and emptying the workspace for a new or
// opened circuit.
#include <string>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/circuit/element.h"
#include "app/editing/element_edit.h"
#include "app/models/model_library.h"
#include "app/program/sim_control.h"
#include "app/simulate/node_numbering.h"
#include "app/wires/wire.h"
#include "app/workspace/workspace.h"
#include "engine/analysis/run.h"
#include "gprim/dialog/std_box.h"
#include "gprim/window/window.h"
#include "messages/wvyr_msg.h"

namespace {

int reverting = 0;

enum SaveAnswer { SAVE_CANCELLED = 0, SAVE_DONE = 1, SAVE_DECLINED = 2 };

SaveAnswer ask_save() {
  if (app_services.description_take_text) app_services.description_take_text();
  if (!circuit_modified()) return SAVE_DONE;
  const char* what = program_text(MSG_SAVE_SUBJECT);
  const char* title = app_services.circuit_title ? app_services.circuit_title() : nullptr;
  std::string subject = std::string(what ? what : "") + " " + (title ? title : "");
  switch (std_confirm(subject.c_str())) {
    case 0:
      // A failed save cancels.
      if (!app_services.save_circuit || !app_services.save_circuit()) return SAVE_CANCELLED;
      set_circuit_modified(0);
      return SAVE_DONE;
    case 1: set_circuit_modified(0); return SAVE_DECLINED;
    default: return SAVE_CANCELLED;
  }
}

// Every shown subcircuit window of the root is hidden.
void hide_subcircuit_windows() {
  Area* root = a_root_area();
  if (!root || !app_services.is_subcircuit_definition) return;
  for (Area* a = root->children; a; a = static_cast<Area*>(a->next)) {
    if (!win_is_a(a) || (a->flags & A_HIDDEN)) continue;
    Window* w = static_cast<Window*>(a);
    Area* inside = w->pane && w->pane->children ? w->pane->children : w->content;
    if (inside && app_services.is_subcircuit_definition(inside)) a_hide(a);
  }
}

}  // namespace

void set_circuit_reverting(int on) { reverting = on; }

int ask_save_circuit() { return ask_save() == SAVE_CANCELLED ? 0 : 1; }

int clear_circuit(Area* ws, const char* title) {
  SaveAnswer answer = SAVE_DONE;
  if (!reverting) {
    answer = ask_save();
    if (answer == SAVE_CANCELLED) return 0;
  }
  // The model libraries are asked about before anything is destroyed, so
  // that Cancel there keeps the circuit as it was.
  if (!save_model_libraries(MSG_TITLE_CLOSE_CIRCUIT, 1)) {
    if (answer == SAVE_DECLINED) set_circuit_modified(1);
    return 0;
  }
  // A run in progress ends first: its devices point into the parts.
  if (SimState != SIMSTATE_IDLE) {
    if (simulation_paused()) pause_simulation(0);
    SimState = SIMSTATE_ABORT;
  }
  a_flush_damage();
  a_damage_all(ws);
  hide_subcircuit_windows();
  free_circuit_node_arrays(ws);
  free_node_lists();
  if (app_services.instruments_to_shelf) app_services.instruments_to_shelf();
  while (Area* a = ws->children) {
    if (is_element(a)) delete_element(static_cast<Element*>(a), 0);
    else o_free(a);
  }
  free_elements_after_run();
  if (app_services.description_clear) app_services.description_clear();
  if (app_services.reset_instrument_displays) app_services.reset_instrument_displays();
  if (current_circuit_window()) layout_windows(0, 0, nullptr, nullptr);
  if (app_services.clear_file_name) app_services.clear_file_name();
  if (app_services.set_circuit_title) app_services.set_circuit_title(title);
  new_wire_colour();
  restriction_flags = 0;
  if (app_services.restrictions_cleared) app_services.restrictions_cleared();
  set_circuit_modified(0);
  discard_marked_libraries();
  return 1;
}
