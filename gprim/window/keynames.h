// Key names: the text shown for a KeyCode in menus and help ("Ctrl+F1",
// "Shift+Tab") and the reverse, for key names read from files. The names of
// the modifiers and of the special keys are toolkit messages.
#pragma once

#include "gprim/area/event.h"

constexpr int KEY_NAME_SIZE = 32;

// The display name of a key code in a static buffer of 32 bytes: the
// modifier names (Shift, Ctrl, Alt, in this order), then the key; a longer
// name is cut to 31 characters.
char* ip_key_name(KeyCode code);
// The key code of a name; 0 when the name is unknown (or too long).
KeyCode ip_key_code(const char* name);
// ip_key_code with a letter upper-cased when Ctrl or Alt is part of the name.
KeyCode ip_key_code_norm(const char* name);
