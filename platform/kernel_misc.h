// Small kernel services: last-error code, tick count, local time, environment,
// version, error mode, dynamic libraries and the refused start of programs.
#pragma once
#include "platform/win_types.h"

// Error numbers the layer reports through GetLastError.
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_NO_MORE_FILES 18
#define ERROR_NOT_SUPPORTED 50
#define ERROR_FILE_EXISTS 80
#define ERROR_INVALID_PARAMETER 87
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_NAME 123
#define ERROR_MOD_NOT_FOUND 126
#define ERROR_PROC_NOT_FOUND 127
#define ERROR_ALREADY_EXISTS 183
#define ERROR_BAD_EXE_FORMAT 193
#define ERROR_FILENAME_EXCED_RANGE 206
#define ERROR_ENVVAR_NOT_FOUND 203

DWORD GetLastError(void);
void SetLastError(DWORD code);

// Milliseconds from the clock source of platform/clock.h.
DWORD GetTickCount(void);

struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* out);

// Length copied (without the terminator); the size needed (with it) when the
// buffer is too small; 0 when the variable is not set.
DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);

// Low byte major version, next byte minor, high bit clear: an NT-family
// system of version 4.0, so long file names are in use.
DWORD GetVersion(void);

#define SEM_FAILCRITICALERRORS 0x0001
#define SEM_NOOPENFILEERRORBOX 0x8000
// Kept for callers that save and restore it; the layer shows no system boxes.
UINT SetErrorMode(UINT mode);

// a * b / c rounded to nearest in 64 bits; -1 when c is 0 or the result
// does not fit in 32 bits.
INT MulDiv(INT a, INT b, INT c);

// Dynamic libraries over dlopen. A name without a directory is looked up in
// the program's directory, then the current directory, then the system's
// library path. A name ending in ".dll" (any case) that does not exist is
// tried with ".so" in its place; names are found without regard to case
// when the exact name is missing. NULL on failure (see GetLastError and
// platform_library_error).
typedef intptr_t (*FARPROC)(void);
HMODULE LoadLibraryA(LPCSTR name);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// The loader's text for the last LoadLibraryA/GetProcAddress failure ("" when none).
const char* platform_library_error(void);

// Path of the running program (module NULL only); length copied, or size when
// it was cut (the buffer then holds a terminated prefix); 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// Starting other programs is not available on this platform: always fails
// with a result below 32 (ERROR_NOT_SUPPORTED as last error).
UINT WinExec(LPCSTR command, UINT show);
