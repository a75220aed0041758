// Small services of the start-up module: exit handlers, time, string
// resources, message boxes, window centring, the default printer and help.
#include "gprim/startup/startup.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "gprim/window/main_window.h"
#include "platform/kernel_misc.h"
#include "platform/profile.h"
#include "platform/user_focus.h"
#include "platform/user_metrics.h"
#include "platform/user_msgbox.h"
#include "platform/user_window.h"
#include "platform/user_wm.h"

namespace {

constexpr int TEXT_SIZE = 256;

// The table is used as a stack: the entries below handler_count are the registered handlers, and
// the highest of them is the newest.
void (*handlers[G_EXIT_HANDLERS])();
int handler_count = 0;

// The toolkit's string resources.
constexpr StringRes toolkit_strings[] = {
    {2000, "Out of memory.  Close unnecessary windows."},
    {2002, "Illegal program option '%s'."},
};

// The map is built on the first call, so strings may be added or looked up from another file's
// static initialisation.
std::map<int, std::string>& extra_strings() {
  static std::map<int, std::string> m;
  return m;
}

// The application's strings are searched before the built-in ones, so adding id 2000 or 2002
// replaces the toolkit's text. A text found in the map belongs to the map, and adding the same id
// again may invalidate the pointer.
const char* find_string(int id) {
  auto it = extra_strings().find(id);
  if (it != extra_strings().end()) return it->second.c_str();
  for (const StringRes& s : toolkit_strings)
    if (s.id == id) return s.text;
  return nullptr;
}

PrinterDefault printer{};
int (*help_fn)(int) = nullptr;

}  // namespace

int on_exit(void (*handler)()) {
  if (handler_count >= G_EXIT_HANDLERS) return 1;
  handlers[handler_count++] = handler;
  return 0;
}

void g_run_exit_handlers() {
  while (handler_count > 0) {
    // The entry is taken off before its handler runs. A handler that leaves through gb_stop's
    // exception is therefore not run again, and the next call goes on with the older ones. A
    // handler registered meanwhile goes on top and runs next.
    void (*h)() = handlers[--handler_count];
    if (h) h();
  }
}

// The result counts from the system's start and falls back to 0 when the 32-bit millisecond tick
// wraps, after about 49.7 days. The record holds local time instead, with the hundredths of the
// current second in centiseconds: 457 ms gives 45.
int32_t gb_time(TimeRec* out) {
  if (out) {
    SYSTEMTIME t{};
    GetLocalTime(&t);
    out->hour = (int16_t)t.wHour;
    out->minute = (int16_t)t.wMinute;
    out->second = (int16_t)t.wSecond;
    out->zero = 0;
    out->centiseconds = t.wMilliseconds / 10;
  }
  return (int32_t)(GetTickCount() / 10);
}

// A result stays intact through three further calls; the fourth reuses its buffer. Callers that
// keep a text longer must copy it.
char* load_text(int id) {
  static char buffers[4][TEXT_SIZE];
  static int next = 0;
  char* out = buffers[next];
  next = (next + 1) % 4;
  const char* text = find_string(id);
  std::snprintf(out, TEXT_SIZE, "%s", text ? text : "");
  return out;
}

const char* text_or_id(const char* p) {
  if ((uintptr_t)p < 0x10000) return load_text((int)(uintptr_t)p);
  return p;
}

void g_add_strings(const StringRes* table) {
  // An id added twice keeps the later text, and a null text is stored as an empty one.
  for (; table && table->id; ++table) extra_strings()[table->id] = table->text ? table->text : "";
}

int show_message(HWND owner, const char* text) {
  AppDesc* app = g_app();
  int r = MessageBoxA(owner, text ? text : "", app && app->title ? app->title : "",
                      MB_OK | MB_ICONWARNING);
  // MessageBoxA returns 0 when it could not show the box; the second attempt has no owner window.
  if (r == 0)
    r = MessageBoxA(nullptr, load_text(2000), nullptr, MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
  return r;
}

int show_message_id(int id, ...) {
  char text[TEXT_SIZE];
  // The format comes straight from find_string, which uses up none of load_text's buffers, so
  // arguments made by load_text stay valid while they are formatted.
  const char* format = find_string(id);
  va_list args;
  va_start(args, id);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::vsnprintf(text, sizeof text, format ? format : "", args);
#pragma GCC diagnostic pop
  va_end(args);
  return show_message(GetFocus(), text);
}

void centre_window(HWND hwnd) {
  if (!IsWindow(hwnd)) return;
  HWND over = GetParent(hwnd);
  if (!over) over = main_window();
  RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT base = screen;
  if (over && IsWindow(over) && !IsIconic(over)) GetWindowRect(over, &base);
  RECT r;
  GetWindowRect(hwnd, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  int x = base.left + ((base.right - base.left) - w) / 2;
  int y = base.top + ((base.bottom - base.top) - h) / 2;
  // The right and bottom edges are corrected before the left and top, so a dialog larger than the
  // screen keeps its top left corner visible.
  if (x + w > screen.right) x = screen.right - w;
  if (y + h > screen.bottom) y = screen.bottom - h;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  // A child dialog is placed in its parent's client coordinates.
  POINT p{x, y};
  if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(hwnd), &p);
  SetWindowPos(hwnd, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int scale_int(int a, int b, int c) {
  if (c == 0) return 0;
  // The product is formed in 64 bits: 100000 * 100000 / 200000 gives 50000 although the product
  // exceeds 32 bits. The quotient is cut towards zero and must itself fit an int.
  return (int)((int64_t)a * b / c);
}

int os_shell(const char* command) { return WinExec(command, SW_SHOW) < 32 ? -1 : 0; }

void printer_default(const char* description) {
  char text[200];
  if (!description) {
    GetProfileStringA("windows", "device", "", text, sizeof text);
    description = text;
  }
  printer = PrinterDefault{};
  std::string d = description;
  size_t first = d.find(',');
  std::string device = d.substr(0, first), driver, port;
  if (first != std::string::npos) {
    std::string rest = d.substr(first + 1);
    size_t next = rest.find(", ");
    driver = rest.substr(0, next);
    if (next != std::string::npos) port = rest.substr(next + 2);
  }
  std::snprintf(printer.device, sizeof printer.device, "%s", device.c_str());
  std::snprintf(printer.driver, sizeof printer.driver, "%s", driver.c_str());
  std::snprintf(printer.port, sizeof printer.port, "%s", port.c_str());
  char null_port[64];
  GetProfileStringA("windows", "NullPort", "None", null_port, sizeof null_port);
  // An empty port, or one equal to the profile's NullPort entry ("None" when there is no entry),
  // counts as not real.
  printer.real_port = printer.port[0] && std::strcmp(printer.port, null_port) != 0;
}

const PrinterDefault* g_printer() { return &printer; }

void g_set_help_context(int (*help_context)(int)) { help_fn = help_context; }
int help_hook(int context) { return help_fn ? help_fn(context) : 0; }
