// A real program under a private X server, for tests and benchmarks: starts
// it with its own environment, finds its window by title, reads the
// window's pixels, clicks and types through xdotool, closes it the way a
// window manager does, and reads its exit status and processor time.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/harness/xvfb.h"

// Whether a program is on the PATH.
bool harness_on_path(const char* name);

class XProgram {
 public:
  XProgram() = default;
  XProgram(const XProgram&) = delete;
  XProgram& operator=(const XProgram&) = delete;
  ~XProgram();

  // Whether the parts are there: Xvfb and xdotool, and an X11 build.
  static bool available(std::string* why);
  // Starts a private server of this size. False with error() set.
  bool start_server(int width = 1024, int height = 768);
  // Starts program with args; HOME and the configuration directory are a
  // private folder, standard error goes to a file there.
  bool start(const std::string& program, const std::vector<std::string>& args);
  // The program's top-level window whose title contains the text; 0 when
  // none shows within the time.
  unsigned long wait_window(const std::string& title_part, double seconds);
  // The window's pixels as 0xRRGGBB, row by row (empty when it is gone).
  std::vector<uint32_t> grab(unsigned long window, int* width, int* height);
  // Number of pixels that differ from the first.
  static size_t differing(const std::vector<uint32_t>& pixels);
  // Writes pixels as an RGB PNG.
  static bool write_png(const char* path, const std::vector<uint32_t>& pixels, int width,
                        int height);
  // Sends WM_DELETE_WINDOW.
  void close_window(unsigned long window);
  // xdotool: a click at a point of the window, a key by its X name.
  int click(unsigned long window, int x, int y);
  int key(unsigned long window, const char* name);
  // A double click; a press at one point of the window moved (in steps) to
  // another and released there; text typed as keys.
  int double_click(unsigned long window, int x, int y);
  int drag(unsigned long window, int x0, int y0, int x1, int y1);
  int type_text(unsigned long window, const std::string& text);
  // Where the window's top-left corner lies on the screen; false when it
  // is gone.
  bool window_origin(unsigned long window, int* x, int* y);
  // The titles of the shown top-level windows (for a failure's message).
  std::vector<std::string> window_titles();
  // The whole screen's pixels (dialogs and menus included).
  std::vector<uint32_t> grab_screen(int* width, int* height);
  // The exit status, -1 when it did not end in time.
  int wait_exit(double seconds);
  void kill_now();
  // User plus system processor time of the running program in seconds.
  double cpu_seconds() const;
  std::string stderr_text() const;
  const std::string& error() const { return error_; }
  const std::string& folder() const { return folder_; }
  const std::string& display_name() const { return server_.display_name(); }

 private:
  XvfbServer server_;
  void* display_ = nullptr;
  pid_t pid_ = -1;
  std::string folder_, error_;
};
