// Profile (INI) files: [section] headers and key=value lines, sections and
// keys compared without regard to case, values trimmed of blanks and of one
// pair of enclosing quotes, ';' lines are comments.
//
// A file name with a '/' is used as given; a bare name lives in the profile
// directory (platform_set_profile_dir; by default $VYR_PROFILE_DIR, else
// $XDG_CONFIG_HOME/wvyr32, else $HOME/.config/wvyr32). A file that does not
// exist under its exact name is found without regard to case. The system
// profile (GetProfileString and friends) is "win.ini" there.
#pragma once
#include "platform/win_types.h"

// A value: copied and cut to size - 1 characters; returns the length copied.
// section NULL: the names of all sections; key NULL: the keys of the section;
// each name ends in NUL and the list in a second NUL; a list that does not
// fit is cut and size - 2 returned. A missing key gives the default (NULL = "").
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size,
                               LPCSTR file);
// The value read as a decimal number (leading blanks, a sign, digits up to
// the first other character); the default when the key is missing.
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file);
// Sets a key (created with its section when missing); value NULL removes the
// key; key NULL removes the whole section. The file is replaced whole, so a
// failed write leaves the old one. FALSE on failure.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, DWORD size);
UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT def);
BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value);

// NULL restores the default directory.
void platform_set_profile_dir(const char* dir);
// The directory bare profile names live in (no trailing '/').
const char* platform_profile_dir(void);
