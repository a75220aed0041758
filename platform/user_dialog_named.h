// Dialogs from the program's named dialog resources (user_resource.h).
#pragma once
#include "platform/user_dialog.h"

// A dialog resource by name or number: -1 (DialogBox) or NULL (CreateDialog)
// when the resource file has none or its template is damaged.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param);
inline INT_PTR DialogBoxParam(HINSTANCE i, LPCSTR n, HWND o, DLGPROC p, LPARAM l) {
  return DialogBoxParamA(i, n, o, p, l);
}
inline HWND CreateDialogParam(HINSTANCE i, LPCSTR n, HWND o, DLGPROC p, LPARAM l) {
  return CreateDialogParamA(i, n, o, p, l);
}
inline INT_PTR DialogBox(HINSTANCE i, LPCSTR n, HWND o, DLGPROC p) {
  return DialogBoxParamA(i, n, o, p, 0);
}
inline HWND CreateDialog(HINSTANCE i, LPCSTR n, HWND o, DLGPROC p) {
  return CreateDialogParamA(i, n, o, p, 0);
}
