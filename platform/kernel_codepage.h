// The program's one character set (Windows-1252, the ANSI code page) and
// UTF-16, as dialog templates hold their strings.
#pragma once
#include "platform/win_types.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_1252 1252
typedef uint16_t WCHAR;

// Code pages CP_ACP and 1252 only. With out_count 0 the length needed is
// returned; 0 on failure (unknown code page, or a buffer too small). A
// length of -1 includes the end mark. Characters 1252 has no place for
// become '?'.
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR in, int in_count, WCHAR* out,
                        int out_count);
int WideCharToMultiByte(UINT code_page, DWORD flags, const WCHAR* in, int in_count, LPSTR out,
                        int out_count, LPCSTR default_char, BOOL* used_default);
// One UTF-16 unit to Windows-1252 ('?' when it has no place there).
char cp1252_from_unicode(uint32_t u);
