// What the start-up keeps for the rest of the toolkit and for the shutdown:
// option targets of the application's table that the toolkit reads, the
// toolkit's fonts and default colours, and the steps of the shutdown.
#pragma once

#include <cstdint>

struct Font;

// Targets for the application's options "SmallTitle" (caption font height
// in percent of the caption buttons, default 70) and "DialogFont" (NULL:
// "Helv,8,B").
extern int32_t g_opt_small_title;
extern char* g_opt_dialog_font;
// The point size of the dialog font description.
extern int g_default_point_size;
// The toolkit font ("VYR", 10 points) and the dialog font.
extern Font* g_toolkit_font;
extern Font* g_dialog_font;
extern int g_default_foreground;
extern int g_default_background;

// Marks the toolkit as initialising, so that a stop from here on shuts it
// down (before, a stop leaves the toolkit's state alone).
void g_startup_begin();
// 1 between g_startup_begin and the end of the shutdown.
int g_toolkit_initialised();
// The toolkit's shutdown (once per start).
void gb_shutdown();

// Steps of the shutdown kept by the start-up module.
void g_remove_font_file();
void g_free_caption();
void g_remove_filter_hook();
void g_forget_app();
