// The run control of the program: the status display shows the run's
// state, simulated time and frequency; stop and pause go through the power
// switch and the pause of the simulation control; the event pump is the
// program's (sim_control_hooks.poll and poll_until); questions are the
// toolkit's message boxes.
#pragma once
#include "engine/analysis/sim_host.h"

class ProgramSimHost : public SimHost {
 public:
  int poll_sim_events() override;
  int poll_sim_events_until(double limit_cs) override;
  double tick_cs() override;
  void set_status(int mode, int msg) override;
  void show_sim_time(double t) override;
  void stop_simulation() override;
  void pause_simulation(int on) override;
  int msg_info(int msg) override;
  int msg_yes_no(int msg) override;
  int msg_buttons(int title_msg, int text_msg, const int* buttons, int count,
                  int default_button) override;
  void std_info(const char* text) override;
  void set_status_value(int msg) override;
  void show_sim_frequency(double hz) override;
};

// Installs the program's host as the run control (kept for the program's
// life) and fills the status entries of sim_control_hooks.
void install_program_sim_host();
ProgramSimHost& program_sim_host();
