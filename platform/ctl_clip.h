// The edit control's way to the clipboard: plain text in, plain text out.
// Kept behind these two calls so that the edit control does not depend on
// how the clipboard is held.
#pragma once

// Puts a copy of the text on the clipboard; false when it could not.
bool ctl_clip_put_text(const char* text);
// A copy of the clipboard's text (free it with delete[]), or NULL when the
// clipboard holds no text.
char* ctl_clip_get_text();
