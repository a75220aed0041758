// The editor's services record and the entries the editor fills itself.
#include "app/circuit/app_services.h"

#include "app/bins/parts_bins.h"
#include "app/description/description.h"
#include "app/dialogs/dialog_services.h"
#include "app/editing/editing_services.h"
#include "app/subcircuit/macro.h"
#include "app/files/circuit_commands.h"
#include "app/menus/program_menus.h"
#include "app/topline/circuit_title.h"
#include "app/topline/power_switch.h"
#include "app/wires/wire.h"
#include "gprim/core/toolkit_services.h"

// Holds the one record of function pointers through which the editor's modules call each other, so
// that a caller needs neither the other module's header nor its presence. It starts with every
// entry NULL, which callers must be ready for. app_install_services then lets the modules write
// their entries and sets the circuit-file and title entries itself. app_missing_services reads the
// same record afterwards and names what is still NULL, so it tells something useful only once the
// installing is done.
AppServices app_services = {};

// Nothing is cleared first: an entry that no call here sets keeps the value it had, and a second
// run writes the entries again. Where two of the calls set the same entry the later one wins, so
// changing their order can change which function is used.
void app_install_services() {
  wire_fill_services(&app_services);
  editing_fill_services(&app_services);
  subcircuit_fill_services(&app_services);
  // The circuit-file commands and the top line.
  app_services.save_circuit = save_circuit;
  // These are plain functions assigned directly, so the compiler checks each against the signature
  // in the record; a changed parameter list shows up here.
  app_services.set_circuit_title = set_circuit_title;
  app_services.circuit_title = get_circuit_title;
  app_services.clear_file_name = clear_file_name;
  app_services.start_simulation = start_simulation;
  app_services.open_circuit = open_circuit_path;
  app_services.circuit_path = current_circuit_path;
  // Takes no record, unlike its neighbours, so it has to reach whatever it fills by itself.
  menus_install_services();
  dialogs_fill_services(&app_services);
  // Sets first_library_window among others, and with it the window that library definitions go
  // into while a library text is being read.
  bins_fill_services(&app_services);
  description_fill_services(&app_services);
}

// Tests only whether an entry is set and calls none of them, so it can run before the windows
// exist. An unset entry need not be an error, since NULL has a stated default; the caller decides
// which names matter.
int app_missing_services(const char** names, int max) {
  // Built anew on each call, because the comparisons must see the record as it is now; a static
  // table would keep the answers of the first call. The names are string literals and outlive the
  // table. Nothing ties the rows to the struct, so a new entry in AppServices needs its own row
  // here or it will not be reported when unset.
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
      {"clear_circuit", app_services.clear_circuit != nullptr},
      {"current_workspace", app_services.current_workspace != nullptr},
      {"layout_windows", app_services.layout_windows != nullptr},
      {"deselect_all", app_services.deselect_all != nullptr},
      {"snap_element", app_services.snap_element != nullptr},
      {"create_shelf_instruments", app_services.create_shelf_instruments != nullptr},
      {"save_circuit", app_services.save_circuit != nullptr},
      {"set_circuit_title", app_services.set_circuit_title != nullptr},
      {"clear_file_name", app_services.clear_file_name != nullptr},
      {"start_simulation", app_services.start_simulation != nullptr},
      {"key_switch", app_services.key_switch != nullptr},
      {"description_take_text", app_services.description_take_text != nullptr},
      {"description_clear", app_services.description_clear != nullptr},
      {"description_shown", app_services.description_shown != nullptr},
      {"instruments_to_shelf", app_services.instruments_to_shelf != nullptr},
      {"reset_instrument_displays", app_services.reset_instrument_displays != nullptr},
      {"is_instrument", app_services.is_instrument != nullptr},
      {"multimeter_measures_voltage", app_services.multimeter_measures_voltage != nullptr},
      {"choose_wire_colour", app_services.choose_wire_colour != nullptr},
      {"restriction_allows", app_services.restriction_allows != nullptr},
      {"circuit_title", app_services.circuit_title != nullptr},
      {"instrument_to_shelf", app_services.instrument_to_shelf != nullptr},
      {"element_event", app_services.element_event != nullptr},
      {"terminal_event", app_services.terminal_event != nullptr},
      {"terminal_highlight", app_services.terminal_highlight != nullptr},
      {"description_window", app_services.description_window != nullptr},
      {"instrument_shelf", app_services.instrument_shelf != nullptr},
      {"ext_kind_record", app_services.ext_kind_record != nullptr},
      {"ext_create_component", app_services.ext_create_component != nullptr},
      {"ext_type_label", app_services.ext_type_label != nullptr},
      {"ext_component_data", app_services.ext_component_data != nullptr},
      {"ext_set_component_data", app_services.ext_set_component_data != nullptr},
      {"make_ext_device", app_services.make_ext_device != nullptr},
      {"ext_reset", app_services.ext_reset != nullptr},
      {"parts_bin_by_title", app_services.parts_bin_by_title != nullptr},
      {"first_parts_bin", app_services.first_parts_bin != nullptr},
      {"add_bin_sample", app_services.add_bin_sample != nullptr},
      {"is_parts_bin", app_services.is_parts_bin != nullptr},
      {"open_circuit", app_services.open_circuit != nullptr},
      {"circuit_path", app_services.circuit_path != nullptr},
      {"subcircuit_definition", app_services.subcircuit_definition != nullptr},
      {"description_text", app_services.description_text != nullptr},
      {"instance_definition", app_services.instance_definition != nullptr},
      {"instrument_print", app_services.instrument_print != nullptr},
      {"restrictions_cleared", app_services.restrictions_cleared != nullptr},
      {"properties_dialog", app_services.properties_dialog != nullptr},
      {"faults_dialog", app_services.faults_dialog != nullptr},
      {"make_subcircuit", app_services.make_subcircuit != nullptr},
      {"parts_bin_count", app_services.parts_bin_count != nullptr},
      {"parts_bin_window", app_services.parts_bin_window != nullptr},
      {"open_parts_bin", app_services.open_parts_bin != nullptr},
      {"ext_kind_messages", app_services.ext_kind_messages != nullptr},
      {"confirm_contact_removal", app_services.confirm_contact_removal != nullptr},
      {"restrict_parts_bins", app_services.restrict_parts_bins != nullptr},
      {"is_ext_instrument", app_services.is_ext_instrument != nullptr},
      {"shelve_ext_instrument", app_services.shelve_ext_instrument != nullptr},
  };
  // The row count comes from the array's size, so adding a row needs no other change. With three
  // entries unset and max 2, two names are given and the result is 3; a result above max tells the
  // caller that the list was cut short.
  return list_unset_services(entries, int(sizeof entries / sizeof entries[0]), names, max);
}
