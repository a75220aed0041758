// The orderly stop: the program's return point is the GbStop exception, which
// main catches.
#include "gprim/startup/stop.h"

#include <string>

#include "gprim/files/ofile.h"
#include "gprim/files/resource.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/startup_state.h"

namespace {
int started = 0;
int stopping = 0;
int stop_status = 0;
std::string& short_name() {
  static std::string name;
  return name;
}

// Runs one step; a stop asked for inside it only raises the status.
template <typename F>
void step(F f) {
  try {
    f();
  } catch (const GbStop& inner) {
    if (inner.status > stop_status) stop_status = inner.status;
  }
}
}  // namespace

void gb_stop(int status) {
  if (stopping) {
    // Inside the sequence: the running stop takes the status and goes on.
    throw GbStop{status};
  }
  stopping = 1;
  stop_status = status;
  // Archives first: their records point at Ofiles that the pool destroys.
  step([] { res_unload_all(); });
  step([] { ofile_close_all(); });
  // A handler that stops does not keep the older ones from running.
  for (int i = 0; i <= G_EXIT_HANDLERS; ++i) step([] { g_run_exit_handlers(); });
  if (g_toolkit_initialised()) step([] { gb_shutdown(); });
  started = 0;
  stopping = 0;
  throw GbStop{stop_status};
}

void g_quit() {
  if (started) gb_stop(GB_EXIT_OK);
}

int g_started() { return started; }
void g_set_started(int s) { started = s ? 1 : 0; }
int g_stopping() { return stopping; }

const char* g_short_name() { return short_name().c_str(); }
void g_set_short_name(const char* name) { short_name() = name ? name : ""; }
