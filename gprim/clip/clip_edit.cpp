// The Edit menu's commands handed to the kind of text control that has
// them: text panes through the toolkit services, spin fields and text
// fields here.
#include "gprim/clip/clip.h"

#include "gprim/core/toolkit_services.h"
#include "gprim/dialog/ctext_edit.h"
#include "gprim/dialog/spin.h"
#include "gprim/dialog/spin_edit.h"
#include "gprim/menu/menu.h"

namespace {
// Routes an edit command to the kind of control that can carry it out, trying spin fields, then
// text fields, then the text pane service. Menu state and the text test follow the same order but
// ask instead of act: adding this constant to a command turns it into a question for the pane
// service. The commands run from 0 to 4, so the sum keeps both parts apart, as in 0x12 for
// CLIP_PASTE.
constexpr int TEXT_EDIT_ASK = 0x10;

// The text pane's answer, -1 when the area is none.
int pane(Area* control, int command) {
  // The -1 has to differ from 0, which is a real answer meaning the command is disabled.
  if (!control || !tk_services.text_edit_command) return -1;
  return tk_services.text_edit_command(control, command);
}

// Accepts null and answers null for it, so callers can try one type after another without a check
// of their own.
CSpin* as_spin(Object* o) {
  return o && o_is_a(o, &CSpin_class) ? static_cast<CSpin*>(o) : nullptr;
}
CText* as_text(Object* o) {
  return o && o_is_a(o, &CText_class) ? static_cast<CText*>(o) : nullptr;
}

void run(Area* control, int command) {
  if (!control) return;
  if (CSpin* s = as_spin(control)) {
    switch (command) {
      case CLIP_CUT: cspin_ed_cut(s); break;
      case CLIP_COPY: cspin_ed_copy(s); break;
      case CLIP_PASTE: cspin_ed_paste(s); break;
      case CLIP_CLEAR: cspin_ed_clear(s); break;
      case CLIP_SELECT_ALL: cspin_ed_select_all(s); break;
      default: break;
    }
    // A spin field ends here even for an unknown command; it is never passed on to the pane
    // service.
    return;
  }
  if (CText* t = as_text(control)) {
    switch (command) {
      case CLIP_CUT: ctext_cut(t); break;
      case CLIP_COPY: ctext_copy(t); break;
      case CLIP_PASTE: ctext_paste(t); break;
      case CLIP_CLEAR: ctext_clear(t); break;
      case CLIP_SELECT_ALL: ctext_select_all(t); break;
      default: break;
    }
    return;
  }
  // The answer is dropped: for an area that is no text pane the command simply has no effect.
  pane(control, command);
}
}  // namespace

void clip_cut(Area* control) { run(control, CLIP_CUT); }
void clip_copy(Area* control) { run(control, CLIP_COPY); }
void clip_paste(Area* control) { run(control, CLIP_PASTE); }
void clip_clear(Area* control) { run(control, CLIP_CLEAR); }
void clip_select_all(Area* control) { run(control, CLIP_SELECT_ALL); }

void clip_enable_item(Area* control, MenuSpec* row, int command) {
  if (!row || command < CLIP_CUT || command > CLIP_SELECT_ALL) return;
  if (CSpin* s = as_spin(control)) {
    // The cast needs SpinEditCommand to number its commands in the same order as ClipCommand.
    menu_item_enable(row, cspin_ed_enabled(s, static_cast<SpinEditCommand>(command)));
    return;
  }
  if (CText* t = as_text(control)) {
    ctext_enable_item(row, t, command);
    return;
  }
  int answer = pane(control, TEXT_EDIT_ASK + command);
  // A negative answer leaves the row as it was, so a control without text does not change the
  // menu.
  if (answer >= 0) menu_item_enable(row, answer);
}

int clip_is_text(Object* object) {
  if (as_spin(object) || as_text(object)) return 1;
  // The object may be something other than an area, so its class is checked before the cast.
  if (!object || !o_is_a(object, &Area_class)) return 0;
  // Any answer from 0 up marks a text pane, even one where selecting is disabled at the moment.
  return pane(static_cast<Area*>(object), TEXT_EDIT_ASK + CLIP_SELECT_ALL) >= 0;
}
