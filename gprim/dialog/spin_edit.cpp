// Clipboard commands on a spin field: they work on its edit child, and a
// paste goes in only when the field then still holds a valid value.
#include "gprim/dialog/spin_edit.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gprim/clip/clip.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "platform/ctl_types.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_window.h"

namespace {
// Runs clipboard and selection commands on the edit child of a spin field. Each command first
// finds the edit through edit_of, then reads or changes it by window messages. Paste builds the
// text that would result and checks it with the field's own parser and range before touching the
// edit; the menu state uses the same check.
constexpr const char* MODULE = "cspin_ed";

// Callers use the handle unchecked, so a field without a live window or edit child ends in an
// internal error here.
HWND edit_of(CSpin* ctrl) {
  HWND spin = ctrl_hwnd(ctrl);
  if (!spin || !IsWindow(spin)) internal_error("", MODULE, 29);
  HWND edit = GetDlgItem(spin, SPIN_EDIT_ID);
  if (!edit || !IsWindow(edit)) internal_error("", MODULE, 31);
  return edit;
}

std::string text_of(HWND edit) {
  int n = GetWindowTextLengthA(edit);
  // One extra byte takes the terminator that GetWindowTextA writes; the resize drops it again.
  std::string s((size_t)n + 1, '\0');
  GetWindowTextA(edit, s.data(), n + 1);
  s.resize((size_t)n);
  return s;
}

void selection(HWND edit, int* from, int* to) {
  LRESULT r = SendMessageA(edit, EM_GETSEL, 0, 0);
  *from = LOWORD(r);
  *to = HIWORD(r);
}

bool writable(CSpin* ctrl) { return !(ctrl->style & SPS_READONLY); }
bool focused(CSpin* ctrl) { return is_focus(ctrl); }

// The clipboard's text, or false when it holds none.
bool clipboard_text(std::string* out) {
  char* text = clip_get_text();
  if (!text) return false;
  *out = text;
  mem_free(text);
  return true;
}

// The text after the selection is replaced by the clipboard's; false when
// the paste cannot go in.
bool pasted_text(CSpin* ctrl, HWND edit, std::string* out) {
  std::string clip;
  if (!clipboard_text(&clip) || (int)clip.size() > SPIN_PASTE_MAX) return false;
  std::string text = text_of(edit);
  int from, to;
  selection(edit, &from, &to);
  if (from > (int)text.size()) from = (int)text.size();
  if (to < from) to = from;
  // With "125", the middle digit selected and "7" on the clipboard, the candidate is "175". An
  // empty selection inserts at the caret.
  text.replace((size_t)from, (size_t)(std::min<int>(to, (int)text.size()) - from), clip);
  // Past the field's limit the edit would cut it to another number.
  LRESULT limit = SendMessageA(edit, EM_GETLIMITTEXT, 0, 0);
  if ((int)text.size() >= SPIN_TEXT_MAX || (limit > 0 && (LRESULT)text.size() > limit))
    return false;
  int v;
  // A blank result counts as the minimum and so passes.
  if (!spin_text_value(text.c_str(), ctrl->decimals, spin_decimal_separator(), ctrl->minimum, &v))
    return false;
  if (v < ctrl->minimum || v > ctrl->maximum) return false;
  *out = text;
  return true;
}
}  // namespace

int cspin_ed_has_selection(CSpin* ctrl) {
  int from, to;
  selection(edit_of(ctrl), &from, &to);
  return to > from;
}

void cspin_ed_replace(CSpin* ctrl, const char* text) {
  // Nothing is checked here: the text goes to the edit as given, and null deletes the selection.
  SendMessageA(edit_of(ctrl), EM_REPLACESEL, 0, (LPARAM)(text ? text : ""));
}

char* cspin_ed_text(CSpin* ctrl) {
  std::string t = text_of(edit_of(ctrl));
  auto* copy = static_cast<char*>(mem_alloc((unsigned)t.size() + 1, "cspin_ed"));
  if (copy) std::memcpy(copy, t.c_str(), t.size() + 1);
  return copy;
}

void cspin_ed_select_all(CSpin* ctrl) {
  HWND edit = edit_of(ctrl);
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

void cspin_ed_copy(CSpin* ctrl) {
  HWND edit = edit_of(ctrl);
  int from, to;
  selection(edit, &from, &to);
  std::string t = text_of(edit);
  if (to > (int)t.size()) to = (int)t.size();
  if (to <= from) return;
  std::string s = t.substr((size_t)from, (size_t)(to - from));
  // Blanks at both ends are dropped because a read-only field pads its text with them, and a
  // select-all takes them along. A selection of blanks alone puts an empty text on the clipboard.
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  if (!clip_put_text(s.c_str())) MessageBeep(0);
}

void cspin_ed_cut(CSpin* ctrl) {
  HWND edit = edit_of(ctrl);
  if (!focused(ctrl)) return;
  // The copy must come first, since the replacement removes the selected text.
  cspin_ed_copy(ctrl);
  SendMessageA(edit, EM_REPLACESEL, 0, (LPARAM) "");
}

void cspin_ed_clear(CSpin* ctrl) { SendMessageA(edit_of(ctrl), EM_REPLACESEL, 0, (LPARAM) ""); }

int cspin_ed_paste(CSpin* ctrl) {
  HWND edit = edit_of(ctrl);
  std::string text;
  if (!focused(ctrl) || !writable(ctrl) || !pasted_text(ctrl, edit, &text)) {
    MessageBeep(0);
    return 0;
  }
  std::string clip;
  clipboard_text(&clip);
  // Just the clipboard text replaces the selection; the full candidate in text served the check.
  // The zero wParam makes the change one the edit cannot undo, so refusing has to happen before
  // it.
  SendMessageA(edit, EM_REPLACESEL, 0, (LPARAM)clip.c_str());
  return 1;
}

int cspin_ed_enabled(CSpin* ctrl, SpinEditCommand command) {
  HWND edit = edit_of(ctrl);
  std::string text;
  switch (command) {
    case SPIN_ED_CUT:
    case SPIN_ED_CLEAR: return cspin_ed_has_selection(ctrl) && writable(ctrl);
    case SPIN_ED_COPY: return cspin_ed_has_selection(ctrl);
    case SPIN_ED_SELECT_ALL: return 1;
    // The same three tests as in cspin_ed_paste, without the beep.
    case SPIN_ED_PASTE: return focused(ctrl) && writable(ctrl) && pasted_text(ctrl, edit, &text);
  }
  return 0;
}
