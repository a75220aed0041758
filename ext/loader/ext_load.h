// Loading an extension by its base name: its resource archive and message
// file, its symbol archive, its library and its configuration file.
#pragma once
#include "ext/include/vyrext.h"

// The suffixes of an extension's files (NULL-terminated), by which a
// relative base name is found.
extern const char* const ext_file_suffixes[];

// Frees the message tables of the extensions loaded so far (at stop).
void ext_forget_loaded();
