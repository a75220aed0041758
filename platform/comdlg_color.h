// The colour common dialog, drawn by the layer: the 16 colours as swatches
// (the caller's custom colours when given, else the screen's colours), one
// of them chosen with the mouse or the arrow keys.
#pragma once
#include "platform/comdlg_common.h"
#include "platform/comdlg_error.h"

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_PREVENTFULLOPEN 0x00000004
#define CC_SHOWHELP 0x00000008
#define CC_ENABLEHOOK 0x00000010

typedef LPCDHOOKPROC LPCCHOOKPROC;

struct CHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;  // with CC_RGBINIT the swatch nearest to it is chosen first
  COLORREF* lpCustColors;  // 16 colours, or NULL
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;  // with CC_ENABLEHOOK
  LPCSTR lpTemplateName;  // not used
};
typedef CHOOSECOLORA CHOOSECOLOR;

// TRUE with rgbResult set to the chosen colour; FALSE when cancelled
// (CommDlgExtendedError 0, nothing changed) or failed.
BOOL ChooseColorA(CHOOSECOLORA* cc);
inline BOOL ChooseColor(CHOOSECOLORA* cc) { return ChooseColorA(cc); }

// The swatch control's id in the dialog.
enum : WORD { kColourGridId = 0x02D0 };
