// The extension-loading error box.
#include "ext/loader/ext_load_error.h"

#include <string>

#include "platform/kernel_misc.h"
#include "platform/profile.h"
#include "platform/user_msgbox.h"

// Maps system last-error values to the loader's small codes and shows a code with its text in a
// message box when the profile asks for it. Codes outside the table pass through unchanged.
int load_error_code(DWORD last_error) {
  switch (last_error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_MOD_NOT_FOUND: return 2;
    case ERROR_PATH_NOT_FOUND: return 3;
    case ERROR_NOT_ENOUGH_MEMORY: return 8;
    case ERROR_BAD_EXE_FORMAT: return 14;
  }
  return (int)last_error;
}

void show_load_error(const char* library, int code, const char* detail) {
  if ((int)GetPrivateProfileIntA("Debug", "DLLError", 0, "VYR.INI") == 0) return;
  std::string text = std::string(library ? library : "") + " (" + std::to_string(code) + "): ";
  // Code 0, passed when the library table is full, has no case here: the box then shows "(0): "
  // and the detail alone.
  switch (code) {
    case 2: text += "File not found"; break;
    case 3: text += "Path not found"; break;
    case 8: text += "Insufficient memory"; break;
    case 12: text += "Not a Windows DLL"; break;
    case 14: text += "Bad executable format\nCheck that DLL was linked with /Twd option"; break;
  }
  if (detail && *detail) text += std::string("\n") + detail;
  // The answer is not used.
  MessageBoxA(nullptr, text.c_str(), "LoadLibrary error", MB_ICONINFORMATION | MB_OKCANCEL);
}
