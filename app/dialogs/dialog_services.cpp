// The Circuit menu's dialog commands on the selection of a window.
#include "app/dialogs/dialog_services.h"

#include "app/circuit/app_services.h"
#include "app/circuit/component.h"
#include "app/dialogs/component_properties.h"
#include "app/dialogs/faults_dialog.h"
#include "app/editing/selection.h"
#include "gprim/area/area.h"

namespace {

// The properties of the selection, on a page: the dialog opens on the
// first selected component and applies to every selected one.
void selection_properties(Area* window, int page) {
  if (!window) return;
  for (Area* a = window->children; a; a = static_cast<Area*>(a->next)) {
    if (!is_component(a) || !is_selected(static_cast<Element*>(a))) continue;
    component_properties(static_cast<Component*>(a), 0, page, window);
    return;
  }
}

void selection_faults(Area* window) {
  if (window) faults_dialog(window);
}

}  // namespace

void dialogs_fill_services(AppServices* services) {
  services->properties_dialog = selection_properties;
  services->faults_dialog = selection_faults;
}
