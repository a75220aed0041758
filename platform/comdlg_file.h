// The Open and Save As common dialogs, drawn by the layer: a name field
// that takes a file name, a path (absolute or relative to the directory
// shown) or a pattern, the file list of the chosen filter, the directory
// list (".." first) and the filter combo box.
#pragma once
#include "platform/comdlg_common.h"
#include "platform/comdlg_error.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_NOVALIDATE 0x00000100
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000

#define FNERR_INVALIDFILENAME 0x3002
#define FNERR_BUFFERTOOSMALL 0x3003

typedef LPCDHOOKPROC LPOFNHOOKPROC;

struct OPENFILENAMEA {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  LPCSTR lpstrFilter;  // "label\0patterns\0...\0\0"
  LPSTR lpstrCustomFilter;  // not used
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;  // 1-based; the chosen one on return
  LPSTR lpstrFile;  // in: the initial name; out: the chosen path
  DWORD nMaxFile;
  LPSTR lpstrFileTitle;  // out: the name without its directory (may be NULL)
  DWORD nMaxFileTitle;
  LPCSTR lpstrInitialDir;  // NULL or missing: the current directory
  LPCSTR lpstrTitle;  // NULL: "Open" / "Save As"
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCSTR lpstrDefExt;  // added to a name typed without extension
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;  // with OFN_ENABLEHOOK
  LPCSTR lpTemplateName;  // not used
};
typedef OPENFILENAMEA OPENFILENAME;

// TRUE when a file was chosen (lpstrFile, lpstrFileTitle, the offsets and
// nFilterIndex are then set). FALSE when cancelled (CommDlgExtendedError 0,
// nothing changed) or failed (its error).
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
inline BOOL GetOpenFileName(OPENFILENAMEA* o) { return GetOpenFileNameA(o); }
inline BOOL GetSaveFileName(OPENFILENAMEA* o) { return GetSaveFileNameA(o); }
