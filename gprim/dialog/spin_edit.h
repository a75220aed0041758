// The clipboard commands on a spin field's edit child.
#pragma once
#include "gprim/dialog/spin.h"

enum SpinEditCommand {
  SPIN_ED_CUT,
  SPIN_ED_COPY,
  SPIN_ED_PASTE,
  SPIN_ED_CLEAR,
  SPIN_ED_SELECT_ALL
};

// The longest clipboard text a paste takes, and the bound of the text after it.
constexpr int SPIN_PASTE_MAX = 32;
constexpr int SPIN_TEXT_MAX = 128;

int cspin_ed_has_selection(CSpin* ctrl);
void cspin_ed_replace(CSpin* ctrl, const char* text);
// The whole text in a new block (mem_free); NULL when memory runs out.
char* cspin_ed_text(CSpin* ctrl);
void cspin_ed_select_all(CSpin* ctrl);
void cspin_ed_copy(CSpin* ctrl);
void cspin_ed_cut(CSpin* ctrl);
void cspin_ed_clear(CSpin* ctrl);
// 1 when the clipboard text went in; a paste that would not leave a valid
// value (or a text too long) is refused with a beep.
int cspin_ed_paste(CSpin* ctrl);
// Whether a command's menu row is enabled now.
int cspin_ed_enabled(CSpin* ctrl, SpinEditCommand command);
