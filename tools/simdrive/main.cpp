// simdrive: loads a circuit file, simulates it headless with pacing off and
// prints what the run computed as text (simdrive --help).
#include <csignal>
#include <cstdio>
#include <string>

#include "instruments/instruments_init.h"
#include "tools/simdrive/drive_options.h"
#include "tools/simdrive/pcb_output.h"
#include "tools/simdrive/sim_driver.h"
#include "tools/simdrive/spice_input.h"
#include "tools/simdrive/spice_output.h"

namespace {

volatile std::sig_atomic_t g_signal = 0;

// The first interrupt ends the run in order, so that the program's
// temporary folder is removed on the way out; a second one kills.
void on_signal(int sig) {
  g_signal = sig;
  simdrive_request_stop();
}

void stop_runs_on_signals() {
  struct sigaction sa = {};
  sa.sa_handler = on_signal;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

int refuse(const std::string& why) {
  std::fprintf(stderr, "simdrive: %s\n", why.c_str());
  return DRIVE_EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
  DriveCommand command;
  std::string why;
  if (!parse_drive_command(argc, argv, &command, &why)) return refuse(why);
  if (command.help) {
    std::fputs(drive_usage(), stdout);
    return DRIVE_EXIT_OK;
  }
  if (command.data_dir.empty()) command.data_dir = simdrive_default_data_dir(argv[0]);
  stop_runs_on_signals();
  if (!simdrive_init(command.data_dir, &why)) {
    std::fprintf(stderr, "simdrive: %s\n", why.c_str());
    return DRIVE_EXIT_UNREADABLE;
  }
  // The program's instruments, with the owners of their records.
  if (!instruments_install()) {
    std::fprintf(stderr, "simdrive: no memory for the instruments\n");
    return DRIVE_EXIT_UNREADABLE;
  }
  simdrive_use_instruments();
  // A SPICE netlist is imported through the program's import extension.
  std::string notes;
  Area* workspace = is_spice_netlist(command.file)
                        ? simdrive_import_spice(command.file, command.data_dir, &why, &notes)
                        : simdrive_load(command.file, &why);
  if (!notes.empty()) std::fputs(notes.c_str(), stderr);
  if (!workspace) {
    std::fprintf(stderr, "simdrive: %s\n", why.c_str());
    return DRIVE_EXIT_UNREADABLE;
  }
  // Batch export: the netlist instead of a run.
  if (!command.spice_out.empty()) {
    const bool written =
        simdrive_export_spice(workspace, command.spice_out, command.data_dir, &why, &notes);
    simdrive_free(workspace);
    std::fputs(written ? notes.c_str() : ("simdrive: " + why).c_str(), stderr);
    return written ? DRIVE_EXIT_OK : DRIVE_EXIT_UNREADABLE;
  }
  if (!command.pcb_file.empty()) {
    const bool written = simdrive_export_pcb(workspace, command.pcb_format, command.pcb_file,
                                             command.data_dir, &why);
    simdrive_free(workspace);
    if (!why.empty()) std::fprintf(stderr, "simdrive: %s\n", why.c_str());
    return written ? DRIVE_EXIT_OK : DRIVE_EXIT_UNREADABLE;
  }
  if (!simdrive_check_probes(workspace, command.run.probes, &why)) {
    simdrive_free(workspace);
    return refuse(why);
  }
  simdrive_attach_scope(workspace, &command.run);
  simdrive_attach_bode(&command.run);
  DriveResult result = simdrive_run(workspace, command.run);
  simdrive_take_bode(&result, command.run);
  simdrive_free(workspace);
  if (result.ending == DRIVE_END_REFUSED) return refuse(result.error_text);
  // The file first: a run whose channels cannot be kept prints nothing.
  if (!command.csv.empty() && !write_scope_csv(command.csv)) {
    std::fprintf(stderr, "simdrive: cannot write %s\n", command.csv.c_str());
    return DRIVE_EXIT_UNREADABLE;
  }
  std::fputs(simdrive_report(result, command.run, command.every).c_str(), stdout);
  if (command.run.scope) std::fputs(simdrive_scope_report(command.every).c_str(), stdout);
  if (g_signal) return 128 + g_signal;
  return simdrive_exit_status(result);
}
