// Kernel file services: full paths, the current directory, attributes,
// directory search, moving and deleting files, free space and the temporary
// path. POSIX paths, '/'-separated, case preserved; a last component "nul"
// (any case) stands for /dev/null.
#pragma once
#include "platform/win_types.h"

#ifndef MAX_PATH
#define MAX_PATH 260
#endif

#ifndef VYR_HANDLE_DEFINED
#define VYR_HANDLE_DEFINED
typedef void* HANDLE;
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#endif

#define FILE_ATTRIBUTE_READONLY 0x01
#define FILE_ATTRIBUTE_HIDDEN 0x02
#define FILE_ATTRIBUTE_SYSTEM 0x04
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_ARCHIVE 0x20
#define FILE_ATTRIBUTE_NORMAL 0x80
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

// 100-nanosecond intervals since 1601-01-01 UTC.
struct FILETIME {
  DWORD dwLowDateTime, dwHighDateTime;
};

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
  DWORD nFileSizeHigh, nFileSizeLow;
  DWORD dwReserved0, dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};

// Absolute form of a path, "." and ".." resolved by the text alone (as the
// file system is not asked). Returns the length copied, the size needed
// (terminator included) when the buffer is too small, 0 on failure (an
// empty name). file_part, when given, points at the last component in buf.
DWORD GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buf, LPSTR* file_part);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buf);
BOOL SetCurrentDirectoryA(LPCSTR path);

// Attributes: read-only when the file cannot be written by us, hidden for a
// name that begins with '.', directory, archive for every other file.
DWORD GetFileAttributesA(LPCSTR path);

// Directory search. The last component of the pattern may hold the
// wildcards '*' and '?', matched without regard to case ("*.*" matches
// every name). Without wildcards the one named path is reported. "." and
// ".." are reported like other directories.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* out);
BOOL FindNextFileA(HANDLE find, WIN32_FIND_DATAA* out);
BOOL FindClose(HANDLE find);

// Moves or renames a file; fails when the target exists. Files on different
// file systems are copied and the source removed. errno is left as the
// failing call set it.
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL DeleteFileA(LPCSTR path);

// Free space of the file system holding root (NULL: the current directory),
// reported as one sector per cluster of the file system's block size; the
// cluster counts stop at 0xFFFFFFFF.
BOOL GetDiskFreeSpaceA(LPCSTR root, DWORD* sectors_per_cluster, DWORD* bytes_per_sector,
                       DWORD* free_clusters, DWORD* total_clusters);

// The directory for temporary files, with a trailing '/': TMP, TEMP, TMPDIR,
// else "/tmp/". Length copied, size needed when too small.
DWORD GetTempPathA(DWORD size, LPSTR buf);

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
struct SYSTEMTIME;
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out);

// Helpers of this layer.
// A path that names an existing file, found without regard to case when the
// exact path does not exist (each missing component is matched in its
// parent directory; of several matches the first in byte order wins).
// 1 and the path in out (size bytes) when found; else 0 and out = path.
int platform_find_nocase(const char* path, char* out, size_t size);
// Case-insensitive wildcard match of a name against a pattern ('*', '?').
int platform_wild_match(const char* name, const char* pattern);
