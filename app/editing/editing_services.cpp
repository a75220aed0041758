// Fills the editing modules' entries of the services record.
#include "app/editing/editing_services.h"

#include "app/circuit/app_services.h"
#include "app/editing/element_edit.h"
#include "app/wires/hand_wiring.h"
#include "app/workspace/workspace.h"

void editing_fill_services(AppServices* services) {
  services->element_event = element_event;
  services->terminal_event = terminal_press;
  services->terminal_highlight = terminal_light;
  if (!services->is_workspace) services->is_workspace = is_workspace;
}
