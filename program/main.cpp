// The program: the toolkit's entry with the editor's main routine, and the
// start-up steps that the modules above the editor provide.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/circuit/app_services.h"
#include "app/program/editor_steps.h"
#include "app/program/sim_control.h"
#include "app/program/start_up.h"
#include "app/topline/power_switch.h"
#include "gprim/area/area.h"
#include "gprim/core/internal_error.h"
#include "ext/config/config_interp.h"
#include "ext/host/ext_services.h"
#include "gprim/startup/startup.h"
#include "instruments/instrument.h"
#include "instruments/instrument_faces.h"
#include "instruments/instruments_init.h"
#include "instruments/power_switch_pictures.h"

namespace {

// The instruments with their pictures, faces and the power switch's
// pictures; a missing or damaged file stops the start-up naming it.
int make_instruments() {
  if (!instruments_install()) return 0;
  const std::string error = load_instrument_files(a_root_area());
  if (!error.empty()) fatal("%s", error.c_str());
  set_power_switch_pictures(power_switch_picture(1), power_switch_picture(0));
  sim_control_hooks.reset_instruments = reset_instruments;
  return 1;
}

// The program shows a window: without a display to show it on it says so
// instead of failing somewhere inside the start-up.
int display_missing() {
  const char* kind = std::getenv("VYR_DISPLAY");
  if (kind && *kind) return 0;
  const char* display = std::getenv("DISPLAY");
  return !display || !*display;
}

}  // namespace

int main(int argc, char** argv) {
  if (display_missing()) {
    std::fprintf(stderr,
                 "%s: no X display: DISPLAY is not set (run it on a desktop, or under "
                 "xvfb-run)\n",
                 argc > 0 ? argv[0] : "wvyr");
    return 1;
  }
  // Standard output goes nowhere unless the J option names a file for it.
  if (!std::freopen("/dev/null", "w", stdout)) std::perror("/dev/null");
  startup_use_editor();
  startup_steps.install_services = ext_install_services;
  startup_steps.load_icon_archive = make_instruments;
  app_services.create_shelf_instruments = create_instruments;
  startup_steps.read_extension_config = read_extension_config;
  return g_entry(argc, argv, app_main);
}
