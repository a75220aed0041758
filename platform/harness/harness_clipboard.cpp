// Plays other programs' use of the clipboard.
#include "platform/harness/harness_clipboard.h"
#include "platform/user_clipboard.h"

void harness_clipboard_other_program_puts(const char* text) { clipboard_put_foreign_text(text); }
void harness_clipboard_reset() { clipboard_reset(); }
