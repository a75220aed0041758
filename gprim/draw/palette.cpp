// The program-wide palette of 16 colours, its platform palette and the
// highlight index.
#include "gprim/draw/palette.h"

#include "gprim/core/internal_error.h"
#include "platform/gdi_dc.h"
#include "platform/gdi_objects.h"
#include "platform/user_metrics.h"
#include "platform/user_types.h"
#include "platform/user_wm.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* MOD = "gb_palle";

}  // namespace

const PalColour gb_default_colours[PALETTE_SIZE] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

// Starts equal to the defaults; gb_palette_init overwrites the first n entries and
// gb_palette_syscolour entry 2.
PalColour gb_palette_colours[PALETTE_SIZE] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},  {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};

HPALETTE gb_palette = nullptr;
// Until a palette has been built this is 12, pure blue in the default colours.
int gb_highlight_index = 12;
HWND gb_palette_window = nullptr;

// Entries from this index on are ignored by the nearest-colour search.
static int palette_count = PALETTE_SIZE;

// Compares squared RGB distances. For (200, 200, 200), index 8 scores 3 * 64 = 192 and white 3 *
// 3025 = 9075, so 8 wins. On a tie the lower index stays.
int gb_nearest_index(COLORREF c) {
  int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  int best = 0;
  long best_d = -1;
  for (int i = 0; i < palette_count; i++) {
    const PalColour& p = gb_palette_colours[i];
    long d = long(p.red - r) * (p.red - r) + long(p.green - g) * (p.green - g) +
             long(p.blue - b) * (p.blue - b);
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

// Colour components are int16_t and may leave the byte range: 300 becomes 255 and -5 becomes 0.
static BYTE clamp_byte(int v) { return BYTE(v < 0 ? 0 : v > 255 ? 255 : v); }

int gb_palette_init(const PalColour* colours, int n) {
  if (!colours || n <= 0 || n > PALETTE_SIZE) internal_error("", MOD, __LINE__);
  // gb_palette_syscolour passes the table itself, and memcpy must not be given overlapping memory.
  if (colours != gb_palette_colours)
    std::memcpy(gb_palette_colours, colours, sizeof(PalColour) * size_t(n));
  palette_count = n;
  HWND owner = gb_palette_window;
  HDC dc = GetDC(owner);
  if (!dc) return 0;
  // LOGPALETTE already contains one entry, so this has room for PALETTE_SIZE entries and one more.
  alignas(8) unsigned char buf[sizeof(LOGPALETTE) + PALETTE_SIZE * sizeof(PALETTEENTRY)];
  LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buf);
  lp->palVersion = 0x300;
  lp->palNumEntries = WORD(n);
  for (int i = 0; i < n; i++)
    lp->palPalEntry[i] = PALETTEENTRY{clamp_byte(colours[i].red), clamp_byte(colours[i].green),
                                      clamp_byte(colours[i].blue), 0};
  if (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) {
    // A display with a palette keeps its first system colours.
    int k = n < 7 ? n : 7;
    // Only the platform palette takes these entries; gb_palette_colours keeps the requested
    // colours, which the nearest-colour search uses.
    GetSystemPaletteEntries(dc, 0, UINT(k), lp->palPalEntry);
  }
  HPALETTE pal = CreatePalette(lp);
  if (!pal) {
    ReleaseDC(owner, dc);
    return 0;
  }
  SelectPalette(dc, pal, FALSE);
  RealizePalette(dc);
  // Selecting the stock palette takes the new one out of the context before the context is
  // released.
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  ReleaseDC(owner, dc);
  // The old palette is deleted only once its replacement exists, so a failed creation leaves
  // gb_palette usable.
  if (gb_palette) DeleteObject(gb_palette);
  gb_palette = pal;
  // Must follow the update of the colours and the count, since the search reads both.
  gb_highlight_index = gb_nearest_index(GetSysColor(COLOR_HIGHLIGHT));
  return 1;
}

// Rebuilds with the current count, which also refreshes the highlight index.
void gb_palette_syscolour() {
  COLORREF c = GetSysColor(COLOR_APPWORKSPACE);
  gb_palette_colours[2] =
      PalColour{int16_t(GetRValue(c)), int16_t(GetGValue(c)), int16_t(GetBValue(c))};
  gb_palette_init(gb_palette_colours, palette_count);
}

void gb_palette_free() {
  if (gb_palette) DeleteObject(gb_palette);
  // Drawing code tests for null before selecting the palette, so the deleted handle must not
  // remain here.
  gb_palette = nullptr;
}
