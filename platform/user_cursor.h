// Cursors: the standard shapes (IDC_*), the program's own made from AND and
// XOR masks, and the cursor currently shown. The cursor is state that the
// display backend reads to show it; the virtual screen never holds it.
#pragma once
#include "platform/user_types.h"
#include <cstdint>
#include <vector>

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
inline HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) { return LoadCursorA(instance, name); }
// Masks: 1 bit per pixel, most significant bit leftmost, rows padded to 16 bits.
// Screen = (screen AND and_mask) XOR xor_mask.
HCURSOR CreateCursor(HINSTANCE instance, int hot_x, int hot_y, int width, int height,
                     const void* and_mask, const void* xor_mask);
BOOL DestroyCursor(HCURSOR cursor);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Display count: the cursor shows while the count is 0 or more. Returns the new count.
int ShowCursor(BOOL show);
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* out);
// Keeps the pointer inside rect (cut to the screen; NULL or an empty rect
// frees it). A pointer outside is moved in at once.
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* out);
// The rect the pointer is held in; false when it is free.
bool user_cursor_clip(RECT* out);

// Program cursors by resource name: the program registers the masks of the
// cursors it names ("MOVECUR" ...) before loading them with LoadCursorA.
// Replaces an earlier registration of the same name (compared without case).
void user_register_cursor_resource(HINSTANCE instance, LPCSTR name, int hot_x, int hot_y, int width,
                                   int height, const void* and_mask, const void* xor_mask);

struct UserCursorImage {
  int standard;  // the IDC_ number of a standard shape, 0 for the program's own
  int width, height;
  int hot_x, hot_y;
  std::vector<uint8_t> and_mask, xor_mask;  // as CreateCursor takes them
};
// The image of a cursor handle; NULL for NULL or a destroyed cursor.
const UserCursorImage* user_cursor_image(HCURSOR cursor);
// The cursor to show now: NULL when hidden (SetCursor(NULL) or a negative display count).
HCURSOR user_shown_cursor();
// Changes whenever the shown cursor or its visibility changes.
unsigned user_cursor_serial();
