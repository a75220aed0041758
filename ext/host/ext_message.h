// The extension host's information boxes (its diagnostics are literal
// texts, not message numbers).
#pragma once

// An information box with an OK button, captioned with the program's title.
void ext_info_box(const char* text);
// Formatted, cut to at most 255 characters.
void ext_info_boxf(const char* format, ...) __attribute__((format(printf, 1, 2)));
