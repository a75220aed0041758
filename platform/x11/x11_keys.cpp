// Key translation for the X11 backend. The virtual-key code comes from the
// key's unshifted keysym, so the same key gives the same code whatever the
// modifiers (the layer's own character translation applies Shift and Caps).
// Scan codes: on servers with evdev key codes (every current one) a key
// code minus 8 is the set-1 scan code for the main block; the extended keys
// differ there and come from a table.
#include "platform/x11/x11_keys.h"
#include <X11/keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>

namespace {

struct KeysymVk {
  KeySym keysym;
  UINT vk;
  UINT scan;  // 0: take the server's key code
  bool extended;
};

// Keys whose code is not simply a letter or digit.
constexpr KeysymVk kKeyTable[] = {
    {XK_BackSpace, 0x08, 0x0E, false},
    {XK_Tab, 0x09, 0x0F, false},
    {XK_ISO_Left_Tab, 0x09, 0x0F, false},
    {XK_Return, 0x0D, 0x1C, false},
    {XK_Escape, 0x1B, 0x01, false},
    {XK_space, 0x20, 0x39, false},
    {XK_Shift_L, 0x10, 0x2A, false},
    {XK_Shift_R, 0x10, 0x36, false},
    {XK_Control_L, 0x11, 0x1D, false},
    {XK_Control_R, 0x11, 0x1D, true},
    {XK_Alt_L, 0x12, 0x38, false},
    {XK_Alt_R, 0x12, 0x38, true},
    {XK_Meta_L, 0x12, 0x38, false},
    {XK_Meta_R, 0x12, 0x38, true},
    {XK_ISO_Level3_Shift, 0x12, 0x38, true},
    {XK_Pause, 0x13, 0x45, false},
    {XK_Break, 0x03, 0x46, true},
    {XK_Caps_Lock, 0x14, 0x3A, false},
    {XK_Num_Lock, 0x90, 0x45, true},
    {XK_Scroll_Lock, 0x91, 0x46, false},
    {XK_Prior, 0x21, 0x49, true},
    {XK_Next, 0x22, 0x51, true},
    {XK_End, 0x23, 0x4F, true},
    {XK_Home, 0x24, 0x47, true},
    {XK_Left, 0x25, 0x4B, true},
    {XK_Up, 0x26, 0x48, true},
    {XK_Right, 0x27, 0x4D, true},
    {XK_Down, 0x28, 0x50, true},
    {XK_Print, 0x2C, 0x37, true},
    {XK_Sys_Req, 0x2C, 0x37, true},
    {XK_Insert, 0x2D, 0x52, true},
    {XK_Delete, 0x2E, 0x53, true},
    {XK_Super_L, 0x5B, 0x5B, true},
    {XK_Super_R, 0x5C, 0x5C, true},
    {XK_Menu, 0x5D, 0x5D, true},
    // Keypad with Num Lock off: the navigation codes, not extended.
    {XK_KP_Insert, 0x2D, 0x52, false},
    {XK_KP_Delete, 0x2E, 0x53, false},
    {XK_KP_End, 0x23, 0x4F, false},
    {XK_KP_Down, 0x28, 0x50, false},
    {XK_KP_Next, 0x22, 0x51, false},
    {XK_KP_Left, 0x25, 0x4B, false},
    {XK_KP_Begin, 0x0C, 0x4C, false},
    {XK_KP_Right, 0x27, 0x4D, false},
    {XK_KP_Home, 0x24, 0x47, false},
    {XK_KP_Up, 0x26, 0x48, false},
    {XK_KP_Prior, 0x21, 0x49, false},
    // Keypad with Num Lock on.
    {XK_KP_0, 0x60, 0x52, false},
    {XK_KP_1, 0x61, 0x4F, false},
    {XK_KP_2, 0x62, 0x50, false},
    {XK_KP_3, 0x63, 0x51, false},
    {XK_KP_4, 0x64, 0x4B, false},
    {XK_KP_5, 0x65, 0x4C, false},
    {XK_KP_6, 0x66, 0x4D, false},
    {XK_KP_7, 0x67, 0x47, false},
    {XK_KP_8, 0x68, 0x48, false},
    {XK_KP_9, 0x69, 0x49, false},
    {XK_KP_Decimal, 0x6E, 0x53, false},
    {XK_KP_Separator, 0x6C, 0x53, false},
    {XK_KP_Multiply, 0x6A, 0x37, false},
    {XK_KP_Add, 0x6B, 0x4E, false},
    {XK_KP_Subtract, 0x6D, 0x4A, false},
    {XK_KP_Divide, 0x6F, 0x35, true},
    {XK_KP_Enter, 0x0D, 0x1C, true},
    // Punctuation of the US layout.
    {XK_semicolon, 0xBA, 0, false},
    {XK_equal, 0xBB, 0, false},
    {XK_comma, 0xBC, 0, false},
    {XK_minus, 0xBD, 0, false},
    {XK_period, 0xBE, 0, false},
    {XK_slash, 0xBF, 0, false},
    {XK_grave, 0xC0, 0, false},
    {XK_bracketleft, 0xDB, 0, false},
    {XK_backslash, 0xDC, 0, false},
    {XK_bracketright, 0xDD, 0, false},
    {XK_apostrophe, 0xDE, 0, false},
    {XK_less, 0xE2, 0, false},
};

}  // namespace

X11Key x11_translate_key(XKeyEvent* event, unsigned numlock_mask) {
  X11Key out;
  KeySym keysym = XLookupKeysym(event, 0);
  // Keypad keys give digits only while Num Lock is on (and Shift is not
  // held, as on the real keyboard).
  KeySym shifted = XLookupKeysym(event, 1);
  if (IsKeypadKey(shifted) && shifted >= XK_KP_0 && shifted <= XK_KP_9 &&
      (event->state & numlock_mask) && !(event->state & ShiftMask))
    keysym = shifted;
  if (IsKeypadKey(shifted) && (shifted == XK_KP_Decimal || shifted == XK_KP_Separator) &&
      (event->state & numlock_mask) && !(event->state & ShiftMask))
    keysym = shifted;
  UINT server_scan = event->keycode >= 9 && event->keycode <= 96 ? event->keycode - 8 : 0;

  if (keysym >= XK_a && keysym <= XK_z) {
    out.vk = 'A' + (UINT)(keysym - XK_a);
  } else if (keysym >= XK_A && keysym <= XK_Z) {
    out.vk = 'A' + (UINT)(keysym - XK_A);
  } else if (keysym >= XK_0 && keysym <= XK_9) {
    out.vk = '0' + (UINT)(keysym - XK_0);
  } else if (keysym >= XK_F1 && keysym <= XK_F24) {
    out.vk = 0x70 + (UINT)(keysym - XK_F1);
    // F1..F10 are 0x3B..0x44, F11 and F12 0x57 and 0x58 in set 1.
    UINT n = (UINT)(keysym - XK_F1);
    out.scan = n < 10 ? 0x3B + n : n < 12 ? 0x57 + (n - 10) : 0;
    return out;
  } else {
    for (const KeysymVk& k : kKeyTable) {
      if (k.keysym == keysym) {
        out.vk = k.vk;
        out.scan = k.scan ? k.scan : server_scan;
        out.extended = k.extended;
        return out;
      }
    }
    return out;  // unknown key: vk 0
  }
  out.scan = server_scan;
  return out;
}
