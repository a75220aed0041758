// Fills the editing modules' entries of the services record.
#include "app/editing/editing_services.h"

#include "app/circuit/app_services.h"
#include "app/editing/element_edit.h"
#include "app/editing/selection.h"
#include "app/wires/hand_wiring.h"
#include "app/workspace/grid.h"
#include "app/workspace/workspace.h"

namespace {

// Without a current workspace there is nothing to clear, and the result is 1; otherwise
// clear_circuit decides it.
int clear_current_circuit(const char* title) {
  Area* ws = get_current_workspace();
  return ws ? clear_circuit(ws, title) : 1;
}
Area* current_workspace() { return get_current_workspace(); }
// Supplies fixed arguments, since the services slot is called with none.
void lay_out_windows() { layout_windows(0, 0, nullptr, nullptr); }
void deselect_current() { deselect_all(get_current_workspace()); }

}  // namespace

void editing_fill_services(AppServices* services) {
  services->element_event = element_event;
  services->terminal_event = terminal_press;
  services->terminal_highlight = terminal_light;
  // An is_workspace test that is already set is kept, while the other slots here are overwritten,
  // so the order of filling matters for this one.
  if (!services->is_workspace) services->is_workspace = is_workspace;
  services->clear_circuit = clear_current_circuit;
  services->current_workspace = current_workspace;
  services->layout_windows = lay_out_windows;
  services->deselect_all = deselect_current;
  services->snap_element = snap_element;
}
