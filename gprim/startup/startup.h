// The program's entry and the toolkit's start: the application descriptor,
// g_start, the exit handlers, and the small services that belong to the
// start-up (time, message boxes with string resources, window centring).
#pragma once

#include <cstdint>

#include "gprim/draw/rect.h"
#include "platform/user_types.h"

struct Option;

// The application descriptor: kept by the toolkit for the program's life.
// An application may follow these fields with words of its own.
struct MenuGroup;

struct AppDesc {
  const char* short_name;  // INI file, environment variable, options file, error caption
  const char* title;  // main window title, caption of message boxes
  const char* class_name;  // window class of the main window (one instance at a time)
  const MenuGroup* left_menus;  // menu groups of the menu bar (gprim/menu/menu.h)
  const MenuGroup* right_menus;
  void (*on_close)();  // the window's Close command (NULL: g_quit)
  void (*on_size)(Rect* old_rect, Rect* new_rect);  // after the client area changed size
  int32_t min_width, min_height;  // smallest tracking size of the main window
  int (*query_end_session)();  // nonzero allows the session to end
};

// The application's main routine: its result is the exit status.
typedef int (*AppMain)(int argc, char** argv);

// The program's entry: keeps the instance and show command and runs
// g_main with the arguments the run-time start-up split.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show);
// The real entry of a program built on the toolkit: keeps the arguments and
// the application's main routine, then goes through WinMain.
//   int main(int argc, char** argv) { return g_entry(argc, argv, app_main); }
int g_entry(int argc, char** argv, AppMain app_main);
// main with its return point: calls the application's main routine; a stop
// (gb_stop) returns here with the stop's status (0 for an orderly stop,
// nonzero after an internal error or a fatal error).
int g_main(int argc, char** argv, AppMain app_main);

// The toolkit start. A second instance brings the first to the front and
// stops. Failures of the toolkit's initialisation are internal errors.
void g_start(int argc, char** argv, Option* table, AppDesc* desc);

// The descriptor given to g_start (NULL before).
AppDesc* g_app();
HINSTANCE g_instance();
int g_show_command();
int g_argc();
char** g_argv();
// The INI file: the program's directory + short name + ".ini", or the bare
// name when that file does not exist.
const char* g_ini_file();
void g_set_ini_file(const char* name);
// The DBCS resource flag ("resinfo.ini" begins with "DBCS").
int g_dbcs_resources();
// Reads "resinfo.ini" (after leading blanks, "DBCS") and sets the DBCS flags
// of the strings, messages and files; returns the flag.
int g_read_resinfo();

// Exit handlers, run by gb_stop newest first: 0 registered, 1 when the table
// of 16 is full.
constexpr int G_EXIT_HANDLERS = 16;
int on_exit(void (*handler)());
// Runs and forgets the handlers (gb_stop).
void g_run_exit_handlers();

// Time in centiseconds since the system started; fills the record when given.
struct TimeRec {
  int16_t hour, minute, second, zero;
  int32_t centiseconds;
};
int32_t gb_time(TimeRec* out);

// String resources of the toolkit (2000 the out-of-memory text, 2002 the
// unknown option ...): one of four 256-byte buffers used in turn; "" for an
// unknown number.
char* load_text(int id);
// p itself, or load_text when p is a resource number (below 0x10000).
const char* text_or_id(const char* p);
// Adds string resources of the application (an array ending with id 0).
struct StringRes {
  int id;
  const char* text;
};
void g_add_strings(const StringRes* table);

// A warning box captioned with the application's title; the out-of-memory
// text in a system-modal error box when it cannot be shown.
int show_message(HWND owner, const char* text);
// The string resource formatted (cut to 256 bytes) over the focus window.
int show_message_id(int id, ...);

// Centres a dialog over its parent (or the main window; the screen when that
// is minimised), kept on the screen.
void centre_window(HWND hwnd);
// a * b / c in 32-bit integers (0 when c is 0).
int scale_int(int a, int b, int c);
// Runs a command line: 0, or -1 when the platform refuses (always on Linux).
int os_shell(const char* command);

// The default printer: device, driver and port of a description (by default
// [windows] "device" of the system profile), and whether the port is real.
struct PrinterDefault {
  char device[64], driver[64], port[64];
  int real_port;
};
void printer_default(const char* description);
const PrinterDefault* g_printer();

// The application's context-help function, called by dialogs' help buttons.
void g_set_help_context(int (*help_context)(int context));
int help_hook(int context);

// The small-caption metrics made at start-up (Part of the toolkit windows).
HFONT g_caption_font();
int g_caption_height();
int g_caption_box_width();
HMENU g_caption_menu();
