// The Print common dialog's data: PRINTDLGA, and the device-mode (DEVMODEA
// with the PDF driver's part) and device-names blocks it keeps in global
// memory. PD_RETURNDEFAULT fills them for the default printer without
// showing anything; the set-up dialog itself is shown through the hook the
// dialog module installs.
#pragma once
#include "platform/gdi_printer.h"
#include "platform/user_types.h"

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_ENABLEPRINTHOOK 0x00001000
#define PD_ENABLESETUPHOOK 0x00002000

typedef UINT_PTR (*LPPRINTHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR (*LPSETUPHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLGA {
  DWORD lStructSize;
  HWND hwndOwner;
  HGLOBAL hDevMode;  // DEVMODEA (+ PdfDriverExtra)
  HGLOBAL hDevNames;  // DEVNAMES
  HDC hDC;
  DWORD Flags;
  WORD nFromPage;
  WORD nToPage;
  WORD nMinPage;
  WORD nMaxPage;
  WORD nCopies;
  HINSTANCE hInstance;
  LPARAM lCustData;
  LPPRINTHOOKPROC lpfnPrintHook;
  LPSETUPHOOKPROC lpfnSetupHook;
  LPCSTR lpPrintTemplateName;
  LPCSTR lpSetupTemplateName;
  HGLOBAL hPrintTemplate;
  HGLOBAL hSetupTemplate;
};
typedef PRINTDLGA PRINTDLG;

// Offsets in characters from the block's start to three strings that
// follow it; wDefault is DN_DEFAULTPRN when they name the default printer.
struct DEVNAMES {
  WORD wDriverOffset;
  WORD wDeviceOffset;
  WORD wOutputOffset;
  WORD wDefault;
};
#define DN_DEFAULTPRN 0x0001

BOOL PrintDlgA(PRINTDLGA* pd);
#define PrintDlg PrintDlgA

// --- For the dialog module -------------------------------------------------
// Shows the print or print set-up dialog for `pd`, whose blocks are already
// filled; TRUE on OK. Without one, asking for a dialog fails.
typedef BOOL (*PrintDialogUi)(PRINTDLGA* pd);
void comdlg_set_print_dialog(PrintDialogUi ui);
// New blocks for a printer of the list; NULL when memory runs out.
HGLOBAL comdlg_make_devmode(const char* device);
HGLOBAL comdlg_make_devnames(const char* driver, const char* device, const char* port,
                             bool is_default);
