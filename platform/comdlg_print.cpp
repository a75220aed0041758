// PrintDlgA: the default printer's blocks without a dialog, and the way to
// the dialog module for the dialogs themselves.
#include "platform/comdlg_print.h"
#include <cstring>
#include <string>
#include "platform/comdlg_error.h"
#include "platform/comdlg_print_setup.h"
#include "platform/gdi_dc.h"
#include "platform/global_memory.h"
#include "platform/printers.h"

namespace {
// PrintDlgA gets the two global memory blocks either from the default printer or from the dialog
// function held here, and then, if asked, opens a device context from them. The two make functions
// serve both ways and hand ownership of the new block to their caller. The last error is cleared
// first, so a dialog that returns FALSE without setting one reads as cancelled.
PrintDialogUi g_ui = comdlg_print_setup_dialog;  // the layer's own dialog
}

// Replaces the dialog for the whole program; with NULL, PrintDlgA fails with CDERR_DIALOGFAILURE
// unless PD_RETURNDEFAULT is set.
void comdlg_set_print_dialog(PrintDialogUi ui) { g_ui = ui; }

HGLOBAL comdlg_make_devmode(const char* device) {
  // The driver's part follows DEVMODEA directly in the same block and starts zeroed, so its output
  // file is empty.
  HGLOBAL mem =
      GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA) + sizeof(PdfDriverExtra));
  if (!mem) return nullptr;
  auto* dm = static_cast<DEVMODEA*>(GlobalLock(mem));
  // Copies at most CCHDEVICENAME - 1 characters; the zeroed block supplies the NUL after a longer
  // name is cut.
  std::strncpy(reinterpret_cast<char*>(dm->dmDeviceName), device, CCHDEVICENAME - 1);
  dm->dmSpecVersion = 0x0401;
  dm->dmSize = sizeof(DEVMODEA);
  dm->dmDriverExtra = sizeof(PdfDriverExtra);
  dm->dmFields =
      DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_PRINTQUALITY | DM_YRESOLUTION | DM_COLOR;
  dm->dmOrientation = DMORIENT_PORTRAIT;
  dm->dmPaperSize = printer_default_paper();
  dm->dmScale = 100;
  dm->dmCopies = 1;
  dm->dmPrintQuality = 300;
  dm->dmYResolution = 300;
  dm->dmColor = DMCOLOR_COLOR;
  GlobalUnlock(mem);
  return mem;
}

HGLOBAL comdlg_make_devnames(const char* driver, const char* device, const char* port,
                             bool is_default) {
  size_t nd = strlen(driver) + 1, nv = strlen(device) + 1, np = strlen(port) + 1;
  size_t total = sizeof(DEVNAMES) + nd + nv + np;
  if (total > 0xFFFF) return nullptr;  // offsets are 16-bit
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
  if (!mem) return nullptr;
  char* base = static_cast<char*>(GlobalLock(mem));
  auto* dn = reinterpret_cast<DEVNAMES*>(base);
  // The strings follow the 8-byte header with their NULs: driver "PDF" and device "Office" give
  // the offsets 8, 12 and 19.
  dn->wDriverOffset = WORD(sizeof(DEVNAMES));
  dn->wDeviceOffset = WORD(dn->wDriverOffset + nd);
  dn->wOutputOffset = WORD(dn->wDeviceOffset + nv);
  dn->wDefault = is_default ? DN_DEFAULTPRN : 0;
  std::memcpy(base + dn->wDriverOffset, driver, nd);
  std::memcpy(base + dn->wDeviceOffset, device, nv);
  std::memcpy(base + dn->wOutputOffset, port, np);
  GlobalUnlock(mem);
  return mem;
}

BOOL PrintDlgA(PRINTDLGA* pd) {
  if (!pd || pd->lStructSize != sizeof(PRINTDLGA)) {
    comdlg_set_error(CDERR_STRUCTSIZE);
    return FALSE;
  }
  comdlg_set_error(0);
  if (pd->Flags & PD_RETURNDEFAULT) {
    // Asked for the default only: the blocks must not be there yet.
    if (pd->hDevMode || pd->hDevNames) {
      comdlg_set_error(PDERR_RETDEFFAILURE);
      return FALSE;
    }
    PrinterInfo p = printer_default();
    HGLOBAL dm = comdlg_make_devmode(p.name.c_str());
    HGLOBAL dn = comdlg_make_devnames(p.driver.c_str(), p.name.c_str(), p.port.c_str(), true);
    // Either block may have failed alone, so the other is freed and the caller's structure stays
    // as it was.
    if (!dm || !dn) {
      if (dm) GlobalFree(dm);
      if (dn) GlobalFree(dn);
      comdlg_set_error(CDERR_MEMALLOCFAILURE);
      return FALSE;
    }
    pd->hDevMode = dm;
    pd->hDevNames = dn;
  } else if (!g_ui) {
    comdlg_set_error(CDERR_DIALOGFAILURE);
    return FALSE;
  } else if (!g_ui(pd)) {
    return FALSE;
  }
  // Both flags get the same kind of context from CreateDCA.
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    const auto* dn = static_cast<const char*>(GlobalLock(pd->hDevNames));
    const void* dm = GlobalLock(pd->hDevMode);
    size_t size = GlobalSize(pd->hDevNames);
    HDC dc = nullptr;
    if (dn && size >= sizeof(DEVNAMES)) {
      const auto* names = reinterpret_cast<const DEVNAMES*>(dn);
      // Each string must end inside the block.
      auto str = [&](WORD off) -> std::string {
        // An offset outside the block reads as an empty string.
        if (off >= size) return std::string();
        return std::string(dn + off, strnlen(dn + off, size - off));
      };
      dc = CreateDCA(str(names->wDriverOffset).c_str(), str(names->wDeviceOffset).c_str(),
                     str(names->wOutputOffset).c_str(), dm);
    }
    if (pd->hDevNames) GlobalUnlock(pd->hDevNames);
    if (pd->hDevMode) GlobalUnlock(pd->hDevMode);
    // The blocks are already in the caller's structure and stay there, even though the call fails.
    if (!dc) {
      comdlg_set_error(PDERR_PRINTERNOTFOUND);
      return FALSE;
    }
    pd->hDC = dc;
  }
  return TRUE;
}
