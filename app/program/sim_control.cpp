// The circuit-modified level and pause, shared by the editor and the run.
#include "app/program/sim_control.h"

#include "engine/analysis/run.h"

// Keeps the circuit-modified level and the pause state, passing their effects on through SimState
// and the optional hooks.
int opt_concurrent = 0;
SimControlHooks sim_control_hooks = {};

namespace {

constexpr int PAUSE_MESSAGE = 261;

int modified_level = 0;
int paused_from = -1;  // the state before the pause; -1 when not paused

}  // namespace

void mark_modified(int level) {
  if (level > modified_level) modified_level = level;
  if (modified_level >= MODIFIED_SIMULATION) {
    if (SimState == SIMSTATE_IDLE) {
      if (sim_control_hooks.reset_instruments) sim_control_hooks.reset_instruments();
    } else if (opt_concurrent && analysis_active) {
      SimState = SIMSTATE_RESTART;
    }
    // Level 3 is acted on at once and stored as 1, so a later level-3 edit acts again while the
    // circuit still counts as changed.
    modified_level = MODIFIED_CHANGED;
  }
}

int circuit_modified() { return modified_level; }

void set_circuit_modified(int level) { modified_level = level ? MODIFIED_CHANGED : MODIFIED_NONE; }

void pause_simulation(int on) {
  if (on) {
    if (paused_from >= 0) return;
    // Saved before SimState is overwritten, because resuming puts this value back; the check above
    // keeps a second pause from saving the paused state itself.
    paused_from = SimState;
    SimState = SIMSTATE_PAUSED;
    if (sim_control_hooks.status_save) sim_control_hooks.status_save();
    if (sim_control_hooks.status_show_message) sim_control_hooks.status_show_message(PAUSE_MESSAGE);
  } else {
    if (paused_from < 0) return;
    if (sim_control_hooks.status_restore) sim_control_hooks.status_restore();
    SimState = paused_from;
    paused_from = -1;
  }
}

int simulation_paused() { return paused_from >= 0; }
