/*
 * Loads an extension library, looks up one of its exported entries and runs calls with another
 * working folder. The folder change holds for the whole process until the call returns, so callers
 * make their paths absolute first. Library messages gather in one shared text, which callers clear
 * before each call and read after it.
 */
#include "tools/simdrive/ext_entry.h"

#include <unistd.h>

#include <map>

#include "ext/host/ext_services.h"
#include "ext/include/vyrext.h"
#include "ext/loader/ext_library.h"
#include "platform/kernel_misc.h"

std::string simdrive_absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char cwd[4096];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

void* simdrive_extension_entry(const std::string& data_dir, const std::string& base,
                               const char* entry, std::string* why) {
  static std::map<std::string, void*> loaded;
  if (void* fn = loaded[entry]) return fn;
  ext_install_services();
  // The count shows whether the load added a library; the lookup below takes the last one as the
  // new one.
  const int before = ext_library_count();
  if (VyrLoadExtension((data_dir + "/" + base).c_str()) != 1 || ext_library_count() == before) {
    *why = "cannot load " + data_dir + "/" + base + ".so";
    return nullptr;
  }
  FARPROC p = GetProcAddress(ext_library(ext_library_count() - 1), entry);
  void* fn = reinterpret_cast<void*>(p);
  if (!fn) *why = base + ".so has no entry " + entry;
  loaded[entry] = fn;
  return fn;
}

bool simdrive_in_folder(const std::string& folder, const std::function<bool()>& call,
                        std::string* notes) {
  char cwd[4096];
  const bool back = getcwd(cwd, sizeof cwd) != nullptr;
  // A failed chdir skips the call and gives false.
  const bool ok = chdir(folder.c_str()) == 0 && call();
  if (back && chdir(cwd) != 0 && notes) *notes += "cannot return to " + std::string(cwd) + "\n";
  return ok;
}

std::string& simdrive_extension_messages() {
  static std::string messages;
  return messages;
}

void simdrive_keep_message(const char* text) {
  simdrive_extension_messages() += std::string(text) + "\n";
}
