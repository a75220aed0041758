// The open-file pool.
#include "gprim/files/ofile.h"

#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/files/tempfile.h"

static void ofile_class_init(ClassRec* rec);

OfileClassRec Ofile_class = {
    {&ListNode_class, ofile_class_init, (int32_t)sizeof(Ofile), "Ofile", nullptr, nullptr, nullptr,
     nullptr, 0},
    nullptr,
    5,
    0,
};

namespace {

bool conflicting(const char* mode) { return strchr(mode, 'w') || strchr(mode, '+'); }

// The mode a stream is reopened with: never one that truncates.
bool reopen_mode(const char* mode, char out[4]) {
  // "wb" and "w+b" both become "r+b", so reopening never empties the file again. A result of more
  // than three characters is refused.
  char m[8] = {};
  if (mode[0] == 'w') {
    size_t n = 0;
    m[n++] = 'r';
    m[n++] = '+';
    for (const char* p = mode + 1; *p && n < sizeof m - 1; ++p)
      if (*p != '+') m[n++] = *p;
  } else {
    if (strlen(mode) >= sizeof m) return false;
    strcpy(m, mode);
  }
  if (strlen(m) >= 4) return false;
  strcpy(out, m);
  return true;
}

// Closes the least recently used open stream that is not in use; false when
// there is none.
bool close_one() {
  // The pool is kept with the most recently opened first, so the last match is the stream opened
  // longest ago.
  Ofile* oldest = nullptr;
  for (Ofile* f = Ofile_class.pool; f; f = static_cast<Ofile*>(f->next))
    if (f->stream && f->uses == 0) oldest = f;
  if (!oldest) return false;
  oldest->saved_pos = ftell(oldest->stream);
  fclose(oldest->stream);
  oldest->stream = nullptr;
  --Ofile_class.open_count;
  return true;
}

// Opens within the limit, closing streams to make room and retrying while
// any can be closed.
FILE* open_within_limit(const FileSpec* spec, const char* mode) {
  // When every open stream is in use the loop stops and the open goes ahead over the limit.
  while (Ofile_class.open_count >= Ofile_class.limit)
    if (!close_one()) break;
  for (;;) {
    // A failed open may be for want of a free stream, so one is closed and the open tried again;
    // each round closes one, which ends the loop.
    FILE* s = fs_open(spec, mode);
    if (s) return s;
    if (!close_one()) return nullptr;
  }
}

void unlink_from_pool(Ofile* f) {
  Ofile* prev = nullptr;
  for (Ofile* o = Ofile_class.pool; o; prev = o, o = static_cast<Ofile*>(o->next)) {
    if (o != f) continue;
    if (prev) prev->next = f->next;
    else Ofile_class.pool = static_cast<Ofile*>(f->next);
    f->next = nullptr;
    return;
  }
}

bool same_path(const FileSpec* a, const char* path) {
  char p[FS_PATH_SIZE];
  return fs_spec_path(a, p) && strcmp(p, path) == 0;
}

void check(Ofile* f, int line) {
  if (!f || !o_is_a(f, &Ofile_class)) internal_error("", "ofile", line);
}

void ofile_destroy(Object* obj) {
  Ofile* f = static_cast<Ofile*>(obj);
  // The stream is closed before the temporary file is deleted, and the object leaves the pool
  // before ListNode's destroy runs.
  if (f->stream) {
    fclose(f->stream);
    f->stream = nullptr;
    --Ofile_class.open_count;
  }
  if (f->temporary) {
    // fs_remove reports an error for a missing file, hence the test.
    if (fs_exists(&f->spec)) fs_remove(&f->spec);
    fs_tmp_forget(&f->spec);
  }
  unlink_from_pool(f);
  ListNode_class.destroy(obj);
}

}  // namespace

static void ofile_class_init(ClassRec* rec) {
  ListNode_class.init(rec);
  rec->destroy = ofile_destroy;
}

Ofile* ofile_open(const FileSpec* spec, const char* mode) {
  if (!spec || !mode) internal_error("", "ofile", __LINE__);
  char path[FS_PATH_SIZE];
  char stored[4];
  if (!fs_spec_path(spec, path) || !reopen_mode(mode, stored)) return nullptr;
  // One writer or any number of readers per path.
  for (Ofile* f = Ofile_class.pool; f; f = static_cast<Ofile*>(f->next))
    if (same_path(&f->spec, path) && (conflicting(mode) || conflicting(f->mode))) return nullptr;
  if (mode[0] == 'w' || mode[0] == 'a') {
    // A mode that creates the file needs write access only when it exists.
    if (fs_exists(spec) && !fs_access(spec, 2)) return nullptr;
  } else if (!fs_access(spec, strchr(mode, '+') ? 6 : 4)) {
    return nullptr;
  }
  Ofile* f = static_cast<Ofile*>(o_new(&Ofile_class));
  if (!f) return nullptr;
  f->spec = *spec;
  f->spec.cls = nullptr;
  f->spec.next = nullptr;
  strcpy(f->mode, stored);
  f->next = Ofile_class.pool;
  Ofile_class.pool = f;
  // Only this first open uses the caller's mode; later ones use the stored mode. open_count is
  // raised only on success, to match ofile_destroy, which lowers it just when stream is set.
  f->stream = open_within_limit(&f->spec, mode);
  if (!f->stream) {
    o_free(f);
    return nullptr;
  }
  ++Ofile_class.open_count;
  return f;
}

// Each successful call needs one ofile_release: while uses is above 0, close_one leaves the stream
// alone.
FILE* ofile_use(Ofile* f) {
  check(f, __LINE__);
  if (f->stream) {
    ++f->uses;
    return f->stream;
  }
  FILE* s = open_within_limit(&f->spec, f->mode);
  if (!s) return nullptr;
  // On failure the object stays closed with its saved position, so a later use can try again.
  if (fseek(s, f->saved_pos, SEEK_SET) != 0) {
    fclose(s);
    return nullptr;
  }
  unlink_from_pool(f);
  f->next = Ofile_class.pool;
  Ofile_class.pool = f;
  f->stream = s;
  ++Ofile_class.open_count;
  ++f->uses;
  return s;
}

void ofile_release(Ofile* f) {
  check(f, __LINE__);
  if (f->uses > 0) --f->uses;
}

// Ends because ofile_destroy unlinks the head each time. Objects still in use are destroyed too,
// so pointers to them are dead afterwards.
void ofile_close_all() {
  while (Ofile_class.pool) o_free(Ofile_class.pool);
}
