// The program: the toolkit's entry with the editor's main routine, and the
// start-up steps that the modules above the editor provide.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/circuit/app_services.h"
#include "app/program/editor_steps.h"
#include "app/program/start_up.h"
#include "ext/config/config_interp.h"
#include "gprim/startup/startup.h"
#include "instruments/instrument.h"
#include "instruments/instruments_init.h"

namespace {

int make_instruments() { return instruments_install(); }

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
  startup_steps.load_instrument_icons = make_instruments;
  app_services.create_shelf_instruments = create_instruments;
  startup_steps.read_extension_config = read_extension_config;
  return g_entry(argc, argv, app_main);
}
