// Dialogs described in memory: a Dlog whose children are Ctrl objects, laid
// out in pixels from the dialog font, turned into a dialog template when run
// and run modally. A control keeps its value while the dialog is closed, so
// callers read the results from the controls after the run.
//
// Dlog and Ctrl are Focus objects: a control takes the keyboard focus through
// focus_set, and its own platform window takes the window manager's focus.
#pragma once

#include <cstdint>

#include "gprim/area/area.h"
#include "gprim/core/no_memory.h"
#include "gprim/focus/focus.h"
#include "platform/user_dialog.h"

struct Font;
struct Bitmap;
struct Ctrl;

struct Dlog : Focus {
  char* title;
  int32_t flag;
  int* position;  // screen pixels; NULL or (0x8000, 0x8000): centred
  HWND hwnd;  // while running
  int16_t count;  // controls added (ids are given from it)
  Ctrl* first_focus;
};

// Control flags.
constexpr int32_t CF_DEFAULT = 2;  // default button, id 1
constexpr int32_t CF_CANCEL = 4;  // cancel button, id 2
constexpr int32_t CF_LABEL_LEFT = 8;  // label drawn at the left by a static text
constexpr int32_t CF_LABEL_ABOVE = 0x10;  // label drawn above by a static text
constexpr int32_t CF_CELL = 0x4000;  // spin field standing alone in a cell
constexpr int32_t CF_IN_WINDOW = 0x8000;  // made inside a toolkit window

// Control types: the predefined classes, then the toolkit's own.
constexpr uint8_t CT_BUTTON = 0x80, CT_EDIT = 0x81, CT_STATIC = 0x82, CT_LISTBOX = 0x83,
                  CT_SCROLLBAR = 0x84, CT_COMBOBOX = 0x85, CT_PICTURE = 0x86, CT_SPIN = 0x87;

struct Ctrl : Focus {
  int32_t x, y;  // anchor in the dialog's layout (pixels, y down)
  int32_t above, width, below, label;
  int32_t gap_above, gap_right, gap_below, gap_left;
  int32_t value;  // the caller's identifier
  int32_t cflags;
  uint16_t id;
  char* text;
  uint8_t type;
  int32_t style;
  HWND label_hwnd;
};

struct CtrlClass : FocusClass {
  // Adjusts the control's pixel rect in the dialog (label beside or above).
  void (*placed)(Ctrl* ctrl, RECT* r);
  // Puts the stored state into the open control.
  void (*setup)(Ctrl* ctrl, HWND dialog, HWND control);
  // A notification; nonzero ends the dialog with that value.
  int (*command)(HWND dialog, HWND control, Ctrl* ctrl, int code);
  // Reads the open control's state back before its window goes.
  void (*finish)(Ctrl* ctrl, HWND control);
};

typedef int (*CtrlPressFn)(Ctrl* ctrl);
typedef void (*CtrlChangeFn)(Ctrl* ctrl);
typedef const char* (*CtrlItemFn)(void* item);
typedef int (*CtrlNotifyFn)(Ctrl* ctrl, int kind);
typedef int (*CtrlPicFn)(Ctrl* ctrl, int twice);

struct CButton : Ctrl {
  CtrlPressFn press;
};
struct CCheck : Ctrl {
  int32_t state;
  CtrlChangeFn change;
};
struct CList : Ctrl {
  int32_t selection;  // -1: none
  void** items;  // NULL-terminated
  CtrlItemFn item_text;
  CtrlNotifyFn notify;
};
struct CPopup : Ctrl {
  int32_t selection;
  int32_t count;
  void** items;
  CtrlItemFn item_text;
  CtrlChangeFn change;
};
struct CText : Ctrl {
  int32_t limit;
  char* value_text;
  Font* font;
  CtrlChangeFn change;
};
struct CPic : Ctrl {
  Bitmap* picture;
  CtrlPicFn press;
};

extern FocusClass Dlog_class;
extern CtrlClass Ctrl_class, CButton_class, CCheck_class, CLabel_class, CList_class, CPopup_class,
    CText_class, CPic_class;
void ctrl_class_init(ClassRec* rec);
void ctrl_destroy(Object* obj);

// Values of the dialog layout, results and messages.
constexpr int DLG_OK = 10001;
constexpr int DLG_CANCEL = 10002;

Dlog* dlog_create(const char* title, int flag, int* position);
int dlog_run(Dlog* dlog);
// The dialog being run (NULL when none).
Dlog* dlog_running();
INT_PTR CALLBACK DialogDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Centres a dialog window over the main window.
void dlg_centre_over_main(HWND hwnd);

Ctrl* ctrl_add(CtrlClass* cls, Dlog* dlog, int value, const char* text, int flags, int style,
               int type);
CButton* cbutton_add(Dlog* dlog, int value, const char* text, int flags, CtrlPressFn press);
CCheck* ccheck_add(Dlog* dlog, int value, const char* text, int checked, CtrlChangeFn change,
                   int radio);
Ctrl* clabel_add(Dlog* dlog, int value, const char* text, int chars);
CList* clist_add(Dlog* dlog, int value, const char* label, int chars, int rows, int selection,
                 void** items, CtrlItemFn item_text, CtrlNotifyFn notify);
CPopup* cpopup_add(Dlog* dlog, int value, const char* label, int selection, void** items,
                   CtrlItemFn item_text, CtrlChangeFn change);
CText* ctext_add(Dlog* dlog, int value, const char* label, int chars, const char* text,
                 CtrlChangeFn change);
CText* ctext_add_compact(Dlog* dlog, int value, const char* label, int chars, const char* text,
                         CtrlChangeFn change);
CPic* cpic_add(Dlog* dlog, int value, Bitmap* picture, CtrlPicFn press, int flags);

// Controls made at once in a toolkit window; NULL when they cannot be made.
Ctrl* ctrl_create(CtrlClass* cls, Area* parent, const Rect* rect, int value, int flags, int style,
                  int type, Font* font);
// Flags: 1 read-only, 2 multi-line, 4 no border.
CText* ctext_create(Area* parent, const Rect* rect, int value, const char* label, const char* text,
                    CtrlChangeFn change, Font* font, int flags);
// A window's control takes the rect (in its parent's frame) and its
// platform control moves there.
void ctrl_set_rect(Ctrl* ctrl, const Rect* rect);
// A notification from a window's control to its object: 1 when it had one.
int ctrl_window_command(HWND window, HWND control, int code);

int ctrl_value(Ctrl* ctrl);
// A press function that ends the dialog with the button's value.
int cbutton_end_with_value(Ctrl* ctrl);
const char* ctrl_item_string(void* item);
void ccheck_set(CCheck* ctrl, int state);
void clist_set_items(CList* ctrl, int selection, void** items);
void cpopup_set_items(CPopup* ctrl, int selection, void** items);
// The text, read from the open control first.
const char* ctext_get(CText* ctrl);
int ctext_length(CText* ctrl);
void ctext_set(CText* ctrl, const char* text);
void ctrl_focus(Ctrl* ctrl);
void ctrl_enable(Ctrl* ctrl, int on);
Ctrl* dlg_find(Dlog* dlog, int value);
Ctrl* dlg_find_id(Dlog* dlog, int id);
// The platform window of an open control (NULL while closed).
HWND ctrl_hwnd(Ctrl* ctrl);
// The dialog of a control (NULL for one made in a window).
Dlog* ctrl_dialog(Ctrl* ctrl);

// Layout (pixels, y down).
void dlg_right_of(Ctrl* c, Ctrl* o, int tight);
void dlg_right_of_top(Ctrl* c, Ctrl* o);
void dlg_below(Ctrl* c, Ctrl* o, int tight);
Ctrl* dlg_column(Ctrl* first, int count, int equalise);
void dlg_row(Ctrl* first, int count);
void dlg_row_left(Ctrl* first, int count);
void dlg_button_column(Ctrl* first, int count);
void dlg_below_all(Ctrl* c);
void dlg_below_all_right(Ctrl* c);
void dlg_above_all(Ctrl* c);
void dlg_ok_cancel(Dlog* dlog, CtrlPressFn press);

struct DlgBounds {
  int left, top, right, bottom;
};
DlgBounds dlg_bounds(Dlog* dlog);
