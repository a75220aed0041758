// What the editor, the dialogs, the instruments and the menu share with a
// run: the circuit-modified level, pause, and the options that decide
// whether edits reach a run in progress.
#pragma once

// Circuit-modified levels: 1 the circuit changed (it is offered for saving);
// 3 it also changed for the simulator (a run in progress restarts when the
// Concurrent option is on and the run is past its set-up).
enum ModifiedLevel : int {
  MODIFIED_NONE = 0,
  MODIFIED_CHANGED = 1,
  MODIFIED_SIMULATION = 3,
};

// Raises the stored level (only 0 and 1 are stored; see ModifiedLevel).
void mark_modified(int level);
// The stored level, 0 or 1.
int circuit_modified();
// Sets the stored level outright (0 after a save, a new or an opened circuit).
void set_circuit_modified(int level);

// Pause on: the state becomes paused (7), the previous state and the status
// area are kept and the status shows the pause text. Off restores both. A
// second pause keeps the first remembered state; resuming when not paused
// does nothing.
void pause_simulation(int on);
int simulation_paused();

// The Concurrent option: events are handled during a run and edits restart it.
extern int opt_concurrent;

// What the pause and the level-3 change reach that lives above the editor
// (the status area, the instruments). NULL entries do nothing.
struct SimControlHooks {
  void (*reset_instruments)();  // with no run: every instrument display and store reset
  void (*status_save)();  // the status area's content kept while paused
  void (*status_restore)();
  void (*status_show_message)(int msg);  // the status shows message msg as text only
  // The event pump of a run: 1 when the run must end, else 0; the _until
  // form pumps until the tick count reaches limit_cs (0) or the run must
  // end (1). NULL: 0.
  int (*poll)();
  int (*poll_until)(double limit_cs);
};
extern SimControlHooks sim_control_hooks;
