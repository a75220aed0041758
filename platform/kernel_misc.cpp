// Small kernel services: last error, clock, local time, environment, version
// and dynamic libraries.
#include "platform/kernel_misc.h"
#include "platform/clock.h"
#include "platform/kernel_files.h"
#include "platform/system_time.h"

#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {
// Set by failing calls and not cleared by successful ones here, so it is only worth reading right
// after a failure.
DWORD g_last_error = 0;
// NULL stands for the system's monotonic clock.
TickSource g_tick_source = nullptr;
UINT g_error_mode = 0;
// Text for platform_library_error. The pointer handed out there points into this string, so it
// holds only until the next library call changes it.
std::string g_library_error;

bool file_exists(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The file a library name stands for, or "" when there is none.
std::string resolve_library_file(const std::string& name) {
  // The name as given is tried first, then a ".dll" ending in any case is swapped for ".so":
  // "Foo.DLL" also finds "foo.so". Both lookups ignore case, and directories do not count as
  // found.
  char found[4096];
  if (platform_find_nocase(name.c_str(), found, sizeof found) && file_exists(found)) return found;
  size_t dot = name.rfind('.');
  size_t slash = name.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) &&
      strcasecmp(name.c_str() + dot, ".dll") == 0) {
    std::string so = name.substr(0, dot) + ".so";
    if (platform_find_nocase(so.c_str(), found, sizeof found) && file_exists(found)) return found;
  }
  return "";
}

std::string program_directory() {
  char exe[4096];
  DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
  // GetModuleFileNameA returns the full buffer size when it had to cut the path, and a cut path
  // would give a wrong directory.
  if (n == 0 || n >= sizeof exe) return "";
  std::string p(exe, n);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "" : p.substr(0, slash + 1);
}
}  // namespace

DWORD GetLastError(void) { return g_last_error; }
void SetLastError(DWORD code) { g_last_error = code; }

TickSource platform_set_tick_source(TickSource source) {
  // The default clock is returned by name instead of NULL, so the caller can call the old source
  // directly as well as set it again.
  TickSource old = g_tick_source ? g_tick_source : platform_system_ticks;
  g_tick_source = source;
  return old;
}

DWORD platform_system_ticks(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days. Differences
  // taken in unsigned arithmetic stay right across one wrap.
  return (DWORD)((unsigned long long)ts.tv_sec * 1000ull +
                 (unsigned long long)ts.tv_nsec / 1000000ull);
}

DWORD GetTickCount(void) { return g_tick_source ? g_tick_source() : platform_system_ticks(); }

void GetLocalTime(SYSTEMTIME* out) {
  if (!out) return;
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  time_t t = tv.tv_sec;
  struct tm tm;
  localtime_r(&t, &tm);
  system_time_from_tm(tm, (WORD)(tv.tv_usec / 1000), out);
}

DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) {
  const char* v = name ? getenv(name) : nullptr;
  if (!v) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    if (buffer && size) buffer[0] = 0;
    return 0;
  }
  size_t len = strlen(v);
  // Too small a buffer is left untouched and the size with terminator is returned: the value "abc"
  // needs 4, and returns 3 once copied.
  if (!buffer || len + 1 > size) return (DWORD)(len + 1);
  memcpy(buffer, v, len + 1);
  return (DWORD)len;
}

DWORD GetVersion(void) {
  // Version 4.0 (low byte major, next byte minor), build 1381 in the high word
  // with its top bit clear: an NT-family system.
  return (1381u << 16) | (0u << 8) | 4u;
}

UINT SetErrorMode(UINT mode) {
  UINT old = g_error_mode;
  g_error_mode = mode;
  return old;
}

INT MulDiv(INT a, INT b, INT c) {
  if (c == 0) return -1;
  long long num = (long long)a * b;
  // Division cuts toward zero, and the remainder then decides the rounding: 5*1/2 gives 2 with
  // remainder 1 and becomes 3, and -5*1/2 becomes -3. The direction comes from the signs of num
  // and c, because r may be 0 and have no sign.
  long long r = num / c, rem = num % c;
  // Rounds half away from zero.
  if (2 * (rem < 0 ? -rem : rem) >= (c < 0 ? -(long long)c : c))
    r += ((num < 0) != (c < 0)) ? -1 : 1;
  // The 64-bit product cannot overflow, but the quotient may not fit an INT. Such a result gives
  // -1, as does a zero divisor, and -1 can also be a true result.
  if (r > 0x7FFFFFFFLL || r < -0x7FFFFFFFLL - 1) return -1;
  return (INT)r;
}

HMODULE LoadLibraryA(LPCSTR name) {
  g_library_error.clear();
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    g_library_error = "no library name";
    return nullptr;
  }
  std::string n = name;
  std::string file;
  // A name with a slash is looked up only at that place. A bare name is tried in the program's
  // directory, then in the current one, and last through dlopen's own search.
  if (n.find('/') != std::string::npos) {
    file = resolve_library_file(n);
  } else {
    for (const std::string& dir : {program_directory(), std::string("./")}) {
      if (dir.empty()) continue;
      file = resolve_library_file(dir + n);
      if (!file.empty()) break;
    }
  }
  void* h = nullptr;
  if (!file.empty()) {
    // A path with a slash keeps dlopen from searching elsewhere.
    if (file.find('/') == std::string::npos) file = "./" + file;
    h = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  } else if (n.find('/') == std::string::npos) {
    h = dlopen(n.c_str(), RTLD_NOW | RTLD_LOCAL);  // the system's library path
  }
  if (!h) {
    const char* e = dlerror();
    g_library_error = e ? e : "library not found";
    // A file that was found but would not load is told apart from one that was not found at all.
    SetLastError(file.empty() ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  return (HMODULE)h;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Clears any older error, so that the text read after a failing dlsym belongs to this call.
  dlerror();
  void* p = dlsym((void*)module, name);
  if (!p) {
    const char* e = dlerror();
    g_library_error = e ? e : "symbol not found";
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  FARPROC f;
  static_assert(sizeof f == sizeof p, "function and data pointers differ in size");
  // The bytes are copied because C++ does not guarantee a cast from a data pointer to a function
  // pointer.
  memcpy(&f, &p, sizeof f);
  return f;
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // dlclose drops one reference, so a library loaded twice stays until it has been freed twice.
  if (dlclose((void*)module) != 0) {
    const char* e = dlerror();
    g_library_error = e ? e : "dlclose failed";
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

const char* platform_library_error(void) { return g_library_error.c_str(); }

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (module || !buffer || size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  char path[4096];
  // readlink writes no terminator; one byte is held back for the one added below.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  path[n] = 0;
  // The path is cut to size - 1 characters and terminated, and a return equal to size tells the
  // caller so.
  if ((DWORD)n + 1 > size) {
    memcpy(buffer, path, size - 1);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  memcpy(buffer, path, (size_t)n + 1);
  return (DWORD)n;
}

UINT WinExec(LPCSTR, UINT) {
  // No program is started; 0 lies in the range up to 31 that WinExec callers take as failure.
  SetLastError(ERROR_NOT_SUPPORTED);
  return 0;
}
