// The extension libraries: loading with the initialiser protocol, the table
// of recorded libraries, and their unloading at stop.
#pragma once
#include "gprim/core/messages.h"
#include "platform/win_types.h"

constexpr int EXT_MAX_LIBRARIES = 16;

// Loads and initialises a library: 1 when it was loaded and DLLInit ran.
// messages is the host variable that holds the extension's message table.
// An entry of that name in a loaded resource archive is loaded from a
// private temporary copy; a relative name is found by the extension search.
int load_extension_dll(const char* name, MsgTable* messages);
// Calls each recorded library's DLLExit (when it has one) and frees it, in
// the order they were recorded; then forgets what they registered. Runs at
// stop (an exit handler of the toolkit).
void unload_extensions();

int ext_library_count();
HMODULE ext_library(int index);
