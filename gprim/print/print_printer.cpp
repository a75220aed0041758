// The printer set-up: the default printer, the print set-up dialog, the
// page size and the two fonts.
#include <cstring>

#include "gprim/print/print.h"
#include "gprim/print/print_state.h"
#include "gprim/startup/startup.h"
#include "gprim/window/main_window.h"
#include "platform/comdlg_print.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/global_memory.h"
#include "platform/profile.h"

namespace {
constexpr int TEXT_POINTS = 10;
constexpr int UNITS_PER_INCH = 100;

// DEVNAMES offsets count characters from the start of the block. The text is copied, so it stays
// valid after the block is unlocked.
std::string devnames_field(const DEVNAMES* names, WORD offset) {
  return std::string(reinterpret_cast<const char*>(names) + offset);
}

void free_setup() {
  PrintState& s = ps();
  if (s.devmode) GlobalFree(s.devmode);
  if (s.devnames) GlobalFree(s.devnames);
  if (s.font) DeleteObject(s.font);
  if (s.symbol) DeleteObject(s.symbol);
  s.devmode = s.devnames = nullptr;
  s.font = s.symbol = nullptr;
  s.available = false;
}

// Takes the dialog's blocks and measures the page; false when the printer
// cannot be opened.
bool take_setup(const PRINTDLGA& pd) {
  // On success the blocks in pd belong to PrintState. They must not still be stored there on
  // entry, or free_setup would free them before they are taken. After a later failure they stay in
  // PrintState, and the caller runs free_setup.
  PrintState& s = ps();
  if (!pd.hDevMode || !pd.hDevNames) return false;
  free_setup();
  s.devmode = pd.hDevMode;
  s.devnames = pd.hDevNames;
  auto* names = static_cast<const DEVNAMES*>(GlobalLock(s.devnames));
  if (names) {
    s.driver = devnames_field(names, names->wDriverOffset);
    s.device = devnames_field(names, names->wDeviceOffset);
    s.port = devnames_field(names, names->wOutputOffset);
    GlobalUnlock(s.devnames);
  }
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(s.devmode));
  // A copy count chosen in the dialog is overridden; print_start creates its DC from this same
  // block.
  if (mode) mode->dmCopies = 1;
  HDC dc = CreateDCA(s.driver.c_str(), s.device.c_str(), s.port.c_str(), mode);
  if (mode) GlobalUnlock(s.devmode);
  if (!dc) return false;
  int dpi_x = GetDeviceCaps(dc, LOGPIXELSX), dpi_y = GetDeviceCaps(dc, LOGPIXELSY);
  if (dpi_x > 0 && dpi_y > 0) {
    // HORZRES is the printable width in dots: 4800 dots at 600 dpi give 4800 * 100 / 600 = 800, or
    // 8 inches. These are the units of MM_LOENGLISH, which the job draws in.
    s.page_w = GetDeviceCaps(dc, HORZRES) * UNITS_PER_INCH / dpi_x;
    s.page_h = GetDeviceCaps(dc, VERTRES) * UNITS_PER_INCH / dpi_y;
  }
  DeleteDC(dc);
  if (s.page_w <= PRINT_RIGHT_MARGIN || s.page_h <= 0) return false;
  // Works out as -1036 / 72 = -14; the 36 is half the divisor, for rounding. A negative height
  // asks for the character height without internal leading.
  int height = -(TEXT_POINTS * UNITS_PER_INCH + 36) / 72;
  DWORD charset = g_dbcs_resources() ? SHIFTJIS_CHARSET : ANSI_CHARSET;
  s.font = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, charset, 0, 0, 0, 0, "Arial");
  s.symbol = CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Symbol");
  // Only the text font is required; without the Symbol font, print_text draws with s.font.
  s.available = s.font != nullptr;
  return s.available;
}
}  // namespace

PrintState& ps() {
  static PrintState s;
  return s;
}

bool print_ensure_printer() {
  PrintState& s = ps();
  if (s.looked_up) return s.available;
  // Set before the outcome is known, so a failed lookup is not repeated on each call;
  // print_refresh clears it to try again.
  s.looked_up = true;
  s.monochrome = int(GetPrivateProfileIntA("Print", "Monochrome", 0, g_ini_file()));
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  // Fetches the default printer without showing a dialog. This needs both handles null on entry,
  // which the zeroed pd provides.
  pd.Flags = PD_RETURNDEFAULT;
  if (!PrintDlgA(&pd) || !take_setup(pd)) {
    // Frees only blocks that take_setup did not take over; those it did take are freed by
    // free_setup, so neither is freed twice.
    if (pd.hDevMode && pd.hDevMode != s.devmode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames && pd.hDevNames != s.devnames) GlobalFree(pd.hDevNames);
    free_setup();
  }
  return s.available;
}

int print_available() { return print_ensure_printer() ? 1 : 0; }

void print_refresh() {
  PrintState& s = ps();
  if (s.started) return;  // a running job keeps its printer
  free_setup();
  s.looked_up = false;
  print_ensure_printer();
}

void print_setup() {
  PrintState& s = ps();
  print_ensure_printer();
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = main_window();
  pd.Flags = PD_PRINTSETUP;
  pd.hDevMode = s.devmode;
  pd.hDevNames = s.devnames;
  if (!PrintDlgA(&pd)) return;
  // The dialog may hand back the blocks it was given.
  if (pd.hDevMode == s.devmode) s.devmode = nullptr;
  // Forgetting a handle that came back unchanged keeps free_setup, inside take_setup, from freeing
  // the block about to be stored.
  if (pd.hDevNames == s.devnames) s.devnames = nullptr;
  // If the chosen printer cannot be used, the default one is looked up afresh.
  if (!take_setup(pd)) {
    free_setup();
    s.looked_up = false;
    print_ensure_printer();
  }
}
