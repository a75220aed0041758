// A text pane on the toolkit's main window, driven by injected keys and
// mouse input through the toolkit's own event loop, on the virtual clock.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gprim/area/event.h"
#include "gprim/clip/clip.h"
#include "gprim/core/memory.h"
#include "gprim/draw/font.h"
#include "gprim/draw/font_file.h"
#include "gprim/text/xlayout.h"
#include "gprim/text/xpane.h"
#include "gprim/undo/undo.h"
#include "platform/harness/harness_clipboard.h"
#include "platform/harness/harness_clock.h"
#include "platform/harness/harness_input.h"
#include "platform/harness/harness_script.h"
#include "platform/user_message.h"
#include "tests/gprim/main_window_fixture.h"

// The texts each replacement was asked to put in.
inline std::vector<std::string>& replacements() {
  static std::vector<std::string> r;
  return r;
}
inline int counting_replace(XPane* pane, const char* text) {
  replacements().push_back(text);
  return xpane_default_replace(pane, text);
}
inline void counting_class_init(ClassRec* rec) {
  xpane_class_init(rec);
  static_cast<XPaneClass*>(rec)->replace = counting_replace;
}
inline XPaneClass CountingPane_class = {{{{&XPane_class, counting_class_init, sizeof(XPane),
                                           "CountingPane", nullptr, nullptr, nullptr, nullptr, 0},
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr,
                                          nullptr},
                                         nullptr,
                                         nullptr,
                                         nullptr},
                                        nullptr,
                                        nullptr,
                                        nullptr};

// Stops the running loop once the input is used up (the pump makes a null
// event after every message it hands on).
inline int stop_when_idle(Event* out, int flags) {
  int r = ip_event(out, flags);
  MSG m;
  if (!r && !PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) e_stop();
  return r;
}

class XPaneTest : public ToolkitMainWindow {
 protected:
  Font* font = nullptr;

  void SetUp() override {
    harness_clipboard_reset();
    ToolkitMainWindow::SetUp();
    harness_clock_install();
    // An idle poll lets time pass, so a loop waiting for a null event ends.
    harness_set_idle([] { harness_clock_advance(10); });
    clip_init("xpanetest");
    FILE* f = fopen(VYR_BINARY_DIR "/data/vyr.fnt", "rb");
    ASSERT_NE(f, nullptr);
    font = f_load(f);
    fclose(f);
    ASSERT_NE(font, nullptr);
    replacements().clear();
  }
  void TearDown() override {
    undo_clear();
    i_set_hook(nullptr);
    queue_clear();
    ToolkitMainWindow::TearDown();
    f_free(font);
    harness_clipboard_reset();
  }

  // A shown pane at rect in root's frame (a child of parent when given).
  XPane* make(const char* text, Rect r = {20, 300, 240, 120}, Area* parent = nullptr) {
    XPane* p = xpane_create(&CountingPane_class, parent ? parent : a_root_area(), &r, text);
    EXPECT_NE(p, nullptr);
    if (!p) return nullptr;
    p->font = font;
    p->top_margin = font->leading;
    xpane_layout(p);
    a_show(p);
    return p;
  }

  // Runs the toolkit's loop over the root until the injected input is used up.
  static void run() {
    i_set_hook(stop_when_idle);
    e_run(a_root_area());
    i_set_hook(nullptr);
  }

  // The screen point of a point in the pane's frame.
  static POINT screen_of(Area* area, int x, int y) {
    int ox = 0, oy = 0;
    a_get_position(area, a_root_area(), &ox, &oy);
    RECT c = main_client_screen_rect();
    const int root_h = a_root_area()->rect.h;
    return POINT{c.left + ox + x, c.top + (root_h - 1 - (oy + y))};
  }
  // The screen point at the left edge of a character, half way up.
  static POINT char_point(XPane* pane, int offset) {
    int x, y;
    xpane_point_of(pane, offset, &x, &y);
    return screen_of(pane, x, y + pane->font->height / 2);
  }

  static std::string text(XPane* p) { return xpane_get_text(p); }
  static std::string selected(XPane* p) {
    return text(p).substr(p->sel.start, p->sel.end - p->sel.start);
  }
  static std::string clipboard() {
    char* t = clip_get_text();
    std::string s = t ? t : "<none>";
    mem_free(t);
    return s;
  }
};
