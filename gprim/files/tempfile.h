// Temporary file names and the list of temporary files deleted at stop.
#pragma once
#include "gprim/files/filespec.h"

// A name in the temporary directory that names no existing file: up to 4
// characters of prefix, 4 hexadecimal digits and ".$$$" (or "." ext).
int fs_temp_name(FileSpec* spec, const char* prefix);
int fs_temp_name_ext(FileSpec* spec, const char* prefix, const char* ext);
// The same in the temporary directory when it has bytes free, else in the
// current directory when that has; 0 when neither.
int fs_temp_name_space(FileSpec* spec, const char* prefix, int bytes);

FileSpec* fs_tmp_add(const FileSpec* spec);
void fs_tmp_forget(const FileSpec* spec);
void fs_tmp_remove_all();
