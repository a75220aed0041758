// Window-manager constants and records of the platform layer: messages,
// styles, virtual keys, hit-test and scroll codes, show and position flags,
// message-box flags, metrics and colour indices.
//
// Message numbers are this layer's own: window messages below 0x200 (free
// for more of them: 0x09-0x0F, 0x1F-0x2F, 0x39-0x3F, 0x49-0x4F, 0x5E-0x6F,
// 0x76-0x7F, 0x8B-0xFF); 0x200..0x3FF for the messages of the standard
// controls; WM_USER = 0x400 and above belong to the program. Virtual-key codes, hit-test codes, scroll codes, styles and
// the other values that the program computes with keep their usual values.
#pragma once
#include "platform/win_types.h"

#ifndef WINAPI
#define WINAPI
#endif
#ifndef CALLBACK
#define CALLBACK
#endif

// Wide enough for a pointer on 32-bit and 64-bit builds alike, so window words can carry pointers
// and procedures; LONG stays at four bytes.
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t UINT_PTR;
typedef short SHORT;
typedef LONG* LPLONG;
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
typedef POINT* LPPOINT;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef LRESULT(CALLBACK* HOOKPROC)(int code, WPARAM, LPARAM);
typedef void* HDWP;

// The cast to short brings back the sign of a coordinate packed into 16 bits: a low word of 0xFFFB
// gives -5, not 65531. Mouse positions left of or above the origin depend on it.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
#define MAKEPOINTS_X(lp) ((short)LOWORD(lp))
// Carries a number where a string pointer is expected. The cast to WORD keeps 16 bits, so the
// result stays below 0x10000, the range that IS_INTRESOURCE recognises.
#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)((WORD)(i)))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
// Must be asked before such a pointer is read as text, since an id points at no memory. A null
// pointer passes the test too and counts as id 0.
#define IS_INTRESOURCE(p) (((ULONG_PTR)(p) >> 16) == 0)

// ---- messages -------------------------------------------------------------
enum : UINT {
  // Each group starts at a fixed number and its other members count up from there. A message
  // inserted in the middle of a group renumbers those behind it, so a new one belongs at the end
  // of its group, within the free range.
  WM_NULL = 0x0000,
  // life cycle
  WM_NCCREATE = 0x0001,
  WM_CREATE,
  WM_DESTROY,
  WM_NCDESTROY,
  WM_CLOSE,
  WM_QUIT,
  WM_QUERYENDSESSION,
  WM_ENDSESSION,
  // geometry and state
  WM_MOVE = 0x0010,
  WM_SIZE,
  WM_GETMINMAXINFO,
  WM_WINDOWPOSCHANGING,
  WM_WINDOWPOSCHANGED,
  WM_SHOWWINDOW,
  WM_ENABLE,
  WM_SETREDRAW,
  WM_SETTEXT,
  WM_GETTEXT,
  WM_GETTEXTLENGTH,
  WM_SETFONT,
  WM_GETFONT,
  WM_STYLECHANGED,
  WM_CHILDACTIVATE,
  // activation and focus
  WM_ACTIVATE = 0x0030,
  WM_ACTIVATEAPP,
  WM_NCACTIVATE,
  WM_MOUSEACTIVATE,
  WM_SETFOCUS,
  WM_KILLFOCUS,
  WM_CANCELMODE,
  WM_CAPTURECHANGED,
  WM_SETCURSOR,
  // painting
  WM_PAINT = 0x0040,
  WM_ERASEBKGND,
  WM_NCPAINT,
  WM_NCCALCSIZE,
  WM_NCHITTEST,
  WM_SYSCOLORCHANGE,
  WM_PALETTECHANGED,
  WM_QUERYNEWPALETTE,
  WM_CTLCOLOR,
  // notifications from the system
  WM_WININICHANGE = 0x0050,
  WM_DEVMODECHANGE,
  WM_FONTCHANGE,
  WM_TIMER,
  WM_SYSCOMMAND,
  WM_COMMAND,
  WM_HSCROLL,
  WM_VSCROLL,
  WM_ENTERSIZEMOVE,
  WM_EXITSIZEMOVE,
  WM_SIZING,
  WM_MOVING,
  WM_ENTERIDLE,
  WM_HELP,
  // menus (the native menus)
  WM_INITMENU = 0x0070,
  WM_INITMENUPOPUP,
  WM_MENUSELECT,
  WM_MENUCHAR,
  WM_ENTERMENULOOP,
  WM_EXITMENULOOP,
  // dialogs and clipboard
  WM_INITDIALOG = 0x0080,
  WM_GETDLGCODE,
  WM_NEXTDLGCTL,
  WM_CUT,
  WM_COPY,
  WM_PASTE,
  WM_CLEAR,
  WM_UNDO,
  WM_DRAWCLIPBOARD,
  WM_RENDERFORMAT,
  WM_DESTROYCLIPBOARD,
  // keyboard: WM_KEYFIRST..WM_KEYLAST
  WM_KEYDOWN = 0x0100,
  WM_KEYUP,
  WM_CHAR,
  WM_DEADCHAR,
  WM_SYSKEYDOWN,
  WM_SYSKEYUP,
  WM_SYSCHAR,
  WM_SYSDEADCHAR,
  // These two repeat values that are already taken, so they mark an inclusive range, here 0x100 to
  // 0x107. A keyboard message added after WM_SYSDEADCHAR is missed by range filters until
  // WM_KEYLAST names it.
  WM_KEYFIRST = WM_KEYDOWN,
  WM_KEYLAST = WM_SYSDEADCHAR,
  // client mouse: WM_MOUSEFIRST..WM_MOUSELAST
  WM_MOUSEMOVE = 0x0120,
  WM_LBUTTONDOWN,
  WM_LBUTTONUP,
  WM_LBUTTONDBLCLK,
  WM_RBUTTONDOWN,
  WM_RBUTTONUP,
  WM_RBUTTONDBLCLK,
  WM_MBUTTONDOWN,
  WM_MBUTTONUP,
  WM_MBUTTONDBLCLK,
  WM_MOUSEWHEEL,
  // The inclusive mouse range is 0x120 to 0x12A and covers the client messages only; the
  // non-client ones start at 0x140 and need a range of their own.
  WM_MOUSEFIRST = WM_MOUSEMOVE,
  WM_MOUSELAST = WM_MOUSEWHEEL,
  // non-client mouse
  WM_NCMOUSEMOVE = 0x0140,
  // The non-client messages follow the order of the client ones, each 0x20 higher: WM_LBUTTONDOWN
  // is 0x121 and this one 0x141. The wheel has no counterpart here. Keep both lists in step.
  WM_NCLBUTTONDOWN,
  WM_NCLBUTTONUP,
  WM_NCLBUTTONDBLCLK,
  WM_NCRBUTTONDOWN,
  WM_NCRBUTTONUP,
  WM_NCRBUTTONDBLCLK,
  WM_NCMBUTTONDOWN,
  WM_NCMBUTTONUP,
  WM_NCMBUTTONDBLCLK,
  WM_USER = 0x0400,
};

// WM_ACTIVATE
enum { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
// WM_MOUSEACTIVATE results
enum { MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4 };
// WM_SIZE
enum { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };
// Mouse-message key flags
enum { MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10 };
// The wheel distance of one notch. Finer wheels may report less at a time, so a handler should add
// up the distances and act on whole multiples.
#define WHEEL_DELTA 120

// ---- hit-test codes ---------------------------------------------------------
enum {
  // Two codes are negative, so a hit-test result has to be kept in a signed type.
  HTERROR = -2,
  HTTRANSPARENT = -1,
  HTNOWHERE = 0,
  HTCLIENT = 1,
  HTCAPTION = 2,
  HTSYSMENU = 3,
  HTGROWBOX = 4,
  HTSIZE = 4,
  HTMENU = 5,
  HTHSCROLL = 6,
  HTVSCROLL = 7,
  HTMINBUTTON = 8,
  HTMAXBUTTON = 9,
  // The eight sizing edges and corners run without a gap from 10 to 17, so one range check finds
  // them all. HTBORDER, at 18, lies outside that run.
  HTLEFT = 10,
  HTRIGHT = 11,
  HTTOP = 12,
  HTTOPLEFT = 13,
  HTTOPRIGHT = 14,
  HTBOTTOM = 15,
  HTBOTTOMLEFT = 16,
  HTBOTTOMRIGHT = 17,
  HTBORDER = 18,
  HTCLOSE = 20,
};

// ---- scroll bars -----------------------------------------------------------
enum { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2, SB_BOTH = 3 };
// The vertical and horizontal names share their values, so one handler can serve both bars. A
// switch can list only one name of each pair, as a second would be a duplicate case.
enum {
  SB_LINEUP = 0,
  SB_LINELEFT = 0,
  SB_LINEDOWN = 1,
  SB_LINERIGHT = 1,
  SB_PAGEUP = 2,
  SB_PAGELEFT = 2,
  SB_PAGEDOWN = 3,
  SB_PAGERIGHT = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_LEFT = 6,
  SB_BOTTOM = 7,
  SB_RIGHT = 7,
  SB_ENDSCROLL = 8,
};
enum {
  SIF_RANGE = 0x1,
  SIF_PAGE = 0x2,
  SIF_POS = 0x4,
  SIF_DISABLENOSCROLL = 0x8,
  SIF_TRACKPOS = 0x10,
  // The sum of range, page, position and track position: 0x1 + 0x2 + 0x4 + 0x10.
  // SIF_DISABLENOSCROLL is left out, because it asks for a behaviour and selects no field.
  SIF_ALL = 0x17
};
// fMask tells which of the fields behind it count in a call; cbSize holds the size of the record
// and is set by the caller.
struct SCROLLINFO {
  UINT cbSize, fMask;
  int nMin, nMax;
  UINT nPage;
  int nPos, nTrackPos;
};
typedef SCROLLINFO* LPSCROLLINFO;

// ---- system commands ----------------------------------------------------------
constexpr UINT SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030,
               SC_NEXTWINDOW = 0xF040, SC_PREVWINDOW = 0xF050, SC_CLOSE = 0xF060,
               SC_VSCROLL = 0xF070, SC_HSCROLL = 0xF080, SC_MOUSEMENU = 0xF090, SC_KEYMENU = 0xF100,
               SC_RESTORE = 0xF120;

// ---- window styles ------------------------------------------------------------
enum : DWORD {
  // Zero, so no bit test can find it. A window is overlapped when it has neither WS_POPUP nor
  // WS_CHILD, which is how CreateWindowExA decides.
  WS_OVERLAPPED = 0x00000000,
  WS_POPUP = 0x80000000,
  WS_CHILD = 0x40000000,
  WS_MINIMIZE = 0x20000000,
  WS_VISIBLE = 0x10000000,
  WS_DISABLED = 0x08000000,
  WS_CLIPSIBLINGS = 0x04000000,
  WS_CLIPCHILDREN = 0x02000000,
  WS_MAXIMIZE = 0x01000000,
  // Two bits together, WS_BORDER and WS_DLGFRAME. To test for a caption, mask and compare with the
  // full value; a plain nonzero test also accepts a window with just a border.
  WS_CAPTION = 0x00C00000,
  WS_BORDER = 0x00800000,
  WS_DLGFRAME = 0x00400000,
  WS_VSCROLL = 0x00200000,
  WS_HSCROLL = 0x00100000,
  WS_SYSMENU = 0x00080000,
  WS_THICKFRAME = 0x00040000,
  // This bit and the next are used twice: on a child control they mean group and tab stop, on a
  // top-level window the minimize and maximize boxes. Look at the kind of window before reading
  // them.
  WS_GROUP = 0x00020000,
  WS_TABSTOP = 0x00010000,
  WS_MINIMIZEBOX = 0x00020000,
  WS_MAXIMIZEBOX = 0x00010000,
  // Caption 0x00C00000, system menu 0x00080000, thick frame 0x00040000 and the two boxes
  // 0x00030000 add up to this value.
  WS_OVERLAPPEDWINDOW = 0x00CF0000,
  // WS_POPUP, WS_BORDER and WS_SYSMENU combined.
  WS_POPUPWINDOW = 0x80880000,
  WS_CHILDWINDOW = 0x40000000,
};
enum : DWORD {
  WS_EX_DLGMODALFRAME = 0x00000001,
  WS_EX_NOPARENTNOTIFY = 0x00000004,
  // CreateWindowExA reads this bit to place a new top-level window ahead of those without it.
  WS_EX_TOPMOST = 0x00000008,
  WS_EX_TRANSPARENT = 0x00000020,
  WS_EX_TOOLWINDOW = 0x00000080,
  WS_EX_WINDOWEDGE = 0x00000100,
  WS_EX_CLIENTEDGE = 0x00000200,
};
// Class styles
enum : UINT {
  CS_VREDRAW = 0x0001,
  CS_HREDRAW = 0x0002,
  CS_DBLCLKS = 0x0008,
  CS_OWNDC = 0x0020,
  CS_CLASSDC = 0x0040,
  CS_PARENTDC = 0x0080,
  CS_NOCLOSE = 0x0200,
  CS_SAVEBITS = 0x0800,
  CS_GLOBALCLASS = 0x4000,
};
// The lowest int, which no sensible coordinate reaches. CreateWindowExA looks for it in x and in
// width; y and height are then replaced along with them.
#define CW_USEDEFAULT ((int)0x80000000)

// Window words
enum {
  // Negative, because an index of zero or more is a byte offset into the extra bytes of the
  // window.
  GWL_WNDPROC = -4,
  GWL_HINSTANCE = -6,
  GWL_HWNDPARENT = -8,
  GWL_STYLE = -16,
  GWL_EXSTYLE = -20,
  GWL_USERDATA = -21,
  GWL_ID = -12,
  // The GWLP_ names equal their GWL_ counterparts, so either spelling reaches the same case in
  // GetWindowLongPtrA and SetWindowLongPtrA.
  GWLP_WNDPROC = -4,
  GWLP_HINSTANCE = -6,
  GWLP_HWNDPARENT = -8,
  GWLP_USERDATA = -21,
  GWLP_ID = -12,
};
// Class words
enum {
  GCL_MENUNAME = -8,
  GCL_HBRBACKGROUND = -10,
  GCL_HCURSOR = -12,
  GCL_HICON = -14,
  GCL_CBWNDEXTRA = -18,
  GCL_CBCLSEXTRA = -20,
  GCL_WNDPROC = -24,
  GCL_STYLE = -26,
  // The same values as the GCL_ names above, so both spellings select the same class word.
  GCLP_HBRBACKGROUND = -10,
  GCLP_HCURSOR = -12,
  GCLP_HICON = -14,
  GCLP_WNDPROC = -24,
};

// ---- ShowWindow ---------------------------------------------------------------
enum {
  SW_HIDE = 0,
  // The value shared with SW_NORMAL, as 3 is shared by SW_SHOWMAXIMIZED and SW_MAXIMIZE; a switch
  // can name just one of each pair.
  SW_SHOWNORMAL = 1,
  SW_NORMAL = 1,
  SW_SHOWMINIMIZED = 2,
  SW_SHOWMAXIMIZED = 3,
  SW_MAXIMIZE = 3,
  SW_SHOWNOACTIVATE = 4,
  SW_SHOW = 5,
  SW_MINIMIZE = 6,
  SW_SHOWMINNOACTIVE = 7,
  SW_SHOWNA = 8,
  SW_RESTORE = 9,
  SW_SHOWDEFAULT = 10,
};

// ---- SetWindowPos -----------------------------------------------------------
enum : UINT {
  // The SWP_NO flags switch parts of the call off. With flags of 0 the window is moved, sized,
  // restacked and activated, so a caller after one effect must rule out the others, as destroy()
  // does when it hides a window.
  SWP_NOSIZE = 0x0001,
  SWP_NOMOVE = 0x0002,
  SWP_NOZORDER = 0x0004,
  SWP_NOREDRAW = 0x0008,
  SWP_NOACTIVATE = 0x0010,
  SWP_FRAMECHANGED = 0x0020,
  SWP_SHOWWINDOW = 0x0040,
  SWP_HIDEWINDOW = 0x0080,
  SWP_NOCOPYBITS = 0x0100,
  SWP_NOOWNERZORDER = 0x0200,
  SWP_NOSENDCHANGING = 0x0400,
  SWP_DRAWFRAME = SWP_FRAMECHANGED,
  SWP_NOREPOSITION = SWP_NOOWNERZORDER,
};
// These stand in for a handle and cannot clash with a window: real handles start at 0x20010 and
// are multiples of four. HWND_TOP and HWND_DESKTOP are both null, so the call they are passed to
// decides the meaning.
#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
// The step through intptr_t widens -1 to the size of a pointer before it becomes a handle.
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)
#define HWND_DESKTOP ((HWND)0)
#define HWND_BROADCAST ((HWND)0xffff)

// GetWindow
enum {
  GW_HWNDFIRST = 0,
  GW_HWNDLAST = 1,
  GW_HWNDNEXT = 2,
  GW_HWNDPREV = 3,
  GW_OWNER = 4,
  GW_CHILD = 5
};
// GetAncestor
enum { GA_PARENT = 1, GA_ROOT = 2, GA_ROOTOWNER = 3 };

// ---- painting -------------------------------------------------------------
enum : UINT {
  // Most of these come in opposing pairs, such as invalidate and validate or erase and no erase; a
  // call passes at most one of a pair.
  RDW_INVALIDATE = 0x0001,
  RDW_INTERNALPAINT = 0x0002,
  RDW_ERASE = 0x0004,
  RDW_VALIDATE = 0x0008,
  RDW_NOINTERNALPAINT = 0x0010,
  RDW_NOERASE = 0x0020,
  RDW_NOCHILDREN = 0x0040,
  RDW_ALLCHILDREN = 0x0080,
  RDW_UPDATENOW = 0x0100,
  RDW_ERASENOW = 0x0200,
  RDW_FRAME = 0x0400,
  RDW_NOFRAME = 0x0800,
};
enum : DWORD {
  DCX_WINDOW = 0x1,
  DCX_CACHE = 0x2,
  DCX_PARENTCLIP = 0x20,
  DCX_CLIPSIBLINGS = 0x10,
  DCX_CLIPCHILDREN = 0x8,
  DCX_EXCLUDERGN = 0x40,
  DCX_INTERSECTRGN = 0x80,
  DCX_LOCKWINDOWUPDATE = 0x400,
};
// Flags for scrolling a window's contents, despite sharing the SW_ prefix with the show commands.
// The numbers overlap: SW_INVALIDATE and SW_SHOWMINIMIZED are both 2.
enum : UINT { SW_SCROLLCHILDREN = 0x1, SW_INVALIDATE = 0x2, SW_ERASE = 0x4 };

// Filled when painting begins and handed back when it ends; hdc is good only between the two.
// rcPaint is in client coordinates.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore, fIncUpdate;
  BYTE rgbReserved[32];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;

// ---- records --------------------------------------------------------------
struct MSG {
  // Null for a message posted to the thread and not to a window.
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  // The cursor position in screen coordinates, unlike the client coordinates packed into lParam of
  // a client mouse message.
  POINT pt;
};
typedef MSG* LPMSG;

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra, cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  // By Windows convention this is either a real brush or a COLOR_ index plus one; the added one
  // keeps COLOR_SCROLLBAR, index 0, apart from no brush at all.
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};
struct WNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra, cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
};
typedef WNDCLASSA WNDCLASS;
typedef WNDCLASSEXA WNDCLASSEX;

// What WM_NCCREATE and WM_CREATE receive through lParam. CreateWindowExA takes the window's
// rectangle from it before sending WM_NCCREATE, so changes a handler makes to the position or size
// here have no effect.
struct CREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  // Height comes before width and y before x, so fill these by name and not by order.
  int cy, cx, y, x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};
typedef CREATESTRUCTA CREATESTRUCT;
typedef CREATESTRUCTA* LPCREATESTRUCT;

struct WINDOWPOS {
  HWND hwnd, hwndInsertAfter;
  int x, y, cx, cy;
  UINT flags;
};
typedef WINDOWPOS* LPWINDOWPOS;

// On entry to WM_NCCALCSIZE rgrc[0] is the proposed window rectangle; the handler leaves the
// client rectangle in its place.
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos;
};

// Filled with defaults first and then offered to the window through WM_GETMINMAXINFO.
// CreateWindowExA holds windows with a thick frame to the two track sizes.
struct MINMAXINFO {
  POINT ptReserved, ptMaxSize, ptMaxPosition, ptMinTrackSize, ptMaxTrackSize;
};

struct WINDOWPLACEMENT {
  UINT length, flags, showCmd;
  POINT ptMinPosition, ptMaxPosition;
  RECT rcNormalPosition;
};

// ---- PeekMessage ---------------------------------------------------------------
enum : UINT { PM_NOREMOVE = 0x0, PM_REMOVE = 0x1, PM_NOYIELD = 0x2 };

// ---- hooks ----------------------------------------------------------------------
enum { WH_MSGFILTER = -1, WH_KEYBOARD = 2, WH_GETMESSAGE = 3 };
// WH_MSGFILTER codes: where the filtered message comes from
enum {
  MSGF_DIALOGBOX = 0,
  MSGF_MESSAGEBOX = 1,
  MSGF_MENU = 2,
  MSGF_SIZE = 4,
  MSGF_SCROLLBAR = 5,
  MSGF_NEXTWINDOW = 6
};

// ---- virtual keys ----------------------------------------------------------------
enum : UINT {
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_CANCEL = 0x03,
  VK_MBUTTON = 0x04,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_CLEAR = 0x0C,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_SELECT = 0x29,
  VK_PRINT = 0x2A,
  VK_EXECUTE = 0x2B,
  VK_SNAPSHOT = 0x2C,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_HELP = 0x2F,
  // '0'..'9' = 0x30..0x39, 'A'..'Z' = 0x41..0x5A
  VK_NUMPAD0 = 0x60,
  VK_NUMPAD1,
  VK_NUMPAD2,
  VK_NUMPAD3,
  VK_NUMPAD4,
  VK_NUMPAD5,
  VK_NUMPAD6,
  VK_NUMPAD7,
  VK_NUMPAD8,
  VK_NUMPAD9,
  VK_MULTIPLY = 0x6A,
  VK_ADD = 0x6B,
  VK_SEPARATOR = 0x6C,
  VK_SUBTRACT = 0x6D,
  VK_DECIMAL = 0x6E,
  VK_DIVIDE = 0x6F,
  VK_F1 = 0x70,
  VK_F2,
  VK_F3,
  VK_F4,
  VK_F5,
  VK_F6,
  VK_F7,
  VK_F8,
  VK_F9,
  VK_F10,
  VK_F11,
  VK_F12,
  VK_NUMLOCK = 0x90,
  VK_SCROLL = 0x91,
  // The sided keys. Keyboard messages carry the plain VK_SHIFT, VK_CONTROL and VK_MENU by
  // convention; these are for key-state queries.
  VK_LSHIFT = 0xA0,
  VK_RSHIFT = 0xA1,
  VK_LCONTROL = 0xA2,
  VK_RCONTROL = 0xA3,
  VK_LMENU = 0xA4,
  VK_RMENU = 0xA5,
  // The character on an OEM key depends on the keyboard layout, so text input should come from
  // WM_CHAR.
  VK_OEM_1 = 0xBA,
  VK_OEM_PLUS = 0xBB,
  VK_OEM_COMMA = 0xBC,
  VK_OEM_MINUS = 0xBD,
  VK_OEM_PERIOD = 0xBE,
  VK_OEM_2 = 0xBF,
  VK_OEM_3 = 0xC0,
  VK_OEM_4 = 0xDB,
  VK_OEM_5 = 0xDC,
  VK_OEM_6 = 0xDD,
  VK_OEM_7 = 0xDE,
};

// ---- message box ---------------------------------------------------------------
enum : UINT {
  // The low digit is a number and not a set of bits: 3 is MB_YESNOCANCEL, not MB_OKCANCEL with
  // MB_ABORTRETRYIGNORE. Mask each field and compare: 0x124 gives type 4 (MB_YESNO), icon 0x20
  // (MB_ICONQUESTION) and default button 0x100 (the second).
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_TYPEMASK = 0xF,
  MB_ICONHAND = 0x10,
  MB_ICONERROR = 0x10,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONWARNING = 0x30,
  MB_ICONASTERISK = 0x40,
  MB_ICONINFORMATION = 0x40,
  MB_ICONMASK = 0xF0,
  MB_DEFBUTTON1 = 0x000,
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
  MB_DEFMASK = 0xF00,
  MB_APPLMODAL = 0x0000,
  MB_SYSTEMMODAL = 0x1000,
  MB_TASKMODAL = 0x2000,
  MB_SETFOREGROUND = 0x10000,
  MB_TOPMOST = 0x40000,
};
enum { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// ---- system metrics ---------------------------------------------------------------
enum {
  SM_CXSCREEN = 0,
  SM_CYSCREEN = 1,
  SM_CXVSCROLL = 2,
  SM_CYHSCROLL = 3,
  SM_CYCAPTION = 4,
  SM_CXBORDER = 5,
  SM_CYBORDER = 6,
  SM_CXDLGFRAME = 7,
  SM_CYDLGFRAME = 8,
  SM_CYVTHUMB = 9,
  SM_CXHTHUMB = 10,
  SM_CXICON = 11,
  SM_CYICON = 12,
  SM_CXCURSOR = 13,
  SM_CYCURSOR = 14,
  SM_CYMENU = 15,
  SM_CXFULLSCREEN = 16,
  SM_CYFULLSCREEN = 17,
  SM_CYVSCROLL = 20,
  SM_CXHSCROLL = 21,
  SM_SWAPBUTTON = 23,
  SM_CXMIN = 28,
  SM_CYMIN = 29,
  SM_CXSIZE = 30,
  SM_CYSIZE = 31,
  SM_CXFRAME = 32,
  SM_CYFRAME = 33,
  SM_CXMINTRACK = 34,
  SM_CYMINTRACK = 35,
  SM_CXDOUBLECLK = 36,
  SM_CYDOUBLECLK = 37,
  SM_CXEDGE = 45,
  SM_CYEDGE = 46,
  SM_CXSMICON = 49,
  SM_CYSMICON = 50,
  SM_CYSMCAPTION = 51,
  SM_CXSMSIZE = 52,
  SM_CYSMSIZE = 53,
  SM_CXMAXTRACK = 59,
  SM_CYMAXTRACK = 60,
  SM_CXMAXIMIZED = 61,
  SM_CYMAXIMIZED = 62,
  SM_MOUSEPRESENT = 19,
  SM_DBCSENABLED = 42,
  SM_CMOUSEBUTTONS = 43,
  // Second names for the dialog-frame metrics; SM_CXSIZEFRAME and SM_CYSIZEFRAME repeat SM_CXFRAME
  // and SM_CYFRAME likewise.
  SM_CXFIXEDFRAME = 7,
  SM_CYFIXEDFRAME = 8,
  SM_CXSIZEFRAME = 32,
  SM_CYSIZEFRAME = 33,
};

// ---- system colours -----------------------------------------------------------
enum {
  COLOR_SCROLLBAR = 0,
  COLOR_BACKGROUND = 1,
  COLOR_DESKTOP = 1,
  COLOR_ACTIVECAPTION = 2,
  COLOR_INACTIVECAPTION = 3,
  COLOR_MENU = 4,
  COLOR_WINDOW = 5,
  COLOR_WINDOWFRAME = 6,
  COLOR_MENUTEXT = 7,
  COLOR_WINDOWTEXT = 8,
  COLOR_CAPTIONTEXT = 9,
  COLOR_ACTIVEBORDER = 10,
  COLOR_INACTIVEBORDER = 11,
  COLOR_APPWORKSPACE = 12,
  COLOR_HIGHLIGHT = 13,
  COLOR_HIGHLIGHTTEXT = 14,
  COLOR_BTNFACE = 15,
  COLOR_3DFACE = 15,
  COLOR_BTNSHADOW = 16,
  COLOR_3DSHADOW = 16,
  COLOR_GRAYTEXT = 17,
  COLOR_BTNTEXT = 18,
  COLOR_INACTIVECAPTIONTEXT = 19,
  COLOR_BTNHIGHLIGHT = 20,
  COLOR_3DHILIGHT = 20,
  COLOR_3DDKSHADOW = 21,
  COLOR_3DLIGHT = 22,
  COLOR_INFOTEXT = 23,
  COLOR_INFOBK = 24,
  // One more than the last index, 24, so it can size a table of colours. Raise it when a colour is
  // added.
  COLOR_COUNT = 25,
};

// ---- cursors -----------------------------------------------------------------------
// Standard cursor ids (LoadCursor with a null instance).
#define IDC_ARROW MAKEINTRESOURCEA(32512)
#define IDC_IBEAM MAKEINTRESOURCEA(32513)
#define IDC_WAIT MAKEINTRESOURCEA(32514)
#define IDC_CROSS MAKEINTRESOURCEA(32515)
#define IDC_UPARROW MAKEINTRESOURCEA(32516)
#define IDC_SIZENWSE MAKEINTRESOURCEA(32642)
#define IDC_SIZENESW MAKEINTRESOURCEA(32643)
#define IDC_SIZEWE MAKEINTRESOURCEA(32644)
#define IDC_SIZENS MAKEINTRESOURCEA(32645)
#define IDC_SIZEALL MAKEINTRESOURCEA(32646)
#define IDC_NO MAKEINTRESOURCEA(32648)
#define IDC_ICON MAKEINTRESOURCEA(32641)
#define IDC_SIZE MAKEINTRESOURCEA(32640)
#define IDC_APPSTARTING MAKEINTRESOURCEA(32650)
#define IDC_HELP MAKEINTRESOURCEA(32651)
// Standard icons (for message boxes)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
// The same number as IDC_IBEAM. Icons and cursors share this range, and only the function an id is
// passed to tells them apart.
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
