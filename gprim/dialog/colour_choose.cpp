// The platform's colour dialog for the menus' colour rows.
#include "gprim/dialog/col_dlg.h"

#include "gprim/draw/palette.h"
#include "gprim/window/main_window.h"
#include "platform/comdlg_color.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/user_wm.h"

int colour_choose(int initial) {
  // The system palette's first entries stand as the dialog's own colours.
  COLORREF custom[16] = {};
  PALETTEENTRY entries[16] = {};
  HDC screen = GetDC(nullptr);
  UINT n = GetSystemPaletteEntries(screen, 0, 16, entries);
  ReleaseDC(nullptr, screen);
  for (UINT i = 0; i < n && i < 16; ++i)
    custom[i] = RGB(entries[i].peRed, entries[i].peGreen, entries[i].peBlue);
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.hwndOwner = main_window();
  cc.rgbResult = custom[initial >= 0 && initial < 16 ? initial : 0];
  cc.lpCustColors = custom;
  cc.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorA(&cc)) return -1;
  return gb_nearest_index(cc.rgbResult);
}
