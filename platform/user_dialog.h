// Dialogs: made from a DLGTEMPLATE and its DLGITEMTEMPLATEs in global memory,
// run modally (owner disabled, the layer's loop with the WH_MSGFILTER hook
// and WM_ENTERIDLE) or modeless; the keyboard interface of IsDialogMessageA
// (Tab, arrows within a group, Enter for the default button, Esc for
// IDCANCEL) and the helpers on dialog items.
#pragma once
#include "platform/ctl_types.h"
#include <cstddef>
#include <vector>

typedef intptr_t INT_PTR;
typedef uint16_t WCHAR;
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

// The fixed heads of a template. Both are packed to 2 bytes, as in the
// template's byte layout; what follows each is read from the bytes.
#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x, y, cx, cy;
};
struct DLGITEMTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  short x, y, cx, cy;
  WORD id;
};
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef LPCDLGTEMPLATEA LPCDLGTEMPLATE;

// Window words of a dialog window.
enum {
  DWLP_MSGRESULT = 0,
  DWLP_DLGPROC = (int)sizeof(LRESULT),
  DWLP_USER = 2 * (int)sizeof(LRESULT)
};
enum { DWL_MSGRESULT = DWLP_MSGRESULT, DWL_DLGPROC = DWLP_DLGPROC, DWL_USER = DWLP_USER };
#define DLGWINDOWEXTRA 30

// The template must lie inside a block of global memory (GlobalLock of the
// template's block): a template that does not, or one with a bad class, a
// string without an end or anything outside the block, makes no dialog
// (NULL, or -1 for DialogBox). Controls are made in template order; the
// dialog procedure gets WM_SETFONT (when DS_SETFONT), then WM_INITDIALOG
// (nonzero: the focus goes to the first tab stop).
HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tpl, HWND owner, DLGPROC proc,
                                LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tpl, HWND owner, DLGPROC proc,
                                LPARAM param);
// The same on a template of a known size (resource loaders that hold the
// bytes elsewhere).
HWND user_create_dialog(HINSTANCE instance, const void* tpl, size_t size, HWND owner, DLGPROC proc,
                        LPARAM param);
INT_PTR user_dialog_box(HINSTANCE instance, const void* tpl, size_t size, HWND owner, DLGPROC proc,
                        LPARAM param);
inline HWND CreateDialogIndirectParam(HINSTANCE i, LPCDLGTEMPLATE t, HWND o, DLGPROC p, LPARAM l) {
  return CreateDialogIndirectParamA(i, t, o, p, l);
}
inline INT_PTR DialogBoxIndirectParam(HINSTANCE i, LPCDLGTEMPLATE t, HWND o, DLGPROC p, LPARAM l) {
  return DialogBoxIndirectParamA(i, t, o, p, l);
}

// Ends a modal dialog with a result (its loop returns it once the current
// message is done); a modeless one is only hidden.
BOOL EndDialog(HWND dlg, INT_PTR result);
LRESULT DefDlgProcA(HWND dlg, UINT msg, WPARAM wp, LPARAM lp);
// The keyboard interface for a message meant for the dialog or one of its
// controls; TRUE when the message was taken (then it is dispatched already).
BOOL IsDialogMessageA(HWND dlg, MSG* msg);
inline BOOL IsDialogMessage(HWND d, MSG* m) { return IsDialogMessageA(d, m); }

BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text);
UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL is_signed);
// The leading blanks are skipped; the rest must be a number that fits.
UINT GetDlgItemInt(HWND dlg, int id, BOOL* translated, BOOL is_signed);
BOOL CheckDlgButton(HWND dlg, int id, UINT state);
UINT IsDlgButtonChecked(HWND dlg, int id);
BOOL CheckRadioButton(HWND dlg, int first_id, int last_id, int check_id);
LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp);
inline BOOL SetDlgItemText(HWND d, int i, LPCSTR t) { return SetDlgItemTextA(d, i, t); }
inline UINT GetDlgItemText(HWND d, int i, LPSTR b, int n) { return GetDlgItemTextA(d, i, b, n); }
inline LRESULT SendDlgItemMessage(HWND d, int i, UINT m, WPARAM w, LPARAM l) {
  return SendDlgItemMessageA(d, i, m, w, l);
}
// The next (or previous) visible, enabled control with WS_TABSTOP, wrapping.
HWND GetNextDlgTabItem(HWND dlg, HWND ctl, BOOL previous);
// The next (or previous) visible, enabled control of ctl's group, wrapping.
HWND GetNextDlgGroupItem(HWND dlg, HWND ctl, BOOL previous);
// Dialog units to pixels by the dialog's font.
BOOL MapDialogRect(HWND dlg, RECT* r);
LONG GetDialogBaseUnits();

// The controls of ctl's group in order. A group starts at a control with
// WS_GROUP; radio buttons also form a group of their own from a run of
// radio buttons next to each other, so that dialogs whose radio buttons
// carry no WS_GROUP still keep them apart from the other controls.
std::vector<HWND> dlg_group_members(HWND ctl);

// The arithmetic of dialog units, the reverse of the one the toolkit uses
// to make them (x = MulDiv(px, 4, base x), width rounded up, y and height =
// MulDiv(px, 8, base y)): positions and heights are units x base / 4 (or 8)
// rounded to nearest, widths rounded down, so that units turned into
// pixels and back give the same units. The base is the font's average
// character width and its height.
int dlg_units_to_x(int units, int base_x);
int dlg_units_to_cx(int units, int base_x);
int dlg_units_to_y(int units, int base_y);
// The dialog base of a font: the average character width and the height.
SIZE dlg_font_base(HFONT font);
