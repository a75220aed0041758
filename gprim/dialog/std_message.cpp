// The general message dialog, laid out from its lines, field and buttons.
#include "gprim/dialog/std_message.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gprim/area/area.h"
#include "gprim/core/memory.h"
#include "gprim/dialog/dialog.h"
#include "gprim/misc/strings.h"
#include "platform/user_window.h"

namespace {
// Builds a dialog from text lines, an optional field and buttons, runs it and turns its end value
// into a button index. std_message goes through std_message_input, which saves the focus and
// memory level around run and restores them afterwards. run places the lines first, then the
// field, then the buttons, because each step is positioned against the controls before it.
// Centring uses the middle of label and body together, the label lying left of x: x 50, label 20
// and width 60 give 70.
int centre(const Ctrl* c) { return c->x - c->label + (c->label + c->width) / 2; }

// Moves the controls by dx.
void shift(const std::vector<Ctrl*>& controls, int dx) {
  for (Ctrl* c : controls) c->x += dx;
}

// Gives at least one line, which run needs for lines[0] and lines.back(): null text yields one
// empty line, and "a\n" yields "a" and an empty line.
std::vector<std::string> split_lines(const char* text) {
  std::vector<std::string> lines;
  std::string t = text ? text : "";
  size_t start = 0;
  for (;;) {
    size_t nl = t.find('\n', start);
    lines.push_back(t.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

void place_buttons(std::vector<Ctrl*>& buttons, Ctrl* first_line, Ctrl* last, int flags) {
  if (buttons.empty()) return;
  Ctrl* first = buttons[0];
  int n = (int)buttons.size();
  switch (flags & 3) {
    case MSG_BUTTONS_RIGHT: dlg_button_column(first, n); break;
    case MSG_BUTTONS_ROW:
      dlg_below_all(first);
      dlg_row(first, n);
      break;
    case MSG_BUTTONS_BELOW: {
      dlg_below_all(first);
      dlg_column(first, n, 1);
      int dx = centre(last) - centre(first);
      // Buttons only move right: with centres at 100 and 40 they shift by 60, while a column
      // already wider than the last control stays where it is.
      if (dx > 0) shift(buttons, dx);
      break;
    }
    default:
      dlg_right_of(first, first_line, 0);
      dlg_column(first, n, 1);
      break;
  }
}

int run(const char* title, const char* text, const char* field_label, const char* initial,
        int chars, char** result, const char* const* buttons, int count, int default_index,
        int cancel_index, int flags) {
  // Declared outside the try block so that the dialog is freed on the NoMemory path too.
  Dlog* d = nullptr;
  int ended = 0;
  try {
    d = dlog_create(title, title != nullptr, nullptr);
    std::vector<Ctrl*> lines;
    // Buttons end the dialog with their index plus 2 and the field has 1, so the lines start well
    // above both.
    int value = 201;
    for (const std::string& line : split_lines(text))
      lines.push_back(clabel_add(d, value++, line.c_str(), 0));
    dlg_column(lines[0], (int)lines.size(), !(flags & MSG_CENTRE_LINES));
    if (flags & MSG_CENTRE_LINES) {
      Ctrl* widest = *std::max_element(lines.begin(), lines.end(),
                                       [](Ctrl* a, Ctrl* b) { return a->width < b->width; });
      for (Ctrl* l : lines) l->x += centre(widest) - centre(l);
    }
    Ctrl* last = lines.back();
    CText* field = nullptr;
    if (chars > 0 && result) {
      field = ctext_add(d, 1, field_label, chars, initial, nullptr);
      dlg_below(field, last, 0);
      field->x = 0;
      if (flags & MSG_CENTRE_FIELD) {
        // Whichever is centred further left moves right: a field at 120 and a first line at 80
        // shift all lines by 40; the reverse shifts the field by 40.
        int dx = centre(field) - centre(lines[0]);
        if (dx > 0) shift(lines, dx);
        else field->x -= dx;
      }
      // Buttons placed below are now centred on the field instead of the last line.
      last = field;
      ctrl_focus(field);
    }
    std::vector<Ctrl*> pushed;
    for (int i = 0; i < count; ++i) {
      int f = (i == default_index ? CF_DEFAULT : 0) | (i == cancel_index ? CF_CANCEL : 0);
      pushed.push_back(cbutton_add(d, i + 2, buttons[i], f, cbutton_end_with_value));
    }
    place_buttons(pushed, lines[0], last, flags);
    ended = dlog_run(d);
    // The text is copied before o_free releases the dialog. A failed copy raises NoMemory, which
    // turns the answer into -2.
    if (field && ended == default_index + 2) {
      *result = strdup(ctext_get(field));
      if (!*result) raise_no_memory();
    }
  } catch (const NoMemory&) {
    ended = 0;
  }
  if (d) o_free(d);
  return ended - 2;
}
}  // namespace

int std_message_input(const char* title, const char* text, const char* field_label,
                      const char* initial, int chars, char** result, const char* const* buttons,
                      int count, int default_index, int cancel_index, int flags) {
  if (result) *result = nullptr;
  Area* held = focus_save();
  int level = mem_set_level(1);  // the reserve may be spent while the dialog shows
  int r = run(title, text, field_label, initial, chars, result, buttons, count, default_index,
              cancel_index, flags);
  // A negative answer names no button, so no copy may be handed out with it.
  if (r < 0 && result && *result) {
    mem_free(*result);
    *result = nullptr;
  }
  mem_set_level(level);
  focus_restore(held);
  a_flush_damage();
  return r;
}

int std_message(const char* title, const char* text, const char* const* buttons, int count,
                int default_index, int cancel_index, int flags) {
  return std_message_input(title, text, nullptr, nullptr, 0, nullptr, buttons, count, default_index,
                           cancel_index, flags);
}
