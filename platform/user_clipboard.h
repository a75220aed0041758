// The clipboard: one store of formats for the whole process, opened by one
// window at a time. The data handed to SetClipboardData belongs to the
// clipboard from then on: global blocks are freed with GlobalFree and
// bitmaps with DeleteObject when they are replaced or the clipboard is
// emptied.
//
// Text (CF_TEXT, Windows-1252, lines ending in CR LF) is shared with other
// programs through the display backend when it has a system clipboard (X11:
// the CLIPBOARD selection, in UTF-8 with LF line ends). Bitmaps and
// registered formats stay inside the process.
#pragma once
#include "platform/kernel_files.h"
#include "platform/win_types.h"

#define CF_TEXT 1
#define CF_BITMAP 2

// Fails when another window has it open.
BOOL OpenClipboard(HWND owner);
// Closes it; what was put since EmptyClipboard is then offered to other
// programs.
BOOL CloseClipboard(void);
// Frees every format; the opener becomes the owner. Needs the clipboard open.
BOOL EmptyClipboard(void);
// Puts data of a format (the handle passes to the clipboard; an earlier
// handle of the same format is freed). Returns the handle, NULL on failure:
// clipboard not open, NULL data, or a handle that is not of the format's kind.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The clipboard's handle of the format (still owned by it), NULL when the
// format is not there or the clipboard is not open.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The format after `format` (0: the first); 0 at the end.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats(void);
// The same id for the same name (compared without regard to case), from
// 0xC000 up; 0 for an empty name.
UINT RegisterClipboardFormatA(LPCSTR name);
HWND GetClipboardOwner(void);
HWND GetOpenClipboardWindow(void);

// --- For the backends and the test harness ------------------------------
// Another program put this text (Windows-1252) on the clipboard: every
// format is freed and the text becomes the only content, without an owner.
void clipboard_put_foreign_text(const char* text);
// Forgets every format and every registered name (tests).
void clipboard_reset(void);
