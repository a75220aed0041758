// The power switch of the top line and the simulation's start and stop:
// pressing it starts a run of the circuit and runs it to its end (the
// switch shows its running picture meanwhile); pressing it during a run
// asks the run to stop.
#pragma once

struct Area;
struct Bitmap;
struct Icon;

// The switch at (root width - 50, 23) in the top line, and the status
// display at (root width - 198, 23), 140 wide and as high as the switch
// (at most 100). 1, or 0 when either cannot be made.
int create_sim_switch(Area* top_line, int root_width);
Icon* get_power_switch();
// Pictures for the switch (the icon archive's, which replace the drawn
// ones; the switch does not own them). NULL keeps the drawn picture.
void set_power_switch_pictures(Bitmap* running, Bitmap* idle);
// 1 while the switch shows its running picture.
int power_switch_running();

// The switch's action: a run in progress (running, redrawing or paused)
// is asked to stop; otherwise a run starts and runs to its end.
void toggle_simulation();
// The same, for a run started by the program (menus, instruments, a
// restart requested while idle).
void start_simulation();
// With a run showing: the stop is requested (state 3) and the status shows
// message 262; otherwise a start is requested (state 5).
void stop_simulation();
