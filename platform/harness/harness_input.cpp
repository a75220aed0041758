// Injection through the window manager's one input path.
#include "platform/harness/harness_input.h"
#include <cctype>
#include <cstring>
#include "platform/user_keyboard.h"

// Turns test gestures into calls on the window manager's input functions. Mouse gestures are built
// from moves, downs and ups, and key presses go through key_event. harness_type looks up a key for
// each character with harness_key_for_char and presses it with harness_key. No state is kept here:
// Caps Lock is asked for again at each character that has a key.
void harness_mouse_move(int x, int y) { user_input_mouse_move(x, y); }

void harness_mouse_down(int x, int y, UserButton button) {
  user_input_mouse_move(x, y);
  user_input_mouse_button(button, true);
}

void harness_mouse_up(int x, int y, UserButton button) {
  user_input_mouse_move(x, y);
  user_input_mouse_button(button, false);
}

void harness_click(int x, int y, UserButton button) {
  harness_mouse_down(x, y, button);
  harness_mouse_up(x, y, button);
}

void harness_double_click(int x, int y, UserButton button) {
  harness_click(x, y, button);
  harness_click(x, y, button);
}

void harness_drag(int x0, int y0, int x1, int y1, int steps, UserButton button) {
  // Keeps the division below defined; zero or negative steps make the drag a single jump to the
  // end point.
  if (steps < 1) steps = 1;
  harness_mouse_down(x0, y0, button);
  // Multiplying before dividing keeps rounding errors from adding up: from 0 to 10 in 4 steps
  // gives 2, 5, 7, 10, and the last step lands exactly on the end.
  for (int i = 1; i <= steps; ++i)
    user_input_mouse_move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
  harness_mouse_up(x1, y1, button);
}

void harness_wheel(int x, int y, int delta) {
  // The wheel call takes no position, so the move has to come first to set it.
  user_input_mouse_move(x, y);
  user_input_mouse_wheel(delta);
}

// The scan code and extended flag of the US layout, as a keyboard gives them.
static void key_event(UINT vk, bool down) {
  bool extended = false;
  UINT scan = user_scan_code(vk, &extended);
  user_input_key(vk, down, scan, extended);
}

void harness_key_down(UINT vk) { key_event(vk, true); }
void harness_key_up(UINT vk) { key_event(vk, false); }

void harness_key(UINT vk, unsigned modifiers) {
  if (modifiers & HARNESS_CTRL) harness_key_down(VK_CONTROL);
  if (modifiers & HARNESS_ALT) harness_key_down(VK_MENU);
  if (modifiers & HARNESS_SHIFT) harness_key_down(VK_SHIFT);
  harness_key_down(vk);
  harness_key_up(vk);
  if (modifiers & HARNESS_SHIFT) harness_key_up(VK_SHIFT);
  if (modifiers & HARNESS_ALT) harness_key_up(VK_MENU);
  if (modifiers & HARNESS_CTRL) harness_key_up(VK_CONTROL);
}

void harness_set_caps_lock(bool on) { user_input_set_caps_lock(on); }

HarnessCharKey harness_key_for_char(char c) {
  unsigned char ch = (unsigned char)c;
  // Letter keys have the upper-case ASCII code as virtual-key code, so 'a' and 'A' both give 0x41
  // and differ only in Shift.
  if (ch >= 'a' && ch <= 'z') return {(UINT)toupper(ch), false};
  if (ch >= 'A' && ch <= 'Z') return {(UINT)ch, true};
  if (ch >= '0' && ch <= '9') return {(UINT)ch, false};
  // The shifted digits of the US layout, '0' first.
  static const char kShiftedDigits[] = ")!@#$%^&*(";
  // The test for zero is needed because strchr also finds the terminating null. '#' stands at
  // index 3, so it gives the key '3' with Shift.
  if (ch && strchr(kShiftedDigits, ch))
    return {(UINT)('0' + (strchr(kShiftedDigits, ch) - kShiftedDigits)), true};
  struct Punct {
    char plain, shifted;
    UINT vk;
  };
  static constexpr Punct kPunct[] = {
      {';', ':', VK_OEM_1},     {'=', '+', VK_OEM_PLUS},   {',', '<', VK_OEM_COMMA},
      {'-', '_', VK_OEM_MINUS}, {'.', '>', VK_OEM_PERIOD}, {'/', '?', VK_OEM_2},
      {'`', '~', VK_OEM_3},     {'[', '{', VK_OEM_4},      {'\\', '|', VK_OEM_5},
      {']', '}', VK_OEM_6},     {'\'', '"', VK_OEM_7}};
  // Both characters of a key share a row: '/' gives VK_OEM_2 without Shift, '?' the same key with
  // it.
  for (const Punct& p : kPunct) {
    if (ch == (unsigned char)p.plain) return {p.vk, false};
    if (ch == (unsigned char)p.shifted) return {p.vk, true};
  }
  switch (ch) {
    case ' ': return {VK_SPACE, false};
    case '\n':
    case '\r': return {VK_RETURN, false};
    case '\t': return {VK_TAB, false};
    case '\b': return {VK_BACK, false};
    case 0x1B: return {VK_ESCAPE, false};
    // Bytes from 0x7F up end here, as do control codes without a case above; key 0 makes
    // harness_type skip them.
    default: return {0, false};
  }
}

size_t harness_type(std::string_view text) {
  size_t typed = 0;
  for (char c : text) {
    HarnessCharKey k = harness_key_for_char(c);
    if (!k.vk) continue;
    // With Caps Lock on, 'a' is typed with Shift and 'A' without, while '!' keeps its Shift.
    bool shift = k.shift;
    // Caps Lock turns the case of letters only.
    if (user_input_caps_lock() && k.vk >= 'A' && k.vk <= 'Z') shift = !shift;
    harness_key(k.vk, shift ? (unsigned)HARNESS_SHIFT : 0u);
    ++typed;
  }
  return typed;
}
