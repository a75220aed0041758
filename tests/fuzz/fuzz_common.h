// Shared set-up of the fuzz targets: one private folder per process (in
// $TMPDIR, else /tmp; kept when a run stops at a finding) that is the
// temporary folder and the program folder (so that nothing a reader
// writes lands outside it), message boxes answered at once, and the input
// written to a file there for the readers that take a file name.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/files/app_message.h"
#include "app/files/kept_records.h"
#include "app/models/model_library.h"
#include "gprim/core/error.h"
#include "gprim/core/msgbox_hook.h"
#include "gprim/files/filespec.h"
#include "platform/harness/harness_msgbox.h"
#include "platform/profile.h"
#include "platform/user_types.h"

namespace fuzz {

namespace fs = std::filesystem;

inline std::string& folder_name() {
  static std::string dir;
  return dir;
}

inline void remove_folder() {
  std::error_code ec;
  if (!folder_name().empty()) fs::remove_all(folder_name(), ec);
}

inline int answer_no(const AppMessage&) { return MSG_ANSWER_NO; }
inline int box_ok(const char*, const char*, unsigned) { return 1; }

// The private folder, made at the first call with "tmp" and "models" in it.
inline const std::string& folder() {
  if (!folder_name().empty()) return folder_name();
  std::error_code ec;
  std::string tmpl = (fs::temp_directory_path(ec) / "vyr-fuzz-XXXXXX").string();
  if (ec || !mkdtemp(tmpl.data())) {
    std::perror("mkdtemp");
    std::abort();
  }
  folder_name() = tmpl;
  std::atexit(remove_folder);
  mkdir((folder_name() + "/tmp").c_str(), 0700);
  mkdir((folder_name() + "/models").c_str(), 0700);
  ds_make(&fs_temp_dir, (folder_name() + "/tmp").c_str());
  ds_make(&fs_program_dir, folder_name().c_str());
  fs_config_dirs = nullptr;
  platform_set_profile_dir(folder_name().c_str());
  ::setenv("VYR_DATA", VYR_BINARY_DIR "/data", 1);
  app_message_set_hook(answer_no);
  msgbox_set_hook(box_ok);
  harness_msgbox_set_default(IDOK);
  return folder_name();
}

inline std::string path(const std::string& name) { return folder() + "/" + name; }

// Writes the input to a file of the private folder; its full path.
inline std::string put(const std::string& name, const uint8_t* data, size_t size) {
  std::string p = path(name);
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!f) {
    std::perror(p.c_str());
    std::abort();
  }
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  if (std::fclose(f) != 0) std::abort();
  return p;
}

inline std::string read_all(const std::string& p) {
  std::string all;
  FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return all;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
  std::fclose(f);
  return all;
}

// Empties a sub-folder of the private folder (what one input left there).
inline void empty(const std::string& sub) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(path(sub), ec)) fs::remove_all(e.path(), ec);
}

// Forgets what one input left behind, so that every input starts alike.
inline void reset_after_input() {
  reset_model_libraries();
  empty("models");
  empty("tmp");
  harness_msgbox_clear();
  error_reset();
}

// Stops the run with a message when a property that must hold does not.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  std::abort();
}

}  // namespace fuzz
