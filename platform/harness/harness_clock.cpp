// Virtual clock over the replaceable tick source of platform/clock.h.
#include "platform/harness/harness_clock.h"
#include "platform/clock.h"

namespace {

// Answers tick queries from a stored number that moves only through set and advance. Install saves
// the tick source it replaces, and uninstall puts that one back.
DWORD g_now = 0;
bool g_installed = false;
TickSource g_previous = nullptr;

DWORD virtual_ticks() { return g_now; }

}  // namespace

void harness_clock_install(DWORD start_ms) {
  g_now = start_ms;
  // A repeated install only resets the time; saving again would record virtual_ticks as the source
  // to restore.
  if (g_installed) return;
  g_previous = platform_set_tick_source(virtual_ticks);
  g_installed = true;
}

void harness_clock_uninstall() {
  if (!g_installed) return;
  platform_set_tick_source(g_previous);
  g_previous = nullptr;
  g_installed = false;
}

bool harness_clock_installed() { return g_installed; }
DWORD harness_clock_now() { return g_now; }
void harness_clock_set(DWORD ms) { g_now = ms; }
void harness_clock_advance(DWORD ms) { g_now += ms; }
