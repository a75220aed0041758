// One error for every common dialog: each call sets it as it ends.
#include "platform/comdlg_error.h"

namespace {
DWORD g_error = 0;
}

DWORD CommDlgExtendedError(void) { return g_error; }
void comdlg_set_error(DWORD error) { g_error = error; }
