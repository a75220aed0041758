// The circuit title and the windows that show it.
#include "app/topline/circuit_title.h"

#include <cstdio>

#include "app/circuit/app_services.h"
#include "app/circuit/display_settings.h"
#include "app/files/circuit_records.h"
#include "gprim/startup/startup.h"
#include "gprim/window/main_window.h"
#include "gprim/window/window.h"
#include "messages/wvyr_msg.h"
#include "platform/user_window.h"

namespace {

// Keeps the circuit's title in one static buffer and copies it to the current circuit's window and
// the main window, skipping whichever does not exist.
char g_title[260] = "";

Area* circuit_workspace() { return current_circuit_area(); }

}  // namespace

void set_circuit_title(const char* name) {
  const char* untitled = program_text(MSG_UNTITLED);
  // Falls back from the name to the untitled text, then to an empty string; longer names are cut
  // to 259 characters.
  std::snprintf(g_title, sizeof g_title, "%s", name && *name ? name : untitled ? untitled : "");
  if (Area* ws = circuit_workspace())
    if (Window* w = win_of(ws)) win_set_title(w, g_title);
  if (HWND main = main_window()) {
    const AppDesc* app = g_app();
    char text[400];
    if (app && app->title && *app->title)
      std::snprintf(text, sizeof text, "%s - %s", app->title, g_title);
    else std::snprintf(text, sizeof text, "%s", g_title);
    SetWindowTextA(main, text);
  }
}

// The pointer stays valid, but its text changes with the next set_circuit_title.
const char* get_circuit_title() { return g_title; }
