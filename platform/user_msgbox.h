// Message boxes drawn by the layer in a modal loop of its own: caption,
// icon and text, buttons by MB_ flags, Enter for the default button,
// Escape for Cancel (or OK alone), Tab and the arrow keys to move the
// default, a letter for the button it begins. The test answer hook
// (user_hooks.h) answers instead of showing the box.
#pragma once
#include "platform/user_types.h"

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
inline int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return MessageBoxA(owner, text, caption, type);
}
