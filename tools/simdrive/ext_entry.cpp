#include "tools/simdrive/ext_entry.h"

#include <unistd.h>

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
  ext_install_services();
  const int before = ext_library_count();
  if (VyrLoadExtension((data_dir + "/" + base).c_str()) != 1 || ext_library_count() == before) {
    *why = "cannot load " + data_dir + "/" + base + ".so";
    return nullptr;
  }
  FARPROC p = GetProcAddress(ext_library(ext_library_count() - 1), entry);
  if (!p) *why = base + " has no entry " + entry;
  return reinterpret_cast<void*>(p);
}

int simdrive_in_folder(const std::string& data_dir, const std::function<int()>& call,
                       std::string* notes) {
  char cwd[4096];
  const bool back = getcwd(cwd, sizeof cwd) != nullptr;
  const int result = chdir(data_dir.c_str()) == 0 ? call() : 0;
  if (back && chdir(cwd) != 0) *notes += "cannot return to " + std::string(cwd) + "\n";
  return result;
}
