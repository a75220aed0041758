// The Open and Save As dialogs over the platform's common file dialogs.
#pragma once

struct FileSpec;

// The filter is "label|patterns|label|patterns|" where the last character
// is the separator used throughout; NULL or empty: no filter. help is the
// context the Help button gives the help hook (0: no Help button).
//
// 1 when a file was chosen: *result names it. Cancelled or failed: 0 and
// *result untouched. The chosen file's directory becomes the current one.
int std_open_file(const char* title, const FileSpec* dir, FileSpec* result, const char* filter,
                  int help, const char* default_ext);
// The same for Save As, starting with the initial name.
int std_save_file(const char* title, const FileSpec* dir, const char* initial, FileSpec* result,
                  const char* filter, int help, const char* default_ext);
// Save As that keeps the chosen file type between calls: its 1-based index
// in the filter, or -1 when cancelled.
int std_save_file_typed(const char* title, const FileSpec* dir, FileSpec* result,
                        const char* filter, int help);
