// The program's start and stop: a small program made of areas starts
// through the toolkit's entry, opens its main window on the headless
// display, paints, takes injected input as events and stops in order, with
// the right exit status from any loop depth.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gprim/area/area.h"
#include "gprim/area/event.h"
#include "gprim/core/internal_error.h"
#include "gprim/window/main_window.h"
#include "gprim/startup/options.h"
#include "gprim/draw/port.h"
#include "gprim/startup/startup.h"
#include "gprim/startup/startup_state.h"
#include "gprim/startup/stop.h"
#include "platform/display.h"
#include "platform/harness/harness.h"
#include "platform/harness/png_dump.h"
#include "platform/harness/xvfb.h"
#include "platform/profile.h"
#include "platform/user_class.h"
#include "platform/user_message.h"
#include "platform/user_window.h"

namespace fs = std::filesystem;

namespace {

// What the program saw, in order.
std::vector<std::string> trace;
int32_t opt_level = 0;
Option table[] = {
    {"Level", nullptr, opt_int32, &opt_level},
    {nullptr, nullptr, nullptr, nullptr},
};

// A square that fills itself with colour 12 and reacts to presses and keys:
// 'n' runs a nested loop on it, 's' stops the program from wherever it is,
// 'e' is a consistency failure, 'q' closes the main window.
int square_event(Area* a, Event* ev) {
  if (ev->type == E_LEFT_DOWN) {
    trace.push_back("press " + std::to_string(ev->x) + "," + std::to_string(ev->y));
    return 1;
  }
  if (ev->type != E_KEY) return 0;
  switch (ev->detail) {
    case 'n':
      trace.push_back("nested " + std::to_string(e_run_depth()));
      e_run(a);
      trace.push_back("nested loop returned");
      return 1;
    case 's':
      trace.push_back("stop at depth " + std::to_string(e_run_depth()));
      gb_stop(GB_EXIT_OK);
    case 'e': internal_error("", "square", 42);
    case 'q': PostMessageA(main_window(), WM_CLOSE, 0, 0); return 1;
    case 'x': return 2;
    default: return 0;
  }
}
void square_draw(Area* a, int) {
  Rect r{0, 0, a->rect.w, a->rect.h};
  a_fill_rect(a, &r, pen_colour(12));
}
void square_class_init(ClassRec* rec) {
  area_class_init(rec);
  auto* c = static_cast<AreaClass*>(rec);
  c->event = square_event;
  c->draw = square_draw;
}
AreaClass Square_class = {
    {&Area_class, square_class_init, sizeof(Area), "Square", nullptr, nullptr, nullptr, nullptr, 0},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

AppDesc desc{"vyrstart", "Start test", "VyrStartMain", nullptr, nullptr, nullptr, nullptr,
             200,        150,          nullptr};
Area* square = nullptr;

void handler_a() { trace.push_back("exit handler a"); }
void handler_b() { trace.push_back("exit handler b"); }

int app_main(int argc, char** argv) {
  g_start(argc, argv, table, &desc);
  trace.push_back("started");
  on_exit(handler_a);
  on_exit(handler_b);
  Rect r{20, 30, 60, 40};
  square = a_create(&Square_class, a_root_area(), &r);
  a_show(square);
  e_run(a_root_area());
  trace.push_back("main loop returned");
  return 7;
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data directory of the build (the test properties may not carry it).
    ::setenv("VYR_DATA", VYR_BINARY_DIR "/data", 0);
    dir_ = fs::temp_directory_path() / ("start_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    platform_set_profile_dir(dir_.c_str());
    display_force_kind(DISPLAY_KIND_HEADLESS);
    harness_msgbox_set_default(IDOK);
    harness_set_stall_limit(20000);
    trace.clear();
    square = nullptr;
  }
  void TearDown() override {
    harness_reset();
    display_force_kind(DISPLAY_KIND_AUTO);
    platform_set_profile_dir(nullptr);
    fs::remove_all(dir_);
  }
  // Runs the program with the script pushed before; returns its status.
  int run(std::vector<std::string> args = {"startprog"}) {
    args_ = args;
    argv_.clear();
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    return g_entry((int)args_.size(), argv_.data(), app_main);
  }
  // A screen point of the root's frame.
  POINT screen_of_root(int x, int y) {
    RECT c = main_client_screen_rect();
    return POINT{c.left + x, c.top + main_root_rect().h - 1 - y};
  }
  // Scripts a step that reads the screen pixel at root (40, 50) into
  // *pixel, then clicks at root (25, 35).
  void push_read_pixel_then_click(int* pixel) {
    harness_script_push([this, pixel] {
      POINT p = screen_of_root(40, 50);
      RECT one{p.x, p.y, p.x + 1, p.y + 1};
      IndexedImage img = png_grab_screen(&one);
      if (!img.pixels.empty()) *pixel = img.pixels[0];
      POINT q = screen_of_root(25, 35);
      harness_click(q.x, q.y);
    });
  }
  // Scripts a step that presses `key` with the pointer at root (40, 50):
  // keys go to the area under the pointer (no focus holder yet).
  void push_key_at_square(UINT key) {
    harness_script_push([this, key] {
      POINT p = screen_of_root(40, 50);
      harness_mouse_move(p.x, p.y);
      harness_key(key);
    });
  }
  fs::path dir_;
  std::vector<std::string> args_;
  std::vector<char*> argv_;
};

TEST_F(Startup, OpensPaintsTakesInputAndStopsInOrder) {
  int pixel = -1;
  std::string root_size;
  harness_script_wait(5);
  // The square shows in colour 12 on the screen.
  push_read_pixel_then_click(&pixel);
  harness_script_wait(3);
  harness_script_push([] { harness_key('Q'); });
  int status = run({"startprog", "-Level=5", "circuit.ca4"});
  EXPECT_EQ(status, GB_EXIT_OK);
  EXPECT_EQ(pixel, 12);
  EXPECT_EQ(opt_level, 5);
  EXPECT_STREQ(g_argv()[1], "");
  EXPECT_STREQ(g_argv()[2], "circuit.ca4");
  std::vector<std::string> want = {"started", "press 5,5", "exit handler b", "exit handler a"};
  EXPECT_EQ(trace, want);
  // Everything is shut down: no main window, no root, not started.
  EXPECT_EQ(main_window(), nullptr);
  EXPECT_EQ(a_root_area(), nullptr);
  EXPECT_EQ(g_started(), 0);
  EXPECT_EQ(harness_find_window("VyrStartMain"), nullptr);
  // The window settings were written.
  char text[64];
  GetPrivateProfileStringA("Window", "Position", "", text, sizeof text, "vyrstart.ini");
  EXPECT_STRNE(text, "");
}

TEST_F(Startup, StopFromANestedLoopReturnsToMain) {
  harness_script_wait(5);
  push_key_at_square('N');
  harness_script_wait(3);
  harness_script_push([] { harness_key('S'); });
  int status = run();
  EXPECT_EQ(status, GB_EXIT_OK);
  std::vector<std::string> want = {"started", "nested 1", "stop at depth 2", "exit handler b",
                                   "exit handler a"};
  EXPECT_EQ(trace, want);
  EXPECT_EQ(e_run_depth(), 0);
  EXPECT_EQ(main_window(), nullptr);
}

TEST_F(Startup, InternalErrorEndsWithANonZeroStatus) {
  harness_script_wait(5);
  push_key_at_square('N');
  harness_script_wait(3);
  harness_script_push([] { harness_key('E'); });
  int status = run();
  EXPECT_EQ(status, GB_EXIT_INTERNAL_ERROR);
  ASSERT_FALSE(harness_msgbox_log().empty());
  EXPECT_EQ(harness_msgbox_log().back().text, "INTERNAL ERROR: square.42, contact QAW\n");
  EXPECT_EQ(main_window(), nullptr);
  EXPECT_EQ(trace.back(), "exit handler a");
}

TEST_F(Startup, ASecondInstanceStopsQuietly) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "VyrStartMain";
  RegisterClassA(&wc);
  display_open(800, 600);
  HWND first = CreateWindowExA(0, "VyrStartMain", "First", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                               300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  int status = run();
  EXPECT_EQ(status, GB_EXIT_OK);
  EXPECT_TRUE(trace.empty());
  EXPECT_TRUE(IsWindow(first));
  EXPECT_EQ(main_window(), nullptr);
  DestroyWindow(first);
  UnregisterClassA("VyrStartMain", nullptr);
  display_close();
}

TEST_F(Startup, TheWindowSectionPlacesTheMainWindow) {
  WritePrivateProfileStringA("Window", "Position", "30,20,530,420", "vyrstart.ini");
  WritePrivateProfileStringA("Window", "Maximized", "0", "vyrstart.ini");
  RECT seen{};
  bool zoomed = true;
  harness_script_wait(3);
  harness_script_push([&] {
    GetWindowRect(main_window(), &seen);
    zoomed = IsZoomed(main_window());
    PostMessageA(main_window(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run(), GB_EXIT_OK);
  EXPECT_FALSE(zoomed);
  EXPECT_EQ(seen.left, 30);
  EXPECT_EQ(seen.top, 20);
  EXPECT_EQ(seen.right, 530);
  EXPECT_EQ(seen.bottom, 420);
  // A damaged setting falls back to the default share of the screen.
  WritePrivateProfileStringA("Window", "Position", "junk,,", "vyrstart.ini");
  harness_script_wait(3);
  harness_script_push([&] {
    GetWindowRect(main_window(), &seen);
    PostMessageA(main_window(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run(), GB_EXIT_OK);
  EXPECT_GT(seen.right - seen.left, 100);
  // Edges as far apart as an int allows make no window either (the width
  // itself does not fit in an int).
  WritePrivateProfileStringA("Window", "Position", "-2147483648,-2147483648,2147483647,2147483647",
                             "vyrstart.ini");
  harness_script_wait(3);
  harness_script_push([&] {
    GetWindowRect(main_window(), &seen);
    PostMessageA(main_window(), WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(run(), GB_EXIT_OK);
  EXPECT_GT(seen.right - seen.left, 100);
  EXPECT_GE(seen.left, 0);
  EXPECT_GE(seen.top, 0);
}

TEST_F(Startup, ExitHandlersAreSixteenAtMost) {
  static int ran = 0;
  ran = 0;
  for (int i = 0; i < G_EXIT_HANDLERS; ++i) EXPECT_EQ(on_exit([] { ++ran; }), 0);
  EXPECT_EQ(on_exit([] { ++ran; }), 1);
  g_run_exit_handlers();
  EXPECT_EQ(ran, G_EXIT_HANDLERS);
}

TEST_F(Startup, AnExitHandlerThatStopsDoesNotCutTheStopShort) {
  static std::vector<int> order;
  order.clear();
  on_exit([] { order.push_back(1); });
  on_exit([] {
    order.push_back(2);
    internal_error("", "handler", 1);
  });
  on_exit([] { order.push_back(3); });
  try {
    gb_stop(GB_EXIT_OK);
  } catch (const GbStop& s) {
    EXPECT_EQ(s.status, GB_EXIT_INTERNAL_ERROR);
  }
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(g_stopping(), 0);
}

TEST_F(Startup, MissingMessageFileIsFatal) {
  // Without the data directory the toolkit's messages are not found.
  const char* data = std::getenv("VYR_DATA");
  std::string saved = data ? data : "";
  ::setenv("VYR_DATA", dir_.c_str(), 1);
  int status = run();
  if (data) ::setenv("VYR_DATA", saved.c_str(), 1);
  EXPECT_EQ(status, GB_EXIT_FATAL);
  ASSERT_FALSE(harness_msgbox_log().empty());
  EXPECT_EQ(harness_msgbox_log().back().text, "No env message file located");
  EXPECT_EQ(main_window(), nullptr);
}

TEST_F(Startup, UnderXvfb) {
  if (!display_x11_built() || !XvfbServer::available()) GTEST_SKIP() << "no X11 or Xvfb";
  XvfbServer server;
  ASSERT_TRUE(server.start(800, 600)) << server.error();
  std::string old = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  ::setenv("DISPLAY", server.display_name().c_str(), 1);
  display_force_kind(DISPLAY_KIND_X11);
  harness_set_stall_limit(0);
  int pixel = -1;
  harness_script_wait(20);
  push_read_pixel_then_click(&pixel);
  harness_script_wait(5);
  harness_script_push([] { harness_key('Q'); });
  int status = run();
  if (old.empty()) ::unsetenv("DISPLAY");
  else ::setenv("DISPLAY", old.c_str(), 1);
  EXPECT_EQ(status, GB_EXIT_OK);
  EXPECT_EQ(pixel, 12);
  std::vector<std::string> want = {"started", "press 5,5", "exit handler b", "exit handler a"};
  EXPECT_EQ(trace, want);
}

}  // namespace
