// File specs, normalised paths, the search path, listings and the checked
// opening of files.
#include "gprim/files/filespec.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gprim/core/error.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/misc/dbcs.h"
#include "gprim/misc/strings.h"
#include "platform/kernel_files.h"
#include "platform/kernel_misc.h"

DirSpec fs_temp_dir;
DirSpec fs_program_dir;
char* fs_config_dirs = nullptr;
int fs_dbcs_system = 0;

namespace {

// Stepping by whole characters matters in double-byte sets, where the second byte of a character
// can have the value of '\' and would otherwise be taken for a separator.
const char* next_char(const char* p) { return fs_dbcs_system ? dbcs_next(p) : p + 1; }

// The test of p[1] keeps a lone high byte at the end of a string from counting as a pair, so
// star_match never steps two bytes over the terminator.
bool is_lead(const char* p) { return fs_dbcs_system && (unsigned char)p[0] >= 0x80 && p[1]; }

// Turns '\' into '/' in place, stepping over two-byte characters.
void convert_separators(char* s) {
  for (char* p = s; *p; p = const_cast<char*>(next_char(p)))
    if (*p == '\\') *p = '/';
}

// The last '/' of s, or NULL (two-byte characters never match).
const char* last_separator(const char* s) {
  const char* found = nullptr;
  for (const char* p = s; *p; p = next_char(p))
    if (*p == '/' || *p == '\\') found = p;
  return found;
}

// The last '.' of a name, or NULL.
const char* last_dot(const char* s) {
  const char* found = nullptr;
  for (const char* p = s; *p; p = next_char(p))
    if (*p == '.') found = p;
  return found;
}

// Refuses rather than truncates: 259 bytes and the terminator fit, 260 bytes leave out empty, so a
// cut-off path never names some other file.
bool copy_fits(char out[FS_PATH_SIZE], const char* s) {
  size_t n = strlen(s);
  if (n >= (size_t)FS_PATH_SIZE) {
    out[0] = 0;
    return false;
  }
  memcpy(out, s, n + 1);
  return true;
}

bool path_exists(const char* path) { return access(path, F_OK) == 0; }

// Fills spec from path when a file is there, exactly or without regard to case.
bool take_if_found(FileSpec* spec, const char* path) {
  if (path_exists(path)) return fs_parse_spec(spec, path) != 0;
  char found[4096];
  if (platform_find_nocase(path, found, sizeof found) && strlen(found) < (size_t)FS_PATH_SIZE)
    return fs_parse_spec(spec, found) != 0;
  return false;
}

// With a NULL dir the name stands alone, absolute or relative to the current directory. A path
// that does not fit counts as not found, so fs_search goes on to its next place.
bool search_in(FileSpec* spec, const char* dir, const char* name) {
  char path[FS_PATH_SIZE];
  if (!(dir ? fs_join(dir, name, path) : fs_full_path(name, path))) return false;
  return take_if_found(spec, path);
}

void fill_ds_file(ds_file* d, const WIN32_FIND_DATAA& fd) {
  // Zeroing also clears the list link, which ends the list in fs_list_files, and leaves date and
  // time at 0 when a conversion below fails.
  memset(d, 0, sizeof *d);
  // 0x37 is 1 + 2 + 4 + 0x10 + 0x20, the attribute bits that ds_file describes; other platform
  // bits are dropped.
  d->attributes = (int32_t)(fd.dwFileAttributes & 0x37);
  snprintf(d->name, sizeof d->name, "%s", fd.cFileName);
  d->is_dir = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  FILETIME local;
  SYSTEMTIME st;
  if (FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &st)) {
    d->hour = (int16_t)st.wHour;
    d->minute = (int16_t)st.wMinute;
    d->second = (int16_t)(st.wSecond & ~1);  // the file system's two-second time
    d->year = (int16_t)st.wYear;
    d->month = (int16_t)st.wMonth;
    d->day = (int16_t)st.wDay;
  }
  d->size = (int32_t)fd.nFileSizeLow;
}

// Opens a file for writing only once one byte has been written and flushed
// to it, so that a full or read-only disk is found before anything is lost:
// an existing file keeps its contents until the test has passed.
FILE* open_for_write(const char* path, const char* mode) {
  struct stat st;
  if (stat(path, &st) == 0) {
    DWORD attr = GetFileAttributesA(path);
    if (S_ISDIR(st.st_mode) ||
        (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY)))
      return nullptr;
    // Append mode opens the file without truncating it, so its contents survive a failed test. A
    // 100-byte file grows to 101 bytes and is cut back to the size that stat gave.
    FILE* f = fopen(path, "ab");
    if (!f) return nullptr;
    bool ok = fputc(' ', f) != EOF && fflush(f) == 0;
    // Take the test byte off again (only a plain file grows).
    if (S_ISREG(st.st_mode) && ftruncate(fileno(f), st.st_size) != 0) ok = false;
    if (fclose(f) != 0) ok = false;
    if (!ok) return nullptr;
  } else {
    // A missing file is created by the test itself; the final fopen with the same "w" mode empties
    // it again, test byte included.
    FILE* f = fopen(path, mode);
    if (!f) return nullptr;
    bool ok = fputc(' ', f) != EOF && fflush(f) == 0;
    if (fclose(f) != 0) ok = false;
    if (!ok) {
      remove(path);  // leave no test file behind
      return nullptr;
    }
  }
  return fopen(path, mode);
}

// Matches n against the pattern p by walking both together; a '*' recurses on each possible rest
// of the name. For "ab.c" and "a*.c" the remaining pattern ".c" fails at "b.c" and then matches at
// ".c".
bool star_match(const char* n, const char* p) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (!*p) return true;
      for (const char* s = n;; s = next_char(s)) {
        if (star_match(s, p)) return true;
        if (!*s) return false;
      }
    }
    if (!*n) return false;
    if (*p == '?') {
      n = next_char(n);
      ++p;
      continue;
    }
    if (is_lead(p) || is_lead(n)) {
      // Two-byte characters compare byte by byte.
      if (p[0] != n[0] || !is_lead(p) || !is_lead(n) || p[1] != n[1]) return false;
      p += 2;
      n += 2;
      continue;
    }
    if (tolower((unsigned char)*p) != tolower((unsigned char)*n)) return false;
    ++p;
    ++n;
  }
  return *n == 0;
}

}  // namespace

// Works in place, which is possible because the result is never longer than the input. Separators
// are converted first so that mixed runs collapse as well: "a\/b\" becomes "a//b/" and then "a/b".
char* fs_normalise(char* path) {
  if (!path) internal_error("", "fs", __LINE__);
  if (fs_dbcs_system) dbcs_trim(path);
  else strtrim(path);
  convert_separators(path);
  // Runs of separators become one; no trailing separator except the root.
  char* w = path;
  for (const char* r = path; *r;) {
    if (*r == '/' && w > path && w[-1] == '/') {
      ++r;
      continue;
    }
    const char* n = next_char(r);
    while (r < n) *w++ = *r++;
  }
  *w = 0;
  if (w - path > 1 && w[-1] == '/') w[-1] = 0;
  return path;
}

// Resolves a name to an absolute path; an empty name gives the current directory, NULL fails. out
// is cleared before name is read, so the two must not share a buffer.
int fs_full_path(const char* name, char out[FS_PATH_SIZE]) {
  out[0] = 0;
  if (!name) return 0;
  char buf[FS_PATH_SIZE];
  if (!copy_fits(buf, name)) return 0;
  fs_normalise(buf);
  DWORD n = buf[0] ? GetFullPathNameA(buf, FS_PATH_SIZE, out, nullptr)
                   : GetCurrentDirectoryA(FS_PATH_SIZE, out);
  // A result that does not fit is reported by GetFullPathNameA as the size it needs, which is 260
  // or more here, so it is treated as a failure like 0.
  if (n == 0 || n >= (DWORD)FS_PATH_SIZE) {
    out[0] = 0;
    return 0;
  }
  return 1;
}

// Joins and then resolves: "/a" and "b" give "/a/b", "/a" and "/b" give "/b", and "/a/" with an
// empty name gives "/a". An empty dir leaves the name relative to the current directory. As in
// fs_full_path, out must not be one of the inputs.
int fs_join(const char* dir, const char* name, char out[FS_PATH_SIZE]) {
  out[0] = 0;
  char nm[FS_PATH_SIZE];
  if (!copy_fits(nm, name ? name : "")) return 0;
  convert_separators(nm);
  std::string kept;
  if (nm[0] != '/') {
    // A name that begins with a separator is absolute and replaces dir.
    kept = dir ? dir : "";
    for (char& c : kept)
      if (c == '\\') c = '/';
    if (!nm[0]) {
      if (kept.size() > 1 && kept.back() == '/') kept.pop_back();
    } else if (!kept.empty() && kept.back() != '/') {
      kept += '/';
    }
  }
  if (kept.size() + strlen(nm) >= (size_t)FS_PATH_SIZE) return 0;
  kept += nm;
  return fs_full_path(kept.c_str(), out);
}

// NULL or an empty path means the current directory, which is how fs_parse_spec places a bare file
// name.
int ds_make(DirSpec* ds, const char* path) {
  if (!ds) internal_error("", "fs", __LINE__);
  return fs_full_path(path ? path : "", ds->path);
}

int ds_path(const DirSpec* ds, char out[FS_PATH_SIZE]) {
  if (!ds || !out) internal_error("", "fs", __LINE__);
  memcpy(out, ds->path, FS_PATH_SIZE);
  out[FS_PATH_SIZE - 1] = 0;
  return out[0] != 0;
}

// A name over 259 bytes is cut to fit. With no dir and an empty name the spec means no file, the
// state that failed parses and searches leave.
void fs_make_spec(FileSpec* spec, const DirSpec* dir, const char* name) {
  if (!spec) internal_error("", "fs", __LINE__);
  spec->cls = nullptr;
  spec->next = nullptr;
  snprintf(spec->name, sizeof spec->name, "%s", name ? name : "");
  if (dir) spec->dir = *dir;
  else spec->dir.path[0] = 0;
}

// "/a/b.c" gives "/a" and "b.c", "b.c" gives an empty directory, "/b" gives "/" and "b", and "/a/"
// gives an empty name and still returns 1.
int fs_split_path(const char* path, char dir_out[FS_PATH_SIZE], char name_out[FS_PATH_SIZE]) {
  dir_out[0] = 0;
  name_out[0] = 0;
  if (!path || strlen(path) >= (size_t)FS_PATH_SIZE) return 0;
  const char* sep = last_separator(path);
  if (!sep) {
    strcpy(name_out, path);
    return 1;
  }
  size_t dlen = (size_t)(sep - path);
  if (dlen == 0) {
    strcpy(dir_out, "/");  // the root keeps its separator
  } else {
    memcpy(dir_out, path, dlen);
    dir_out[dlen] = 0;
  }
  strcpy(name_out, sep + 1);
  return 1;
}

int fs_parse_spec(FileSpec* spec, const char* path) {
  if (!spec) internal_error("", "fs", __LINE__);
  char dir[FS_PATH_SIZE], name[FS_PATH_SIZE];
  DirSpec ds;
  if (!fs_split_path(path, dir, name) || !ds_make(&ds, dir)) {
    fs_make_spec(spec, nullptr, "");
    return 0;
  }
  fs_make_spec(spec, &ds, name);
  return 1;
}

// ext is added only when the name has no dot: "plot" with "dat" becomes "plot.dat", while "plot."
// stays as it is.
int fs_parse_spec_ext(FileSpec* spec, const char* path, const char* ext) {
  if (!fs_parse_spec(spec, path)) return 0;
  if (!last_dot(spec->name)) {
    const char* e = ext ? ext : "";
    if (strlen(spec->name) + 1 + strlen(e) >= (size_t)FS_PATH_SIZE) {
      fs_make_spec(spec, nullptr, "");
      return 0;
    }
    strcat(spec->name, ".");
    strcat(spec->name, e);
  }
  return 1;
}

// An empty name means no file and gives 0. out is empty after every failure, and fs_remove and
// fs_rename rely on that.
int fs_spec_path(const FileSpec* spec, char out[FS_PATH_SIZE]) {
  if (!spec) internal_error("", "fs", __LINE__);
  out[0] = 0;
  if (!spec->name[0]) return 0;
  return fs_join(spec->dir.path, spec->name, out);
}

// out must not be dir itself, because fs_join clears its output before it reads the directory.
int fs_sub_dir(const DirSpec* dir, const char* name, DirSpec* out) {
  if (!dir || !out) internal_error("", "fs", __LINE__);
  return fs_join(dir->path, name, out->path);
}

int fs_dir_cmp(const DirSpec* a, const DirSpec* b) { return strcmp(a->path, b->path); }

int fs_has_ext(const FileSpec* spec, const char* ext) {
  const char* dot = last_dot(spec->name);
  return strcasecmp(dot ? dot + 1 : "", ext ? ext : "") == 0;
}

void fs_get_ext(const FileSpec* spec, char out[FS_PATH_SIZE]) {
  const char* dot = last_dot(spec->name);
  strcpy(out, dot ? dot + 1 : "");
}

// Replaces just what follows the last dot: "a.tar.gz" with "z" becomes "a.tar.z". An empty ext
// leaves the dot behind, and a result that does not fit leaves the name unchanged.
int fs_set_ext(FileSpec* spec, const char* ext) {
  const char* dot = last_dot(spec->name);
  size_t base = dot ? (size_t)(dot - spec->name) : strlen(spec->name);
  const char* e = ext ? ext : "";
  if (base + 1 + strlen(e) >= (size_t)FS_PATH_SIZE) return 0;
  spec->name[base] = '.';
  strcpy(spec->name + base + 1, e);
  return 1;
}

int fs_add_ext(FileSpec* spec, const char* ext) {
  const char* e = ext ? ext : "";
  if (strlen(spec->name) + 1 + strlen(e) >= (size_t)FS_PATH_SIZE) return 0;
  strcat(spec->name, ".");
  strcat(spec->name, e);
  return 1;
}

int fs_match(const char* name, const char* pattern) {
  if (!name || !pattern) return 0;
  return star_match(name, pattern) ? 1 : 0;
}

int fs_access(const FileSpec* spec, int mode) {
  char path[FS_PATH_SIZE];
  if (!spec || !fs_spec_path(spec, path)) return 0;
  return access(path, mode) == 0;
}

int fs_exists(const FileSpec* spec) { return fs_access(spec, 0); }

int fs_is_dir(const char* path) {
  char full[FS_PATH_SIZE];
  struct stat st;
  return fs_full_path(path, full) && stat(full, &st) == 0 && S_ISDIR(st.st_mode);
}

int fs_stat(const char* path, ds_file* out) {
  char full[FS_PATH_SIZE];
  if (!out || !fs_full_path(path, full)) return 0;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(full, &fd);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  fill_ds_file(out, fd);
  return 1;
}

FILE* fs_open(const FileSpec* spec, const char* mode) {
  if (!spec || !mode) internal_error("", "fs_open", __LINE__);
  char path[FS_PATH_SIZE];
  if (!fs_spec_path(spec, path)) return nullptr;
  if (mode[0] == 'w') return open_for_write(path, mode);
  return fopen(path, mode);
}

int fs_remove(const FileSpec* spec) {
  if (!spec) internal_error("", "fs", __LINE__);
  char path[FS_PATH_SIZE];
  // Gives the report a reason when no path could be built; the path is then empty and the deletion
  // is not tried.
  if (!fs_spec_path(spec, path)) errno = ENOENT;
  if (path[0] && DeleteFileA(path)) return 1;
  fputs("fs_remove:", stderr);
  error_from_errno();
  return 0;
}

int fs_rename(const FileSpec* from, const FileSpec* to) {
  if (!from || !to) internal_error("", "fs", __LINE__);
  char a[FS_PATH_SIZE], b[FS_PATH_SIZE];
  if (!fs_spec_path(from, a) || !fs_spec_path(to, b)) errno = ENOENT;
  if (a[0] && b[0] && MoveFileA(a, b)) return 1;
  fputs("fs_rename:", stderr);
  error_from_errno();
  return 0;
}

// Copies from the current position of in to its end and closes neither stream.
int fs_copy_stream(FILE* in, FILE* out) {
  if (!in || !out) internal_error("", "fs", __LINE__);
  // The largest buffer the allocator can give; larger requests always fail
  // and would only take arenas that are never returned.
  char local[1024];
  char* buf = nullptr;
  unsigned size = 0;
  int level = mem_set_level(-1);
  // Halves the request until one is granted, and falls back on the 1024 bytes on the stack, so
  // copying works even with no memory to spare.
  for (unsigned s = MEM_MAX_BLOCK; s > sizeof local; s /= 2) {
    buf = static_cast<char*>(mem_alloc(s, "fs_copy_stream"));
    if (buf) {
      size = s;
      break;
    }
  }
  mem_set_level(level);
  if (!buf) {
    buf = local;
    size = sizeof local;
  }
  int ok = 0;
  for (;;) {
    size_t n = fread(buf, 1, size, in);
    if (n == 0) {
      // A read error is not the end of the input.
      ok = !ferror(in) && fflush(out) == 0 && !ferror(out);
      break;
    }
    if (fwrite(buf, 1, n, out) != n) break;
  }
  if (buf != local) mem_free(buf);
  return ok;
}

int fs_search(FileSpec* spec, const char* name) {
  if (!spec || !name) internal_error("", "fs", __LINE__);
  if (name[0]) {
    bool absolute = name[0] == '/' || name[0] == '\\';
    if (absolute) {
      if (search_in(spec, nullptr, name)) return 1;
      fs_make_spec(spec, nullptr, "");
      return 0;
    }
    // A relative name is looked for in the program's own directories
    // before the current one: the Open dialog moves the current directory
    // to wherever the user's file was, and a data file of the same name
    // there must not stand in for the program's.
    if (fs_config_dirs) {
      std::string dirs = fs_config_dirs;
      size_t i = 0;
      // The <= lets the piece after the last ';' be handled; i then becomes size() + 1 and ends
      // the loop. Empty pieces, as in "a;;b", are skipped because an empty directory would mean
      // the current one, whose turn comes last.
      while (i <= dirs.size()) {
        size_t j = dirs.find(';', i);
        if (j == std::string::npos) j = dirs.size();
        std::string d = dirs.substr(i, j - i);
        if (!d.empty() && search_in(spec, d.c_str(), name)) return 1;
        i = j + 1;
      }
    }
    if (fs_program_dir.path[0] && search_in(spec, fs_program_dir.path, name)) return 1;
    const char* data = getenv("VYR_DATA");
    if (data && *data && search_in(spec, data, name)) return 1;
    if (search_in(spec, nullptr, name)) return 1;
  }
  fs_make_spec(spec, nullptr, "");
  return 0;
}

FILE* fs_search_open(const char* name, const char* mode) {
  FileSpec spec;
  if (!fs_search(&spec, name)) return nullptr;
  return fs_open(&spec, mode);
}

unsigned fs_free_space(const DirSpec* dir) {
  DWORD spc = 0, bps = 0, free_clusters = 0, total = 0;
  if (!GetDiskFreeSpaceA(dir && dir->path[0] ? dir->path : nullptr, &spc, &bps, &free_clusters,
                         &total))
    return 0;
  // The cast makes the product 64 bits wide. 2,000,000 clusters of 8 sectors of 512 bytes are
  // 8,192,000,000 bytes, more than the result can hold, so 0xFFFFFFFF is returned.
  unsigned long long bytes = (unsigned long long)free_clusters * spc * bps;
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : (unsigned)bytes;
}

// Returns the plain files that match, in the order the platform lists them, as records from
// mem_alloc that the caller owns. NULL stands for no match as well as for failure.
ds_file* fs_list_files(const DirSpec* dir, const char* pattern) {
  if (!dir || !pattern) internal_error("", "fs", __LINE__);
  char pat[FS_PATH_SIZE];
  if (!fs_join(dir->path, pattern, pat)) return nullptr;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(pat, &fd);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  ds_file* head = nullptr;
  ds_file* tail = nullptr;
  do {
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || strcmp(fd.cFileName, ".") == 0)
      continue;
    auto* d = static_cast<ds_file*>(mem_alloc(sizeof(ds_file), "ds_file"));
    if (!d) break;  // out of memory: the files listed so far
    fill_ds_file(d, fd);
    if (tail) tail->next = d;
    else head = d;
    tail = d;
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return head;
}
