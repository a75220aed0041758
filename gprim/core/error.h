// The process-wide last-error code with its secondary code (the run-time
// library's error number), and their texts from the toolkit's messages.
#pragma once

struct FileSpec;

constexpr int ERR_NO_MEMORY = -7;
constexpr int ERR_WRITE_DIR = -100;  // a directory could not be written

void error_reset();
// Sets the last error unless one is set already (the first error wins).
void error_set(int code);
// After a failed write: keeps the file spec's directory and sets error -100.
void error_drive(FileSpec* spec);
// After a failed run-time library file operation (uses errno).
void error_from_errno();
// Text of the last error, else of the secondary code; NULL when neither.
const char* error_text();
int error_last();
int error_secondary();
