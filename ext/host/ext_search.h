// Where the extension host finds the files that configuration files name.
//
// A relative name is looked up in the directory of the configuration file
// being interpreted, in each "Config" directory, in the program's directory
// and in the program's data directory (VYR_DATA), never in the current
// directory: a library or file planted where the user opens circuits from
// must not be taken. At each place a name whose exact spelling is missing
// is found without regard to case.
#pragma once
#include "gprim/files/filespec.h"

// 1 and the absolute path of an existing file in out; 0 (out "") when none.
int ext_find_file(const char* name, char out[FS_PATH_SIZE]);
// The first search directory that holds a file of a relative base name
// plus one of the suffixes (NULL-terminated list), as an absolute base
// name; an absolute base stays. 0 when the name does not fit.
int ext_resolve_base(const char* base, const char* const* suffixes, char out[FS_PATH_SIZE]);
