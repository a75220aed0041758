// The Open and Save As dialogs of the file commands.
#include "app/files/file_dialog.h"

#include <cstdio>
#include <cstring>

#include "app/circuit/display_settings.h"
#include "gprim/window/main_window.h"
#include "platform/comdlg_file.h"

namespace {

// NULL for an empty message: the dialog's own default.
const char* text_or_null(int msg) {
  const char* t = program_text(msg);
  return t && *t ? t : nullptr;
}

}  // namespace

void filter_block(const char* text, char* out, int size) {
  if (size < 2) return;
  // Clearing the whole block first supplies the closing NULs, whatever length the text has.
  std::memset(out, 0, size_t(size));
  const size_t n = text ? std::strlen(text) : 0;
  if (n == 0) return;
  // With "Text|*.txt|" the separator is "|", and the result is Text, NUL, *.txt, NUL, followed by
  // more NULs that end the list.
  const char sep = text[n - 1];
  // Room is kept for the two closing NULs.
  for (size_t i = 0; i < n && int(i) < size - 2; ++i) out[i] = text[i] == sep ? 0 : text[i];
}

int run_file_dialog(int kind, int title_msg, int filter_msg, int ext_msg, const DirSpec* dir,
                    const char* initial_name, FileSpec* result) {
  return run_file_dialog_titled(kind, text_or_null(title_msg), filter_msg, ext_msg, dir,
                                initial_name, result);
}

int run_file_dialog_titled(int kind, const char* title, int filter_msg, int ext_msg,
                           const DirSpec* dir, const char* initial_name, FileSpec* result) {
  char filter[1024];
  filter_block(program_string(filter_msg), filter, sizeof filter);
  char name[FS_PATH_SIZE] = "";
  if (initial_name) std::snprintf(name, sizeof name, "%s", initial_name);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main_window();
  ofn.lpstrFilter = filter[0] ? filter : nullptr;
  ofn.nFilterIndex = 1;
  // The same buffer carries the initial name in and the chosen path out, so it has the full path
  // size and has to be a valid string even without a name.
  ofn.lpstrFile = name;
  ofn.nMaxFile = sizeof name;
  ofn.lpstrInitialDir = dir && dir->path[0] ? dir->path : nullptr;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = text_or_null(ext_msg);
  // Open accepts only existing files; Save As refuses read-only ones.
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST |
              (kind == FILE_DIALOG_OPEN ? OFN_FILEMUSTEXIST : OFN_NOREADONLYRETURN);
  const BOOL chosen = kind == FILE_DIALOG_OPEN ? GetOpenFileNameA(&ofn) : GetSaveFileNameA(&ofn);
  if (!chosen) return 0;
  // A chosen path that fs_parse_spec does not accept also counts as no choice.
  return fs_parse_spec(result, name) ? 1 : 0;
}
