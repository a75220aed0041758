// Dialog windows: made from a template (font, dialog units, controls in
// template order), the default dialog procedure that calls the program's
// dialog procedure first, EndDialog and the modal loop.
#include "platform/ctl_common.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_draw.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/global_memory.h"
#include "platform/kernel_misc.h"
#include "platform/screen.h"
#include "platform/user_class.h"
#include "platform/user_cursor.h"
#include "platform/user_dialog_internal.h"
#include "platform/user_dialog_template.h"
#include "platform/user_focus.h"
#include "platform/user_introspect.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_nonclient.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"
#include "platform/user_wnd.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>

namespace {

// Builds dialogs from parsed templates and runs them, modal or not. Creation makes the hidden
// window, attaches a DialogRecord, adds the controls, sends WM_INITDIALOG and then shows the
// result. From then on DefDlgProcA offers each message to the program's dialog procedure and
// handles what it declines. EndDialog just marks and hides the dialog; the loop in user_dialog_box
// notices the mark and destroys the window. Program code can destroy a dialog during almost any
// call, so records are fetched again through dlg_record afterwards.
constexpr const char* kDialogClass = "#32770";

// The table is allocated once and not freed, so it can still be used while static objects are
// being torn down at exit.
std::unordered_map<HWND, std::unique_ptr<DialogRecord>>& records() {
  static auto* table = new std::unordered_map<HWND, std::unique_ptr<DialogRecord>>;
  return *table;
}

LRESULT CALLBACK dialog_class_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  return DefDlgProcA(h, msg, wp, lp);
}

// A failed registration leaves done false, so the next dialog tries again.
void register_dialog_class() {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS | CS_SAVEBITS;
  wc.lpfnWndProc = dialog_class_proc;
  wc.cbWndExtra = DLGWINDOWEXTRA;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kDialogClass;
  done = RegisterClassA(&wc) != 0;
}

// Messages whose dialog-procedure result is the answer itself rather than
// the flag "handled" (then DWLP_MSGRESULT holds the answer).
bool answers_directly(UINT msg) { return msg == WM_INITDIALOG || msg == WM_CTLCOLOR; }

HWND first_tab_item(HWND dlg) { return GetNextDlgTabItem(dlg, nullptr, FALSE); }

// The remembered control is used only if it still exists, lies inside this dialog and is enabled;
// otherwise the first tab stop gets the focus.
void restore_focus(HWND dlg, DialogRecord* d) {
  HWND f = d->last_focus;
  if (!f || !IsWindow(f) || !IsChild(dlg, f) || !IsWindowEnabled(f)) f = first_tab_item(dlg);
  if (f) SetFocus(f);
}

bool is_push_button(HWND b) {
  return b && (SendMessageA(b, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON));
}

void set_def_id(HWND dlg, DialogRecord* d, int id) {
  d->def_id = id;
  HWND f = GetFocus();
  // A focused push button of this dialog keeps the default look. With any other focus NULL is
  // passed, and dlg_show_default falls back to the new def_id.
  dlg_show_default(dlg, is_push_button(f) && GetParent(f) == dlg ? f : nullptr);
}

// Runs after the dialog procedure has returned 0, with a record that was looked up after that
// call.
LRESULT default_dialog(HWND h, DialogRecord* d, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(h, &r);
      FillRect((HDC)wp, &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CLOSE: {
      // The close box stands for Cancel.
      HWND cancel = GetDlgItem(h, IDCANCEL);
      // A disabled Cancel button blocks the close box. A missing one does not: the command is
      // still sent, with a NULL control handle.
      if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return 0;
      }
      SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
      return 0;
    }
    case WM_SETFOCUS: restore_focus(h, d); return 0;
    case WM_ACTIVATE:
      // The focus is noted on deactivation, so that restore_focus can return to the same control
      // later.
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND f = GetFocus();
        if (f && IsChild(h, f)) d->last_focus = f;
      } else {
        HWND f = GetFocus();
        if (!f || !IsChild(h, f)) restore_focus(h, d);
      }
      return 0;
    case WM_NEXTDLGCTL: {
      HWND to;
      // A nonzero low word means wp is the control itself; otherwise wp is a direction, nonzero
      // for the previous tab stop.
      if (LOWORD(lp)) to = (HWND)wp;
      else to = GetNextDlgTabItem(h, GetFocus(), wp != 0);
      if (to && IsChild(h, to)) dlg_focus_control(to);
      return 0;
    }
    // The flag in the high word tells a real id from the plain 0 that means no default button.
    case DM_GETDEFID: return d->def_id ? MAKELONG(d->def_id, DC_HASDEFID) : 0;
    case DM_SETDEFID: set_def_id(h, d, (int)wp); return TRUE;
    case WM_GETFONT: return (LRESULT)d->font;
    case WM_GETDLGCODE: return 0;
    default: return DefWindowProcA(h, msg, wp, lp);
  }
}

// The template's font, made as the toolkit makes a font of that face and
// size (the height in points truncated to pixels, proof quality, the Swiss
// family), so that both measure the same average width and height: the
// toolkit lays out its dialogs in pixels of that font. Dialog fonts are
// bold unless the dialog asks for the 3-D look.
HFONT make_font(const DlgSpec& spec) {
  // Without DS_SETFONT there is no font; the dialog is then measured with what ctl_font_metrics
  // gives for NULL, and the controls get no WM_SETFONT.
  if (!(spec.style & DS_SETFONT)) return nullptr;
  int weight = (spec.style & DS_3DLOOK) ? FW_NORMAL : FW_BOLD;
  HDC dc = CreateCompatibleDC(nullptr);
  int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) DeleteDC(dc);
  // Negative asks for character height rather than cell height. At 96 dpi, 8 points give 8 * 96 /
  // 72 = 10 after truncation, so -10.
  int height = -((spec.point_size ? spec.point_size : 8) * dpi / 72);
  return CreateFontA(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH | FF_SWISS,
                     spec.face.c_str());
}

// Position and height round to nearest, but width rounds down. With a base of 7 by 13, x = 5 gives
// 8.75, so 9, while cx = 5 gives 8; the right edge is 17.
RECT unit_rect(SIZE base, int x, int y, int cx, int cy) {
  int l = dlg_units_to_x(x, base.cx), t = dlg_units_to_y(y, base.cy);
  return {l, t, l + dlg_units_to_cx(cx, base.cx), t + dlg_units_to_y(cy, base.cy)};
}

void warn(const std::string& why) {
  if (getenv("VYR_DIALOG_DEBUG")) fprintf(stderr, "dialog template refused: %s\n", why.c_str());
}

// Where a dialog goes: the template's place from the owner's client origin
// (the screen with DS_ABSALIGN), centred with DS_CENTER, kept on the screen.
POINT dialog_place(const DlgSpec& spec, HWND owner, SIZE base, int ww, int wh) {
  POINT o{0, 0};
  if (owner && !(spec.style & DS_ABSALIGN)) ClientToScreen(owner, &o);
  POINT p{o.x + dlg_units_to_x(spec.x, base.cx), o.y + dlg_units_to_y(spec.y, base.cy)};
  // Centring replaces the template's place. It is done over the owner's top-level window if the
  // owner is visible, else over the screen: a 300 wide dialog on an 800 wide screen starts at 250.
  if (spec.style & DS_CENTER) {
    RECT over{0, 0, screen_width(), screen_height()};
    if (owner && IsWindowVisible(owner)) GetWindowRect(GetAncestor(owner, GA_ROOT), &over);
    p = {(over.left + over.right - ww) / 2, (over.top + over.bottom - wh) / 2};
  }
  if (!(spec.style & WS_CHILD)) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow. A
    // dialog larger than the screen starts at 0.
    p.x = std::clamp<LONG>(p.x, 0, std::max(0, screen_width() - ww));
    p.y = std::clamp<LONG>(p.y, 0, std::max(0, screen_height() - wh));
  }
  return p;
}

// Returns NULL when creation fails and also when the dialog was destroyed while being set up, so a
// NULL result does not mean that WM_INITDIALOG was never sent.
HWND create_from_spec(HINSTANCE inst, const DlgSpec& spec, HWND owner, DLGPROC proc, LPARAM param) {
  register_dialog_class();
  const char* cls = spec.class_name.empty() ? kDialogClass : spec.class_name.c_str();
  // A dialog class of the program's must keep the dialog's window words.
  UserClass* dc = user_find_class(cls);
  if (!dc || dc->wnd_extra < DLGWINDOWEXTRA) {
    warn("an unknown dialog class, or one without the dialog's window words");
    return nullptr;
  }
  // Control classes are checked before the font or a window is made, so a refusal has nothing to
  // undo.
  for (const DlgItemSpec& it : spec.items)
    if (!user_find_class(it.class_name.c_str())) {
      warn("a control of an unknown class: " + it.class_name);
      return nullptr;
    }
  HFONT font = make_font(spec);
  SIZE base = dlg_font_base(font);
  // The dialog stays hidden until its controls exist and WM_INITDIALOG has run; spec.style keeps
  // the wish to be visible for the end.
  DWORD style = spec.style & ~WS_VISIBLE;
  DWORD ex = spec.ex_style | ((style & DS_MODALFRAME) ? (DWORD)WS_EX_DLGMODALFRAME : 0u);
  // The template gives the client size, which is enlarged here by the frame and caption.
  RECT wr = unit_rect(base, 0, 0, spec.cx, spec.cy);
  AdjustWindowRectEx(&wr, style, FALSE, ex);
  int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
  HWND parent = owner;
  // A dialog that is not a child is owned by a top-level window, even when the caller names a
  // control inside one.
  if (!(style & WS_CHILD) && owner) parent = GetAncestor(owner, GA_ROOT);
  POINT at = dialog_place(spec, parent, base, ww, wh);
  // dialog_place works in screen coordinates, but a child window is placed relative to its parent.
  if (style & WS_CHILD && owner) ScreenToClient(owner, &at);
  // No record exists yet, so messages sent during this call get plain default handling and do not
  // reach the dialog procedure.
  HWND dlg = CreateWindowExA(ex, cls, spec.title.c_str(), style, at.x, at.y, ww, wh, parent,
                             nullptr, inst, nullptr);
  if (!dlg) {
    // Until the record takes the font over, it has to be freed here; afterwards WM_NCDESTROY in
    // DefDlgProcA does it.
    if (font) DeleteObject(font);
    return nullptr;
  }
  auto rec = std::make_unique<DialogRecord>();
  rec->font = font;
  rec->owns_font = font != nullptr;
  rec->base = base;
  DialogRecord* d = rec.get();
  records()[dlg] = std::move(rec);
  SetWindowLongPtrA(dlg, DWLP_DLGPROC, (LONG_PTR)proc);
  if (font) SendMessageA(dlg, WM_SETFONT, (WPARAM)font, FALSE);
  for (const DlgItemSpec& it : spec.items) {
    RECT r = unit_rect(base, it.x, it.y, it.cx, it.cy);
    const void* data = it.data.empty() ? nullptr : it.data.data();
    HWND c = CreateWindowExA(it.ex_style, it.class_name.c_str(), it.title.c_str(),
                             it.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             dlg, (HMENU)(UINT_PTR)it.id, inst, (LPVOID)data);
    // Creating a control can run program code that destroys the dialog, which also frees d. The
    // window is therefore tested before d is used again.
    if (!c || !IsWindow(dlg)) {
      if (IsWindow(dlg)) DestroyWindow(dlg);
      warn("a control could not be made");
      return nullptr;
    }
    if (font) SendMessageA(c, WM_SETFONT, (WPARAM)font, FALSE);
    LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
    // The first default push button in template order wins; later ones do not replace it.
    if ((code & DLGC_DEFPUSHBUTTON) && !d->def_id) d->def_id = it.id;
  }
  HWND first = first_tab_item(dlg);
  LRESULT set_focus = SendMessageA(dlg, WM_INITDIALOG, (WPARAM)first, param);
  if (!IsWindow(dlg)) return nullptr;
  // Nonzero asks for the default focus. The first tab stop is looked up again because
  // WM_INITDIALOG may have disabled or hidden controls. Zero leaves the focus as the procedure set
  // it.
  if (set_focus) {
    first = first_tab_item(dlg);
    if (first) dlg_focus_control(first);
  }
  // A dialog already ended during WM_INITDIALOG is not shown.
  if ((spec.style & WS_VISIBLE) && IsWindow(dlg) && !dlg_record(dlg)->ended)
    ShowWindow(dlg, SW_SHOW);
  return IsWindow(dlg) ? dlg : nullptr;
}

HWND create_dialog(HINSTANCE inst, const void* tpl, size_t size, HWND owner, DLGPROC proc,
                   LPARAM param) {
  DlgSpec spec;
  std::string why;
  if (!dlg_parse_template(tpl, size, &spec, &why)) {
    warn(why);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return create_from_spec(inst, spec, owner, proc, param);
}

// The bytes of a template handed over by address: from there to the end of
// its global block. Zero when the address lies in no block.
size_t template_bytes(LPCDLGTEMPLATEA tpl) {
  SIZE_T n = 0;
  if (!tpl || !global_block_at(tpl, &n)) return 0;
  return n;
}

// Adapter for the modal step, which hands back the dialog handle as ctx.
bool take_for_dialog(MSG& m, void* ctx) {
  HWND dlg = (HWND)ctx;
  return dlg_handle_message(dlg, &m, false);
}

}  // namespace

// A NULL button means the one with the dialog's def_id. One pass over the children gives the
// target the default look and takes it from the others.
void dlg_show_default(HWND dlg, HWND button) {
  DialogRecord* d = dlg_record(dlg);
  if (!d) return;
  HWND target = button ? button : (d->def_id ? GetDlgItem(dlg, d->def_id) : nullptr);
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!is_push_button(c)) continue;
    LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
    bool is_def = code & DLGC_DEFPUSHBUTTON;
    // Only buttons whose look must change get BM_SETSTYLE, which avoids needless redraws.
    if (is_def != (c == target))
      SendMessageA(c, BM_SETSTYLE, c == target ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

// Returns NULL once the window is gone, even if its record is still in the table. The pointer must
// not be kept across calls that can run program code.
DialogRecord* dlg_record(HWND hwnd) {
  auto it = records().find(hwnd);
  return it == records().end() || !IsWindow(hwnd) ? nullptr : it->second.get();
}

// MulDiv rounds to the nearest pixel: 5 units at base 7 are 35 / 4 = 8.75, so 9.
int dlg_units_to_x(int units, int base_x) { return MulDiv(units, base_x, 4); }
int dlg_units_to_y(int units, int base_y) { return MulDiv(units, base_y, 8); }
int dlg_units_to_cx(int units, int base_x) {
  long long px = (long long)units * base_x;
  // Plain division would round negatives towards zero. For -35 this gives -((35 + 3) / 4) = -9,
  // where -35 / 4 gives -8.
  return (int)(px >= 0 ? px / 4 : -((-px + 3) / 4));  // rounded down
}

SIZE dlg_font_base(HFONT font) {
  TEXTMETRICA tm = ctl_font_metrics(font);
  // At least 1 each way, so that a font without usable metrics cannot shrink every control to
  // nothing.
  return {std::max<LONG>(1, tm.tmAveCharWidth), std::max<LONG>(1, tm.tmHeight)};
}

// The dialog procedure comes first and default_dialog handles what it leaves. The procedure is
// read from the window words each time, so a program can replace it while the dialog lives.
LRESULT DefDlgProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  DialogRecord* d = dlg_record(h);
  if (!d) {
    if (msg == WM_NCDESTROY) records().erase(h);
    return DefWindowProcA(h, msg, wp, lp);
  }
  if (msg == WM_NCDESTROY) {
    // The procedure sees this last message while the font and record still exist. After the erase,
    // d is dangling.
    if (auto proc = (DLGPROC)GetWindowLongPtrA(h, DWLP_DLGPROC)) proc(h, msg, wp, lp);
    if (d->owns_font) DeleteObject(d->font);
    records().erase(h);
    return DefWindowProcA(h, msg, wp, lp);
  }
  if (auto proc = (DLGPROC)GetWindowLongPtrA(h, DWLP_DLGPROC)) {
    INT_PTR r = proc(h, msg, wp, lp);
    // The procedure may have destroyed the dialog, so the old record pointer is not used again.
    if (!(d = dlg_record(h))) return r;
    if (r) return answers_directly(msg) ? r : GetWindowLongPtrA(h, DWLP_MSGRESULT);
  }
  return default_dialog(h, d, msg, wp, lp);
}

HWND user_create_dialog(HINSTANCE inst, const void* tpl, size_t size, HWND owner, DLGPROC proc,
                        LPARAM param) {
  return create_dialog(inst, tpl, size, owner, proc, param);
}

HWND CreateDialogIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEA tpl, HWND owner, DLGPROC proc,
                                LPARAM param) {
  size_t n = template_bytes(tpl);
  if (!n) {
    warn("the template lies in no global block");
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return create_dialog(inst, tpl, n, owner, proc, param);
}

// Returns -1 when no dialog could be made, EndDialog's result normally, and 0 when the dialog went
// away without EndDialog.
INT_PTR user_dialog_box(HINSTANCE inst, const void* tpl, size_t size, HWND owner, DLGPROC proc,
                        LPARAM param) {
  HWND owner_top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  // An owner that was already disabled is left alone, so that it does not come back enabled
  // afterwards.
  bool disable = owner_top && IsWindowEnabled(owner_top);
  // The owner is disabled before WM_INITDIALOG, so that what the dialog
  // procedure does there already sees the dialog as modal.
  if (disable) EnableWindow(owner_top, FALSE);
  HWND old_focus = GetFocus();
  HWND dlg = create_dialog(inst, tpl, size, owner_top ? owner_top : owner, proc, param);
  DialogRecord* d = dlg ? dlg_record(dlg) : nullptr;
  if (!d) {
    if (disable && IsWindow(owner_top)) EnableWindow(owner_top, TRUE);
    return -1;
  }
  // These are set after creation, so an EndDialog inside WM_INITDIALOG does not enable the owner;
  // that happens after the loop.
  d->modal = true;
  if (disable) d->disabled_owner = owner_top;
  if (!d->ended) {
    ShowWindow(dlg, SW_SHOW);
    UpdateWindow(dlg);
  }
  // Remembered so that a dialog opened from another dialog hands the loop back to the outer one.
  HWND prev_loop = user_modal_loop_window();
  user_set_modal_loop_window(dlg);
  bool idle_told = false;
  while ((d = dlg_record(dlg)) && !d->ended) {
    MSG m;
    // Only looks; the message stays queued for user_modal_step.
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
      // The queue ran empty: the owner may do its own work meanwhile.
      if (!idle_told && owner_top && !(GetWindowLongA(dlg, GWL_STYLE) & DS_NOIDLEMSG)) {
        idle_told = true;
        SendMessageA(owner_top, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)dlg);
        continue;
      }
    } else {
      idle_told = false;
    }
    if (!user_modal_step(MSGF_DIALOGBOX, take_for_dialog, dlg)) {
      // Nothing can ever answer (no display, no test driver, or the program
      // quits): the dialog is cancelled.
      if ((d = dlg_record(dlg)) && !d->ended)
        SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     (LPARAM)GetDlgItem(dlg, IDCANCEL));
      break;
    }
  }
  INT_PTR result = 0;
  if ((d = dlg_record(dlg))) {
    // The owner is enabled before the dialog is destroyed below, so that activation can pass to
    // it.
    result = d->ended ? d->result : 0;
    if (d->disabled_owner && IsWindow(d->disabled_owner)) EnableWindow(d->disabled_owner, TRUE);
    d->disabled_owner = nullptr;
  } else if (disable && IsWindow(owner_top)) {
    EnableWindow(owner_top, TRUE);
  }
  user_set_modal_loop_window(prev_loop);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  // The earlier focus comes back only if no window has it by now.
  if (old_focus && IsWindow(old_focus) && !GetFocus()) SetFocus(old_focus);
  return result;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE inst, LPCDLGTEMPLATEA tpl, HWND owner, DLGPROC proc,
                                LPARAM param) {
  size_t n = template_bytes(tpl);
  if (!n) {
    warn("the template lies in no global block");
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return user_dialog_box(inst, tpl, n, owner, proc, param);
}

// Can be called from within the dialog procedure, since the window is not destroyed here. A
// modeless dialog is merely hidden and must be destroyed by the program.
BOOL EndDialog(HWND dlg, INT_PTR result) {
  DialogRecord* d = dlg_record(dlg);
  if (!d) return FALSE;
  d->ended = true;
  d->result = result;
  if (d->modal && d->disabled_owner && IsWindow(d->disabled_owner)) {
    // Enabled again before the dialog goes, so that the owner gets the activation.
    HWND o = d->disabled_owner;
    d->disabled_owner = nullptr;
    EnableWindow(o, TRUE);
  }
  // Enabling the owner may have run program code that destroyed the dialog, hence the second
  // lookup.
  if ((d = dlg_record(dlg))) ShowWindow(dlg, SW_HIDE);
  return TRUE;
}

// Converts in place. With a base of 8 by 16, {4, 8, 54, 22} becomes {8, 16, 108, 44}.
BOOL MapDialogRect(HWND dlg, RECT* r) {
  DialogRecord* d = dlg_record(dlg);
  if (!d || !r) return FALSE;
  *r = unit_rect(d->base, r->left, r->top, r->right - r->left, r->bottom - r->top);
  return TRUE;
}

LONG GetDialogBaseUnits() {
  SIZE b = dlg_font_base(nullptr);
  return MAKELONG(b.cx, b.cy);
}

// ---- dialog items ----------------------------------------------------------

LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessageA(c, msg, wp, lp) : 0;
}

BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buffer, int size) {
  // Emptied first, so that a missing control leaves an empty string rather than old bytes.
  if (buffer && size > 0) buffer[0] = 0;
  HWND c = GetDlgItem(dlg, id);
  return c ? (UINT)GetWindowTextA(c, buffer, size) : 0;
}

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed) {
  // Room enough for the longest result, "-2147483648", which is 11 characters and the terminator.
  char text[16];
  if (is_signed) snprintf(text, sizeof text, "%d", (int)value);
  else snprintf(text, sizeof text, "%u", value);
  return SetDlgItemTextA(dlg, id, text);
}

// Accepts spaces, an optional minus when signed, digits and trailing spaces. Failure returns 0, so
// only translated tells it from a real zero.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed) {
  if (translated) *translated = FALSE;
  char text[64];
  HWND c = GetDlgItem(dlg, id);
  // Text of 64 characters or more is refused, since a cut number could look valid.
  if (!c || GetWindowTextLengthA(c) >= (int)sizeof text) return 0;
  GetWindowTextA(c, text, sizeof text);
  const char* p = text;
  while (*p == ' ') p++;
  bool negative = false;
  if (is_signed && *p == '-') {
    negative = true;
    p++;
  }
  // At least one digit is needed. An unsigned read of "-1" also stops here, because its minus was
  // not skipped.
  if (*p < '0' || *p > '9') return 0;
  long long v = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    v = v * 10 + (*p - '0');
    // Stopping at the 32-bit limit keeps v from overflowing, however many digits follow.
    if (v > 0xFFFFFFFFLL) return 0;
  }
  while (*p == ' ') p++;
  if (*p) return 0;
  if (negative) v = -v;
  // The signed range is narrower: "3000000000" is accepted unsigned but refused signed.
  if (is_signed ? (v < INT32_MIN || v > INT32_MAX) : v > UINT32_MAX) return 0;
  if (translated) *translated = TRUE;
  // A negative value comes back as its 32-bit pattern: -5 is returned as 4294967291.
  return (UINT)(int64_t)v;
}

BOOL CheckDlgButton(HWND dlg, int id, UINT state) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, state, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) {
  // A missing control reads as 0, the same as an unchecked button.
  return (UINT)SendDlgItemMessageA(dlg, id, BM_GETCHECK, 0, 0);
}

// Ids in the range without a control are skipped, and a check_id outside it clears the whole
// group. FALSE means that no control was found.
BOOL CheckRadioButton(HWND dlg, int first_id, int last_id, int check_id) {
  BOOL any = FALSE;
  for (int id = first_id; id <= last_id; id++)
    if (HWND c = GetDlgItem(dlg, id)) {
      SendMessageA(c, BM_SETCHECK, id == check_id ? BST_CHECKED : BST_UNCHECKED, 0);
      any = TRUE;
    }
  return any;
}
