// The editor's start-up steps and the services its modules offer each other.
#include "app/program/editor_steps.h"

#include "app/menus/program_menus.h"
#include "app/options/circuit_options.h"
#include "app/simulate/device_builder.h"
#include "engine/analysis/run.h"
#include "app/print/print_circuit.h"

#include "app/circuit/app_services.h"
#include "app/bins/parts_bins.h"
#include "app/files/circuit_commands.h"
#include "app/program/sim_control.h"
#include "app/program/sim_pump.h"
#include "app/program/start_up.h"
#include "app/topline/circuit_title.h"
#include "app/topline/power_switch.h"
#include "app/topline/program_sim_host.h"
#include "app/topline/top_line.h"
#include "app/workspace/grid.h"
#include "app/workspace/workspace.h"
#include "gprim/area/area.h"
#include "gprim/focus/focus.h"
#include "gprim/files/filespec.h"

namespace {

int make_top_line() { return build_top_line(a_root_area(), program_font()) != nullptr; }

// The circuit's workspace with the grid at step 1, not shown; it takes the
// focus.
int make_workspace() {
  WorkSpace* ws = create_workspace(&WorkSpace_class, a_root_area());
  if (!ws) return 0;
  set_grid(1, 0);
  focus_set(ws);
  // The power switch runs the circuit of this workspace.
  static WorkspaceCircuitBuilder* builder = nullptr;
  delete builder;
  builder = new WorkspaceCircuitBuilder(ws);
  set_circuit_builder(builder);
  return 1;
}

// The command line's circuit (0: the start-up makes a new one).
int open_named_circuit(const char* path) { return open_circuit_path(path); }

void make_new_circuit() { new_circuit(); }

int ask_to_save(int) { return ask_save_circuit(); }

}  // namespace

void startup_use_editor() {
  startup_steps.build_menus = build_menus;
  startup_steps.create_workspace = make_workspace;
  startup_steps.install_page_header = install_page_header;
  startup_steps.create_top_line = make_top_line;
  startup_steps.build_parts_bins = build_parts_bins;
  startup_steps.open_circuit = open_named_circuit;
  startup_steps.new_circuit = make_new_circuit;
  startup_steps.ask_save_circuit = ask_to_save;
  sim_control_hooks.poll = poll_sim_events;
  sim_control_hooks.poll_until = poll_sim_events_until;
  install_program_sim_host();
  // The circuit's analysis options (R and S records) are the run's settings.
  circuit_options_install(&program_sim_host().settings);
  circuit_commands_install();
}
