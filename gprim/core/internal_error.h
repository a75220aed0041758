// The internal-error report of every module's consistency checks, the fatal
// exit of start-up, and the formatter of access-violation records.
#pragma once
#include "platform/exceptions.h"

// Shows "INTERNAL ERROR: <module>.<line>, ..." (toolkit message 76) in a
// task-modal warning box and stops the program in order; never returns.
[[noreturn]] void internal_error(const char* condition, const char* module, int line);
// Shows the formatted text as an error and ends the program (status 1).
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// For an access violation: shows the record's text and stops the program;
// any other exception gives 1 (the caller's own handler runs).
int excerror(EXCEPTION_RECORD* rec);
// Formats an access-violation record into out (at least 80 bytes); 0 when the
// record is not an access violation.
int excerror_format(const EXCEPTION_RECORD* rec, char* out, unsigned size);
// Fault addresses are shown as offsets from this address (the program's
// entry); NULL shows them as they are.
extern const void* excerror_entry;
