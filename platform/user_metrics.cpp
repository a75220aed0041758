// System metrics and colours. The sizes are the layer's own plain look; the
// colours are taken from the 16-colour screen palette.
#include "platform/user_metrics.h"
#include "platform/gdi_objects.h"
#include "platform/screen.h"
#include "platform/user_wnd.h"

namespace {

// Answers size and colour queries from fixed numbers, the current screen size and a colour table
// that can be changed while the program runs. The colour and brush arrays run in parallel under
// one index: a brush is made from its colour on first request and kept. Changing a colour drops
// the kept brush, so the next request builds a fresh one. Beeps make no sound here and are only
// counted.
constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kLight = RGB(192, 192, 192),
                   kGrey = RGB(128, 128, 128), kNavy = RGB(0, 0, 128), kTeal = RGB(0, 128, 128);

// The position in the table is the COLOR_ index (BTNFACE, for one, is 15), so an entry put in or
// moved shifts the colours after it.
COLORREF colours[COLOR_COUNT] = {
    kLight,  // SCROLLBAR
    kTeal,  // DESKTOP
    kNavy,  // ACTIVECAPTION
    kGrey,  // INACTIVECAPTION
    kLight,  // MENU
    kWhite,  // WINDOW
    kBlack,  // WINDOWFRAME
    kBlack,  // MENUTEXT
    kBlack,  // WINDOWTEXT
    kWhite,  // CAPTIONTEXT
    kLight,  // ACTIVEBORDER
    kLight,  // INACTIVEBORDER
    kGrey,  // APPWORKSPACE
    kNavy,  // HIGHLIGHT
    kWhite,  // HIGHLIGHTTEXT
    kLight,  // BTNFACE
    kGrey,  // BTNSHADOW
    kGrey,  // GRAYTEXT
    kBlack,  // BTNTEXT
    kLight,  // INACTIVECAPTIONTEXT
    kWhite,  // BTNHIGHLIGHT
    kBlack,  // 3DDKSHADOW
    kLight,  // 3DLIGHT
    kBlack,  // INFOTEXT
    kWhite,  // INFOBK
};
// Null means no brush has been made for that index since the start or since its colour last
// changed.
HBRUSH brushes[COLOR_COUNT] = {};
unsigned beeps = 0;

}  // namespace

COLORREF user_sys_colour(int index) { return GetSysColor(index); }

int GetSystemMetrics(int index) {
  // Shared by the frame metrics and the maximum sizes so that they agree: on a 640-pixel screen
  // the widest window is 648.
  int frame = 4;
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: return screen_width();
    case SM_CYSCREEN: return screen_height();
    case SM_CYFULLSCREEN: return screen_height() - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;  // the caption strip and the line under it
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return frame;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXSMSIZE:
    case SM_CYSMSIZE: return 12;
    case SM_CYSMCAPTION: return 15;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXMAXTRACK: return screen_width() + 2 * frame;
    case SM_CYMAXTRACK: return screen_height() + 2 * frame;
    case SM_CXMAXIMIZED: return screen_width() + 2 * frame;
    case SM_CYMAXIMIZED: return screen_height() + 2 * frame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_MOUSEPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_DBCSENABLED: return 0;
    case SM_CMOUSEBUTTONS: return 3;
    // An unknown index gives 0, which a caller can't tell from a real answer of 0 such as
    // SM_SWAPBUTTON.
    default: return 0;
  }
}

COLORREF GetSysColor(int index) {
  // 0 is also the value of black, so the result alone doesn't show that the index was bad.
  if (index < 0 || index >= COLOR_COUNT) return 0;
  return colours[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= COLOR_COUNT) return nullptr;
  if (!brushes[index]) brushes[index] = CreateSolidBrush(colours[index]);
  return brushes[index];
}

BOOL SetSysColors(int count, const int* indices, const COLORREF* values) {
  // A count of zero succeeds even with null arrays.
  if (count < 0 || (count && (!indices || !values))) return FALSE;
  for (int i = 0; i < count; i++) {
    int k = indices[i];
    // A bad index is skipped while the other pairs still take effect, and the call still returns
    // TRUE.
    if (k < 0 || k >= COLOR_COUNT) continue;
    colours[k] = values[i];
    // Handles handed out earlier for this index stop being valid here, so callers should ask for
    // the brush at each use instead of storing it.
    if (brushes[k]) {
      DeleteObject(brushes[k]);
      brushes[k] = nullptr;
    }
  }
  return TRUE;
}

BOOL MessageBeep(UINT) {
  beeps++;
  return TRUE;
}

unsigned user_beep_count() { return beeps; }
