// Key state and character translation for a US keyboard layout.
#pragma once
#include "platform/user_types.h"

// The state as of the last input message taken from the queue: bit 0x8000
// while down, bit 0x0001 the toggle (Caps Lock, Num Lock, Scroll Lock).
SHORT GetKeyState(int vk);
// The state right now (input already given to the layer but not yet taken).
SHORT GetAsyncKeyState(int vk);
// 256 bytes of GetKeyState: 0x80 down, 0x01 toggled.
BOOL GetKeyboardState(BYTE* state);
BOOL SetKeyboardState(const BYTE* state);
// The character of a key for a US layout with the given key state (Shift,
// Caps Lock, Ctrl, Alt are read from it): 1 and the character in out, or 0.
// Bit 15 of scan set (a release) gives 0.
int ToAscii(UINT vk, UINT scan, const BYTE* state, WORD* out, UINT flags);
// 0: virtual key to scan code; 1: scan code to virtual key; 2: virtual key
// to its unshifted character.
UINT MapVirtualKeyA(UINT code, UINT type);
inline UINT MapVirtualKey(UINT c, UINT t) { return MapVirtualKeyA(c, t); }
// The US-layout scan code of a virtual key, and whether it is an extended key.
UINT user_scan_code(UINT vk, bool* extended);
