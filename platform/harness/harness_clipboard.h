// The clipboard as other programs touch it, for tests on the headless
// backend, where there are no other programs.
#pragma once

// Another program put this text (Windows-1252) on the clipboard.
void harness_clipboard_other_program_puts(const char* text);
// An empty clipboard with no registered formats.
void harness_clipboard_reset();
