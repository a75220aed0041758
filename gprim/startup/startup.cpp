// The program's entry (WinMain, main with its return point) and the
// toolkit's start (g_start).
#include "gprim/startup/startup.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gprim/area/area.h"
#include "gprim/draw/bitmap.h"
#include "gprim/area/cursor.h"
#include "gprim/draw/dither.h"
#include "gprim/core/error.h"
#include "gprim/files/filespec.h"
#include "gprim/draw/font.h"
#include "gprim/window/input_translate.h"
#include "gprim/core/internal_error.h"
#include "gprim/window/main_window.h"
#include "gprim/core/memory.h"
#include "gprim/core/messages.h"
#include "gprim/core/msgbox_hook.h"
#include "gprim/startup/options.h"
#include "gprim/draw/palette.h"
#include "gprim/startup/startup_state.h"
#include "gprim/startup/stop.h"
#include "gprim/window/window.h"
#include "platform/display.h"
#include "platform/gdi_objects.h"
#include "platform/gdi_text.h"
#include "platform/kernel_misc.h"
#include "platform/profile.h"
#include "platform/user_class.h"
#include "gprim/clip/clip.h"
#include "gprim/menu/menu.h"
#include "platform/user_focus.h"
#include "platform/user_message.h"
#include "platform/user_metrics.h"
#include "platform/user_msgbox.h"
#include "platform/user_wm.h"
#include "platform/user_window.h"
#include "messages/env_msg.h"
#include "gprim/dialog/picture_window.h"
#include "gprim/dialog/spin.h"
#include "gprim/core/toolkit_services.h"

int32_t g_opt_small_title = 70;
char* g_opt_dialog_font = nullptr;
int g_default_point_size = 8;
Font* g_toolkit_font = nullptr;
Font* g_dialog_font = nullptr;
int g_default_foreground = 0;
int g_default_background = 15;

namespace {

constexpr const char* MODULE = "g_start";
constexpr int MSG_OUT_OF_MEMORY = 2000;

struct EntryState {
  HINSTANCE instance = nullptr;
  int show = SW_SHOWNORMAL;
  int argc = 0;
  char** argv = nullptr;
  AppMain app_main = nullptr;
  AppDesc* desc = nullptr;
  std::string ini;
  int dbcs_resources = 0;
};
EntryState& st() {
  static EntryState s;
  return s;
}

HFONT caption_font = nullptr;
int caption_height = 0;
int caption_box_width = 0;
HHOOK filter_hook = nullptr;
bool font_file_added = false;
bool display_opened = false;
std::string font_file_path;

std::vector<std::string>& registered() {
  static std::vector<std::string> names;
  return names;
}

// A class of the toolkit; a failure ends the start-up.
void register_class(const char* name, WNDPROC proc, UINT style, int extra, int icon) {
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hInstance = st().instance;
  wc.hIcon = icon ? (HICON)(uintptr_t)icon : nullptr;
  wc.hCursor = nullptr;
  wc.hbrBackground = (HBRUSH)(intptr_t)(COLOR_WINDOW + 1);
  wc.lpszClassName = name;
  WNDCLASSA old{};
  // A class left from an earlier start in the same process is replaced.
  if (GetClassInfoA(st().instance, name, &old)) UnregisterClassA(name, st().instance);
  if (!RegisterClassA(&wc)) internal_error("", MODULE, __LINE__);
  registered().push_back(name);
}

void make_caption_font() {
  int percent = g_opt_small_title;
  int height = -(GetSystemMetrics(SM_CYSIZE) * percent / 100);
  caption_font = CreateFontA(height, 0, 0, 0, percent > 50 ? FW_BOLD : FW_NORMAL, 0, 0, 0,
                             st().dbcs_resources ? SHIFTJIS_CHARSET : ANSI_CHARSET, 0, 0,
                             DEFAULT_QUALITY, 0, "Arial");
  if (!caption_font) internal_error("", MODULE, __LINE__);
  caption_height = GetSystemMetrics(SM_CYSIZE) * percent / 100 + 4;
  caption_box_width = caption_height;
}

// The main window's rectangle from [Window] "Position" (all zero: 4/5 of the
// screen's width and 2/3 of its height, centred).
RECT main_window_rect() {
  char text[64];
  GetPrivateProfileStringA("Window", "Position", "0,0,0,0", text, sizeof text, g_ini_file());
  RECT r{0, 0, 0, 0};
  int l = 0, t = 0, rt = 0, b = 0;
  if (std::sscanf(text, "%d,%d,%d,%d", &l, &t, &rt, &b) == 4) r = RECT{l, t, rt, b};
  SIZE screen = display_is_open()
                    ? SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}
                    : display_real_screen_size();
  bool unset = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
  // A saved rectangle that is empty, off the screen or wider or taller than
  // an int can hold is not used (the sizes are taken in 64 bits).
  long long rw = (long long)r.right - r.left, rh = (long long)r.bottom - r.top;
  if (!unset && (rw < 50 || rh < 50 || rw > INT_MAX || rh > INT_MAX || r.right <= 0 ||
                 r.bottom <= 0 || r.left >= screen.cx || r.top >= screen.cy))
    unset = true;
  if (unset) {
    int w = screen.cx * 4 / 5, h = screen.cy * 2 / 3;
    r.left = (screen.cx - w) / 2;
    r.top = (screen.cy - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
  }
  return r;
}

// The toolkit's own boxes (internal and fatal errors) are real message boxes
// from the start on.
int platform_box(const char* text, const char* caption, unsigned flags) {
  return MessageBoxA(GetFocus(), text, caption, flags);
}
MsgBoxHook saved_box_hook = nullptr;

void gb_init(int argc, char** argv, Option* table, AppDesc* desc) {
  saved_box_hook = msgbox_set_hook(platform_box);
  mem_init();
  tk_install_services();
  cl_init(&Bitmap_class);
  // Another instance: bring it to the front and stop quietly.
  if (desc->class_name) {
    HWND other = FindWindowA(desc->class_name, nullptr);
    if (other) {
      BringWindowToTop(other);
      SetForegroundWindow(other);
      gb_stop(GB_EXIT_OK);
    }
  }
  load_text(MSG_OUT_OF_MEMORY);
  GetVersion();
  fs_dbcs_system = GetSystemMetrics(SM_DBCSENABLED) != 0;
  f_dbcs_system = fs_dbcs_system;
  g_read_resinfo();

  SetErrorMode(SEM_FAILCRITICALERRORS);
  t_shape_handle(T_SHAPE_ARROW);
  t_shape_handle(T_SHAPE_WAIT);
  t_shape_handle(T_SHAPE_BEAM);
  printer_default(nullptr);
  gb_highlight_index = gb_nearest_index(GetSysColor(COLOR_HIGHLIGHT));
  filter_hook = SetWindowsHookExA(WH_MSGFILTER, MsgFilterHook, st().instance, GetCurrentThreadId());
  ip_set_filter_hook(filter_hook);

  register_class(desc->class_name ? desc->class_name : "GPrimMain", GPrimWndProc, CS_DBLCLKS, 0, 1);
  register_class(WINDOW_CLASS_MAIN, WindowWndProc, CS_DBLCLKS, (int)sizeof(void*), 0);
  register_class(WINDOW_CLASS_CAP, CapWndProc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                 (int)sizeof(void*), 0);
  // The spin field's class has the arrow cursor and paints its own background.
  if (!spin_register_class(st().instance)) internal_error("", MODULE, __LINE__);
  registered().push_back(SPIN_CLASS);
  if (!picture_register_class(st().instance)) internal_error("", MODULE, __LINE__);
  registered().push_back(PICTURE_CLASS);
  make_caption_font();

  // The program's own font file, found beside the program or with the data.
  if (!fs_dbcs_system) {
    FileSpec spec{};
    char path[FS_PATH_SIZE];
    if (fs_search(&spec, "VYRFNT.FON") && fs_spec_path(&spec, path) && AddFontResourceA(path) > 0) {
      font_file_added = true;
      font_file_path = path;
      SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    }
  }

  // The INI file: beside the program, else the bare name in the profile directory.
  std::string bare = std::string(desc->short_name ? desc->short_name : "gprim") + ".ini";
  FileSpec ini{};
  fs_make_spec(&ini, &fs_program_dir, bare.c_str());
  char ini_path[FS_PATH_SIZE];
  st().ini =
      (fs_program_dir.path[0] && fs_exists(&ini) && fs_spec_path(&ini, ini_path)) ? ini_path : bare;

  RECT r = main_window_rect();
  if (!display_is_open()) {
    display_place_main_window(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The X window carries the program's title: it is the one title bar.
    if (desc->title) display_set_title(desc->title);
    if (!display_open()) fatal("The display cannot be opened: %s", display_error());
    display_opened = true;
  }
  bool fill = display_kind() == DISPLAY_KIND_X11;
  HWND main =
      CreateWindowExA(0, desc->class_name ? desc->class_name : "GPrimMain", desc->title,
                      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, r.left, r.top, r.right - r.left,
                      r.bottom - r.top, nullptr, nullptr, st().instance, desc);
  if (!main) internal_error("", MODULE, __LINE__);
  if (fill) user_set_fill_screen(main, true);

  gb_palette_window = main;
  if (!gb_palette_init(gb_default_colours, PALETTE_SIZE)) internal_error("", MODULE, __LINE__);
  g_toolkit_font = f_req("VYR", 10, 0);
  if (!g_toolkit_font) internal_error("", MODULE, __LINE__);

  g_parse(argc, argv, table);

  st().desc = desc;
  error_reset();
  if (!mouse_check()) {
    show_message(main, tk_msg(TK_MSG_NO_MOUSE) ? tk_msg(TK_MSG_NO_MOUSE) : "");
    gb_stop(GB_EXIT_OK);
  }

  g_default_foreground = 0;
  g_default_background = 15;
  const char* dialog = g_opt_dialog_font ? g_opt_dialog_font : "Helv,8,B";
  if (const char* comma = std::strchr(dialog, ',')) {
    int size = opt_read_number(comma + 1, 1, 200);
    if (size > 0) g_default_point_size = size;
  }
  g_dialog_font = f_parse(dialog);
  if (!g_dialog_font) internal_error("", MODULE, __LINE__);
  if (!dither_load()) internal_error("", MODULE, __LINE__);
}

}  // namespace

// ---- State -------------------------------------------------------------------
AppDesc* g_app() { return st().desc; }
HINSTANCE g_instance() { return st().instance; }
int g_show_command() { return st().show; }
int g_argc() { return st().argc; }
char** g_argv() { return st().argv; }
const char* g_ini_file() { return st().ini.c_str(); }
void g_set_ini_file(const char* name) { st().ini = name ? name : ""; }
int g_dbcs_resources() { return st().dbcs_resources; }
HFONT g_caption_font() { return caption_font; }
// Before the start has made the caption font, the metrics follow the
// system's caption buttons all the same.
int g_caption_height() {
  return caption_height ? caption_height
                        : GetSystemMetrics(SM_CYSIZE) * g_opt_small_title / 100 + 4;
}
int g_caption_box_width() { return caption_box_width ? caption_box_width : g_caption_height(); }
HMENU g_caption_menu() { return menu_caption_menu(); }

int g_read_resinfo() {
  st().dbcs_resources = 0;
  // Found where the program's data files are (the current directory first).
  FILE* f = std::fopen("resinfo.ini", "r");
  if (!f) f = fs_search_open("resinfo.ini", "r");
  if (f) {
    char line[64] = "";
    if (std::fgets(line, sizeof line, f)) {
      const char* p = line;
      while (*p == ' ' || *p == '\t') ++p;
      st().dbcs_resources = std::strncmp(p, "DBCS", 4) == 0;
    }
    std::fclose(f);
  }
  m_dbcs_mode = st().dbcs_resources;
  if (st().dbcs_resources) fs_dbcs_system = 1;
  return st().dbcs_resources;
}

// ---- Entry ---------------------------------------------------------------------
int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  st().instance = instance;
  st().show = show;
  return g_main(st().argc, st().argv, st().app_main);
}

int g_entry(int argc, char** argv, AppMain app_main) {
  // Fault addresses in reports are offsets from the program's entry.
  excerror_entry = reinterpret_cast<const void*>(&WinMain);
  st().argc = argc;
  st().argv = argv;
  st().app_main = app_main;
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return WinMain(nullptr, nullptr, line.data(), SW_SHOWNORMAL);
}

int g_main(int argc, char** argv, AppMain app_main) {
  st().argc = argc;
  st().argv = argv;
  if (!app_main) return GB_EXIT_FATAL;
  try {
    return app_main(argc, argv);
  } catch (const GbStop& stop) {
    // The return point: an orderly stop gives 0, a failure its own status.
    // A fatal error during the start ends without the stop's sequence; what
    // the start had made is still taken down, as the end of the process would.
    if (g_toolkit_initialised()) {
      try {
        gb_shutdown();
      } catch (const GbStop&) {
        // The status of the first stop stands.
      }
    }
    g_set_started(0);
    return stop.status;
  }
}

void g_start(int argc, char** argv, Option* table, AppDesc* desc) {
  if (!desc) internal_error("", MODULE, __LINE__);
  g_set_short_name(desc->short_name);
  st().argc = argc;
  st().argv = argv;
  g_startup_begin();
  gb_init(argc, argv, table, desc);
  Area* root = a_root_area();
  if (!root) internal_error("", MODULE, __LINE__);
  mbarinit(desc->left_menus, desc->right_menus);
  clip_init(desc->short_name);
  a_show(root);
  int maximised = (int)GetPrivateProfileIntA("Window", "Maximized", 1, g_ini_file());
  ShowWindow(main_window(), maximised ? SW_SHOWMAXIMIZED : st().show);
  // The shown window takes the keyboard, as an activated frame window does.
  if (!GetFocus()) SetFocus(main_window());
  a_damage_all(root);
  g_set_started(1);
}

// ---- Shutdown ------------------------------------------------------------------
void g_remove_font_file() {
  if (!font_file_added) return;
  RemoveFontResourceA(font_file_path.c_str());
  font_file_added = false;
  SendMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
}

void g_free_caption() {
  if (caption_font) DeleteObject(caption_font);
  caption_font = nullptr;
}

void g_remove_filter_hook() {
  if (filter_hook) UnhookWindowsHookEx(filter_hook);
  filter_hook = nullptr;
  ip_set_filter_hook(nullptr);
}

void g_forget_app() {
  st().desc = nullptr;
  // The classes go with their windows, so that a later start begins afresh.
  for (const std::string& name : registered()) UnregisterClassA(name.c_str(), st().instance);
  registered().clear();
  msgbox_set_hook(saved_box_hook);
  saved_box_hook = nullptr;
  // The display this start opened goes with the main window.
  if (display_opened) display_close();
  display_opened = false;
}
