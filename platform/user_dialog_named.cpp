// Named dialogs: the resource's template bytes go to the sized dialog calls,
// which check them against their size.
#include "platform/user_dialog_named.h"
#include "platform/kernel_misc.h"
#include "platform/user_resource.h"

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  size_t size = 0;
  const uint8_t* tpl = user_find_resource("DIALOG", name, &size);
  if (!tpl) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return user_dialog_box(instance, tpl, size, owner, proc, param);
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  size_t size = 0;
  const uint8_t* tpl = user_find_resource("DIALOG", name, &size);
  if (!tpl) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return user_create_dialog(instance, tpl, size, owner, proc, param);
}
