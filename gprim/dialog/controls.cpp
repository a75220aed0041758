// The control family of dialogs: buttons, check boxes, labels, lists,
// drop-down lists, text fields and picture buttons; their metrics and the
// slots that move their state into and out of the platform controls.
#include <algorithm>
#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/dialog/ctext_edit.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/dialog_font.h"
#include "gprim/dialog/picture_window.h"
#include "gprim/draw/bitmap.h"
#include "gprim/misc/strings.h"
#include "platform/ctl_types.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_wm.h"
#include "platform/user_window.h"

namespace {
// The side of a check box's mark (as the button control draws it).
constexpr int CHECK_MARK = 13;

void gaps(Ctrl* c, int horizontal, int vertical) {
  c->gap_left = c->gap_right = horizontal;
  c->gap_above = c->gap_below = vertical;
}

// ---- buttons ---------------------------------------------------------------
int button_command(HWND, HWND, Ctrl* c, int code) {
  // A press function's result is handed back to the caller, so it can carry a value such as the
  // one col_dlg's swatches return; other codes and a button without a press function give 0.
  auto* b = static_cast<CButton*>(c);
  return code == BN_CLICKED && b->press ? b->press(c) : 0;
}

// ---- check boxes -------------------------------------------------------------
void check_setup(Ctrl* c, HWND, HWND control) {
  // BM_SETCHECK sends no BN_CLICKED, so filling in the state does not call change.
  if (control)
    SendMessageA(control, BM_SETCHECK, static_cast<CCheck*>(c)->state ? BST_CHECKED : 0, 0);
}
int check_command(HWND, HWND control, Ctrl* c, int code) {
  auto* k = static_cast<CCheck*>(c);
  if (code != BN_CLICKED) return 0;
  // The control's own state: a radio item also unchecks its neighbours.
  k->state = control ? SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED : !k->state;
  if (k->change) k->change(c);
  return 0;
}
// Reads the mark once more because a radio item unchecked by a click on its neighbour gets no
// BN_CLICKED of its own, so check_command has not updated its state.
void check_finish(Ctrl* c, HWND control) {
  if (control)
    static_cast<CCheck*>(c)->state = SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// ---- lists ---------------------------------------------------------------------
int item_count(void** items) {
  // The items end at the first null pointer, so the array needs that terminator; a null array
  // counts as empty.
  int n = 0;
  while (items && items[n]) ++n;
  return n;
}
// Without an item function the item itself must be a C string. A null text becomes "", so the list
// messages and strlen get a real string.
const char* item_text(CtrlItemFn fn, void* item) {
  const char* t = fn ? fn(item) : static_cast<const char*>(item);
  return t ? t : "";
}
// The rectangle starts with the label's space, so the list window is moved down by it: with a font
// height of 16 and a leading of 3, clist_add sets above to 22 and the list begins 22 pixels lower.
void list_placed(Ctrl* c, RECT* r) { r->top += c->above; }
void list_setup(Ctrl* c, HWND, HWND control) {
  auto* l = static_cast<CList*>(c);
  if (!control) return;
  // Drawing is off while the list is emptied and refilled, which avoids a repaint per string;
  // turning it on again does not repaint what was missed, hence the InvalidateRect at the end.
  SendMessageA(control, WM_SETREDRAW, FALSE, 0);
  SendMessageA(control, LB_RESETCONTENT, 0, 0);
  for (int i = 0; l->items && l->items[i]; ++i)
    SendMessageA(control, LB_ADDSTRING, 0, (LPARAM)item_text(l->item_text, l->items[i]));
  // The selection is set after the strings because its index must exist by then; -1 leaves no row
  // selected.
  SendMessageA(control, LB_SETCURSEL, (WPARAM)l->selection, 0);
  SendMessageA(control, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(control, nullptr, TRUE);
}
int list_command(HWND, HWND control, Ctrl* c, int code) {
  auto* l = static_cast<CList*>(c);
  // These codes arrive only because clist_add gives the list LBS_NOTIFY. The second argument of
  // notify tells them apart: 0 for a changed selection, 1 for a double click, which uses the
  // selection already stored.
  if (code == LBN_SELCHANGE) {
    l->selection = (int)SendMessageA(control, LB_GETCURSEL, 0, 0);
    return l->notify ? l->notify(c, 0) : 0;
  }
  if (code == LBN_DBLCLK) return l->notify ? l->notify(c, 1) : 0;
  return 0;
}
void list_finish(Ctrl* c, HWND control) {
  if (control) static_cast<CList*>(c)->selection = (int)SendMessageA(control, LB_GETCURSEL, 0, 0);
}

// ---- drop-down lists -------------------------------------------------------------
void popup_placed(Ctrl* c, RECT* r) {
  auto* p = static_cast<CPopup*>(c);
  r->left += c->label;
  // A combo box's window height includes its dropped list, so the rectangle grows by up to 8 rows:
  // with a height of 16, 3 items add 50 pixels and 20 items add 130.
  r->bottom += std::min(p->count, 8) * dlg_metrics().height + 2;
}
void popup_setup(Ctrl* c, HWND, HWND control) {
  auto* p = static_cast<CPopup*>(c);
  if (!control) return;
  SendMessageA(control, CB_RESETCONTENT, 0, 0);
  for (int i = 0; i < p->count; ++i)
    SendMessageA(control, CB_ADDSTRING, 0, (LPARAM)item_text(p->item_text, p->items[i]));
  // Setting the selection by message sends no CBN_SELCHANGE, so change is called for the user's
  // choices and not for this filling.
  SendMessageA(control, CB_SETCURSEL, (WPARAM)p->selection, 0);
}
int popup_command(HWND, HWND control, Ctrl* c, int code) {
  auto* p = static_cast<CPopup*>(c);
  if (code != CBN_SELCHANGE) return 0;
  p->selection = (int)SendMessageA(control, CB_GETCURSEL, 0, 0);
  if (p->change) p->change(c);
  return 0;
}
void popup_finish(Ctrl* c, HWND control) {
  if (control) static_cast<CPopup*>(c)->selection = (int)SendMessageA(control, CB_GETCURSEL, 0, 0);
}

// ---- text fields ---------------------------------------------------------------------
void text_placed(Ctrl* c, RECT* r) { r->left += c->label; }
// Replaces value_text with the control's present text. The new block is obtained before the old
// one is freed, so when memory runs out the field keeps its earlier text. Pointers to the old
// value_text are invalid afterwards.
void read_text(CText* t, HWND control) {
  int n = GetWindowTextLengthA(control);
  auto* copy = static_cast<char*>(mem_alloc((unsigned)n + 1, "Text pane"));
  if (!copy) raise_no_memory();
  GetWindowTextA(control, copy, n + 1);
  if (t->value_text) mem_free(t->value_text);
  t->value_text = copy;
}
void text_setup(Ctrl* c, HWND, HWND control) {
  auto* t = static_cast<CText*>(c);
  if (!control) return;
  SendMessageA(control, EM_LIMITTEXT, (WPARAM)t->limit, 0);
  SetWindowTextA(control, t->value_text ? t->value_text : "");
  // A multi-line edit control sends no EN_CHANGE for text set by SetWindowTextA, so the scroll bar
  // is fitted here and not left to text_command.
  ctext_fit_scroll_bar(t, control);
}
int text_command(HWND, HWND control, Ctrl* c, int code) {
  auto* t = static_cast<CText*>(c);
  switch (code) {
    case EN_SETFOCUS:
      // The platform moved the focus by itself, for example on a mouse click, so the toolkit is
      // told; then the whole text is selected, ready to be typed over.
      focus_set(c);
      SendMessageA(control, EM_SETSEL, 0, -1);
      break;
    case EN_KILLFOCUS: read_text(t, control); break;
    // The text is not copied on each keystroke. A change function that needs it calls ctext_get,
    // which reads the open control.
    case EN_CHANGE:
      ctext_fit_scroll_bar(t, control);
      if (t->change) t->change(c);
      break;
    default: break;
  }
  return 0;
}
void text_finish(Ctrl* c, HWND control) {
  if (control) read_text(static_cast<CText*>(c), control);
}
// The field owns its text, so it is freed here; ctrl_destroy comes last because it finishes off
// the object whose fields are used above. A null value_text is accepted, which text_add relies on
// when its copy fails.
void text_destroy(Object* obj) {
  auto* t = static_cast<CText*>(obj);
  if (t->value_text) mem_free(t->value_text);
  t->value_text = nullptr;
  ctrl_destroy(obj);
}

// ---- picture buttons ---------------------------------------------------------------------
void pic_setup(Ctrl* c, HWND, HWND control) {
  // The control is sent the handle of the caller's bitmap, not a copy of the pixels, so the
  // picture has to outlive the control.
  auto* p = static_cast<CPic*>(c);
  if (control && p->picture) SendMessageA(control, PIM_SETPICTURE, (WPARAM)p->picture->hbitmap, 1);
}
int pic_command(HWND, HWND, Ctrl* c, int code) {
  auto* p = static_cast<CPic*>(c);
  // Every code counts as a press, and the second argument is 1 for code 2 and 0 for the rest. The
  // press function's result is returned.
  return p->press ? p->press(c, code == 2) : 0;
}

void button_init(ClassRec* r) {
  // The base class's slots are filled first and then overridden; in the other order
  // ctrl_class_init could overwrite button_command. The other init functions keep this order too.
  ctrl_class_init(r);
  static_cast<CtrlClass*>(r)->command = button_command;
}
void check_init(ClassRec* r) {
  ctrl_class_init(r);
  auto* c = static_cast<CtrlClass*>(r);
  c->setup = check_setup;
  c->command = check_command;
  c->finish = check_finish;
}
void list_init(ClassRec* r) {
  ctrl_class_init(r);
  auto* c = static_cast<CtrlClass*>(r);
  c->placed = list_placed;
  c->setup = list_setup;
  c->command = list_command;
  c->finish = list_finish;
}
void popup_init(ClassRec* r) {
  ctrl_class_init(r);
  auto* c = static_cast<CtrlClass*>(r);
  c->placed = popup_placed;
  c->setup = popup_setup;
  c->command = popup_command;
  c->finish = popup_finish;
}
void text_init(ClassRec* r) {
  ctrl_class_init(r);
  auto* c = static_cast<CtrlClass*>(r);
  // Besides the dialog slots, a text field replaces destroy, to free its text, and draw, to paint
  // its lines itself.
  r->destroy = text_destroy;
  static_cast<AreaClass*>(r)->draw = ctext_draw;
  c->placed = text_placed;
  c->setup = text_setup;
  c->command = text_command;
  c->finish = text_finish;
}
void pic_init(ClassRec* r) {
  ctrl_class_init(r);
  auto* c = static_cast<CtrlClass*>(r);
  c->setup = pic_setup;
  c->command = pic_command;
}

// Defines a class record with its base, init function, object size and name. The remaining slots
// start as null and are filled by init. The initializers are positional, so the nested braces must
// follow the layout of CtrlClass exactly.
#define CTRL_CLASS(var, base, init, type, name)                                                \
  CtrlClass var = {{{{&base, init, sizeof(type), name, nullptr, nullptr, nullptr, nullptr, 0}, \
                     nullptr,                                                                  \
                     nullptr,                                                                  \
                     nullptr,                                                                  \
                     nullptr,                                                                  \
                     nullptr,                                                                  \
                     nullptr,                                                                  \
                     nullptr},                                                                 \
                    nullptr,                                                                   \
                    nullptr,                                                                   \
                    nullptr},                                                                  \
                   nullptr,                                                                    \
                   nullptr,                                                                    \
                   nullptr,                                                                    \
                   nullptr}
}  // namespace

CTRL_CLASS(CButton_class, Ctrl_class, button_init, CButton, "CButton");
CTRL_CLASS(CCheck_class, Ctrl_class, check_init, CCheck, "CCheck");
// A label has no state to move in or out, so it uses Ctrl and ctrl_class_init unchanged.
CTRL_CLASS(CLabel_class, Ctrl_class, ctrl_class_init, Ctrl, "CLabel");
CTRL_CLASS(CList_class, Ctrl_class, list_init, CList, "CList");
CTRL_CLASS(CPopup_class, Ctrl_class, popup_init, CPopup, "CPopup");
CTRL_CLASS(CText_class, Ctrl_class, text_init, CText, "CText");
CTRL_CLASS(CPic_class, Ctrl_class, pic_init, CPic, "CPic");

CButton* cbutton_add(Dlog* dlog, int value, const char* text, int flags, CtrlPressFn press) {
  DWORD style = WS_TABSTOP | ((flags & CF_DEFAULT) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
  auto* b = static_cast<CButton*>(
      ctrl_add(&CButton_class, dlog, value, text, flags, (int)style, CT_BUTTON));
  DialogMetrics m = dlg_metrics();
  gaps(b, 2 * m.avg, 3 * m.leading);
  b->width = dlg_label_width(text) + 2 * m.avg;
  // above and below are measured from the text's baseline. With an ascent of 13, a descent of 3
  // and a leading of 3 they are 19 and 9, a button 28 pixels high with its text centred between
  // equal margins.
  b->above = m.ascent + 2 * m.leading;
  b->below = m.descent + 2 * m.leading;
  b->press = press;
  return b;
}

CCheck* ccheck_add(Dlog* dlog, int value, const char* text, int checked, CtrlChangeFn change,
                   int radio) {
  // The auto styles make the platform change the mark before it sends BN_CLICKED, which is why
  // check_command reads the state instead of flipping it.
  DWORD style = WS_TABSTOP | (radio ? BS_AUTORADIOBUTTON : BS_AUTOCHECKBOX);
  auto* k =
      static_cast<CCheck*>(ctrl_add(&CCheck_class, dlog, value, text, 0, (int)style, CT_BUTTON));
  DialogMetrics m = dlg_metrics();
  gaps(k, m.avg, 2 * m.leading);
  k->width = CHECK_MARK + dlg_label_width(text) + m.avg;
  // A font lower than the mark still gets 13 pixels above the baseline, so the mark is not cut
  // off.
  k->above = std::max(CHECK_MARK, m.ascent);
  k->below = m.descent;
  k->state = checked ? 1 : 0;
  k->change = change;
  return k;
}

Ctrl* clabel_add(Dlog* dlog, int value, const char* text, int chars) {
  Ctrl* c = ctrl_add(&CLabel_class, dlog, value, text, 0, (int)SS_LEFT, CT_STATIC);
  DialogMetrics m = dlg_metrics();
  gaps(c, m.avg, 2 * m.leading);
  // chars reserves room for a longer text set later: with an average width of 7, 20 chars give 140
  // pixels even if the first text needs 90. A text wider than that gets its own width.
  c->width = std::max(chars * m.avg, dlg_label_width(text));
  c->above = m.ascent;
  c->below = m.descent;
  return c;
}

CList* clist_add(Dlog* dlog, int value, const char* label, int chars, int rows, int selection,
                 void** items, CtrlItemFn item_fn, CtrlNotifyFn notify) {
  DWORD style = WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOTIFY;
  auto* l = static_cast<CList*>(
      ctrl_add(&CList_class, dlog, value, label, CF_LABEL_ABOVE, (int)style, CT_LISTBOX));
  DialogMetrics m = dlg_metrics();
  gaps(l, 2 * m.avg, 4 * m.leading);
  // The division rounds down before doubling, so an average width of 7 adds 6 pixels of margin.
  // With a 17-pixel scroll bar and 20 chars the field is 17 + 140 + 6 = 163, and 165 with the
  // border.
  int field = GetSystemMetrics(SM_CXHSCROLL) + chars * m.avg + 2 * (m.avg / 2);
  l->width = std::max(dlg_label_width(label), field) + 2;
  l->above = (label && *label) ? m.height + 2 * m.leading : 0;
  l->below = rows * m.height + 2;
  l->item_text = item_fn;
  l->notify = notify;
  l->selection = -1;
  // The item function must be in place before the items are set, as list_setup uses it to get
  // their texts.
  clist_set_items(l, selection, items);
  return l;
}

CPopup* cpopup_add(Dlog* dlog, int value, const char* label, int selection, void** items,
                   CtrlItemFn item_fn, CtrlChangeFn change) {
  DWORD style = WS_VSCROLL | WS_BORDER | WS_TABSTOP | CBS_DROPDOWNLIST;
  auto* p = static_cast<CPopup*>(
      ctrl_add(&CPopup_class, dlog, value, label, CF_LABEL_LEFT, (int)style, CT_COMBOBOX));
  DialogMetrics m = dlg_metrics();
  gaps(p, m.avg, 2 * m.leading);
  p->label = (label && *label) ? dlg_label_width(label) + 2 * m.leading : 0;
  p->item_text = item_fn;
  p->change = change;
  // This also sets count, which the width loop below and popup_placed depend on.
  cpopup_set_items(p, selection, items);
  int widest = 0;
  for (int i = 0; i < p->count; ++i) {
    const char* t = item_text(item_fn, items[i]);
    if (m.font) widest = std::max(widest, f_text_width(m.font, t, (int)std::strlen(t)));
  }
  // The width fits the widest item known now plus the arrow button: 17 + 80 + 6 + 2 = 105 for an
  // 80-pixel text. Items set later do not change it.
  p->width = GetSystemMetrics(SM_CXHSCROLL) + widest + 2 * (m.avg / 2) + 2;
  p->above = m.ascent + m.leading + 1;
  p->below = m.descent + m.leading + 1;
  return p;
}

static CText* text_add(Dlog* dlog, int value, const char* label, int chars, const char* text,
                       CtrlChangeFn change, bool compact) {
  DWORD style = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
  auto* t = static_cast<CText*>(
      ctrl_add(&CText_class, dlog, value, label, CF_LABEL_LEFT, (int)style, CT_EDIT));
  DialogMetrics m = dlg_metrics();
  t->label = (label && *label) ? dlg_label_width(label) + 2 * m.avg : 0;
  t->width = chars * m.avg + 2 * (m.avg / 2) + 2;
  // The compact form drops the vertical gaps and trims the field. With ascent 13, descent 3 and
  // leading 3 it is 16 + 5 = 21 pixels high, against 17 + 7 = 24 for the usual form.
  if (compact) {
    gaps(t, m.avg, 0);
    t->above = 2 * m.leading / 3 + m.ascent + 1;
    t->below = m.descent + m.leading / 2 + 1;
  } else {
    gaps(t, m.avg, 2 * m.leading);
    t->above = m.ascent + m.leading + 1;
    t->below = m.descent + m.leading + 1;
  }
  t->limit = chars;
  t->change = change;
  t->font = m.font;
  t->value_text = strdup(text ? text : "");
  if (!t->value_text) {
    // The half-made control is freed before the exception, so it does not stay behind without a
    // text.
    o_free(t);
    raise_no_memory();
  }
  return t;
}

CText* ctext_add(Dlog* dlog, int value, const char* label, int chars, const char* text,
                 CtrlChangeFn change) {
  return text_add(dlog, value, label, chars, text, change, false);
}

CText* ctext_add_compact(Dlog* dlog, int value, const char* label, int chars, const char* text,
                         CtrlChangeFn change) {
  return text_add(dlog, value, label, chars, text, change, true);
}

CPic* cpic_add(Dlog* dlog, int value, Bitmap* picture, CtrlPicFn press, int flags) {
  // Bit 2 takes the button out of the tab order, and the two low bits also reach the picture
  // window as its style: flags 0 gives WS_TABSTOP alone, flags 2 gives the style 2.
  int style = (flags & 2) ? 0 : (int)WS_TABSTOP;
  style |= flags & 3;
  auto* p = static_cast<CPic*>(ctrl_add(&CPic_class, dlog, value, nullptr, 0, style, CT_PICTURE));
  DialogMetrics m = dlg_metrics();
  gaps(p, m.avg, 2 * m.leading);
  int bw = picture ? picture->width : 0, bh = picture ? picture->height : 0;
  p->width = bw + 2 * (m.avg / 2);
  // With nothing above the baseline, pictures in a row line up at their top edges.
  p->above = 0;
  p->below = m.leading + bh;
  p->picture = picture;
  p->press = press;
  return p;
}

void ccheck_set(CCheck* ctrl, int state) {
  ctrl->state = state ? 1 : 0;
  if (HWND h = ctrl_hwnd(ctrl)) SendMessageA(h, BM_SETCHECK, ctrl->state ? BST_CHECKED : 0, 0);
}

void clist_set_items(CList* ctrl, int selection, void** items) {
  // -1 means no selection and is the only value an empty list accepts; 3 items allow -1 to 2.
  if (selection < -1 || selection >= item_count(items)) internal_error("", "clist", 121);
  ctrl->selection = selection;
  // The array is kept by pointer and read again at each list_setup, so the caller must keep it and
  // its items alive.
  ctrl->items = items;
  // An open list is refilled at once; a closed one gets its items when list_setup runs on its
  // window.
  if (HWND h = ctrl_hwnd(ctrl)) list_setup(ctrl, nullptr, h);
}

void cpopup_set_items(CPopup* ctrl, int selection, void** items) {
  int n = item_count(items);
  if (selection < -1 || selection >= n) internal_error("", "cpopup", 121);
  ctrl->selection = selection;
  ctrl->items = items;
  // The count is stored so that popup_setup and popup_placed need not look for the terminator
  // again; call this function again after changing the array's length.
  ctrl->count = n;
  if (HWND h = ctrl_hwnd(ctrl)) popup_setup(ctrl, nullptr, h);
}

// The pointer belongs to the field and lasts until its text is next read or set: another
// ctext_get, ctext_length, or loss of the focus frees it while the control is open. Reading can
// raise NoMemory.
const char* ctext_get(CText* ctrl) {
  if (HWND h = ctrl_hwnd(ctrl)) read_text(ctrl, h);
  return ctrl->value_text ? ctrl->value_text : "";
}

int ctext_length(CText* ctrl) { return (int)std::strlen(ctext_get(ctrl)); }

void ctext_set(CText* ctrl, const char* text) {
  // While the window is open only the window gets the text; value_text catches up at the next
  // read_text. The selection matches what EN_SETFOCUS does.
  if (HWND h = ctrl_hwnd(ctrl)) {
    SetWindowTextA(h, text ? text : "");
    if (is_focus(ctrl)) SendMessageA(h, EM_SETSEL, 0, -1);
    return;
  }
  // Copying before freeing lets the caller pass a pointer into the field's own text, such as a
  // result of ctext_get.
  char* copy = strdup(text ? text : "");
  if (!copy) raise_no_memory();
  if (ctrl->value_text) mem_free(ctrl->value_text);
  ctrl->value_text = copy;
}
