// Dialogs: creation, the modal run over the main window and the dialog
// procedure that hands notifications to the controls.
#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/core/memory.h"
#include "gprim/dialog/dialog.h"
#include "gprim/dialog/dialog_font.h"
#include "gprim/dialog/dialog_template.h"
#include "gprim/dialog/spin.h"
#include "gprim/misc/strings.h"
#include "gprim/startup/startup.h"
#include "gprim/window/input_translate.h"
#include "gprim/window/main_window.h"
#include "platform/user_dialog.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {
constexpr const char* MODULE = "dlog";
// The innermost dialog being run; dlog_run keeps the outer one on its stack and puts it back.
Dlog* running = nullptr;

void dlog_destroy(Object* obj) {
  auto* d = static_cast<Dlog*>(obj);
  if (d->title) mem_free(d->title);
  d->title = nullptr;
  if (running == d) running = nullptr;
  focus_destroy(obj);
}

void dlog_class_init(ClassRec* rec) {
  focus_class_init(rec);
  rec->destroy = dlog_destroy;
  rec->clone = method_no_clone;
}

// The running dialog is tried first. The search under the root finds an outer dialog, whose window
// can still get messages while a nested one runs. A dialog is found only between init_dialog and
// end_dialog, as its hwnd is set just for that time.
Dlog* dialog_of_hwnd(HWND hwnd) {
  if (running && running->hwnd == hwnd) return running;
  Area* root = a_root_area();
  for (Area* a = root ? root->children : nullptr; a; a = static_cast<Area*>(a->next))
    if (o_is_a(a, &Dlog_class) && static_cast<Dlog*>(a)->hwnd == hwnd) return static_cast<Dlog*>(a);
  return nullptr;
}

CtrlClass* ctrl_class(Ctrl* c) { return static_cast<CtrlClass*>(c->cls); }

// The rect of a child window in its dialog's client coordinates.
RECT child_rect(HWND dialog, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  // A null source window stands for screen coordinates, and the rect is converted as its two
  // corner points.
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Makes the label as a separate static text, placed from the real rect of the control, which must
// therefore exist. For a left label, a control at 90 with a label width of 40 gets its text at 50,
// 39 wide, so that one pixel stays free before the field.
void make_side_label(HWND hwnd, Ctrl* c, HWND control) {
  if (!c->text || !(c->cflags & (CF_LABEL_LEFT | CF_LABEL_ABOVE)) || !control) return;
  DialogMetrics m = dlg_metrics();
  RECT r = child_rect(hwnd, control);
  int x, y, w, h;
  if (c->cflags & CF_LABEL_LEFT) {
    x = r.left - c->label;
    y = r.top + m.leading;
    w = c->label - 1;
    h = r.bottom - r.top;
  } else {
    x = r.left;
    y = r.top - c->above;
    w = r.right - r.left;
    h = c->above - 1;
  }
  c->label_hwnd = CreateWindowExA(0, "Static", c->text, WS_CHILD | WS_VISIBLE | SS_LEFT, x, y, w, h,
                                  hwnd, nullptr, g_instance(), nullptr);
  if (c->label_hwnd && m.font && m.font->hfont)
    SendMessageA(c->label_hwnd, WM_SETFONT, (WPARAM)m.font->hfont, 0);
}

void place_dialog(HWND hwnd, Dlog* d) {
  if (d->position && !(d->position[0] == 0x8000 && d->position[1] == 0x8000)) {
    SetWindowPos(hwnd, nullptr, d->position[0], d->position[1], 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return;
  }
  dlg_centre_over_main(hwnd);
}

INT_PTR init_dialog(HWND hwnd, Dlog* d) {
  // Set before the controls are touched, because ctrl_hwnd and so any setup function that uses it
  // sees the dialog as closed until then.
  d->hwnd = hwnd;
  for (Area* a = d->children; a; a = static_cast<Area*>(a->next)) {
    if (!o_is_a(a, &Ctrl_class)) continue;
    auto* c = static_cast<Ctrl*>(a);
    HWND control = GetDlgItem(hwnd, c->id);
    // The label comes before the enabling step, so that a disabled control's label is greyed along
    // with it.
    make_side_label(hwnd, c, control);
    if (!(c->flags & A_SENSITIVE)) {
      if (control) EnableWindow(control, FALSE);
      if (c->label_hwnd) EnableWindow(c->label_hwnd, FALSE);
    }
    if (ctrl_class(c)->setup) ctrl_class(c)->setup(c, hwnd, control);
  }
  place_dialog(hwnd, d);
  if (d->first_focus && GetDlgItem(hwnd, d->first_focus->id)) {
    focus_set(d->first_focus);
    // Zero tells the platform that the focus has been set here; the 1 below lets it choose the
    // first control itself.
    return 0;
  }
  return 1;
}

// The controls' state is read back while their windows still exist, so
// that the values survive the run however it ended.
void end_dialog(HWND hwnd, Dlog* d, INT_PTR result) {
  for (Area* a = d->children; a; a = static_cast<Area*>(a->next)) {
    if (!o_is_a(a, &Ctrl_class)) continue;
    auto* c = static_cast<Ctrl*>(a);
    // The finish slot is called whatever the result, so cancelling reads the fields back as well;
    // a caller that wants the old values must look at the result.
    if (ctrl_class(c)->finish) ctrl_class(c)->finish(c, GetDlgItem(hwnd, c->id));
    // The label window goes with the dialog, and ctrl_enable would otherwise use its old handle
    // while the dialog is closed.
    c->label_hwnd = nullptr;
  }
  // The final place goes into the caller's array, so the next run with the same array opens where
  // the user left the dialog.
  if (d->position) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    d->position[0] = r.left;
    d->position[1] = r.top;
  }
  EndDialog(hwnd, result);
  // EndDialog only marks the dialog for closing, and messages can still arrive. With hwnd cleared,
  // DialogDlgProc no longer finds the dialog and leaves them to the platform.
  d->hwnd = nullptr;
}

INT_PTR command(HWND hwnd, Dlog* d, WPARAM wp, LPARAM lp) {
  int id = LOWORD(wp), code = HIWORD(wp);
  Ctrl* c = dlg_find_id(d, id);
  if (c) {
    // A zero result keeps the dialog open. A cancel button has the id IDCANCEL, so Esc comes here
    // and is decided by the button's own command, not by the branch below.
    int result = ctrl_class(c)->command ? ctrl_class(c)->command(hwnd, (HWND)lp, c, code) : 0;
    if (result) end_dialog(hwnd, d, result);
  } else if (id == IDCANCEL && !lp) {
    // Esc or the close box of a dialog without a cancel button.
    end_dialog(hwnd, d, 0);
  }
  return 1;
}

// Unlike a command, which may come with an id that has no control, a spin request must name an
// existing one.
Ctrl* request_ctrl(Dlog* d, WPARAM id, int line) {
  Ctrl* c = dlg_find_id(d, (int)id);
  if (!c) internal_error("", MODULE, line);
  return c;
}
}  // namespace

FocusClass Dlog_class = {
    {{&Focus_class, dlog_class_init, sizeof(Dlog), "Dlog", nullptr, nullptr, nullptr, nullptr, 0},
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr,
     nullptr},
    nullptr,
    nullptr,
    nullptr};

Dlog* dlog_running() { return running; }

void dlg_centre_over_main(HWND hwnd) {
  RECT mr{}, dr{};
  HWND owner = main_window();
  if (owner) GetWindowRect(owner, &mr);
  GetWindowRect(hwnd, &dr);
  // Half the difference in size is added to the main window's corner: a dialog 400 wide over a
  // main window 1000 wide at 0 starts at 300.
  int x = mr.left + ((mr.right - mr.left) - (dr.right - dr.left)) / 2;
  int y = mr.top + ((mr.bottom - mr.top) - (dr.bottom - dr.top)) / 2;
  SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// The dialog becomes a child of the root area, where dialog_of_hwnd searches for it. The title is
// copied, but position is kept as the caller's pointer and written to when the dialog ends, so it
// must outlive the runs.
Dlog* dlog_create(const char* title, int flag, int* position) {
  Area* root = a_root_area();
  Rect empty{0, 0, 0, 0};
  auto* d = static_cast<Dlog*>(a_create(&Dlog_class, root, &empty));
  if (!d) raise_no_memory();
  d->title = strdup(title ? title : "");
  if (!d->title) {
    o_free(d);
    raise_no_memory();
  }
  d->flag = flag;
  d->position = position;
  return d;
}

// Blocks until the dialog ends and returns the value its control gave, or 0 when it was closed
// without a cancel button. The layout must be finished by now, as the template is built from it
// first. The platform focus and the toolkit focus are saved separately, and both are put back
// after the run.
int dlog_run(Dlog* dlog) {
  if (!o_valid(dlog, &Dlog_class)) internal_error("", MODULE, __LINE__);
  HGLOBAL tpl = dlg_build_template(dlog);
  HWND focus = GetFocus();
  Area* held = focus_save();
  Dlog* outer = running;
  running = dlog;
  auto* bytes = static_cast<LPCDLGTEMPLATEA>(GlobalLock(tpl));
  INT_PTR result =
      DialogBoxIndirectParamA(g_instance(), bytes, main_window(), DialogDlgProc, (LPARAM)dlog);
  // Put back as soon as the modal loop is over, so that dlog_running names the outer dialog again
  // during the clean-up.
  running = outer;
  GlobalUnlock(tpl);
  GlobalFree(tpl);
  dlog->hwnd = nullptr;
  // A control of the closed dialog hears that it lost the focus.
  if (Area* f = focus_get(); f && a_is_child(f, dlog)) focus_drop(f);
  focus_restore(held);
  // The window that had the focus may have been destroyed during the run, hence the test.
  if (focus && IsWindow(focus)) SetFocus(focus);
  // -1 is the platform's answer when the dialog could not be made. It is raised only now, after
  // the template is freed and the focus restored.
  if (result == -1) raise_no_memory();
  return (int)result;
}

INT_PTR CALLBACK DialogDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // This message brings the Dlog in lp and ties it to the window. Messages sent earlier find no
  // dialog and get 0, which leaves them to the platform.
  if (msg == WM_INITDIALOG) {
    auto* d = reinterpret_cast<Dlog*>(lp);
    if (!o_valid(d, &Dlog_class)) return 1;
    return init_dialog(hwnd, d);
  }
  Dlog* d = dialog_of_hwnd(hwnd);
  if (!d) return 0;
  switch (msg) {
    case WM_COMMAND: return command(hwnd, d, wp, lp);
    case WM_TOOLKIT_HELP: {
      Area* first = d->children;
      // The help hook is given the value of the dialog's first child when that is a control, and 0
      // otherwise.
      help_hook(first && o_is_a(first, &Ctrl_class) ? static_cast<Ctrl*>(first)->value : 0);
      return 1;
    }
    case WM_SPIN_FORMAT: {
      Ctrl* c = request_ctrl(d, wp, 287);
      // A dialog procedure's return value only says whether the message was handled, so the answer
      // itself is passed through DWLP_MSGRESULT.
      SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, (LONG_PTR)cspin_format(c, (int)lp));
      return 1;
    }
    case WM_SPIN_VALUE: {
      Ctrl* c = request_ctrl(d, wp, 262);
      SetWindowLongPtrA(hwnd, DWLP_MSGRESULT,
                        cspin_parse_owner(c, reinterpret_cast<const char*>(lp)));
      return 1;
    }
    default: return 0;
  }
}
