/*
 * Writes a whole text through a temporary file; a short write reaches the close as 0, and the
 * close's result is the answer.
 */
#include "instruments/data_file.h"

#include <cstdio>

#include "app/files/safe_write.h"
#include "gprim/files/filespec.h"

int write_data_file(const char* path, const std::string& text) {
  FileSpec spec, temp;
  if (!path || !fs_parse_spec(&spec, path)) return 0;
  FILE* f = open_file_via_temp(&spec, "wb", nullptr, 0, &temp);
  if (!f) return 0;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return close_file_via_temp(&spec, f, &temp, ok ? 1 : 0);
}
