// Kernel file services over POSIX calls.
#include "platform/kernel_files.h"
#include "platform/kernel_misc.h"
#include "platform/system_time.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Copies text into a caller's buffer the way the kernel reports lengths:
// the length without terminator when it fits, else the size needed.
DWORD copy_out(const std::string& text, DWORD size, LPSTR buf) {
  // A return below size means the text was copied, and a return above it is the room needed.
  // "/tmp/" with size 5 empties buf and gives 6; with size 6 it is copied and gives 5. A NULL buf
  // gives the needed size whatever size says, so callers must test buf as well.
  if (text.size() + 1 > size || !buf) {
    if (buf && size > 0) buf[0] = 0;
    return (DWORD)(text.size() + 1);
  }
  memcpy(buf, text.c_str(), text.size() + 1);
  return (DWORD)text.size();
}

// Several errno values share one code, and what is not listed, such as EXDEV or EINVAL, becomes
// ERROR_ACCESS_DENIED.
DWORD last_error_of_errno(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    default: return ERROR_ACCESS_DENIED;
  }
}

// Must run directly after the failing call. Any cleanup in between has to save errno and put it
// back, as copy_file_contents and MoveFileA do.
void fail_errno() { SetLastError(last_error_of_errno(errno)); }

bool has_wildcards(const char* s) { return strpbrk(s, "*?") != nullptr; }

FILETIME to_filetime(const struct timespec& ts) {
  // Seconds between 1601-01-01 and 1970-01-01.
  const long long epoch_gap = 11644473600LL;
  // FILETIME counts 100 ns steps, so seconds are scaled by 10000000 and nanoseconds divided by
  // 100. Second 0 of 1970 becomes 116444736000000000. Times before 1601 are held at 0, as the
  // value is stored unsigned.
  long long v = ((long long)ts.tv_sec + epoch_gap) * 10000000LL + ts.tv_nsec / 100;
  if (v < 0) v = 0;
  FILETIME ft;
  ft.dwLowDateTime = (DWORD)(v & 0xFFFFFFFFu);
  ft.dwHighDateTime = (DWORD)((unsigned long long)v >> 32);
  return ft;
}

long long filetime_value(const FILETIME* ft) {
  return (long long)(((unsigned long long)ft->dwHighDateTime << 32) | ft->dwLowDateTime);
}

DWORD attributes_of(const char* path, const char* name, const struct stat& st) {
  DWORD attr = 0;
  if (S_ISDIR(st.st_mode)) attr |= FILE_ATTRIBUTE_DIRECTORY;
  else attr |= FILE_ATTRIBUTE_ARCHIVE;
  // The read-only attribute is a property of the file: no write bit at all,
  // or no write permission for us.
  if ((st.st_mode & 0222) == 0 || access(path, W_OK) != 0) attr |= FILE_ATTRIBUTE_READONLY;
  // "." and ".." begin with a dot too but are directory links, not hidden names.
  if (name[0] == '.' && strcmp(name, ".") != 0 && strcmp(name, "..") != 0)
    attr |= FILE_ATTRIBUTE_HIDDEN;
  if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) attr |= FILE_ATTRIBUTE_SYSTEM;
  return attr;
}

bool fill_find_data(const std::string& path, const char* name, WIN32_FIND_DATAA* out) {
  struct stat st;
  // stat follows a symbolic link to its target. When the target is gone, lstat describes the link
  // itself, so a dangling link is still listed, with the system attribute because it is neither
  // file nor directory.
  if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) return false;
  memset(out, 0, sizeof *out);
  out->dwFileAttributes = attributes_of(path.c_str(), name, st);
  out->ftCreationTime = to_filetime(st.st_ctim);
  out->ftLastAccessTime = to_filetime(st.st_atim);
  out->ftLastWriteTime = to_filetime(st.st_mtim);
  unsigned long long size = S_ISDIR(st.st_mode) ? 0 : (unsigned long long)st.st_size;
  out->nFileSizeHigh = (DWORD)(size >> 32);
  out->nFileSizeLow = (DWORD)(size & 0xFFFFFFFFu);
  snprintf(out->cFileName, sizeof out->cFileName, "%s", name);
  return true;
}

// The object behind a find handle. FindFirstFileA allocates it, and FindClose closes dir and frees
// it. With dir NULL the one result was already given out, so the next search step reports the end.
struct FindState {
  DIR* dir = nullptr;  // NULL for a search of one named path
  std::string dir_path;  // with a trailing '/'
  std::string pattern;
};

// Next entry of the directory that matches; false at the end.
bool find_next_match(FindState* fs, WIN32_FIND_DATAA* out) {
  if (!fs->dir) return false;
  while (struct dirent* de = readdir(fs->dir)) {
    if (!platform_wild_match(de->d_name, fs->pattern.c_str())) continue;
    // cFileName holds 259 characters and the terminator. A longer name is passed over, since a cut
    // one would name a different file.
    if (strlen(de->d_name) >= MAX_PATH) continue;
    // An entry that vanished between readdir and stat is skipped and the search goes on.
    if (fill_find_data(fs->dir_path + de->d_name, de->d_name, out)) return true;
  }
  return false;
}

bool wild_match(const char* n, const char* p) {
  // Iterative '*' matching with one backtrack point.
  const char* star = nullptr;
  // After a '*' the match first tries to let it cover nothing. On each later mismatch, resume
  // moves one character on and the pattern restarts just behind the star. For "abcb" against "*b",
  // the 'b' at index 1 matches but leaves "cb" over, so the star grows until the last 'b' ends
  // both strings. Only the latest star needs remembering, because an earlier one gains nothing by
  // growing further.
  const char* resume = nullptr;
  while (*n) {
    if (*p == '*') {
      star = p++;
      resume = n;
    } else if (*p == '?' || (*p && tolower((unsigned char)*p) == tolower((unsigned char)*n))) {
      ++p;
      ++n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (*p == '*') ++p;
  // The name is used up. Stars left in the pattern match nothing, but any other character left
  // over means no match.
  return *p == 0;
}

// Used by MoveFileA when rename cannot cross file systems. On failure errno holds the cause of the
// first failing step, whatever the cleanup calls did to it.
bool copy_file_contents(const char* from, const char* to) {
  int in = open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  bool stat_ok = fstat(in, &st) == 0;
  if (!stat_ok || !S_ISREG(st.st_mode)) {
    int e = stat_ok ? EXDEV : errno;  // only plain files are copied across file systems
    close(in);
    errno = e;
    return false;
  }
  // O_EXCL makes this fail when the target already exists, so the unlink further down can only
  // remove a file this call created. The source's permission bits are passed on, less those the
  // umask takes away.
  int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    int e = errno;
    close(in);
    errno = e;
    return false;
  }
  char buf[65536];
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // write may take fewer bytes than asked, so the rest of the block is offered again from where
    // it stopped.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buf + done, (size_t)(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  int e = errno;
  // Some file systems report a failed write only at close, so a failing close counts as a failed
  // copy and the source is kept.
  if (close(out) != 0) ok = false, e = errno;
  close(in);
  if (!ok) {
    unlink(to);  // never leave a partial copy behind
    errno = e;
  }
  return ok;
}

}  // namespace

int platform_wild_match(const char* name, const char* pattern) {
  if (!name || !pattern) return 0;
  // Plain matching would need a dot in the name. This case lets "*.*" take "Makefile" as well.
  if (strcmp(pattern, "*.*") == 0) return 1;
  return wild_match(name, pattern) ? 1 : 0;
}

DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buf, LPSTR* file_part) {
  if (file_part) *file_part = nullptr;
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::string full;
  if (name[0] != '/') {
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) {
      fail_errno();
      return 0;
    }
    full = cwd;
    full += '/';
  }
  full += name;
  // Resolve "." and ".." and repeated slashes by the text alone.
  std::vector<std::string> parts;
  // Each component is cut at the next slash and kept on a stack that ".." pops. With the current
  // directory /home/x, "../a//b/./c" becomes /home/a/b/c. A ".." at the root has nothing to pop
  // and is dropped.
  size_t i = 0;
  while (i < full.size()) {
    size_t j = full.find('/', i);
    if (j == std::string::npos) j = full.size();
    std::string comp = full.substr(i, j - i);
    if (comp.empty() || comp == ".") {
    } else if (comp == "..") {
      if (!parts.empty()) parts.pop_back();
    } else {
      parts.push_back(comp);
    }
    i = j + 1;
  }
  std::string out;
  // Only the last component is compared, so "/any/dir/NUL" also gives /dev/null.
  if (!parts.empty() && strcasecmp(parts.back().c_str(), "nul") == 0) {
    out = "/dev/null";
  } else if (parts.empty()) {
    out = "/";
  } else {
    for (const std::string& p : parts) out += "/" + p;
  }
  DWORD r = copy_out(out, size, buf);
  // file_part stays NULL when the path was not copied, and for "/", which has no last component.
  if (r < size && buf && file_part && out != "/") *file_part = buf + out.rfind('/') + 1;
  return r;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buf) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) {
    fail_errno();
    return 0;
  }
  return copy_out(cwd, size, buf);
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (!path || chdir(path) != 0) {
    fail_errno();
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) {
    fail_errno();
    return INVALID_FILE_ATTRIBUTES;
  }
  const char* slash = strrchr(path, '/');
  return attributes_of(path, slash ? slash + 1 : path, st);
}

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* out) {
  if (!pattern || !*pattern || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string pat = pattern;
  size_t slash = pat.rfind('/');
  // The directory keeps its trailing slash so that entry names can be appended directly. A pattern
  // without a slash searches "./".
  std::string dir = slash == std::string::npos ? std::string("./") : pat.substr(0, slash + 1);
  std::string last = slash == std::string::npos ? pat : pat.substr(slash + 1);
  if (last.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto* fs = new FindState;
  if (!has_wildcards(last.c_str())) {
    if (last.size() >= MAX_PATH || !fill_find_data(pattern, last.c_str(), out)) {
      delete fs;
      SetLastError(ERROR_FILE_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    return fs;
  }
  fs->dir = opendir(dir.c_str());
  if (!fs->dir) {
    fail_errno();
    // The directory itself is missing here, which callers are told apart from a directory in which
    // nothing matched.
    if (GetLastError() == ERROR_FILE_NOT_FOUND) SetLastError(ERROR_PATH_NOT_FOUND);
    delete fs;
    return INVALID_HANDLE_VALUE;
  }
  fs->dir_path = dir;
  fs->pattern = last;
  // The first match is fetched before the handle is handed out, so a search without results gives
  // INVALID_HANDLE_VALUE and leaves nothing to close.
  if (!find_next_match(fs, out)) {
    closedir(fs->dir);
    delete fs;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return fs;
}

BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* out) {
  if (!find || find == INVALID_HANDLE_VALUE || !out) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!find_next_match(static_cast<FindState*>(find), out)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE find) {
  if (!find || find == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The handle is the FindState itself, so it must not be used or closed again after this.
  auto* fs = static_cast<FindState*>(find);
  if (fs->dir) closedir(fs->dir);
  delete fs;
  return TRUE;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
  if (!from || !to) {
    errno = EINVAL;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct stat st;
  if (lstat(from, &st) != 0) {
    fail_errno();
    return FALSE;
  }
  // rename would silently replace an existing target, so it is looked for first. lstat also sees a
  // dangling symbolic link there.
  if (lstat(to, &st) == 0) {
    errno = EEXIST;
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (rename(from, to) == 0) return TRUE;
  // EXDEV means that the two paths lie on different file systems. Only then is copying tried;
  // other errors are final.
  if (errno != EXDEV) {
    fail_errno();
    return FALSE;
  }
  // Another file system: copy, then remove the source.
  if (!copy_file_contents(from, to)) {
    fail_errno();
    return FALSE;
  }
  if (unlink(from) != 0) {
    // The source could not be removed, so the copy is taken back and the file does not end up in
    // both places. errno is saved because this second unlink may change it.
    int e = errno;
    unlink(to);
    errno = e;
    fail_errno();
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
  if (!path || unlink(path) != 0) {
    if (!path) errno = EINVAL;
    fail_errno();
    return FALSE;
  }
  return TRUE;
}

BOOL GetDiskFreeSpaceA(LPCSTR root, DWORD* sectors_per_cluster, DWORD* bytes_per_sector,
                       DWORD* free_clusters, DWORD* total_clusters) {
  struct statvfs sv;
  if (statvfs(root && *root ? root : ".", &sv) != 0) {
    fail_errno();
    return FALSE;
  }
  // The block counts of statvfs are in units of f_frsize; f_bsize stands in when that is 0.
  unsigned long long block = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
  if (block == 0 || block > 0xFFFFFFFFull) block = 4096;
  auto cap = [](unsigned long long v) { return (DWORD)(v > 0xFFFFFFFFull ? 0xFFFFFFFFull : v); };
  if (sectors_per_cluster) *sectors_per_cluster = 1;
  if (bytes_per_sector) *bytes_per_sector = (DWORD)block;
  // f_bavail leaves out blocks reserved for the superuser, so this is what an ordinary process can
  // use.
  if (free_clusters) *free_clusters = cap(sv.f_bavail);
  if (total_clusters) *total_clusters = cap(sv.f_blocks);
  return TRUE;
}

DWORD GetTempPathA(DWORD size, LPSTR buf) {
  const char* dir = nullptr;
  for (const char* var : {"TMP", "TEMP", "TMPDIR"}) {
    const char* v = getenv(var);
    // A variable that is set but empty counts as unset, so path is never empty when its last
    // character is read below.
    if (v && *v) {
      dir = v;
      break;
    }
  }
  std::string path = dir ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  return copy_out(path, size, buf);
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) return FALSE;
  long long v = filetime_value(utc);
  time_t t = (time_t)(v / 10000000LL - 11644473600LL);
  struct tm tm;
  if (!localtime_r(&t, &tm)) return FALSE;
  // tm_gmtoff is the zone's offset at that very moment, so a summer time keeps its summer offset
  // in winter. One hour east adds 36000000000.
  v += (long long)tm.tm_gmtoff * 10000000LL;
  if (v < 0) v = 0;
  local->dwLowDateTime = (DWORD)(v & 0xFFFFFFFFu);
  local->dwHighDateTime = (DWORD)((unsigned long long)v >> 32);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out) {
  if (!time || !out) return FALSE;
  long long v = filetime_value(time);
  time_t t = (time_t)(v / 10000000LL - 11644473600LL);
  struct tm tm;
  if (!gmtime_r(&t, &tm)) return FALSE;
  // A millisecond is 10000 units: 12345678 units are 1234 ms, which leaves 234 within the second.
  system_time_from_tm(tm, (WORD)((v / 10000LL) % 1000), out);
  return TRUE;
}

int platform_find_nocase(const char* path, char* out, size_t size) {
  if (!path || !out || size == 0) return 0;
  struct stat st;
  auto give = [&](const std::string& p, int found) {
    snprintf(out, size, "%s", p.c_str());
    // A found path that does not fit in out is cut short and reported as 0, since the cut path
    // would name something else.
    return (found && p.size() < size) ? 1 : 0;
  };
  if (lstat(path, &st) == 0) return give(path, 1);
  std::string p = path;
  // cur is the part already resolved, spelled as on disk and ending in '/'. For "/Data/readme.TXT"
  // it can grow from "/" to "/data/" to "/data/README.txt/"; the last slash is removed at the end.
  std::string cur = p[0] == '/' ? "/" : "";
  size_t i = 0;
  while (i < p.size()) {
    size_t j = p.find('/', i);
    if (j == std::string::npos) j = p.size();
    std::string comp = p.substr(i, j - i);
    i = j + 1;
    if (comp.empty()) continue;
    std::string candidate = cur + comp;
    if (comp == "." || comp == ".." || lstat(candidate.c_str(), &st) == 0) {
      cur = candidate + "/";
      continue;
    }
    DIR* d = opendir(cur.empty() ? "." : cur.c_str());
    if (!d) return give(path, 0);
    std::string best;
    while (struct dirent* de = readdir(d)) {
      if (strcasecmp(de->d_name, comp.c_str()) != 0) continue;
      // readdir gives no fixed order, so the smallest name in byte order is kept to make the
      // choice repeatable.
      if (best.empty() || strcmp(de->d_name, best.c_str()) < 0) best = de->d_name;
    }
    closedir(d);
    if (best.empty()) return give(path, 0);
    cur += best + "/";
  }
  if (cur.size() > 1) cur.pop_back();
  return give(cur, 1);
}
