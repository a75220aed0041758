// Constants of the standard controls (button, static, edit, list box, combo
// box, scroll bar) and of dialogs: control messages, styles, notification
// codes and dialog codes. The control messages take this layer's numbers in
// the range 0x200..0x3FF; styles and notification codes keep their usual
// values, since the program computes with them.
#pragma once
#include "platform/user_types.h"

// ---- button ------------------------------------------------------------------
enum : UINT {
  // Gives the controls, their parents and dialogs one shared set of numbers. Each control's
  // messages count up from a fixed base, such as 0x0200 for buttons and 0x0240 for static
  // controls, and a group must end before the next base. Inserting a name in the middle renumbers
  // those after it. Styles mix single-bit flags with small numbered types, which need a mask
  // before they are compared.
  BM_GETCHECK = 0x0200,
  BM_SETCHECK,
  BM_GETSTATE,
  BM_SETSTATE,
  BM_SETSTYLE,
  BM_CLICK,
};
constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_3STATE = 0x5;
constexpr DWORD BS_AUTO3STATE = 0x6;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
// Button types are numbers in the low four bits: BS_AUTOCHECKBOX is 3, so testing it for the bit
// of BS_CHECKBOX, 2, would also succeed. Mask first, then compare.
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_LEFTTEXT = 0x20;
// The first three are values of the check state; BST_PUSHED and BST_FOCUS are bits added to it. A
// checked button with the focus is 1 | 8 = 9.
enum { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2, BST_PUSHED = 4, BST_FOCUS = 8 };
enum { BN_CLICKED = 0, BN_DOUBLECLICKED = 5 };

// ---- static --------------------------------------------------------------------
enum : UINT { STM_SETICON = 0x0240, STM_GETICON, STM_SETIMAGE, STM_GETIMAGE };
constexpr DWORD SS_LEFT = 0x0;
constexpr DWORD SS_CENTER = 0x1;
constexpr DWORD SS_RIGHT = 0x2;
constexpr DWORD SS_ICON = 0x3;
constexpr DWORD SS_BLACKRECT = 0x4;
constexpr DWORD SS_GRAYRECT = 0x5;
constexpr DWORD SS_WHITERECT = 0x6;
constexpr DWORD SS_BLACKFRAME = 0x7;
constexpr DWORD SS_SIMPLE = 0xB;
constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
constexpr DWORD SS_BITMAP = 0xE;
// Covers the low five bits, which hold all the types above and leave SS_NOPREFIX out.
constexpr DWORD SS_TYPEMASK = 0x1F;
constexpr DWORD SS_NOPREFIX = 0x80;
enum { IMAGE_BITMAP = 0, IMAGE_ICON = 1 };

// ---- edit ----------------------------------------------------------------------
enum : UINT {
  EM_GETSEL = 0x0260,
  EM_SETSEL,
  EM_GETRECT,
  EM_SCROLL,
  EM_LINESCROLL,
  EM_SCROLLCARET,
  EM_GETMODIFY,
  EM_SETMODIFY,
  EM_GETLINECOUNT,
  EM_LINEINDEX,
  EM_LINELENGTH,
  EM_REPLACESEL,
  EM_GETLINE,
  EM_LIMITTEXT,
  EM_CANUNDO,
  EM_UNDO,
  EM_EMPTYUNDOBUFFER,
  EM_SETREADONLY,
  EM_LINEFROMCHAR,
  EM_GETFIRSTVISIBLELINE,
  EM_GETLIMITTEXT,
  // A second name for EM_LIMITTEXT, 0x026D. A name added after it without a value would get 0x026E
  // and collide with EM_CANUNDO.
  EM_SETLIMITTEXT = EM_LIMITTEXT,
};
// Zero has no bit to test: left alignment means that neither ES_CENTER nor ES_RIGHT is set.
constexpr DWORD ES_LEFT = 0x0;
constexpr DWORD ES_CENTER = 0x1;
constexpr DWORD ES_RIGHT = 0x2;
constexpr DWORD ES_MULTILINE = 0x4;
constexpr DWORD ES_UPPERCASE = 0x8;
constexpr DWORD ES_LOWERCASE = 0x10;
constexpr DWORD ES_PASSWORD = 0x20;
constexpr DWORD ES_AUTOVSCROLL = 0x40;
constexpr DWORD ES_AUTOHSCROLL = 0x80;
constexpr DWORD ES_NOHIDESEL = 0x100;
constexpr DWORD ES_READONLY = 0x800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;
enum {
  EN_SETFOCUS = 0x0100,
  EN_KILLFOCUS = 0x0200,
  EN_CHANGE = 0x0300,
  EN_UPDATE = 0x0400,
  EN_ERRSPACE = 0x0500,
  EN_MAXTEXT = 0x0501,
  EN_HSCROLL = 0x0601,
  EN_VSCROLL = 0x0602,
};

// ---- list box ------------------------------------------------------------------
enum : UINT {
  LB_ADDSTRING = 0x0280,
  LB_INSERTSTRING,
  LB_DELETESTRING,
  LB_RESETCONTENT,
  LB_SETCURSEL,
  LB_GETCURSEL,
  LB_GETTEXT,
  LB_GETTEXTLEN,
  LB_GETCOUNT,
  LB_SETTOPINDEX,
  LB_GETTOPINDEX,
  LB_GETITEMDATA,
  LB_SETITEMDATA,
  LB_FINDSTRING,
  LB_FINDSTRINGEXACT,
  LB_SELECTSTRING,
  LB_GETITEMHEIGHT,
  LB_GETITEMRECT,
};
constexpr DWORD LBS_NOTIFY = 0x1;
constexpr DWORD LBS_SORT = 0x2;
constexpr DWORD LBS_NOREDRAW = 0x4;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x100;
constexpr DWORD LBS_WANTKEYBOARDINPUT = 0x400;
constexpr DWORD LBS_DISABLENOSCROLL = 0x1000;
// LBS_NOTIFY and LBS_SORT together with the window styles WS_VSCROLL (0x00200000) and WS_BORDER
// (0x00800000).
constexpr DWORD LBS_STANDARD = 0x00A00003;
enum {
  // In a 16-bit word -2 reads as 0xFFFE, so a receiver must sign-extend the code before comparing.
  LBN_ERRSPACE = -2,
  LBN_SELCHANGE = 1,
  LBN_DBLCLK = 2,
  LBN_SELCANCEL = 3,
  LBN_SETFOCUS = 4,
  LBN_KILLFOCUS = 5
};
// LB_ERRSPACE has the same value as the out-of-space result of CtlItems, so listbox_proc can
// return that index directly. Item data of -1 cannot be told from LB_ERR.
constexpr LRESULT LB_OKAY = 0, LB_ERR = -1, LB_ERRSPACE = -2;

// ---- combo box -----------------------------------------------------------------
enum : UINT {
  CB_ADDSTRING = 0x02A0,
  CB_INSERTSTRING,
  CB_DELETESTRING,
  CB_RESETCONTENT,
  CB_SETCURSEL,
  CB_GETCURSEL,
  CB_GETLBTEXT,
  CB_GETLBTEXTLEN,
  CB_GETCOUNT,
  CB_SHOWDROPDOWN,
  CB_GETDROPPEDSTATE,
  CB_GETITEMDATA,
  CB_SETITEMDATA,
  CB_FINDSTRINGEXACT,
};
constexpr DWORD CBS_SIMPLE = 0x1;
constexpr DWORD CBS_DROPDOWN = 0x2;
// Equals CBS_SIMPLE | CBS_DROPDOWN, so a test for the CBS_DROPDOWN bit alone also matches this
// type. Compare both low bits together.
constexpr DWORD CBS_DROPDOWNLIST = 0x3;
constexpr DWORD CBS_SORT = 0x100;
enum {
  // The notification is -1, but the message result CB_ERRSPACE is -2; the two are not
  // interchangeable.
  CBN_ERRSPACE = -1,
  CBN_SELCHANGE = 1,
  CBN_DBLCLK = 2,
  CBN_SETFOCUS = 3,
  CBN_KILLFOCUS = 4,
  CBN_DROPDOWN = 7,
  CBN_CLOSEUP = 8
};
constexpr LRESULT CB_OKAY = 0, CB_ERR = -1, CB_ERRSPACE = -2;

// ---- scroll bar ----------------------------------------------------------------
enum : UINT {
  SBM_SETPOS = 0x02C0,
  SBM_GETPOS,
  SBM_SETRANGE,
  SBM_GETRANGE,
  SBM_SETSCROLLINFO,
  SBM_GETSCROLLINFO,
};
// No bit of its own: a bar is horizontal when SBS_VERT is absent.
constexpr DWORD SBS_HORZ = 0x0;
constexpr DWORD SBS_VERT = 0x1;

// ---- dialogs -------------------------------------------------------------------
enum : UINT { DM_GETDEFID = 0x02E0, DM_SETDEFID };
// Stands in the high word of a DM_GETDEFID answer when the dialog has a default button, whose id
// is in the low word.
#define DC_HASDEFID 0x534B
constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_3DLOOK = 0x04;
constexpr DWORD DS_LOCALEDIT = 0x20;
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;
constexpr DWORD DS_SETFOREGROUND = 0x200;
constexpr DWORD DS_CONTROL = 0x400;
constexpr DWORD DS_CENTER = 0x800;
// WM_GETDLGCODE answers.
enum : UINT {
  DLGC_WANTARROWS = 0x0001,
  DLGC_WANTTAB = 0x0002,
  DLGC_WANTALLKEYS = 0x0004,
  // The same bit as DLGC_WANTALLKEYS, so an answer cannot tell the two apart.
  DLGC_WANTMESSAGE = 0x0004,
  DLGC_HASSETSEL = 0x0008,
  DLGC_DEFPUSHBUTTON = 0x0010,
  DLGC_UNDEFPUSHBUTTON = 0x0020,
  DLGC_RADIOBUTTON = 0x0040,
  DLGC_WANTCHARS = 0x0080,
  DLGC_STATIC = 0x0100,
  DLGC_BUTTON = 0x2000,
};
