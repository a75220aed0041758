// Loading extension libraries and calling their initialisers.
#include "ext/loader/ext_library.h"

#include "ext/types/ext_comp.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ext/host/ext_search.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_definitions.h"
#include "ext/loader/ext_load.h"
#include "ext/loader/ext_load_error.h"
#include "ext/loader/ext_menu.h"
#include "gprim/files/resource.h"
#include "gprim/files/tempfile.h"
#include "gprim/startup/startup.h"
#include "platform/kernel_misc.h"

namespace {

HMODULE g_table[EXT_MAX_LIBRARIES];
int g_count = 0;
bool g_exit_registered = false;

// An exported function of a library, as the type the protocol gives it.
template <typename Fn>
Fn library_function(HMODULE h, const char* name) {
  FARPROC p = GetProcAddress(h, name);
  return p ? reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p)) : nullptr;
}

int find_handle(HMODULE h) {
  for (int i = 0; i < g_count; ++i)
    if (g_table[i] == h) return i;
  return -1;
}

void remove_handle(int index) {
  for (int i = index; i + 1 < g_count; ++i) g_table[i] = g_table[i + 1];
  --g_count;
}

// The names a library is known by: as given, and a ".DLL" name as ".so".
std::string so_name(const char* name) {
  size_t n = strlen(name);
  if (n >= 4 && strcasecmp(name + n - 4, ".dll") == 0) return std::string(name, n - 4) + ".so";
  return "";
}

// Copies an archive entry to a new private temporary file: its path, or ""
// when there is no such entry or the copy failed.
std::string copy_entry(const char* entry) {
  long size = 0;
  if (!res_find(entry, nullptr, nullptr, &size)) return "";
  FileSpec spec;
  char path[FS_PATH_SIZE];
  int fd = -1;
  for (int tries = 0; tries < 16 && fd < 0; ++tries) {
    if (!fs_temp_name_space(&spec, "DLL", (int)size) || !fs_spec_path(&spec, path)) return "";
    // Only this process may read or replace what it is about to run.
    fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return "";
  }
  if (fd < 0) return "";
  fs_tmp_add(&spec);  // removed at stop
  FILE* in = res_open_entry(entry);
  bool ok = in != nullptr;
  char block[1024];
  while (ok) {
    size_t got = fread(block, 1, sizeof block, in);
    if (got == 0) break;
    ok = write(fd, block, got) == (ssize_t)got;
  }
  if (in) {
    ok = ok && !ferror(in);
    res_close(in);
  }
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(path);
    fs_tmp_forget(&spec);
    return "";
  }
  return path;
}

// Where the library is loaded from: a temporary copy of an archive entry,
// else the file the search finds; "" when neither exists.
std::string library_path(const char* name) {
  char file[FS_PATH_SIZE], dir[FS_PATH_SIZE];
  std::string alt = so_name(name);
  if (fs_split_path(name, dir, file)) {
    std::string copy = copy_entry(file);
    if (copy.empty() && !alt.empty() && fs_split_path(alt.c_str(), dir, file))
      copy = copy_entry(file);
    if (!copy.empty()) return copy;
  }
  char found[FS_PATH_SIZE];
  if (ext_find_file(name, found) || (!alt.empty() && ext_find_file(alt.c_str(), found)))
    return found;
  return "";
}

}  // namespace

int load_extension_dll(const char* name, MsgTable* messages) {
  if (!name || !name[0]) return 0;
  if (!g_exit_registered) g_exit_registered = on_exit(unload_extensions) == 0;
  std::string path = library_path(name);
  if (path.empty()) {
    // Never handed to the system's own search, which would look in the
    // current directory.
    show_load_error(name, 2, "library not found");
    return 0;
  }
  UINT old_mode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HMODULE h = LoadLibraryA(path.c_str());
  DWORD error = GetLastError();
  SetErrorMode(old_mode);
  if (!h) {
    show_load_error(path.c_str(), load_error_code(error), platform_library_error());
    return 0;
  }
  if (find_handle(h) >= 0) {
    FreeLibrary(h);  // loaded before: not initialised again
    return 0;
  }
  if (g_count >= EXT_MAX_LIBRARIES) {
    // A library that is not recorded would never see DLLExit and would be
    // initialised again by a second load.
    FreeLibrary(h);
    show_load_error(path.c_str(), 0, "too many extension libraries (16 at most)");
    return 0;
  }
  g_table[g_count++] = h;
  auto init = library_function<ExtInitFn>(h, "DLLInit");
  if (!init) {
    remove_handle(g_count - 1);
    FreeLibrary(h);
    return 0;
  }
  ExtInitBlock block{nullptr, loadVYRExtensions, messages};
  init(&block);
  if (block.entry) attach_ext_menu_entry(path.c_str(), block.entry);
  return 1;
}

void unload_extensions() {
  ext_release_components();
  for (int i = 0; i < g_count; ++i) {
    if (auto done = library_function<ExtExitFn>(g_table[i], "DLLExit")) done();
    FreeLibrary(g_table[i]);
  }
  g_count = 0;
  g_exit_registered = false;
  // What the libraries registered went with them.
  ext_forget_definitions();
  ext_menu_forget_all();
  ext_forget_loaded();
}

int ext_library_count() { return g_count; }
HMODULE ext_library(int index) { return index >= 0 && index < g_count ? g_table[index] : nullptr; }
