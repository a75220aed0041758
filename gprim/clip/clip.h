// The program's clipboard: text goes through the window manager's clipboard
// as CF_TEXT; whole toolkit objects are kept as the held object under a
// hidden clipboard area, named on the clipboard by a private format (a
// block holding the object's address, valid only while the program runs)
// together with a picture of the object (CF_BITMAP) for other programs.
#pragma once

#include "gprim/area/area.h"
#include "platform/win_types.h"

struct Clipboard : Area {};
extern AreaClass Clipboard_class;

// Makes the clipboard area and registers the private format.
void clip_init(const char* format_name);
// The clipboard area, the private format (0 before clip_init), the held object.
Area* clip_area();
unsigned clip_format();
Area* clip_held();

// Takes the object out of its parent and holds it (the previous held object
// is destroyed); NULL does nothing.
void clip_put(Area* object);
// The text as CF_TEXT; 0 when it could not be put.
int clip_put_text(const char* text);
// The held object when the private format is on the clipboard, else NULL.
Area* clip_get();
// Undoes clip_get (the held object stays).
void clip_release(Area* area);
// A copy of the clipboard's text (mem_free it), NULL when there is none or
// the clipboard holds an object.
char* clip_get_text();
// 1 when the clipboard holds an object of the class.
int clip_holds(ClassRec* cls);
// 1 when there was content: the held object destroyed, the clipboard emptied.
int clip_empty();
// Starts the clipboard viewer named in the INI file.
void clip_viewer();
// The screen grab's picture goes on the clipboard (the toolkit services'
// grab sink; the bitmap passes to the clipboard).
void clip_put_grab(HBITMAP bitmap, int width, int height);

// Edit commands on a text control: a text pane (through the toolkit
// services' text_edit_command), a spin field or a text field; for any other
// object they do nothing and clip_is_text answers 0.
enum ClipCommand { CLIP_CUT, CLIP_COPY, CLIP_PASTE, CLIP_CLEAR, CLIP_SELECT_ALL };
struct MenuSpec;
void clip_cut(Area* control);
void clip_copy(Area* control);
void clip_paste(Area* control);
void clip_clear(Area* control);
void clip_select_all(Area* control);
// Enables or disables the menu row for the command by the control's state.
void clip_enable_item(Area* control, MenuSpec* row, int command);
int clip_is_text(Object* object);
