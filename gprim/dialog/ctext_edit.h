// A text field's edit commands, the fit of its vertical scroll bar, and its
// look drawn by the toolkit (for printing an area tree with the field in it).
#pragma once
#include "gprim/dialog/dialog.h"

struct MenuSpec;

// Edit commands on the open field (nothing while it is closed).
void ctext_select_all(CText* ctrl);
void ctext_copy(CText* ctrl);
void ctext_cut(CText* ctrl);
void ctext_clear(CText* ctrl);
void ctext_paste(CText* ctrl);
void ctext_replace_selection(CText* ctrl, const char* text);
int ctext_has_selection(CText* ctrl);
// Enables the row for command 0 cut / 1 copy / 2 paste / 3 clear / 4 select
// all by the field's state: cut and clear need a selection and a writable
// field, copy a selection, paste the focus, a writable field, text on the
// clipboard and memory to take it; select all is always there.
void ctext_enable_item(MenuSpec* row, CText* ctrl, int command);

// Shows the vertical scroll bar only while the lines do not fit; hidden, the
// text goes back to its first line.
void ctext_fit_scroll_bar(CText* ctrl, HWND control);
// The CText class's draw slot.
void ctext_draw(Area* area, int mode);
