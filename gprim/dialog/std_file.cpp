// The Open and Save As dialogs: the common file dialogs owned by the main
// window, centred over it, with the toolkit's help behind their Help button.
#include "gprim/dialog/std_file.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "gprim/dialog/dialog.h"
#include "gprim/files/filespec.h"
#include "gprim/startup/startup.h"
#include "gprim/window/input_translate.h"
#include "gprim/window/main_window.h"
#include "platform/comdlg_file.h"
#include "platform/kernel_files.h"

namespace {

// The help context of the file dialog that runs (they are modal, one at a
// time): the toolkit's help request carries no structure to read it from.
int running_help = 0;

UINT_PTR CALLBACK hpCommFileDlg(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    dlg_centre_over_main(hwnd);
    return 1;
  }
  if (msg == WM_TOOLKIT_HELP || msg == comdlg_help_message()) {
    help_hook(running_help);
    return 1;
  }
  return 0;
}

BOOL show(bool save, OPENFILENAMEA& ofn) {
  int outer = running_help;
  running_help = (int)ofn.lCustData;
  BOOL ok = save ? GetSaveFileNameA(&ofn) : GetOpenFileNameA(&ofn);
  running_help = outer;
  return ok;
}

// The filter with its separator (the last character) turned into NULs.
std::string filter_list(const char* filter) {
  if (!filter || !*filter) return std::string();
  std::string f = filter;
  char sep = f.back();
  for (char& c : f)
    if (c == sep) c = '\0';
  f.push_back('\0');  // the list ends with an empty string
  return f;
}

void prepare(OPENFILENAMEA& ofn, const char* title, const FileSpec* dir, const std::string& filter,
             char* name, int help, const char* default_ext) {
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = main_window();
  ofn.hInstance = g_instance();
  ofn.lpstrFilter = filter.empty() ? nullptr : filter.data();
  if (ofn.nFilterIndex == 0) ofn.nFilterIndex = 1;
  ofn.lpstrFile = name;
  ofn.nMaxFile = FS_PATH_SIZE;
  ofn.lpstrInitialDir = dir && dir->dir.path[0] ? dir->dir.path : nullptr;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = default_ext && *default_ext ? default_ext : nullptr;
  ofn.lCustData = help;
  ofn.lpfnHook = hpCommFileDlg;
  ofn.Flags |= OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST;
  if (help) ofn.Flags |= OFN_SHOWHELP;
}

int run(bool save, const char* title, const FileSpec* dir, const char* initial, FileSpec* result,
        const char* filter, int help, const char* default_ext) {
  std::string list = filter_list(filter);
  char name[FS_PATH_SIZE] = "";
  if (save && initial) std::snprintf(name, sizeof name, "%s", initial);
  OPENFILENAMEA ofn{};
  prepare(ofn, title, dir, list, name, help, default_ext);
  ofn.Flags |= save ? OFN_NOREADONLYRETURN : OFN_FILEMUSTEXIST;
  if (!show(save, ofn)) return 0;
  FileSpec chosen{};
  if (!fs_parse_spec(&chosen, name)) return 0;
  if (!save) SetCurrentDirectoryA(chosen.dir.path);
  *result = chosen;
  return 1;
}

}  // namespace

int std_open_file(const char* title, const FileSpec* dir, FileSpec* result, const char* filter,
                  int help, const char* default_ext) {
  return run(false, title, dir, nullptr, result, filter, help, default_ext);
}

int std_save_file(const char* title, const FileSpec* dir, const char* initial, FileSpec* result,
                  const char* filter, int help, const char* default_ext) {
  return run(true, title, dir, initial, result, filter, help, default_ext);
}

int std_save_file_typed(const char* title, const FileSpec* dir, FileSpec* result,
                        const char* filter, int help) {
  // Kept between calls for the chosen file type; the rest is set each time.
  static DWORD filter_index = 1;
  std::string list = filter_list(filter);
  char name[FS_PATH_SIZE] = "";
  OPENFILENAMEA ofn{};
  ofn.nFilterIndex = filter_index;
  prepare(ofn, title, dir, list, name, help, nullptr);
  ofn.Flags |= OFN_NOREADONLYRETURN;
  if (!show(true, ofn)) return -1;
  FileSpec chosen{};
  if (!fs_parse_spec(&chosen, name)) return -1;
  *result = chosen;
  filter_index = ofn.nFilterIndex;
  return (int)ofn.nFilterIndex;
}
