// The editor's services record and the entries the editor fills itself.
#include "app/circuit/app_services.h"

#include "app/wires/wire.h"
#include "gprim/core/toolkit_services.h"

AppServices app_services = {};

void app_install_services() { wire_fill_services(&app_services); }

int app_missing_services(const char** names, int max) {
  const ServiceEntry entries[] = {
      {"release_wire", app_services.release_wire != nullptr},
      {"clone_wire", app_services.clone_wire != nullptr},
      {"detach_wires", app_services.detach_wires != nullptr},
      {"wire_bounds", app_services.wire_bounds != nullptr},
      {"draw_wires", app_services.draw_wires != nullptr},
      {"is_workspace", app_services.is_workspace != nullptr},
      {"is_subcircuit_connector", app_services.is_subcircuit_connector != nullptr},
      {"is_subcircuit_instance", app_services.is_subcircuit_instance != nullptr},
      {"is_subcircuit_definition", app_services.is_subcircuit_definition != nullptr},
      {"first_library_window", app_services.first_library_window != nullptr},
      {"wiring_changed", app_services.wiring_changed != nullptr},
      {"multimeter_mode", app_services.multimeter_mode != nullptr},
      {"program_message", app_services.program_message != nullptr},
      {"state_picture", app_services.state_picture != nullptr},
      {"description_text", app_services.description_text != nullptr},
      {"circuit_title", app_services.circuit_title != nullptr},
      {"subcircuit_definition", app_services.subcircuit_definition != nullptr},
      {"instrument_print", app_services.instrument_print != nullptr},
  };
  return list_unset_services(entries, int(sizeof entries / sizeof entries[0]), names, max);
}
