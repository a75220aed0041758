// The one input path of the window manager. The display backends feed real
// input through these functions and the test harness feeds injected input
// through the same ones, so both reach windows alike. Positions are
// virtual-screen pixels; times come from the layer's tick count.
#pragma once
#include "platform/user_types.h"

// Mouse buttons as the input path numbers them.
enum UserButton { USER_BUTTON_LEFT = 0, USER_BUTTON_RIGHT = 1, USER_BUTTON_MIDDLE = 2 };

// The pointer moved to (x, y) of the screen (clamped to the screen).
void user_input_mouse_move(int x, int y);
// A button went down or up at the current pointer position. Double clicks are
// found here: a second down of the same button within the double-click time
// (GetDoubleClickTime) and distance (SM_CXDOUBLECLK x SM_CYDOUBLECLK).
void user_input_mouse_button(UserButton button, bool down);
// The wheel turned by delta (multiples of WHEEL_DELTA, positive away from the user).
void user_input_mouse_wheel(int delta);

// A key by virtual-key code went down or up. scan is the hardware scan code
// (0: the US-layout scan code of vk); extended marks the extended keys
// (right Ctrl/Alt, arrows and the block above them, keypad Enter and divide).
// A down while the key is already down is an auto-repeat (previous-state bit
// set). Caps Lock, Num Lock and Scroll Lock toggle on their down.
void user_input_key(UINT vk, bool down, UINT scan = 0, bool extended = false);
// Sets the Caps Lock toggle without a key press (the display's own state).
void user_input_set_caps_lock(bool on);
bool user_input_caps_lock();
// Likewise the Num Lock toggle.
void user_input_set_num_lock(bool on);
bool user_input_num_lock();
// Releases every key and button that is down, without messages (for example
// when the display loses the keyboard).
void user_input_reset_keys();

// The current pointer position on the screen.
POINT user_input_pointer();

// The display's window gained or lost the keyboard: the application's
// windows are activated again or deactivated (WM_ACTIVATE, WM_ACTIVATEAPP).
void user_input_display_focus(bool gained);
// The display's window was asked to close: WM_CLOSE is posted to the main
// window (the first created visible top-level window without an owner).
void user_input_close_requested();
