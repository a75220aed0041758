// The toolkit's services record and the entries the toolkit fills itself.
#include "gprim/core/toolkit_services.h"

#include "gprim/clip/clip.h"
#include "gprim/menu/menu.h"
#include "gprim/scroll/scroll_pane.h"
#include "gprim/text/xpane.h"
#include "gprim/window/main_window.h"
#include "gprim/window/window_internal.h"

ToolkitServices tk_services = {};

// Returns how many entries are unset, even when names has no room for them: three unset entries
// with max 2 store two names and return 3. A null names just counts.
int list_unset_services(const ServiceEntry* entries, int count, const char** names, int max) {
  int missing = 0;
  for (int i = 0; i < count; i++) {
    if (entries[i].set) continue;
    if (missing < max && names) names[missing] = entries[i].name;
    missing++;
  }
  return missing;
}

// Plain assignments, so a repeated call does no harm but puts back the toolkit's own functions
// over replacements made since.
void tk_install_services() {
  tk_services.window_shape = win_shape_hook;
  tk_services.root_clip = main_window_root_clip;
  tk_services.window_offset = win_content_offset;
  tk_services.clicks_allowed = menu_clicks_allowed;
  tk_services.grab_sink = clip_put_grab;
  tk_services.pane_scroll = spane_service_scroll;
  tk_services.text_edit_command = xpane_edit_command;
}

// The table is built from the record at the moment of the call, so the answer follows later
// changes. A service added to tk_install_services needs its line here too, or its absence goes
// unreported.
int tk_missing_services(const char** names, int max) {
  const ServiceEntry entries[] = {
      {"window_shape", tk_services.window_shape != nullptr},
      {"root_clip", tk_services.root_clip != nullptr},
      {"window_offset", tk_services.window_offset != nullptr},
      {"grab_sink", tk_services.grab_sink != nullptr},
      {"clicks_allowed", tk_services.clicks_allowed != nullptr},
      {"pane_scroll", tk_services.pane_scroll != nullptr},
      {"text_edit_command", tk_services.text_edit_command != nullptr},
  };
  return list_unset_services(entries, int(sizeof entries / sizeof entries[0]), names, max);
}
