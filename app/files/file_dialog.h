// The common Open and Save As dialogs as the file commands use them: the
// title, the filter and the default extension are program messages; the
// filter's last character is its separator (every one becomes a NUL).
#pragma once
#include "gprim/files/filespec.h"

enum FileDialogKind { FILE_DIALOG_OPEN = 0, FILE_DIALOG_SAVE = 1 };

// Runs the dialog starting in dir with the initial name (Save As; NULL:
// none). 1 with *result set to the chosen file, 0 when cancelled or when
// the dialog could not run.
int run_file_dialog(int kind, int title_msg, int filter_msg, int ext_msg, const DirSpec* dir,
                    const char* initial_name, FileSpec* result);

// The same with a title text of its own (NULL: the default title).
int run_file_dialog_titled(int kind, const char* title, int filter_msg, int ext_msg,
                           const DirSpec* dir, const char* initial_name, FileSpec* result);

// The filter message turned into the dialog's form ("label\0patterns\0...
// \0\0"); the separator is its last character. Empty for an empty text.
void filter_block(const char* text, char* out, int size);
