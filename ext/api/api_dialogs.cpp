// The small dialogs extensions ask the user through: a list to choose
// from, a number of inputs, and the file dialogs.
#include <algorithm>
#include <cstdio>
#include <strings.h>

#include <cstring>
#include <string>

#include "app/circuit/app_services.h"
#include "ext/host/ext_message.h"
#include "ext/include/vyrext.h"
#include "gprim/core/messages.h"
#include "gprim/core/no_memory.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/spin.h"
#include "gprim/files/filespec.h"
#include "messages/wvyr_msg.h"
#include "platform/comdlg_file.h"
#include "platform/user_focus.h"
#include "platform/user_window.h"

namespace {

// The ids of the controls. The callers compare the result of dlog_run with FIRST, so the three
// must stay distinct.
constexpr int LIST = 10, FIRST = 1, SECOND = 2;

// The selection callback of the list being shown (one at a time; a nested
// list keeps the outer one's).
VyrListSelectFn g_select = nullptr;

int list_notify(Ctrl* ctrl, int kind) {
  // Only notifications of kind 0 reach the extension's callback, with the index now selected.
  if (kind == 0 && g_select) g_select(static_cast<CList*>(ctrl)->selection);
  return 0;
}

// Runs a dialog under the no-memory handler, keeping the focus: its result,
// or cancel_value when it could not be made.
template <typename Build>
int run_dialog(const char* title, int cancel_value, Build build) {
  // Taken before the dialog exists, because the dialog moves the focus. The window may be gone by
  // the end, hence the IsWindow test before giving it back.
  HWND focus = GetFocus();
  Dlog* d = nullptr;
  int result = cancel_value;
  try {
    d = dlog_create(title ? title : "", 1, nullptr);
    result = build(d);
  } catch (const NoMemory&) {
    result = cancel_value;
  }
  if (d) o_free(d);
  if (focus && IsWindow(focus)) SetFocus(focus);
  return result;
}

// A filter given as "label|pattern|..." becomes the NUL-separated form;
// one already in that form (ending in two NULs) is copied as it is.
std::string filter_of(const char* filter) {
  // One explicit NUL and the string's own terminator make up the two NULs that end an empty filter
  // list.
  if (!filter) return std::string("\0", 1);
  std::string f;
  if (strchr(filter, '|')) {
    // "Text|*.txt" becomes Text, NUL, *.txt, and the two NULs added below close the list.
    for (const char* p = filter; *p; ++p) f.push_back(*p == '|' ? '\0' : *p);
  } else {
    // Steps from string to string until an empty one. A filter without a bar must therefore really
    // end in two NULs, or the loop reads past its end.
    for (const char* p = filter; *p; p += strlen(p) + 1) f.append(p, strlen(p) + 1);
  }
  f.push_back('\0');
  f.push_back('\0');
  return f;
}

// ofn points into the other members, so once prepared a FileAsk must stay where it is: a copy
// would still point at the buffers of the first.
struct FileAsk {
  char file[FS_PATH_SIZE] = "";
  char dir[FS_PATH_SIZE] = "";
  std::string filter;
  OPENFILENAMEA ofn{};
};

void prepare(FileAsk* a, const char* title, const char* path, const char* name, const char* filter,
             const char* ext) {
  char file[FS_PATH_SIZE];
  // Only the directory of path is used; the file part is dropped, and the name offered comes from
  // the name argument.
  if (path && path[0]) fs_split_path(path, a->dir, file);
  snprintf(a->file, sizeof a->file, "%s", name ? name : "");
  a->filter = filter_of(filter);
  a->ofn.lStructSize = sizeof a->ofn;
  a->ofn.hwndOwner = GetFocus();
  a->ofn.lpstrFilter = a->filter.data();
  a->ofn.nFilterIndex = 1;
  // The same buffer offers the initial name and receives the chosen path.
  a->ofn.lpstrFile = a->file;
  a->ofn.nMaxFile = sizeof a->file;
  a->ofn.lpstrInitialDir = a->dir[0] ? a->dir : nullptr;
  a->ofn.lpstrTitle = title;
  a->ofn.lpstrDefExt = ext && ext[0] ? ext : nullptr;
}

// A non-null out must have room for FS_PATH_SIZE bytes, as that is the limit snprintf is given.
void copy_out(char* out, const char* text) {
  if (out) snprintf(out, FS_PATH_SIZE, "%s", text);
}

}  // namespace

extern "C" {

VYR_EXPORT int32_t VyrListBoxSelectExt(const char* title, const char* prompt, const char* first,
                                       const char* second, void** items, int32_t initial,
                                       VyrItemTextFn item_text, int32_t max_width, int32_t rows,
                                       VyrListSelectFn select) {
  int width = 0;
  // items ends with a null pointer. Without item_text the items are themselves taken as C strings.
  for (int i = 0; items && items[i]; ++i) {
    const char* t = item_text ? item_text(items[i]) : static_cast<const char*>(items[i]);
    width = std::max(width, int(t ? strlen(t) : 0));
  }
  // A longest text of 120 with max_width 80 gives 80. An empty list gives 0, which is raised to 1
  // when the list is made.
  width = std::min(width, int(max_width));
  // The callback may itself open a list, so the outer callback is put back at the end. run_dialog
  // swallows NoMemory, so running out of memory does not skip that.
  const VyrListSelectFn outer = g_select;
  g_select = select;
  // -1 tells the extension that no item is selected, both before the list appears and after it has
  // closed.
  if (select) select(-1);
  int chosen = -1;
  run_dialog(title, -1, [&](Dlog* d) {
    CList* list = clist_add(d, LIST, prompt ? prompt : "", width > 0 ? width : 1,
                            rows > 0 ? rows : 1, initial, items, item_text, list_notify);
    Ctrl* buttons;
    if (second) {
      buttons =
          cbutton_add(d, FIRST, first ? first : tk_msg(1), CF_DEFAULT, cbutton_end_with_value);
      cbutton_add(d, SECOND, second, CF_CANCEL, cbutton_end_with_value);
      dlg_button_column(buttons, 2);
    } else {
      // With a single button, that button is both the default and the cancel button.
      buttons = cbutton_add(d, FIRST, first ? first : tk_msg(3), CF_DEFAULT | CF_CANCEL,
                            cbutton_end_with_value);
      dlg_button_column(buttons, 1);
    }
    ctrl_focus(list);
    // Read inside the builder because run_dialog frees the list afterwards. chosen is set by
    // reference, so the result of run_dialog is not needed, and it stays -1 unless the first
    // button ended the dialog.
    if (dlog_run(d) == FIRST) chosen = list->selection;
    return chosen;
  });
  if (select) select(-1);
  g_select = outer;
  return chosen;
}

VYR_EXPORT int32_t VyrListBoxSelect(const char* title, const char* button, void** items,
                                    int32_t initial, VyrItemTextFn item_text) {
  return VyrListBoxSelectExt(title, nullptr, button, tk_msg(0), items, initial, item_text, 80, 6,
                             nullptr);
}

VYR_EXPORT void NumInputsDlg(int32_t* value, int32_t min, int32_t max) {
  if (!value) return;
  const char* title =
      app_services.program_message ? app_services.program_message(MSG_NUM_INPUTS_TITLE) : "";
  // The spin control writes into this copy, so *value stays untouched when the user cancels.
  int chosen = *value;
  const int ok = run_dialog(title, 0, [&](Dlog* d) {
    CSpin* spin =
        cspin_add(d, LIST, "", 5, *value, 0, min, max, 1, 0, nullptr, nullptr, nullptr, &chosen);
    Ctrl* buttons = cbutton_add(d, FIRST, tk_msg(3), CF_DEFAULT, cbutton_end_with_value);
    cbutton_add(d, SECOND, tk_msg(0), CF_CANCEL, cbutton_end_with_value);
    dlg_button_column(buttons, 2);
    ctrl_focus(spin);
    return dlog_run(d) == FIRST ? 1 : 0;
  });
  // Limits the number again on the way out: with min 2 and max 8, a 12 becomes 8. min must not
  // exceed max, as std::clamp requires.
  if (ok) *value = std::clamp(chosen, int(min), int(max));
}

VYR_EXPORT void VyrFileLoad(char* out, const char* title, const char*, const char* path,
                            const char*, const char* filter, const char* ext) {
  if (!out) return;
  FileAsk a;
  prepare(&a, title, path, "", filter, ext);
  // A cancelled dialog gives an empty text, the only sign of it a caller gets.
  copy_out(out, GetOpenFileNameA(&a.ofn) ? a.file : "");
}

VYR_EXPORT void VyrFileSave(char* out, const char* title, const char*, const char* path,
                            const char*, const char* name, const char* filter, const char* ext) {
  if (!out) return;
  FileAsk a;
  prepare(&a, title, path, name, filter, ext);
  if (!GetSaveFileNameA(&a.ofn)) {
    copy_out(out, "");
    return;
  }
  std::string chosen = a.file;
  if (ext && ext[0]) {
    const size_t slash = chosen.rfind('/');
    const size_t dot = chosen.rfind('.');
    // A dot counts only after the last slash: "/a.b/net" has no extension, although its directory
    // contains a dot.
    const bool has = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    // Case does not matter, so "x.CKT" passes for "ckt". Another extension is kept and the wanted
    // one added: "x.txt" becomes "x.txt.ckt".
    if (!has || strcasecmp(chosen.c_str() + dot + 1, ext) != 0) {
      // Long file names: the extension is added, and the user told.
      chosen += std::string(".") + ext;
      const char* fmt = app_services.program_message
                            ? app_services.program_message(MSG_EXTENSION_CHANGED)
                            : nullptr;
      char text[388];
      // The message serves as a format, so it is first checked to take just one string; otherwise
      // the bare file name is shown.
      if (fmt && m_format_ok(fmt, "s")) snprintf(text, sizeof text, fmt, chosen.c_str());
      else snprintf(text, sizeof text, "%s", chosen.c_str());
      ext_info_box(text);
    }
  }
  // The added extension can make the path too long. It is then given up as if cancelled, since a
  // cut path would name a different file.
  copy_out(out, chosen.size() < FS_PATH_SIZE ? chosen.c_str() : "");
}

VYR_EXPORT int32_t VyrFileSaveI(char* out, const char* title, const char*, const char* path,
                                const char*, const char* name, const char* filter,
                                int32_t type_index) {
  FileAsk a;
  prepare(&a, title, path, name, filter, nullptr);
  // Filter indices count from 1, so zero and negative values select the first filter.
  a.ofn.nFilterIndex = DWORD(type_index > 0 ? type_index : 1);
  if (!GetSaveFileNameA(&a.ofn)) {
    copy_out(out, "");
    return -1;
  }
  copy_out(out, a.file);
  // Returns the filter the user ended on, from which the caller can tell the file type. No
  // extension is passed or added here.
  return int32_t(a.ofn.nFilterIndex);
}

}  // extern "C"
