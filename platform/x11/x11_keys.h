// Translation of X key events into the virtual-key codes, scan codes and
// extended-key flags of the program's key messages (a US layout).
#pragma once
#include <X11/Xlib.h>
#include "platform/win_types.h"

struct X11Key {
  UINT vk = 0;  // 0: a key the program has no code for
  UINT scan = 0;  // keyboard scan code (set 1)
  bool extended = false;
};

// `numlock_mask` is the modifier bit that Num Lock sets on this server.
X11Key x11_translate_key(XKeyEvent* event, unsigned numlock_mask);
