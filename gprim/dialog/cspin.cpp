// CSpin: a spin field as a dialog control, bound to the caller's variable.
#include <cstring>
#include <vector>

#include "gprim/dialog/dialog_font.h"
#include "gprim/dialog/spin.h"
#include "gprim/window/window.h"
#include "platform/ctl_types.h"
#include "platform/user_dialog.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"

namespace {
// Keeps a number in step between a CSpin, its platform window and, if bound, an int of the
// caller's. settle fills the fields at creation and spin_setup sends them to the window; from then
// on spin_command stores valid input, copies it to the bound variable and calls change. For fields
// with a table or format, cspin_format makes the text of a value and cspin_parse_owner finds the
// value of a text by trying the range.
bool owner_formatted(const CSpin* s) { return s->table || s->format; }

int clamp(const CSpin* s, int v) {
  return v < s->minimum ? s->minimum : v > s->maximum ? s->maximum : v;
}

// The value of the open field; 1 when it is valid.
int read_open(HWND control, int* value) {
  // The low word is a signed 16-bit value, so 0xFFFB reads as -5, and a high word of 1 marks it
  // valid. The value is written even when the result is 0, so callers check the result first.
  LRESULT r = SendMessageA(control, SPM_GETVALUE, 0, 0);
  *value = (short)LOWORD(r);
  return HIWORD(r) == 1;
}

void spin_placed(Ctrl* c, RECT* r) { r->left += c->label; }

// The next (or previous) spin field of the same toolkit window, wrapping;
// the window's child list holds its controls in the order they were made,
// cells of a table included.
CSpin* neighbour_spin(CSpin* s, bool previous) {
  Window* w = win_of(s);
  std::vector<CSpin*> spins;
  for (ChildList* c = w ? w->controls : nullptr; c; c = static_cast<ChildList*>(c->next))
    if (c->owner && o_is_a(c->owner, &CSpin_class)) spins.push_back(static_cast<CSpin*>(c->owner));
  for (size_t i = 0; i < spins.size(); ++i) {
    if (spins[i] != s) continue;
    size_t n = spins.size();
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: of 3 fields,
    // the one before index 0 is (0 + 3 - 1) % 3 = 2. A field alone in its window gets null instead
    // of itself.
    CSpin* next = spins[previous ? (i + n - 1) % n : (i + 1) % n];
    return next == s ? nullptr : next;
  }
  return nullptr;
}

void spin_setup(Ctrl* c, HWND, HWND control) {
  auto* s = static_cast<CSpin*>(c);
  // Clamping happens even without a window, and the bound variable is left as it is.
  s->value = clamp(s, s->value);
  s->last_reported = s->value;
  if (!control) return;
  // Both limits travel as 16-bit words, so the range must fit a short. Range, step and decimals go
  // before the value, which is then shown under the new settings.
  SendMessageA(control, SPM_SETRANGE, 0, MAKELPARAM(s->minimum, s->maximum));
  SendMessageA(control, SPM_SETSTEP, (WPARAM)s->step, 0);
  SendMessageA(control, SPM_SETDECIMALS, (WPARAM)s->decimals, 0);
  SendMessageA(control, SPM_SETVALUE, (WPARAM)s->value, 0);
  SendMessageA(control, EM_LIMITTEXT, (WPARAM)s->chars, 0);
}

// Text that is not a valid number, as while typing, leaves the last valid value in place.
void store(CSpin* s, HWND control) {
  int v;
  if (control && read_open(control, &v)) s->value = v;
}

int spin_command(HWND dialog, HWND control, Ctrl* c, int code) {
  auto* s = static_cast<CSpin*>(c);
  switch (code) {
    case SPN_KILLFOCUS: store(s, control); break;
    case SPN_CHANGE:
      store(s, control);
      // A bound field reports only real differences, and the variable is updated before change
      // runs, so the function sees the new number in it. An unbound field reports each SPN_CHANGE.
      if (s->bound && *s->bound != s->value) {
        *s->bound = s->value;
        if (s->change) s->change(c, 0);
      } else if (!s->bound && s->change) {
        s->change(c, 0);
      }
      break;
    case SPN_ENDSPIN:
      // One final report per spin: going from 5 to 9 calls change with 1 once, for 9, and a spin
      // that ends where it began calls nothing.
      if (s->value != s->last_reported) {
        s->last_reported = s->value;
        if (s->change) s->change(c, 1);
      }
      break;
    case SPN_ERRSPACE:
      // A field of a few characters that cannot grow keeps its text.
      MessageBeep(0);
      break;
    case SPN_TAB:
    case SPN_BACKTAB:
      if (dialog) {
        HWND next = GetNextDlgTabItem(dialog, control, code == SPN_BACKTAB);
        Dlog* d = ctrl_dialog(c);
        // A toolkit control is given the focus through focus_set, so the toolkit's own record
        // follows; a window the dialog does not know gets the platform focus directly. Outside a
        // dialog, Tab moves among the spin fields of the window.
        Ctrl* to = next && d ? dlg_find_id(d, GetDlgCtrlID(next)) : nullptr;
        if (to) focus_set(to);
        else if (next) SetFocus(next);
      } else if (CSpin* next = neighbour_spin(s, code == SPN_BACKTAB)) {
        focus_set(next);
      }
      break;
    default: break;
  }
  return 0;
}

void spin_finish(Ctrl* c, HWND control) { store(static_cast<CSpin*>(c), control); }

// The edit child takes the keys of the field.
HWND spin_own_window(Area* obj) {
  HWND spin = ctrl_hwnd(static_cast<Ctrl*>(obj));
  return spin ? GetDlgItem(spin, SPIN_EDIT_ID) : nullptr;
}

void spin_class_init(ClassRec* r) {
  ctrl_class_init(r);
  auto* c = static_cast<CtrlClass*>(r);
  c->window = spin_own_window;
  c->placed = spin_placed;
  c->setup = spin_setup;
  c->command = spin_command;
  c->finish = spin_finish;
}
}  // namespace

CtrlClass CSpin_class = {
    {{{&Ctrl_class, spin_class_init, sizeof(CSpin), "CSpin", nullptr, nullptr, nullptr, nullptr, 0},
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr},
     nullptr,
     nullptr,
     nullptr},
    nullptr,
    nullptr,
    nullptr,
    nullptr};

namespace {
// Both creators fill this by position, so the order of the members must match their initializer
// lists.
struct SpinSettings {
  int chars, initial, decimals, min, max, step, flags;
  void* table;
  SpinFormatFn format;
  SpinChangeFn change;
  int* bound;
};

DWORD spin_style(const SpinSettings& v) {
  DWORD style = WS_BORDER | WS_TABSTOP;
  if (v.flags & SPIN_WRAP) style |= SPS_WRAP;
  if (v.flags & SPIN_READONLY) style |= SPS_READONLY;
  if (v.flags & SPIN_SWAPPED) style |= SPS_SWAPPED;
  // The program supplies these texts, so the user cannot type into the field, whatever the flags
  // say.
  if (v.table || v.format) style |= SPS_OWNER | SPS_READONLY;
  return style;
}

void settle(CSpin* s, const SpinSettings& v, Font* font) {
  s->chars = v.chars;
  s->decimals = v.decimals;
  s->minimum = v.min;
  s->maximum = v.max;
  s->step = v.step;
  s->table = v.table;
  s->format = v.format;
  s->change = v.change;
  s->bound = v.bound;
  s->font = font;
  // A bound variable wins over initial. The value is not clamped until spin_setup.
  s->value = v.bound ? *v.bound : v.initial;
  s->last_reported = s->value;
}
}  // namespace

CSpin* cspin_add(Dlog* dlog, int value, const char* label, int chars, int initial, int decimals,
                 int min, int max, int step, int flags, void* table, SpinFormatFn format,
                 SpinChangeFn change, int* bound) {
  SpinSettings v{chars, initial, decimals, min, max, step, flags, table, format, change, bound};
  auto* s = static_cast<CSpin*>(
      ctrl_add(&CSpin_class, dlog, value, label, CF_LABEL_LEFT, (int)spin_style(v), CT_SPIN));
  DialogMetrics m = dlg_metrics();
  s->gap_left = s->gap_right = m.avg;
  s->gap_above = s->gap_below = 2 * m.leading;
  s->label = (label && *label) ? dlg_label_width(label) + 2 * m.avg : 0;
  // Two extra characters leave room beside the text: 4 chars with an average width of 7 make 42 +
  // 6 + 2 = 50 pixels.
  s->width = (chars + 2) * m.avg + 2 * (m.avg / 2) + 2;
  s->above = m.ascent + m.leading + 1;
  s->below = m.descent + m.leading + 1;
  settle(s, v, m.font);
  return s;
}

CSpin* cspin_create(Area* parent, const Rect* rect, int value, int chars, int initial, int decimals,
                    int min, int max, int step, int flags, void* table, SpinFormatFn format,
                    SpinChangeFn change, int* bound, Font* font) {
  SpinSettings v{chars, initial, decimals, min, max, step, flags, table, format, change, bound};
  Font* f = font ? font : dlg_metrics().font;
  Rect r = *rect;
  // The caller's rectangle is copied, and the copy is widened by one average character.
  r.w += f ? f->ave_width : 0;
  auto* s = static_cast<CSpin*>(ctrl_create(&CSpin_class, parent, &r, value, flags & CF_CELL,
                                            (int)spin_style(v), CT_SPIN, font));
  if (!s) return nullptr;
  settle(s, v, f);
  // The settings are sent at once: the window is open from the start.
  spin_setup(s, nullptr, ctrl_hwnd(s));
  return s;
}

// Sets the field without clamping, without writing the bound variable and without calling change
// itself.
void cspin_set_value(CSpin* ctrl, int value) {
  ctrl->value = value;
  if (HWND h = ctrl_hwnd(ctrl)) SendMessageA(h, SPM_SETVALUE, (WPARAM)value, 0);
}

void cspin_bind(CSpin* ctrl, int* variable) {
  ctrl->bound = variable;
  // A null variable unbinds the field, which keeps its present value.
  if (variable) cspin_set_value(ctrl, *variable);
}

void cspin_update(CSpin* ctrl) {
  if (ctrl->bound) cspin_set_value(ctrl, *ctrl->bound);
}

int cspin_valid(CSpin* ctrl) {
  if (!ctrl) return 0;
  // Such texts are not typed by the user, so they count as valid without asking the window; a
  // closed numeric field is checked against its range instead.
  if (owner_formatted(ctrl)) return 1;
  HWND h = ctrl_hwnd(ctrl);
  if (!h) return ctrl->value >= ctrl->minimum && ctrl->value <= ctrl->maximum;
  int v;
  return read_open(h, &v);
}

const char* cspin_format(Ctrl* ctrl, int value) {
  if (!ctrl || !o_is_a(ctrl, &CSpin_class)) return nullptr;
  auto* s = static_cast<CSpin*>(ctrl);
  // The format function goes before the table and receives it as an argument, so both can be used
  // together.
  if (s->format) return s->format(ctrl, value, s->table);
  // A table has one text per value of the range, counted from 0.
  if (s->table && value >= 0 && value >= s->minimum && value <= s->maximum)
    return static_cast<const char* const*>(s->table)[value];
  return nullptr;
}

LRESULT cspin_parse_owner(Ctrl* ctrl, const char* text) {
  if (!ctrl || !o_is_a(ctrl, &CSpin_class) || !text) return 0;
  auto* s = static_cast<CSpin*>(ctrl);
  // Read-only fields show their text padded with blanks.
  size_t n = std::strlen(text);
  while (n && text[n - 1] == ' ') --n;
  // Tries the values in rising order, so of two equal texts the lower value is found. The result
  // has the layout read_open expects: 5 gives 0x10005, -3 gives 0x1FFFD, and no match gives 0.
  for (int v = s->minimum; v <= s->maximum; ++v) {
    const char* t = cspin_format(ctrl, v);
    if (t && std::strlen(t) == n && std::strncmp(t, text, n) == 0)
      return 0x10000 + (LRESULT)(uint16_t)v;
    // Leaving before the increment keeps v from overflowing when the maximum is the largest int.
    if (v == s->maximum) break;
  }
  return 0;
}
