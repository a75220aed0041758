// The orderly stop: gb_stop throws GbStop, which unwinds to main's return
// point; main returns its status.
#pragma once

struct GbStop {
  int status;  // the process exit status
};

constexpr int GB_EXIT_OK = 0;
constexpr int GB_EXIT_FATAL = 1;
constexpr int GB_EXIT_INTERNAL_ERROR = 3;

// Closes the resource archives and open files, runs the exit handlers
// (newest first), shuts the toolkit down when it was started, clears the
// started flag and unwinds to main. A stop asked for while a stop runs (by
// an exit handler, or an internal error during the shutdown) does not cut
// the sequence short: the worst status wins.
[[noreturn]] void gb_stop(int status = GB_EXIT_OK);
// gb_stop once the toolkit has started; nothing before.
void g_quit();

// The started flag (set at the end of the toolkit start, cleared by gb_stop).
int g_started();
void g_set_started(int started);
// The application's short name, the caption of internal-error boxes.
const char* g_short_name();
void g_set_short_name(const char* name);
// 1 while gb_stop runs its sequence.
int g_stopping();
