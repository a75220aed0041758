// The toolkit's shutdown, the last step of every stop once the start-up
// has begun.
#include <cstdio>

#include "gprim/area/area.h"
#include "gprim/draw/bitmap.h"
#include "gprim/draw/dither.h"
#include "gprim/files/filespec.h"
#include "gprim/draw/font.h"
#include "gprim/window/main_window.h"
#include "gprim/core/memory.h"
#include "gprim/core/messages.h"
#include "gprim/draw/palette.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/startup_state.h"
#include "gprim/files/tempfile.h"

namespace {
int initialised = 0;
}

void g_startup_begin() { initialised = 1; }
int g_toolkit_initialised() { return initialised; }

void gb_shutdown() {
  if (!initialised) return;
  initialised = 0;
  g_remove_font_file();
  main_window_write_settings();
  // Help, printing and the clipboard area are released by their own modules
  // once they exist.
  main_window_destroy();
  a_drop_damage();
  gb_palette_free();
  g_free_caption();
  f_free_all();
  g_toolkit_font = nullptr;
  g_dialog_font = nullptr;
  b_free_all();
  g_remove_filter_hook();
  fs_tmp_remove_all();
  dither_free();
  // Everything in the heap goes with it: forget what pointed into it.
  if (toolkit_msgs) m_free(toolkit_msgs);
  toolkit_msgs = nullptr;
  fs_config_dirs = nullptr;
  g_opt_dialog_font = nullptr;
  mem_shutdown();
  g_forget_app();
}
