// The common dialogs' last error (CommDlgExtendedError): 0 after a dialog
// the user cancelled, else why the dialog failed.
#pragma once
#include "platform/win_types.h"

#define CDERR_DIALOGFAILURE 0xFFFF
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define CDERR_MEMALLOCFAILURE 0x0009
#define PDERR_RETDEFFAILURE 0x1009
#define PDERR_NODEFAULTPRN 0x1008
#define PDERR_PRINTERNOTFOUND 0x100B

DWORD CommDlgExtendedError(void);
// For the dialogs: records the error of the call that is ending.
void comdlg_set_error(DWORD error);
