// A real program under a private X server.
#include "platform/harness/x_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#if defined(VYR_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include <png.h>

namespace fs = std::filesystem;

namespace {

// Runs a program under its own Xvfb server and lets a test look at it and operate it. The server
// is started first, since the program's DISPLAY and private folder come from it; the program is
// then spawned and its window id found by polling the root window's children. Windows and pixels
// are read over the harness's own Xlib connection, while pointer and keyboard input goes out
// through xdotool run by a shell. The process id is the state shared by waiting, killing and
// timing: it is positive only while there is a program still to be collected.
void sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Reads until fread gives nothing instead of asking for the size first, which also suits /proc
// files, whose reported size is 0. A file that cannot be opened reads as empty text.
std::string read_all(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

}  // namespace

// An unset or empty PATH falls back to the two standard directories, and empty entries are
// skipped. For "/usr/bin:/bin" (13 characters) the entries start at 0 and 9; the next start is 14,
// past the end, which stops the loop.
bool harness_on_path(const char* name) {
  const char* path = std::getenv("PATH");
  std::string all = path && *path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(':', start);
    if (end == std::string::npos) end = all.size();
    if (end > start && access((all.substr(start, end - start) + "/" + name).c_str(), X_OK) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

// The order matters: the program goes first because it uses both the server and the folder. The
// Xlib connection is closed while the server still runs, since Xlib by default ends the whole
// process when it finds its connection broken. The folder goes last, with the program's stderr
// file in it.
XProgram::~XProgram() {
  kill_now();
#if defined(VYR_HAVE_X11)
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
#endif
  server_.stop();
  if (!folder_.empty()) {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
}

bool XProgram::available(std::string* why) {
#if defined(VYR_HAVE_X11)
  if (!XvfbServer::available()) return *why = "Xvfb is not installed", false;
  if (!harness_on_path("xdotool")) return *why = "xdotool is not installed", false;
  return true;
#else
  *why = "the build has no X11 backend";
  return false;
#endif
}

// Must succeed before start(), which takes the display name and the folder from here. Depth 24
// gives the 0xRRGGBB pixels that grab() returns.
bool XProgram::start_server(int width, int height) {
#if defined(VYR_HAVE_X11)
  if (!server_.start(width, height, 24)) return error_ = server_.error(), false;
  Display* d = XOpenDisplay(server_.display_name().c_str());
  if (!d) return error_ = "cannot connect to " + server_.display_name(), false;
  // Windows come and go under the test's feet: their errors are no failure.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  display_ = d;
  // The process id and the display number keep folders of parallel tests apart: process 4242 on
  // display ":342" gets "xprogram_4242_342" in the temporary directory.
  folder_ = (fs::temp_directory_path() /
             ("xprogram_" + std::to_string(::getpid()) + "_" + server_.display_name().substr(1)))
                .string();
  fs::create_directories(folder_);
  return true;
#else
  (void)width;
  (void)height;
  return error_ = "no X11", false;
#endif
}

// The program is given by its path, as posix_spawn does not search PATH. It sees only the
// environment built here, so the user's own settings and home directory do not influence a test.
bool XProgram::start(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<std::string> env = {"DISPLAY=" + server_.display_name(), "HOME=" + folder_,
                                  "XDG_CONFIG_HOME=" + folder_ + "/config", "PATH=/usr/bin:/bin"};
  // A program built with the sanitizers reports as the test does (its
  // suppressions of the system libraries' own leaks included).
  for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
    if (const char* v = std::getenv(name)) env.push_back(std::string(name) + "=" + v);
  // These arrays point into the strings of all and env, so both vectors must stay unchanged until
  // the spawn is done.
  std::vector<char*> argv, envp;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const std::string err = folder_ + "/stderr.txt";
  // Descriptor 2 is opened afresh for each start, and O_TRUNC drops what an earlier program wrote.
  // Standard output stays that of the test.
  posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int r = posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (r != 0) {
    // After a failed spawn the id's value is not defined; -1 keeps kill_now() and wait_exit() from
    // acting on a foreign process.
    pid_ = -1;
    error_ = "cannot start " + program;
    return false;
  }
  return true;
}

// Looks 20 times a second, so 0.5 seconds gives 10 looks and 0 seconds gives none. Only direct
// children of the root are searched, which is where top-level windows lie as long as no window
// manager puts frames around them.
unsigned long XProgram::wait_window(const std::string& title_part, double seconds) {
#if defined(VYR_HAVE_X11)
  Display* d = static_cast<Display*>(display_);
  if (!d) return 0;
  for (int i = 0; i < seconds * 20; ++i) {
    Window root = DefaultRootWindow(d), parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(d, root, &root, &parent, &kids, &n)) {
      for (unsigned k = 0; k < n && !found; ++k) {
        char* name = nullptr;
        // A window may have no name, or may vanish between the query and this call; the silent
        // error handler turns the latter into a failed call, and the search goes on.
        if (!XFetchName(d, kids[k], &name) || !name) continue;
        const bool ours = std::string(name).find(title_part) != std::string::npos;
        XFree(name);
        XWindowAttributes wa;
        // A matching title is not enough: a window that is created but not yet mapped has no
        // pixels to grab and takes no clicks, so the wait continues until it is viewable.
        if (ours && XGetWindowAttributes(d, kids[k], &wa) && wa.map_state == IsViewable)
          found = kids[k];
      }
      if (kids) XFree(kids);
    }
    if (found) return found;
    sleep_ms(50);
  }
#else
  (void)title_part;
  (void)seconds;
#endif
  return 0;
}

std::vector<uint32_t> XProgram::grab(unsigned long window, int* width, int* height) {
#if defined(VYR_HAVE_X11)
  Display* d = static_cast<Display*>(display_);
  XWindowAttributes wa;
  XSync(d, False);
  if (!d || !XGetWindowAttributes(d, window, &wa)) return {};
  // The server refuses this when the window is not viewable or reaches beyond the screen. The
  // result is then empty, and width and height keep the caller's values.
  XImage* img = XGetImage(d, window, 0, 0, wa.width, wa.height, AllPlanes, ZPixmap);
  if (!img) return {};
  std::vector<uint32_t> px((size_t)wa.width * wa.height);
  for (int y = 0; y < wa.height; ++y)
    for (int x = 0; x < wa.width; ++x)
      px[(size_t)y * wa.width + x] = (uint32_t)XGetPixel(img, x, y) & 0xFFFFFF;
  XDestroyImage(img);
  *width = wa.width;
  *height = wa.height;
  return px;
#else
  (void)window;
  *width = *height = 0;
  return {};
#endif
}

// Zero means a single flat colour, so a test can tell a drawn window from a blank one. Pixels 5,
// 5, 7, 5 give 1. An empty image gives 0, as the loop that reads pixels[0] never runs.
size_t XProgram::differing(const std::vector<uint32_t>& pixels) {
  size_t n = 0;
  for (uint32_t p : pixels) n += p != pixels[0];
  return n;
}

bool XProgram::write_png(const char* path, const std::vector<uint32_t>& px, int w, int h) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an error by jumping back to this setjmp, which then returns nonzero. One
  // cleanup thus serves both a failed setup and a failure in any later png call.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row((size_t)w * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = px[(size_t)y * w + x];
      // The bytes are taken by shifting, so the result does not depend on the machine's byte
      // order: 0x123456 becomes 0x12, 0x34, 0x56.
      row[x * 3] = (png_byte)(p >> 16);
      row[x * 3 + 1] = (png_byte)(p >> 8);
      row[x * 3 + 2] = (png_byte)p;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only here, so a full disk can show up as a failing close.
  return std::fclose(f) == 0;
}

// This only asks: the program handles the message in its own time and may put up a question first.
// Follow it with wait_exit() to learn whether it ended.
void XProgram::close_window(unsigned long window) {
#if defined(VYR_HAVE_X11)
  Display* d = static_cast<Display*>(display_);
  if (!d) return;
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, window, False, NoEventMask, &ev);
  // No reply is awaited, so without the flush the message could stay in Xlib's output buffer.
  XFlush(d);
#else
  (void)window;
#endif
}

// The point is relative to the window's top-left corner. The result is the raw status of
// std::system: 0 on success, and on Linux 256 for an exit status of 1.
int XProgram::click(unsigned long window, int x, int y) {
  const std::string cmd = "DISPLAY=" + display_name() + " xdotool mousemove --window " +
                          std::to_string(window) + " " + std::to_string(x) + " " +
                          std::to_string(y) + " click 1";
  return std::system(cmd.c_str());
}

// The name goes into the shell command unquoted, so it must be a plain key name such as Return or
// ctrl+s.
int XProgram::key(unsigned long window, const char* name) {
  const std::string cmd =
      "DISPLAY=" + display_name() + " xdotool key --window " + std::to_string(window) + " " + name;
  return std::system(cmd.c_str());
}

namespace {

int xdotool(const std::string& display, const std::string& args) {
  return std::system(("DISPLAY=" + display + " xdotool " + args).c_str());
}

// With --sync xdotool waits until the pointer has really moved, so a press that follows in the
// same command line happens at the new place.
std::string at(unsigned long window, int x, int y) {
  return "mousemove --sync --window " + std::to_string(window) + " " + std::to_string(x) + " " +
         std::to_string(y);
}

}  // namespace

int XProgram::double_click(unsigned long window, int x, int y) {
  return xdotool(display_name(), at(window, x, y) + " click --repeat 2 --delay 80 1");
}

// All steps form one xdotool command line, so a single process holds the button from press to
// release.
int XProgram::drag(unsigned long window, int x0, int y0, int x1, int y1) {
  // The program sees the motion between press and release as a carry, in
  // a few steps as a hand moves.
  std::string args = at(window, x0, y0) + " mousedown 1";
  // Multiplying before dividing keeps the steps even and makes the last one land exactly on the
  // target: from 10 to 20 the x values are 12, 15, 17 and 20.
  for (int k = 1; k <= 4; ++k)
    args += " sleep 0.05 " + at(window, x0 + (x1 - x0) * k / 4, y0 + (y1 - y0) * k / 4);
  args += " sleep 0.1 mouseup 1";
  return xdotool(display_name(), args);
}

// The text is put in single quotes for the shell, where only the quote itself needs care: it
// closes the string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
int XProgram::type_text(unsigned long window, const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  return xdotool(display_name(),
                 "type --window " + std::to_string(window) + " --delay 30 " + quoted);
}

bool XProgram::window_origin(unsigned long window, int* x, int* y) {
#if defined(VYR_HAVE_X11)
  Display* d = static_cast<Display*>(display_);
  Window child;
  XWindowAttributes wa;
  if (!d || !XGetWindowAttributes(d, window, &wa)) return false;
  return XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, x, y, &child);
#else
  (void)window;
  *x = *y = 0;
  return false;
#endif
}

std::vector<std::string> XProgram::window_titles() {
  std::vector<std::string> titles;
#if defined(VYR_HAVE_X11)
  Display* d = static_cast<Display*>(display_);
  if (!d) return titles;
  Window root = DefaultRootWindow(d), parent, *kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, root, &root, &parent, &kids, &n)) return titles;
  for (unsigned k = 0; k < n; ++k) {
    XWindowAttributes wa;
    char* name = nullptr;
    if (!XGetWindowAttributes(d, kids[k], &wa) || wa.map_state != IsViewable) continue;
    if (XFetchName(d, kids[k], &name) && name) {
      titles.emplace_back(name);
      XFree(name);
    } else {
      titles.emplace_back("(untitled)");
    }
  }
  if (kids) XFree(kids);
#endif
  return titles;
}

std::vector<uint32_t> XProgram::grab_screen(int* width, int* height) {
#if defined(VYR_HAVE_X11)
  Display* d = static_cast<Display*>(display_);
  if (!d) return {};
  return grab(DefaultRootWindow(d), width, height);
#else
  *width = *height = 0;
  return {};
#endif
}

// A normal end gives the program's own status, an end by signal 128 plus its number, as shells do:
// SIGKILL (9) gives 137. Once collected, the program is forgotten, so a second call returns -1.
int XProgram::wait_exit(double seconds) {
  if (pid_ <= 0) return -1;
  for (int i = 0; i < seconds * 20; ++i) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    sleep_ms(50);
  }
  return -1;
}

void XProgram::kill_now() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  // Collects the killed process so that no zombie remains; SIGKILL cannot be caught, so the wait
  // is short.
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// Valid only until the program is collected; afterwards the result is 0.0, so measure before
// wait_exit() succeeds. With 100 ticks a second, 150 user and 50 system ticks give 2.0.
double XProgram::cpu_seconds() const {
  if (pid_ <= 0) return 0.0;
  const std::string stat = read_all("/proc/" + std::to_string(pid_) + "/stat");
  // Fields after the command's closing parenthesis: state is field 3,
  // utime 14 and stime 15.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0.0;
  unsigned long long utime = 0, stime = 0;
  // The scan starts two characters on, past the parenthesis and the space, at the state letter.
  // The last parenthesis is the one to use, as a command name may itself contain spaces and
  // parentheses.
  if (std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu",
                  &utime, &stime) != 2)
    return 0.0;
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Works while the program runs and after its end, until the destructor removes the folder.
std::string XProgram::stderr_text() const { return read_all(folder_ + "/stderr.txt"); }
