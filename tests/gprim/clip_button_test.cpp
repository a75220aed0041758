// The clipboard (text, the held object and its picture, the screen grab's
// copy) and button panels writing the caller's variable.
#include <gtest/gtest.h>

#include <string>

#include "gprim/area/area.h"
#include "gprim/area/event.h"
#include "gprim/button/button.h"
#include "gprim/clip/clip.h"
#include "gprim/core/memory.h"
#include "platform/gdi_objects.h"
#include "platform/user_clipboard.h"
#include "tests/gprim/main_window_fixture.h"

namespace {

// Checks who owns the object on the clipboard and what a button panel stores for its caller.
// Counted_class is an Area whose destroy slot bumps a counter, so a test can tell when clip_put or
// clip_empty gives up a held object. The fixture resets the clipboard, brings up the main window,
// then calls clip_init and zeroes the counter last. The panel test presses one button per case and
// compares the variable, the handler count and the A_ON flags.
int destroyed = 0;
void counted_destroy(Object* obj) {
  ++destroyed;
  area_destroy(obj);
}
// The base init runs first so that it cannot write over the destroy slot set after it.
void counted_init(ClassRec* rec) {
  area_class_init(rec);
  rec->destroy = counted_destroy;
}
AreaClass Counted_class = {
    {&Area_class, counted_init, sizeof(Area), "Counted", nullptr, nullptr, nullptr, nullptr, 0},
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr};

class ClipButtons : public ToolkitMainWindow {
 protected:
  void SetUp() override {
    clipboard_reset();
    ToolkitMainWindow::SetUp();
    clip_init("cliptest");
    destroyed = 0;
  }
  void TearDown() override {
    ToolkitMainWindow::TearDown();
    clipboard_reset();
  }
  // The origin 30, 40 is away from zero so that the move to 0, 0 in clip_put shows.
  Area* object(int w, int h) {
    Rect r{30, 40, w, h};
    Area* a = a_create(&Counted_class, a_root_area(), &r);
    a_show(a);
    return a;
  }
  // The caller frees the buffer with mem_free. The marker keeps "no text" apart from an empty
  // string.
  static std::string text() {
    char* t = clip_get_text();
    std::string s = t ? t : "<none>";
    mem_free(t);
    return s;
  }
};

TEST_F(ClipButtons, TextAndHeldObjectsRoundTrip) {
  EXPECT_EQ(clip_empty(), 0);
  ASSERT_EQ(clip_put_text("hello"), 1);
  EXPECT_EQ(text(), "hello");
  EXPECT_EQ(clip_get(), nullptr);
  EXPECT_EQ(clip_holds(&Area_class), 0);

  Area* first = object(20, 10);
  clip_put(first);
  // The same pointer comes back: the clipboard takes over the object itself, not a copy.
  EXPECT_EQ(clip_get(), first);
  EXPECT_EQ(first->parent, clip_area());
  EXPECT_EQ(first->rect.x, 0);
  EXPECT_EQ(first->rect.y, 0);
  EXPECT_EQ(clip_holds(&Counted_class), 1);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(text(), "<none>");  // the clipboard holds an object, not text

  Area* second = object(8, 8);
  clip_put(second);
  // Putting a new object destroys the held one, so first must not be used from here on.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(clip_get(), second);

  // Another program's text replaces the object on the clipboard.
  clipboard_put_foreign_text("from elsewhere");
  EXPECT_EQ(clip_holds(&Counted_class), 0);
  EXPECT_EQ(clip_get(), nullptr);
  EXPECT_EQ(text(), "from elsewhere");
  // clip_get gives null by now, yet there is still an object to drop, so this returns 1 and the
  // next call 0.
  EXPECT_EQ(clip_empty(), 1);
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(clip_empty(), 0);
}

TEST_F(ClipButtons, TheScreenGrabGoesToTheClipboard) {
  ASSERT_NE(tk_services.grab_sink, nullptr);
  HBITMAP bm = CreateBitmap(16, 16, 1, 1, nullptr);
  ASSERT_NE(bm, nullptr);
  tk_services.grab_sink(bm, 16, 16);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
}

int presses = 0;
void count_press(Button*) { ++presses; }

TEST_F(ClipButtons, PanelsWriteTheButtonThatIsOn) {
  const ButtonDef defs[] = {
      {0, 0, 20, 20, count_press, nullptr, nullptr},
      {20, 0, 20, 20, count_press, nullptr, nullptr},
      {40, 0, 20, 20, count_press, nullptr, nullptr},
  };
  Rect r{10, 10, 60, 20};
  // Calls the class's event handler directly, without dispatch; the press alone acts, no release
  // is needed.
  auto press = [](Area* b) {
    Event ev{};
    ev.type = E_LEFT_DOWN;
    return a_class(b)->event(b, &ev);
  };
  struct Case {
    int toggle;
    int pressed;  // 1-based
    int expected;  // the variable afterwards
  } cases[] = {
      {0, 2, 2},  // radio: the button that is on stays on
      {0, 3, 3},
      {1, 2, 0},  // toggle: it turns off
      {1, 1, 1},
  };
  for (const Case& c : cases) {
    // Starts at -1 so that the 2 written by the panel's creation can be seen.
    int selection = -1;
    presses = 0;
    ButtonPanel* panel = button_panel_create(&ButtonPanel_class, &Button_class, a_root_area(), &r,
                                             c.toggle, defs, 3, 2, &selection);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(selection, 2);
    // The walk has no end check, so pressed must be a value from 1 to 3.
    Area* b = panel->children;
    while (static_cast<Button*>(b)->value != c.pressed) b = static_cast<Area*>(b->next);
    EXPECT_EQ(press(b), 1);
    EXPECT_EQ(selection, c.expected) << c.toggle << " " << c.pressed;
    // The handler also runs when a radio button that is already on is pressed, as in case {0, 2,
    // 2}.
    EXPECT_EQ(presses, 1);
    int on = 0;
    for (Area* a = panel->children; a; a = static_cast<Area*>(a->next))
      on += (a->flags & A_ON) != 0;
    EXPECT_EQ(on, c.expected ? 1 : 0);
    o_free(panel);
  }
  EXPECT_EQ(button_panel_create(&ButtonPanel_class, &Button_class, a_root_area(), &r, 0, nullptr, 0,
                                0, nullptr),
            nullptr);
}

}  // namespace
