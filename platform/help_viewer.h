// Help: WinHelpA opens the layer's help viewer, a window that shows one
// topic of a help file (platform/help_file.h) with a scroll bar. No other
// program is started.
#pragma once
#include "platform/user_types.h"

enum : UINT {
  HELP_CONTEXT = 0x0001,
  HELP_QUIT = 0x0002,
  HELP_CONTENTS = 0x0003,
  HELP_INDEX = 0x0003,
  HELP_HELPONHELP = 0x0004,
  HELP_SETCONTENTS = 0x0005,
  HELP_CONTEXTPOPUP = 0x0008,
  HELP_FORCEFILE = 0x0009,
  HELP_FINDER = 0x000B,
  HELP_KEY = 0x0101,
  HELP_COMMAND = 0x0102,
  HELP_PARTIALKEY = 0x0105,
};

// HELP_CONTEXT / HELP_CONTEXTPOPUP (data: the context number), HELP_KEY and
// HELP_PARTIALKEY (data: the keyword), HELP_CONTENTS, HELP_FINDER and
// HELP_FORCEFILE show a topic; what is not found shows the contents.
// HELP_QUIT closes the viewer. A help file that cannot be read or is
// damaged gives a message box naming the file and FALSE.
BOOL WinHelpA(HWND owner, LPCSTR file, UINT command, ULONG_PTR data);
inline BOOL WinHelp(HWND o, LPCSTR f, UINT c, ULONG_PTR d) { return WinHelpA(o, f, c, d); }

// The viewer's window and the context number of the topic it shows (for
// tests); NULL and -1 when it is closed.
HWND user_help_window();
long user_help_topic();
