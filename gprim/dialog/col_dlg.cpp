// The swatch dialog: a row of picture buttons, one per colour.
#include "gprim/dialog/col_dlg.h"

#include <algorithm>
#include <vector>

#include "gprim/core/messages.h"
#include "gprim/dialog/dialog.h"
#include "gprim/draw/bitmap.h"

namespace {
// Builds a row of picture buttons from one-colour bitmaps, runs the dialog and turns the value it
// returns into a swatch position. A button's value is SWATCH_VALUE plus its position, so pressing
// the third one makes chosen return 202 and col_dlg give back 2. A NoMemory raised on the way ends
// in the same clean-up as a normal run.
constexpr int MAX_SWATCHES = 16;
constexpr int SWATCH_SIZE = 25;
constexpr int SWATCH_VALUE = 200;

Bitmap* swatch(int index) {
  Bitmap* screen = gb_screen_bitmap();
  Bitmap* b = b_create(screen ? screen->kind : BM_16, SWATCH_SIZE, SWATCH_SIZE);
  if (!b) raise_no_memory();
  int value = std::clamp(index, 0, b_colours(b));
  for (int y = 0; y < SWATCH_SIZE; ++y)
    for (int x = 0; x < SWATCH_SIZE; ++x) b_set_pixel(b, x, y, value);
  b_bits_changed(b);
  return b;
}

int chosen(Ctrl* c, int) { return c->value; }
}  // namespace

int col_dlg(const char* title, const int* indices, int count, int initial) {
  count = std::clamp(count, 0, MAX_SWATCHES);
  Area* held = focus_save();
  std::vector<Bitmap*> pictures;
  Dlog* d = nullptr;
  int result = -1;
  try {
    d = dlog_create(title, 1, nullptr);
    Ctrl* previous = nullptr;
    for (int i = 0; i < count; ++i) {
      pictures.push_back(swatch(indices[i]));
      CPic* p = cpic_add(d, SWATCH_VALUE + i, pictures.back(), chosen, 0);
      if (previous) dlg_right_of_top(p, previous);
      if (i == initial) ctrl_focus(p);
      previous = p;
    }
    Ctrl* cancel = cbutton_add(d, DLG_CANCEL, tk_msg(0), CF_CANCEL, cbutton_end_with_value);
    dlg_below_all_right(cancel);
    int v = dlog_run(d);
    if (v >= SWATCH_VALUE && v < SWATCH_VALUE + count) result = v - SWATCH_VALUE;
  } catch (const NoMemory&) {
    result = -1;
  }
  // The dialog goes before the bitmaps, because its CPic controls still point to them; the saved
  // focus comes back last.
  if (d) o_free(d);
  for (Bitmap* b : pictures) b_free(b);
  focus_restore(held);
  return result;
}
