// Tracking loops driven by scripted raw events (auto-scroll while the
// pointer rests outside a pane, outlines kept inside, rubber bands) and the
// one-level undo record.
#include <gtest/gtest.h>

#include <deque>

#include "gprim/area/area.h"
#include "gprim/area/event.h"
#include "gprim/draw/port.h"
#include "gprim/drag/drag.h"
#include "gprim/menu/menu.h"
#include "gprim/scroll/margin.h"
#include "gprim/undo/undo.h"
#include "tests/gprim/main_window_fixture.h"

namespace {

// Replaces the toolkit's event source with a queue of prepared events, so that tracking loops run
// from start to release without a real pointer; a last test covers the undo record by itself. A
// test places the pointer, queues motions and a button release, and then calls the drag function,
// which draws its events through scripted. script_x and script_y are shared by both sides: add
// moves them as events are queued, and scripted moves them again as events are handed out.
std::deque<Event> script;
int script_x = 0, script_y = 0;

int scripted(Event* out, int) {
  Event ev{};
  ev.type = E_NULL;
  // An empty script yields null events at the last position and a return of 0, like a pointer at
  // rest. A drag therefore needs its release in the script to come to an end.
  if (!script.empty()) {
    ev = script.front();
    script.pop_front();
  }
  if (ev.type != E_NULL) {
    script_x = ev.root_x;
    script_y = ev.root_y;
  }
  ev.root_x = ev.x = script_x;
  ev.root_y = ev.y = script_y;
  *out = ev;
  return ev.type != E_NULL;
}
void add(int type, int x = -1, int y = -1) {
  Event ev{};
  ev.type = (int16_t)type;
  // A negative coordinate means "where the last queued event was", so a release needs no position,
  // and real negative positions cannot be scripted.
  ev.root_x = x < 0 ? script_x : x;
  ev.root_y = y < 0 ? script_y : y;
  // Null events are stored without a position and leave the shared one alone; scripted fills it in
  // when it hands them out.
  if (type == E_NULL) ev.root_x = ev.root_y = 0;
  script.push_back(ev);
  if (type != E_NULL) script_x = ev.root_x, script_y = ev.root_y;
}
// Makes (x, y) the pointer's last position before a drag starts.
void pointer_at(int x, int y) {
  // The script must be empty at this point, or an older event would be handed out in place of this
  // motion.
  add(E_MOTION, x, y);
  Event ev;
  i_get_event(E_MOTION, &ev, 0);
}

class Drags : public ToolkitMainWindow {
 protected:
  void SetUp() override {
    ToolkitMainWindow::SetUp();
    script.clear();
    i_set_hook(scripted);
  }
  void TearDown() override {
    i_set_hook(nullptr);
    queue_clear();
    ToolkitMainWindow::TearDown();
  }
};

struct Track {
  int sum_x = 0, sum_y = 0;
  int shown = 0, while_running = 0;
};
// Adds up the movement steps, so the sums end as the total displacement. The 7 is an arbitrary
// mark that shows drag_run passing on the callback's result.
int track(Area*, void* data, int dx, int dy, int draw) {
  auto* t = static_cast<Track*>(data);
  t->sum_x += dx;
  t->sum_y += dy;
  t->shown += draw;
  t->while_running += drag_running();
  return 7;
}

TEST_F(Drags, APaneKeepsScrollingWhileThePointerRestsOutside) {
  Area* pane = area(a_root_area(), 100, 100, 200, 150);
  Window* w = win_create(&Window_class, pane, WF_PLAIN);
  ASSERT_NE(w, nullptr);
  w->pane = pane;
  Area* sheet = area(pane, 0, 0, 600, 400);
  Rect bounds;
  a_get_rect(pane, a_root_area(), &bounds);
  int cx = bounds.x + bounds.w / 2, cy = bounds.y + bounds.h / 2;
  pointer_at(cx, cy);
  int sheet_x0, sheet_y0;
  a_get_position(sheet, a_root_area(), &sheet_x0, &sheet_y0);
  // Nine pixels beyond the right edge while the height stays at the centre, so only the horizontal
  // direction scrolls.
  int outside_x = bounds.x + bounds.w + 9;
  add(E_MOTION, outside_x, cy);
  // The pointer does not move during these events, so any scrolling they cause comes from its
  // resting outside.
  for (int i = 0; i < 3; ++i) add(E_NULL);
  add(E_LEFT_UP);
  Track t;
  EXPECT_EQ(drag_run(sheet, &t, nullptr, track, E_LEFT_UP), 7);
  EXPECT_FALSE(drag_running());
  // The start is shown before the loop and removed after it; the loop's
  // four events each remove and show once while the mark is set.
  EXPECT_EQ(t.while_running, 8);
  int sheet_x1, sheet_y1;
  a_get_position(sheet, a_root_area(), &sheet_x1, &sheet_y1);
  // Four scrolls: on the motion and on each null event while outside.
  int out_x, out_y;
  r_delta(&bounds, outside_x, cy, &out_x, &out_y);
  ASSERT_GT(out_x, 0);
  EXPECT_EQ(sheet_x1 - sheet_x0, -4 * out_x);
  // The feedback follows the pointer in the sheet's own frame.
  EXPECT_EQ(t.sum_x, (outside_x - sheet_x1) - (cx - sheet_x0));
  EXPECT_EQ(t.sum_y, 0);
}

TEST_F(Drags, AnOutlineKeptInsideNeverLeavesItsParent) {
  Area* parent = area(a_root_area(), 50, 50, 300, 200);
  Area* box = area(parent, 10, 10, 40, 30);
  pointer_at(80, 80);
  // Both motions end far past the lower right corner. The box must stop with its far edges on the
  // parent's: 300 - 40 = 260 across and 200 - 30 = 170 down.
  add(E_MOTION, 600, 450);
  add(E_MOTION, 640, 480);
  add(E_LEFT_UP);
  drag_area(box, nullptr, E_LEFT_UP, DRAG_OUTLINE | DRAG_INSIDE, PEN_INVERT);
  EXPECT_EQ(box->rect.x, 300 - 40);
  EXPECT_EQ(box->rect.y, 200 - 30);
}

TEST_F(Drags, ADraggableMarginFollowsThePointerAndComesToTheFront) {
  Rect r{50, 50, 80, 60};
  Margin* m =
      margin_create(&Margin_class, a_root_area(), &r, MARGIN_FRAME | MARGIN_DRAG, 0, 0, 0, 0);
  ASSERT_NE(m, nullptr);
  a_show(m);
  area(a_root_area(), 0, 0, 10, 10);
  pointer_at(60, 60);
  add(E_MOTION, 90, 70);
  add(E_LEFT_UP);
  Event press{};
  // The press carries no position, so the drag starts from the place set by pointer_at. Moving
  // from (60, 60) to (90, 70) shifts the margin by 30 and 10, from (50, 50) to (80, 60).
  press.type = E_LEFT_DOWN;
  EXPECT_EQ(a_class(m)->event(m, &press), 1);
  EXPECT_EQ(m->rect.x, 80);
  EXPECT_EQ(m->rect.y, 60);
  EXPECT_EQ(a_root_area()->children, m);  // in front of the area made after it
  // A margin that is not draggable stays.
  m->style = MARGIN_FRAME;
  pointer_at(90, 70);
  add(E_MOTION, 120, 90);
  add(E_LEFT_UP);
  a_class(m)->event(m, &press);
  EXPECT_EQ(m->rect.x, 80);
}

TEST_F(Drags, ARubberBandUpAndLeftStartsAtThePointer) {
  pointer_at(200, 200);
  add(E_MOTION, 170, 180);
  add(E_LEFT_UP);
  Rect result{};
  // Both corners belong to the rectangle, so its width is 200 - 170 + 1 = 31 and its height 200 -
  // 180 + 1 = 21.
  stretch_rect(a_root_area(), 200, 200, 200, 200, &result, E_LEFT_UP, PEN_INVERT);
  EXPECT_EQ(result.x, 170);
  EXPECT_EQ(result.y, 180);
  EXPECT_EQ(result.w, 31);
  EXPECT_EQ(result.h, 21);
}

int destroyed = 0, undone = 0;
void counted_destroy(Object* obj) {
  ++destroyed;
  object_destroy(obj);
}
void counted_init(ClassRec* rec) {
  // The base initialisation comes first, so that the destroy method set after it stays in force.
  object_class_init(rec);
  rec->destroy = counted_destroy;
}
ClassRec Counted_class = {&Object_class, counted_init, sizeof(Object), "Counted", nullptr,
                          nullptr,       nullptr,      nullptr,        0};
void count_undo(Undo*) { ++undone; }

TEST(UndoRecord, ANewRecordReplacesThePendingOne) {
  Object target{&Object_class};
  Undo* first = undo_create(&target, "Undo Cut", count_undo);
  ASSERT_NE(first, nullptr);
  // The record owns this object. Replacing the pending record destroys it, which is what the
  // counter shows.
  first->owned = o_new(&Counted_class);
  undo_set(first);
  Undo* second = undo_create(&target, "Redo Cut", count_undo);
  undo_set(second);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(undo_pending(), second);
  MenuSpec row{MK_COMMAND, nullptr, 0, 0, undo_menu_update, nullptr, {}, nullptr};
  menu_row_update(&row, nullptr, nullptr);
  EXPECT_STREQ(row.text, "Redo Cut");
  EXPECT_FALSE(row.flags & MF_ROW_DISABLED);
  // Running the undo calls the callback but keeps the record pending, as the check after the next
  // call confirms.
  undo_run();
  EXPECT_EQ(undone, 1);
  Object other{&Object_class};
  // Records are matched by their target, so forgetting an unrelated object changes nothing.
  undo_forget(&other);
  EXPECT_EQ(undo_pending(), second);
  undo_forget(&target);
  EXPECT_EQ(undo_pending(), nullptr);
  menu_row_update(&row, nullptr, nullptr);
  EXPECT_TRUE(row.flags & MF_ROW_DISABLED);
  undo_clear();
}

}  // namespace
