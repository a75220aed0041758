// The Open and Save As dialogs: one dialog of the layer's own, its state
// (directory shown, filter chosen) and the checks a chosen name must pass
// before the dialog ends.
#include "platform/comdlg_file.h"
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <system_error>
#include "platform/comdlg_file_names.h"
#include "platform/user_dialog_builder.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_msgbox.h"
#include "platform/user_window.h"

namespace fs = std::filesystem;

namespace {

// Both dialogs run through file_dialog, which checks the caller's structure, clears the last error
// and builds one FileDialog on the stack. The name then comes either from the answer hook or from
// a modal dialog whose messages go to handle. Both ways lead through take, which changes the
// directory or pattern shown or sets chosen, and then to store, which copies chosen into the
// caller's structure. store relies on take having set chosen. A refused name leaves a shown dialog
// open but ends an answered call with FALSE.
constexpr DWORD kDialogStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;

bool is_dir(const std::string& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// State of one call. dlg stays null when the answer hook supplies the name, so the methods on that
// path must work without a window: fill returns at once and box_owner falls back to the caller's
// window.
struct FileDialog {
  OPENFILENAMEA* ofn = nullptr;
  bool save = false;
  std::vector<FileFilter> filters;
  size_t filter = 0;  // index into filters
  std::string dir;  // the directory shown
  // Kept when the directory changes, and cleared when a filter is picked in the combo box.
  std::string pattern;  // a typed pattern in place of the filter's; "" none
  std::string chosen;  // the path that passed the checks
  HWND dlg = nullptr;

  const char* title() const {
    if (ofn->lpstrTitle && *ofn->lpstrTitle) return ofn->lpstrTitle;
    return save ? "Save As" : "Open";
  }
  std::string patterns() const {
    // A typed pattern wins over the filter. Without filters the index 0 is out of range, and the
    // empty result then matches every name.
    if (!pattern.empty()) return pattern;
    return filter < filters.size() ? filters[filter].patterns : std::string();
  }
  HWND box_owner() const { return dlg ? dlg : ofn->hwndOwner; }
  void complain(const std::string& text) const {
    MessageBoxA(box_owner(), text.c_str(), title(), MB_OK | MB_ICONEXCLAMATION);
  }

  void fill() const {
    if (!dlg) return;
    DirListing l = comdlg_list_dir(dir, patterns());
    HWND files = GetDlgItem(dlg, lst1), dirs = GetDlgItem(dlg, lst2);
    SendMessageA(files, LB_RESETCONTENT, 0, 0);
    for (const std::string& f : l.files) SendMessageA(files, LB_ADDSTRING, 0, (LPARAM)f.c_str());
    SendMessageA(dirs, LB_RESETCONTENT, 0, 0);
    for (const std::string& d : l.dirs) SendMessageA(dirs, LB_ADDSTRING, 0, (LPARAM)d.c_str());
    // A long path shows its end, which says where one is.
    std::string shown = dir;
    // "/home/user/projects/circuits" has 28 characters and is shown as ".../circuits"; a path of
    // exactly 24 is shown whole.
    if (shown.size() > 24) shown = ".../" + fs::path(dir).filename().string();
    SetDlgItemTextA(dlg, stc1, shown.c_str());
  }
  // dir must be set before fill reads it. Emptying the name field also lets Enter in the folder
  // list open the next folder (see ok_pressed).
  void enter_dir(const std::string& path) {
    dir = path;
    if (dlg) SetDlgItemTextA(dlg, edt1, "");
    fill();
  }

  // A typed name: a pattern or a directory changes what is shown; a file
  // name that passes the checks is chosen (true).
  bool take(std::string typed) {
    // With nothing but spaces, find_first_not_of gives npos and the erase empties the string,
    // which is then refused without a message.
    typed.erase(0, typed.find_first_not_of(' '));
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    if (typed.empty()) return false;
    if (comdlg_is_pattern(typed)) {
      size_t slash = typed.rfind('/');
      std::string where =
          slash == std::string::npos ? dir : comdlg_resolve(dir, typed.substr(0, slash + 1));
      if (!is_dir(where)) {
        complain(typed + "\nPath does not exist.\nCheck the path and try again.");
        return false;
      }
      // Set only once the directory is known to exist, so a refusal leaves the list as it was, and
      // before enter_dir, whose fill uses it.
      pattern = typed.substr(slash == std::string::npos ? 0 : slash + 1);
      enter_dir(where);
      return false;
    }
    std::string path = comdlg_resolve(dir, typed);
    // Tested before the default extension is added; otherwise typing "sub" with the extension
    // "ca4" would look for "sub.ca4" instead of opening the folder.
    if (is_dir(path)) {
      enter_dir(path);
      return false;
    }
    // From here on the checks see the name with its extension, which is the one the caller will
    // get.
    path = comdlg_add_extension(path, ofn->lpstrDefExt);
    std::string name = fs::path(path).filename().string();
    std::error_code ec;
    if ((ofn->Flags & OFN_PATHMUSTEXIST) && !is_dir(fs::path(path).parent_path().string())) {
      complain(path + "\nPath does not exist.\nCheck the path and try again.");
      return false;
    }
    // The error code keeps this from throwing; a path that cannot be examined counts as not
    // existing.
    bool exists = fs::exists(path, ec);
    if (!save && (ofn->Flags & OFN_FILEMUSTEXIST) && !exists) {
      complain(name + "\nFile not found.\nCheck the file name and try again.");
      return false;
    }
    if ((ofn->Flags & OFN_NOREADONLYRETURN) && exists && access(path.c_str(), W_OK) != 0) {
      complain(name + "\nThis file cannot be written.\nChoose another name.");
      return false;
    }
    // Asked last, so the user confirms only a name that has passed the other checks. Any answer
    // but Yes refuses the name.
    if (save && (ofn->Flags & OFN_OVERWRITEPROMPT) && exists &&
        MessageBoxA(box_owner(), (name + " already exists.\nDo you want to replace it?").c_str(),
                    title(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return false;
    chosen = path;
    return true;
  }

  // The chosen path into the caller's structure; false when it does not fit.
  bool store() const {
    // One byte more is needed for the terminating NUL, and 0xFFFF is the limit because the offsets
    // returned below are 16-bit.
    if (chosen.size() + 1 > ofn->nMaxFile || chosen.size() > 0xFFFF) {
      if (ofn->nMaxFile >= 2) {
        // The caller learns the size needed from the first two bytes of its buffer: a path of 300
        // characters stores 301. Sizes above 0xFFFF are capped.
        WORD need = (WORD)std::min<size_t>(chosen.size() + 1, 0xFFFF);
        memcpy(ofn->lpstrFile, &need, sizeof need);
      }
      comdlg_set_error(FNERR_BUFFERTOOSMALL);
      return false;
    }
    size_t name = 0, ext = 0;
    comdlg_name_offsets(chosen, &name, &ext);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
      std::string title = chosen.substr(name);
      // Checked before lpstrFile is written, so a title that does not fit leaves the initial name
      // in place.
      if (title.size() + 1 > ofn->nMaxFileTitle) {
        comdlg_set_error(FNERR_BUFFERTOOSMALL);
        return false;
      }
      memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
    }
    memcpy(ofn->lpstrFile, chosen.c_str(), chosen.size() + 1);
    ofn->nFileOffset = (WORD)name;
    ofn->nFileExtension = (WORD)ext;
    // Back to the caller's 1-based count; without filters the caller's value is left alone.
    if (!filters.empty()) ofn->nFilterIndex = (DWORD)filter + 1;
    return true;
  }

  void ok_pressed() {
    char text[1024] = "";
    GetDlgItemTextA(dlg, edt1, text, sizeof text);
    HWND dirs = GetDlgItem(dlg, lst2);
    // Enter in the folder list arrives as OK. With no name typed it opens the selected folder
    // instead of being ignored by take.
    if (!*text && GetFocus() == dirs) {
      open_selected_dir();
      return;
    }
    if (take(text)) EndDialog(dlg, IDOK);
  }
  void open_selected_dir() {
    HWND dirs = GetDlgItem(dlg, lst2);
    LRESULT i = SendMessageA(dirs, LB_GETCURSEL, 0, 0);
    if (i < 0) return;
    char name[512] = "";
    // LB_GETTEXT takes no buffer size, so the length is checked first: 511 characters and the NUL
    // just fit, longer names are ignored.
    if (SendMessageA(dirs, LB_GETTEXTLEN, (WPARAM)i, 0) >= (LRESULT)sizeof name) return;
    SendMessageA(dirs, LB_GETTEXT, (WPARAM)i, (LPARAM)name);
    enter_dir(comdlg_resolve(dir, name));
  }
  void file_selected() {
    HWND files = GetDlgItem(dlg, lst1);
    LRESULT i = SendMessageA(files, LB_GETCURSEL, 0, 0);
    char name[512] = "";
    if (i < 0 || SendMessageA(files, LB_GETTEXTLEN, (WPARAM)i, 0) >= (LRESULT)sizeof name) return;
    SendMessageA(files, LB_GETTEXT, (WPARAM)i, (LPARAM)name);
    SetDlgItemTextA(dlg, edt1, name);
  }

  INT_PTR handle(HWND h, UINT msg, WPARAM wp, LPARAM) {
    switch (msg) {
      case WM_INITDIALOG: {
        // Must come before fill, which does nothing while dlg is null.
        dlg = h;
        HWND combo = GetDlgItem(h, cmb1);
        for (const FileFilter& f : filters)
          SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)f.label.c_str());
        SendMessageA(combo, CB_SETCURSEL, filter, 0);
        SetDlgItemTextA(h, edt1, ofn->lpstrFile);
        fill();
        return TRUE;
      }
      case WM_COMMAND: {
        WORD id = LOWORD(wp), code = HIWORD(wp);
        if (id == IDOK) ok_pressed();
        else if (id == lst1 && code == LBN_SELCHANGE) file_selected();
        else if (id == lst1 && code == LBN_DBLCLK) {
          // Puts the name in the edit field first, since ok_pressed reads it from there.
          file_selected();
          ok_pressed();
        } else if (id == lst2 && code == LBN_DBLCLK) open_selected_dir();
        else if (id == cmb1 && code == CBN_SELCHANGE) {
          LRESULT i = SendDlgItemMessageA(h, cmb1, CB_GETCURSEL, 0, 0);
          if (i >= 0 && (size_t)i < filters.size()) filter = (size_t)i;
          // Otherwise patterns() would go on preferring the typed pattern and the new filter would
          // have no effect.
          pattern.clear();
          fill();
        } else return FALSE;
        return TRUE;
      }
      default: return FALSE;
    }
  }
};

// SS_NOPREFIX on stc1 keeps an '&' in a directory name from being taken as a shortcut mark. The
// combo box's height of 60 includes its dropped list.
std::vector<uint8_t> file_template(const char* title, bool help) {
  DialogTemplateBuilder t(kDialogStyle, title, 268, 134);
  t.add(DLG_STATIC, SS_LEFT, 6, 6, 124, 9, stc3, "File &name:")
      .add(DLG_EDIT, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 6, 16, 124, 12, edt1)
      .add(DLG_LISTBOX, WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 6, 32, 124, 68, lst1)
      .add(DLG_STATIC, SS_LEFT, 138, 6, 70, 9, stc4, "&Folders:")
      .add(DLG_STATIC, SS_LEFT | SS_NOPREFIX, 138, 18, 70, 9, stc1)
      .add(DLG_LISTBOX, WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 138, 32, 70, 68, lst2)
      .add(DLG_STATIC, SS_LEFT, 6, 104, 124, 9, stc2, "Files of &type:")
      .add(DLG_COMBOBOX, WS_TABSTOP | CBS_DROPDOWNLIST, 6, 114, 124, 60, cmb1)
      .add(DLG_BUTTON, WS_TABSTOP | BS_DEFPUSHBUTTON, 214, 6, 48, 14, IDOK, "OK")
      .add(DLG_BUTTON, WS_TABSTOP | BS_PUSHBUTTON, 214, 24, 48, 14, IDCANCEL, "Cancel");
  if (help) t.add(DLG_BUTTON, WS_TABSTOP | BS_PUSHBUTTON, 214, 42, 48, 14, pshHelp, "&Help");
  return t.bytes();
}

// A relative initial directory is resolved against the current one. If the current directory
// cannot be read either, the dialog starts at the root.
std::string start_dir(const OPENFILENAMEA* ofn) {
  std::error_code ec;
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir && is_dir(ofn->lpstrInitialDir))
    return comdlg_resolve(fs::current_path(ec).string(), ofn->lpstrInitialDir);
  std::string cwd = fs::current_path(ec).string();
  return cwd.empty() ? std::string("/") : cwd;
}

BOOL file_dialog(OPENFILENAMEA* ofn, bool save) {
  if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEA)) {
    comdlg_set_error(CDERR_STRUCTSIZE);
    return FALSE;
  }
  // lpstrFile is input as well as output, so it must already hold a terminated string within
  // nMaxFile; an empty one will do.
  if (!ofn->lpstrFile || !ofn->nMaxFile || !memchr(ofn->lpstrFile, 0, ofn->nMaxFile)) {
    comdlg_set_error(CDERR_INITIALIZATION);
    return FALSE;
  }
  comdlg_set_error(0);
  FileDialog fd;
  fd.ofn = ofn;
  fd.save = save;
  fd.filters = comdlg_parse_filter(ofn->lpstrFilter);
  // An index of 0 or past the last filter leaves the first one chosen.
  if (ofn->nFilterIndex >= 1 && ofn->nFilterIndex <= fd.filters.size())
    fd.filter = ofn->nFilterIndex - 1;
  fd.dir = start_dir(ofn);

  ComdlgAnswer a = comdlg_answer(save ? ComdlgKind::Save : ComdlgKind::Open, fd.title());
  if (a.answered) return a.ok && fd.take(a.text) && fd.store();

  ComdlgRun run;
  run.hook = (ofn->Flags & OFN_ENABLEHOOK) ? ofn->lpfnHook : nullptr;
  run.data = (LPARAM)ofn;
  run.owner = ofn->hwndOwner;
  // Holds fd by reference, which works because the dialog is modal and ends before fd goes out of
  // scope.
  run.handle = [&fd](HWND h, UINT m, WPARAM w, LPARAM l) { return fd.handle(h, m, w, l); };
  return comdlg_run(file_template(fd.title(), ofn->Flags & OFN_SHOWHELP), run) && fd.store();
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) { return file_dialog(ofn, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) { return file_dialog(ofn, true); }
