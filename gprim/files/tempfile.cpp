// Temporary file names and the record of temporary files deleted at stop.
#include "gprim/files/tempfile.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"

namespace {

unsigned g_counter = 0;  // advanced only past names that exist
FileSpec* g_tmp_files = nullptr;  // copies of the recorded specs, newest first
char g_private_dir[FS_PATH_SIZE];  // the directory fs_temp_dir_from_env made, if any

int temp_name_in(const DirSpec* dir, FileSpec* spec, const char* prefix, const char* ext) {
  char pre[5] = {};
  if (prefix) {
    for (int i = 0; i < 4 && prefix[i] && prefix[i] != '/'; ++i) pre[i] = prefix[i];
  }
  for (unsigned tries = 0; tries <= 0xFFFF; ++tries) {
    char name[FS_PATH_SIZE];
    snprintf(name, sizeof name, "%s%04x.%s", pre, g_counter & 0xFFFF, ext && *ext ? ext : "$$$");
    fs_make_spec(spec, dir, name);
    char path[FS_PATH_SIZE];
    if (!fs_spec_path(spec, path)) break;  // the directory's path is too long
    if (access(path, F_OK) != 0) return 1;
    g_counter = (g_counter + 1) & 0xFFFF;
  }
  fs_make_spec(spec, nullptr, "");
  return 0;
}

bool temp_dir_ready() { return fs_temp_dir.path[0] || fs_temp_dir_from_env(); }

// The record with the file spec's path and the one before it (NULL at the head).
FileSpec* find_record(const FileSpec* spec, FileSpec** prev_out) {
  char want[FS_PATH_SIZE], have[FS_PATH_SIZE];
  if (!fs_spec_path(spec, want)) return nullptr;
  FileSpec* prev = nullptr;
  for (FileSpec* r = g_tmp_files; r; prev = r, r = static_cast<FileSpec*>(r->next)) {
    if (fs_spec_path(r, have) && strcmp(want, have) == 0) {
      if (prev_out) *prev_out = prev;
      return r;
    }
  }
  return nullptr;
}

// At exit (normal end or exit on an error) for a program that never reached
// the toolkit's stop: the recorded files and the private directory go.
// Nothing is freed: the allocator may already be gone.
void remove_private_dir_at_exit() {
  if (!g_private_dir[0]) return;  // the stop removed it
  for (FileSpec* r = g_tmp_files; r; r = static_cast<FileSpec*>(r->next)) {
    char path[FS_PATH_SIZE];
    if (fs_spec_path(r, path)) unlink(path);
  }
  rmdir(g_private_dir);
}

}  // namespace

int fs_temp_dir_from_env() {
  const char* v = getenv("TMP");
  if (!v || !*v) v = getenv("TEMP");
  if (v && *v) return ds_make(&fs_temp_dir, v);
  // No directory named: a private one, so that the predictable names are not
  // made in a directory that other users can write.
  if (!g_private_dir[0]) {
    const char* base = getenv("TMPDIR");
    char tmpl[FS_PATH_SIZE];
    if (snprintf(tmpl, sizeof tmpl, "%s/wvyr-XXXXXX", base && *base ? base : "/tmp") >=
            (int)sizeof tmpl ||
        !mkdtemp(tmpl)) {
      fs_temp_dir.path[0] = 0;
      return 0;
    }
    strcpy(g_private_dir, tmpl);
    static const bool at_exit = std::atexit(remove_private_dir_at_exit) == 0;
    (void)at_exit;
  }
  return ds_make(&fs_temp_dir, g_private_dir);
}

int fs_temp_name(FileSpec* spec, const char* prefix) {
  return fs_temp_name_ext(spec, prefix, nullptr);
}

int fs_temp_name_ext(FileSpec* spec, const char* prefix, const char* ext) {
  if (!spec) internal_error("", "fs_tmp", __LINE__);
  if (!temp_dir_ready()) {
    fs_make_spec(spec, nullptr, "");
    return 0;
  }
  return temp_name_in(&fs_temp_dir, spec, prefix, ext);
}

int fs_temp_name_space(FileSpec* spec, const char* prefix, int bytes) {
  if (!spec) internal_error("", "fs_tmp", __LINE__);
  unsigned need = bytes > 0 ? (unsigned)bytes : 0;
  if (temp_dir_ready() && fs_free_space(&fs_temp_dir) >= need &&
      temp_name_in(&fs_temp_dir, spec, prefix, nullptr))
    return 1;
  DirSpec cur;
  if (ds_make(&cur, "") && fs_free_space(&cur) >= need && temp_name_in(&cur, spec, prefix, nullptr))
    return 1;
  fs_make_spec(spec, nullptr, "");
  return 0;
}

FileSpec* fs_tmp_add(const FileSpec* spec) {
  if (!spec) internal_error("", "fs_tmp", __LINE__);
  if (FileSpec* found = find_record(spec, nullptr)) return found;
  auto* rec = static_cast<FileSpec*>(mem_alloc(sizeof(FileSpec), "tmp"));
  if (!rec) return nullptr;
  *rec = *spec;
  rec->cls = nullptr;
  rec->next = g_tmp_files;
  g_tmp_files = rec;
  return rec;
}

void fs_tmp_forget(const FileSpec* spec) {
  if (!spec) internal_error("", "fs_tmp", __LINE__);
  FileSpec* prev = nullptr;
  FileSpec* rec = find_record(spec, &prev);
  if (!rec) return;
  if (prev) prev->next = rec->next;
  else g_tmp_files = static_cast<FileSpec*>(rec->next);
  mem_free(rec);
}

void fs_tmp_remove_all() {
  while (FileSpec* rec = g_tmp_files) {
    g_tmp_files = static_cast<FileSpec*>(rec->next);
    // A name recorded but never created, or already deleted, is no failure.
    if (fs_exists(rec)) fs_remove(rec);
    mem_free(rec);
  }
  if (g_private_dir[0]) {
    DirSpec priv;
    bool in_use = ds_make(&priv, g_private_dir) && fs_dir_cmp(&priv, &fs_temp_dir) == 0;
    if (rmdir(g_private_dir) == 0) {
      g_private_dir[0] = 0;
      if (in_use) fs_temp_dir.path[0] = 0;
    }
  }
}
