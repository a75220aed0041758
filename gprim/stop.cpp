// The orderly stop: the program's return point is the GbStop exception, which
// main catches. Exit handlers, file closing and the toolkit's shutdown hook in
// here as the start-up grows.
#include "gprim/stop.h"

#include <string>

namespace {
int started = 0;
std::string& short_name() {
  static std::string name;
  return name;
}
}  // namespace

void gb_stop(int status) {
  started = 0;
  throw GbStop{status};
}

void g_quit() {
  if (started) gb_stop(GB_EXIT_OK);
}

int g_started() { return started; }
void g_set_started(int s) { started = s ? 1 : 0; }

const char* g_short_name() { return short_name().c_str(); }
void g_set_short_name(const char* name) { short_name() = name ? name : ""; }
