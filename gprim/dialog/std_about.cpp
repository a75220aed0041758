// The About box from the dialog resource "AboutDlg".
#include "gprim/dialog/std_about.h"

#include <cstdio>
#include <cstring>

#include "gprim/core/internal_error.h"
#include "gprim/core/messages.h"
#include "gprim/dialog/dialog.h"
#include "gprim/startup/startup.h"
#include "gprim/window/main_window.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/global_memory.h"
#include "platform/user_dialog_named.h"
#include "platform/user_message.h"
#include "platform/user_resource.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {
// Runs a modal About box and builds its free-memory line. std_about calls DialogBoxParamA, which
// returns only once the dialog has ended; meanwhile init puts a font and an icon into the shared
// about record, and paint draws the icon from it. There is one such record, so the code relies on
// one box at a time. about_memory_line uses none of it.
constexpr const char* MODULE = "stddial";
constexpr int ICON_ITEM = 100, NAME_ITEM = 105, VERSION_ITEM = 106, MEMORY_ITEM = 107;
constexpr int MEMORY_TEXT = 1006;
constexpr const char* MEMORY_DEFAULT = "%lu KB Free";

struct AboutState {
  HFONT font;
  HICON icon;
};
AboutState about;

void init(HWND hwnd) {
  LOGFONTA lf{};
  HFONT bold = (HFONT)SendMessageA(hwnd, WM_GETFONT, 0, 0);
  HFONT normal = nullptr;
  // lf receives the description of the dialog's font, so the new font differs from it in weight
  // alone. If WM_GETFONT gives no font, normal stays null and the check below reports it.
  if (bold && GetObjectA(bold, sizeof lf, &lf)) {
    lf.lfWeight = 400;
    normal = CreateFontIndirectA(&lf);
  }
  if (!normal) internal_error("", MODULE, 680);
  about.font = normal;
  for (int id : {NAME_ITEM, VERSION_ITEM, MEMORY_ITEM})
    SendDlgItemMessageA(hwnd, id, WM_SETFONT, (WPARAM)normal, 0);
  about.icon = LoadIconA(g_instance(), MAKEINTRESOURCEA(1));
  if (!about.icon) internal_error("", MODULE, 683);
  SetDlgItemTextA(hwnd, MEMORY_ITEM, about_memory_line().c_str());
  dlg_centre_over_main(hwnd);
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  // Nothing is drawn between these two calls, but they validate the window; without them Windows
  // would keep sending WM_PAINT.
  BeginPaint(hwnd, &ps);
  EndPaint(hwnd, &ps);
  // The icon goes on its item after the item has painted its background.
  HWND item = GetDlgItem(hwnd, ICON_ITEM);
  if (!item || !about.icon) return;
  UpdateWindow(item);
  HDC dc = GetDC(item);
  if (!dc) return;
  DrawIcon(dc, 0, 0, about.icon);
  ReleaseDC(item, dc);
}

INT_PTR CALLBACK AboutDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: init(hwnd); return 1;
    case WM_PAINT: paint(hwnd); return 1;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
        if (about.font) DeleteObject(about.font);
        // Nulled so that std_about does not delete the same font again.
        about.font = nullptr;
        EndDialog(hwnd, 1);
        return 1;
      }
      return 0;
    default: return 0;
  }
}
}  // namespace

std::string about_memory_line() {
  MEMORYSTATUS ms{};
  ms.dwLength = sizeof ms;
  GlobalMemoryStatus(&ms);
  char number[32];
  // Adding 500 before the division shifts the step: 1548 bytes give 2, 1547 give 1.
  std::snprintf(number, sizeof number, "%llu",
                ((unsigned long long)ms.dwAvailVirtual + 500) / 1024);
  // The number goes in as text, so that the string's one conversion is
  // checked before it is used as a format.
  char text[256] = "";
  std::string format =
      LoadStringA(g_instance(), MEMORY_TEXT, text, sizeof text) > 0 ? text : MEMORY_DEFAULT;
  size_t at = format.find("%lu");
  if (at != std::string::npos) format.replace(at, 3, "%s");
  if (!m_format_ok(format.c_str(), "s")) format = "%s KB Free";
  // Room for format, number and NUL: "%s KB Free" with "2048" reserves 15 characters and fills 13,
  // as the number replaces the %s.
  std::string out(format.size() + std::strlen(number) + 1, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::snprintf(out.data(), out.size(), format.c_str(), number);
#pragma GCC diagnostic pop
  // Drops the unused tail so that size() matches the text; a failed snprintf gives an empty
  // string.
  out.resize(n > 0 ? (size_t)n : 0);
  return out;
}

void std_about() {
  Area* held = focus_save();
  DialogBoxParamA(g_instance(), "AboutDlg", main_window(), AboutDlgProc, 0);
  if (about.font) DeleteObject(about.font);
  if (about.icon) DestroyIcon(about.icon);
  about = AboutState{};
  focus_restore(held);
}
