// The registration of the toolkit's own control window classes.
#include "gprim/dialog/control_class.h"

#include "platform/user_class.h"
#include "platform/user_cursor.h"

// Unregisters a class of the same name first, since RegisterClassA fails on a name already taken;
// while windows of that class exist it stays registered and the result is 0.
int register_control_class(HINSTANCE instance, const char* name, WNDPROC proc, UINT style) {
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = sizeof(void*);
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  WNDCLASSA old{};
  if (GetClassInfoA(instance, name, &old)) UnregisterClassA(name, instance);
  return RegisterClassA(&wc) != 0;
}
