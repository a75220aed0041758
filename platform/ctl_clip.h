// The edit control's way to the clipboard: plain text in, plain text out,
// as CF_TEXT on the layer's clipboard (user_clipboard.h), so that what an
// edit field copies is what the program and other programs read.
#pragma once
#include "platform/win_types.h"

// Puts a copy of the text on the clipboard as its only content, with
// `owner` as the clipboard's owner; false when it could not (the clipboard
// is open elsewhere, or memory ran out).
bool ctl_clip_put_text(HWND owner, const char* text);
// A copy of the clipboard's text (free it with delete[]), or NULL when the
// clipboard holds no text or cannot be opened.
char* ctl_clip_get_text(HWND owner);
