// System metrics and colours of the layer's one plain look.
#pragma once
#include "platform/user_types.h"

int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
// One brush per colour index, owned by the layer (never to be deleted).
HBRUSH GetSysColorBrush(int index);
BOOL SetSysColors(int count, const int* indices, const COLORREF* colours);
BOOL MessageBeep(UINT type);
// Counts MessageBeep calls (tests read it).
unsigned user_beep_count();
