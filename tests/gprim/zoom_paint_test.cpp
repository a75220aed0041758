// The zooming outline over the root: the toolkit windows it crosses show
// their contents afterwards, also while another window damages itself in
// every paint (a readout) and when a repaint was pending as it began.
#include "tests/gprim/toolkit_window_env.h"

#include "gprim/drag/drag.h"
#include "gprim/draw/port.h"
#include "platform/screen.h"

namespace {

// An area painting itself in its colour; a readout also damages itself
// whenever it is painted, as a face showing a changing value does.
struct Filled : Area {
  int colour;
  bool readout;
};

void filled_draw(Area* a, int mode) {
  if (!mode) return;
  auto* f = static_cast<Filled*>(a);
  if (f->readout) a_damage_all(a);
  a_paint(a, pen_colour(f->colour));
}
void filled_class_init(ClassRec* rec) {
  area_class_init(rec);
  static_cast<AreaClass*>(rec)->draw = filled_draw;
}
AreaClass Filled_class = {{&Area_class, filled_class_init, sizeof(Filled), "Filled", nullptr,
                           nullptr, nullptr, nullptr, 0},
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};

class ZoomPaint : public ToolkitWindowTest {
 protected:
  // A window whose whole content is one filled area.
  Window* filled_window(int x, int y, int w, int h, int colour, bool readout, Filled** fill) {
    Window* win = window(x, y, w, h);
    if (!win) return nullptr;
    Rect all{0, 0, w, h};
    *fill = static_cast<Filled*>(a_create(&Filled_class, win->content, &all));
    if (!*fill) return nullptr;
    (*fill)->colour = colour;
    (*fill)->readout = readout;
    a_show(*fill);
    a_flush_damage();
    harness_pump();
    return win;
  }
  // Pixels of the window's client area that are not the colour.
  static int others(const Window* win, int colour) {
    RECT c = harness_client_rect(win->hwnd);
    int n = 0;
    for (int y = c.top; y < c.bottom; y++)
      for (int x = c.left; x < c.right; x++)
        if (screen_row(y)[x] != colour) n++;
    return n;
  }
};

TEST_F(ZoomPaint, WindowsUnderTheOutlineShowTheirContents) {
  for (bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "repaint pending" : "nothing pending");
    Filled *fill = nullptr, *value = nullptr;
    Window* win = filled_window(150, 120, 200, 120, 12, false, &fill);
    ASSERT_NE(win, nullptr);
    Window* meter = filled_window(420, 40, 120, 60, 10, true, &value);
    ASSERT_NE(meter, nullptr);
    ASSERT_EQ(others(win, 12), 0);
    int expected = 12;
    if (pending) {
      // The window's content changed and waits for its repaint.
      fill->colour = expected = 9;
      a_damage_all(fill);
    }
    // From a small rect below left of the window to a large one above right:
    // the outlines cross the window on the way.
    Rect from{20, 20, 16, 16}, to{380, 260, 240, 160};
    animate_zoom(a_root_area(), &from, &to);
    a_flush_damage();
    harness_pump();
    EXPECT_EQ(others(win, expected), 0);
    o_free(meter);
    o_free(win);
    a_drop_damage();
    harness_pump();
  }
}

}  // namespace
