// Input injection for tests: mouse and keyboard input that enters the window
// manager through the same path as the display's real input
// (platform/user_input.h), so it gets the same messages, key state, focus,
// capture and double-click handling. Positions are screen pixels. The input
// is queued; the test then runs the message loop (or the code under test
// does) to deliver it.
#pragma once
#include <string_view>
#include "platform/user_input.h"

// Modifiers held around an injected key.
enum HarnessModifiers : unsigned {
  HARNESS_SHIFT = 1,
  HARNESS_CTRL = 2,
  HARNESS_ALT = 4,
};

void harness_mouse_move(int x, int y);
// Moves to (x, y), then presses or releases.
void harness_mouse_down(int x, int y, UserButton button = USER_BUTTON_LEFT);
void harness_mouse_up(int x, int y, UserButton button = USER_BUTTON_LEFT);
void harness_click(int x, int y, UserButton button = USER_BUTTON_LEFT);
// Two clicks at one point without the clock moving between them: the second
// down is a double click. (A click just before at the same point would make
// the first of them the double click: move the clock past the double-click
// time first.)
void harness_double_click(int x, int y, UserButton button = USER_BUTTON_LEFT);
// Press at (x0, y0), move in `steps` even steps to (x1, y1), release there.
void harness_drag(int x0, int y0, int x1, int y1, int steps = 4,
                  UserButton button = USER_BUTTON_LEFT);
// Turns the wheel by delta at (x, y).
void harness_wheel(int x, int y, int delta);

// One key down or up by virtual-key code, with the US-layout scan code and
// the extended flag of the key.
void harness_key_down(UINT vk);
void harness_key_up(UINT vk);
// Presses and releases a key with modifiers held around it (pressed in the
// order Ctrl, Alt, Shift, released in reverse).
void harness_key(UINT vk, unsigned modifiers = 0);
// Sets the Caps Lock toggle (without a key press).
void harness_set_caps_lock(bool on);
// Types text with the keys of a US layout (Shift where the character needs
// it, taking Caps Lock into account); '\n' is Enter, '\t' Tab, '\b'
// Backspace. Characters the layout has no key for are skipped; returns
// how many were typed.
size_t harness_type(std::string_view text);

// The key of a US layout that types `ch`: virtual-key code (0 when none) and
// whether Shift is needed.
struct HarnessCharKey {
  UINT vk;
  bool shift;
};
HarnessCharKey harness_key_for_char(char ch);
