// The library-loading error box, a debug aid shown only when "VYR.INI" has
// a nonzero [Debug] DLLError.
#pragma once
#include "platform/win_types.h"

// The loader's code (2 file not found, 3 path not found, 8 insufficient
// memory, 14 bad format, else the system's number) of a last-error value.
int load_error_code(DWORD last_error);
// "%s (%d): " with the library and the code, the code's text, and the
// system loader's own text (detail) on a line of its own.
void show_load_error(const char* library, int code, const char* detail);
