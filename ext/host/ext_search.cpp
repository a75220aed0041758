// The search for extension files, without the current directory.
#include "ext/host/ext_search.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ext/host/ext_state.h"
#include "platform/kernel_files.h"

namespace {

// Turns names from configuration files into absolute paths by trying a list of directories in
// order of priority. The list is rebuilt for each relative look-up, since the configuration
// directory changes as files are read. One look-up yields an existing file, the other a base name
// to which suffixes can be added. Both skip a directory whose joined path does not fit.
bool is_absolute(const char* name) { return name[0] == '/' || name[0] == '\\'; }

std::vector<std::string> search_dirs() {
  std::vector<std::string> dirs;
  if (ext_config_dir()[0]) dirs.push_back(ext_config_dir());
  if (fs_config_dirs) {
    std::string all = fs_config_dirs;
    size_t i = 0;
    // Empty entries are dropped: "a;;b" gives "a" at i = 0, nothing at i = 2 and "b" at i = 3,
    // after which i = 5 passes the size 4 and ends the loop.
    while (i <= all.size()) {
      size_t j = all.find(';', i);
      if (j == std::string::npos) j = all.size();
      if (j > i) dirs.push_back(all.substr(i, j - i));
      i = j + 1;
    }
  }
  if (fs_program_dir.path[0]) dirs.push_back(fs_program_dir.path);
  const char* data = getenv("VYR_DATA");
  if (data && *data) dirs.push_back(data);
  return dirs;
}

// An existing regular file at path (or its spelling in another case).
bool existing(const char* path, char out[FS_PATH_SIZE]) {
  char found[4096];
  // The buffer for the match is larger than out, so the length is checked here, before the strcpy.
  if (!platform_find_nocase(path, found, sizeof found) || strlen(found) >= (size_t)FS_PATH_SIZE)
    return false;
  if (!fs_is_dir(found)) {
    strcpy(out, found);
    return true;
  }
  return false;
}

}  // namespace

int ext_find_file(const char* name, char out[FS_PATH_SIZE]) {
  out[0] = 0;
  if (!name || !name[0]) return 0;
  char path[FS_PATH_SIZE];
  if (is_absolute(name)) return fs_join("/", name, path) && existing(path, out);
  for (const std::string& dir : search_dirs())
    if (fs_join(dir.c_str(), name, path) && existing(path, out)) return 1;
  out[0] = 0;
  return 0;
}

int ext_resolve_base(const char* base, const char* const* suffixes, char out[FS_PATH_SIZE]) {
  out[0] = 0;
  if (!base || !base[0]) return 0;
  // An absolute base is not tested for existence, unlike an absolute name in ext_find_file.
  if (is_absolute(base)) return fs_join("/", base, out);
  std::vector<std::string> dirs = search_dirs();
  for (const std::string& dir : dirs) {
    char joined[FS_PATH_SIZE], found[FS_PATH_SIZE];
    if (!fs_join(dir.c_str(), base, joined)) continue;
    for (const char* const* s = suffixes; s && *s; ++s) {
      std::string candidate = std::string(joined) + *s;
      if (candidate.size() < (size_t)FS_PATH_SIZE && existing(candidate.c_str(), found)) {
        // The base goes out without its suffix and in the spelling asked for, even if the match
        // differed in case.
        strcpy(out, joined);
        return 1;
      }
    }
  }
  // Nothing of it exists: the name stands in the first place searched, so
  // that no later look-up falls back to the current directory.
  if (!dirs.empty()) return fs_join(dirs.front().c_str(), base, out);
  return fs_join("/", base, out);
}
