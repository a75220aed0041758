// The safe save through a "$$$" file.
#include "app/files/safe_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/files/app_message.h"
#include "gprim/core/error.h"
#include "messages/env_msg.h"

namespace {

SafeWriteFaultHook g_fault = nullptr;

bool fault(int step) {
  if (g_fault && g_fault(step)) {
    errno = step == SAFE_WRITE_CLOSE ? ENOSPC : EACCES;
    return true;
  }
  return false;
}

void show_last_error() {
  if (const char* text = error_text()) app_message(MSGT_PROGRAM, -1, MSGS_ERROR, text);
}

// The file name for messages: the full path when it can be made.
void spec_text(const FileSpec* spec, char out[FS_PATH_SIZE]) {
  if (!fs_spec_path(spec, out)) std::snprintf(out, FS_PATH_SIZE, "%s", spec->name);
}

int move_file(const FileSpec* from, const FileSpec* to, int step) {
  if (fault(step)) {
    error_from_errno();
    return 0;
  }
  return fs_rename(from, to);
}

// The rename is on disk only once its directory is: a crash right after a
// save must find either the old file or the new one under the name.
void sync_directory(const FileSpec* spec) {
  int fd = open(spec->dir.path[0] ? spec->dir.path : ".", O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;  // nothing to sync through; the file itself is synced
  fsync(fd);
  close(fd);
}

}  // namespace

SafeWriteFaultHook safe_write_set_fault_hook(SafeWriteFaultHook hook) {
  SafeWriteFaultHook old = g_fault;
  g_fault = hook;
  return old;
}

int wipe_file(FILE* stream) {
  if (!stream) return 0;
  if (std::fflush(stream) != 0 || std::fseek(stream, 0, SEEK_END) != 0) return 0;
  long length = std::ftell(stream);
  if (length < 0) return 0;
  std::rewind(stream);
  static const char zeros[512] = {};
  for (long left = length; left > 0;) {
    size_t n = left > (long)sizeof zeros ? sizeof zeros : (size_t)left;
    if (std::fwrite(zeros, 1, n, stream) != n) return 0;
    left -= (long)n;
  }
  return std::fflush(stream) == 0;
}

int wipe_and_remove(const FileSpec* spec) {
  if (!spec || !spec->name[0] || !fs_exists(spec)) return 1;
  if (FILE* f = fs_open(spec, "r+b")) {
    wipe_file(f);
    std::fclose(f);
  }
  return fs_remove(spec);
}

FILE* open_file_via_temp(FileSpec* spec, const char* mode, DirSpec* dir_out, int ask_overwrite,
                         FileSpec* temp) {
  char shown[FS_PATH_SIZE];
  spec_text(spec, shown);
  const FileSpec* target = spec;
  if (temp) {
    if (fs_exists(spec) && !fs_access(spec, 2)) {
      app_message(MSGT_TOOLKIT, TK_MSG_WRITE_PROTECTED, MSGS_ERROR, shown);
      return nullptr;
    }
    *temp = *spec;
    temp->next = nullptr;
    if (!fs_set_ext(temp, "$$$")) {
      app_message(MSGT_TOOLKIT, TK_MSG_CANNOT_OPEN, MSGS_ERROR, shown);
      return nullptr;
    }
    target = temp;
    // A "$$$" left by a save that was cut short may hold a whole circuit:
    // it is wiped before the new one takes its name.
    if (fs_exists(temp)) wipe_and_remove(temp);
  }
  if (ask_overwrite && fs_exists(spec) &&
      app_message(MSGT_TOOLKIT, TK_MSG_OVERWRITE, MSGS_YES_NO, shown) != MSG_ANSWER_YES)
    return nullptr;
  error_reset();
  errno = 0;
  FILE* f = fs_open(target, mode);
  if (!f) {
    if (errno) error_from_errno();
    if (const char* text = error_text()) app_message(MSGT_PROGRAM, -1, MSGS_ERROR, text);
    else app_message(MSGT_TOOLKIT, TK_MSG_CANNOT_OPEN, MSGS_ERROR, shown);
    return nullptr;
  }
  if (dir_out) *dir_out = spec->dir;
  return f;
}

int close_file_via_temp(FileSpec* spec, FILE* stream, FileSpec* temp, int ok) {
  if (!temp) return stream && std::fclose(stream) == 0;
  if (stream) {
    // A failed flush is a failed close: the bytes that did not reach the
    // disk are lost either way.
    // The contents are synced before the rename: a crash then leaves the
    // old file or the whole new one, never a named file that is cut short.
    bool closed_ok = !fault(SAFE_WRITE_CLOSE) && std::fflush(stream) == 0 && !std::ferror(stream) &&
                     fsync(fileno(stream)) == 0;
    if (!closed_ok || !ok) {
      std::clearerr(stream);
      wipe_file(stream);
    }
    if (std::fclose(stream) != 0) closed_ok = false;
    if (!closed_ok) ok = 0;
  }
  if (!stream) ok = 0;
  if (ok) {
    // Move the old file aside instead of deleting it, so that a refused
    // rename of the new one can give it back.
    FileSpec aside = *spec;
    aside.next = nullptr;
    bool had_old = fs_exists(spec);
    bool moved = false;
    if (had_old) {
      if (!fs_set_ext(&aside, "$$~")) ok = 0;
      else {
        if (fs_exists(&aside)) fs_remove(&aside);  // left by an earlier failed save
        moved = move_file(spec, &aside, SAFE_WRITE_MOVE_OLD);
        if (!moved) ok = 0;
      }
    }
    if (ok && !move_file(temp, spec, SAFE_WRITE_RENAME_NEW)) {
      ok = 0;
      if (moved) fs_rename(&aside, spec);
    }
    if (ok) {
      if (moved) fs_remove(&aside);
      sync_directory(spec);
      return 1;
    }
  }
  error_drive(spec);
  show_last_error();
  wipe_and_remove(temp);
  return 0;
}
