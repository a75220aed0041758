// Events: the queue of 16 with motion merging, the reader, dispatch (hit
// test, bubbling, registered areas), enter and leave, modal loops and ticks.
// Raw events come from a scripted hook, as the input recorder's would.
#include "tests/gprim/area_test_util.h"

#include <deque>

#include "gprim/core/toolkit_services.h"
#include "gprim/startup/startup.h"

namespace {

// Local and root position start out equal, so a test that sees x differ from root_x afterwards
// knows that dispatch converted it. Every field not set here, such as the time, the modifiers and
// the target, is zero.
Event raw(int type, int x = 0, int y = 0, int detail = 0) {
  Event e{};
  e.type = (int16_t)type;
  e.detail = (int16_t)detail;
  e.x = e.root_x = x;
  e.y = e.root_y = y;
  return e;
}
// The deltas are given by the caller and not worked out from an earlier position, so a test can
// check that merging adds dx and dy and does not recompute them from the positions.
Event motion(int x, int y, int dx, int dy) {
  Event e = raw(E_MOTION, x, y);
  e.dx = dx;
  e.dy = dy;
  return e;
}

// The scripted raw source: events in order, then null events; records the
// flags of each read. Too many null reads in a row stop the test's loop.
struct Script {
  std::deque<Event> events;
  std::vector<int> flags;
  int nulls = 0;
  // Counts null reads in a row, not in total: each scripted event sets the count back to 0. With
  // 50, the 51st null in a row fails the test.
  int null_limit = 50;
};
// The hook is a plain function and can capture nothing, so its state lives in this one static
// object. It outlasts a test, which is why SetUp replaces it.
Script& script() {
  static Script s;
  return s;
}
// Returns 1 with the next scripted event or 0 with a null event; *out is written both ways. The
// flags are stored before anything else, so flags[n] belongs to read n, counted from 0, even if
// that read gave a null event.
int script_hook(Event* out, int flags) {
  Script& s = script();
  s.flags.push_back(flags);
  if (!s.events.empty()) {
    *out = s.events.front();
    s.events.pop_front();
    s.nulls = 0;
    return 1;
  }
  *out = raw(E_NULL);
  if (++s.nulls > s.null_limit) {
    ADD_FAILURE() << "the loop never ended";
    // Without this a loop waiting for an event that the script does not hold would hang the whole
    // test run. The failure is recorded first, so the forced end cannot pass for a normal one.
    e_stop();
  }
  return 0;
}

class EventTest : public AreaTest {
 protected:
  void SetUp() override {
    tk_install_services();
    AreaTest::SetUp();
    // Events left unread and flags recorded by the test before would otherwise show up in this
    // one. The script is replaced before the hook is set, so the first read already finds it
    // empty.
    script() = Script{};
    i_set_hook(script_hook);
  }
  // Appends to what is still unread. A test that expects a loop to leave events behind must clear
  // the script itself before it feeds the next case.
  void feed(std::initializer_list<Event> evs) {
    for (const Event& e : evs) script().events.push_back(e);
  }
  void on(Area* a, std::function<int(Area*, Event*)> fn) {
    handlers().push_back({a, std::move(fn)});
  }
  // Names come in the order in which the areas got the event, so a comparison with a list checks
  // both who got it and in what order. Filtering by type keeps enter and leave events out of the
  // way.
  std::vector<std::string> who_got(int type) {
    std::vector<std::string> out;
    for (const Received& r : received())
      if (r.type == type) out.push_back(r.who);
    return out;
  }
};

TEST_F(EventTest, MotionMergesWithTheNewestQueuedMotion) {
  Event m1 = motion(1, 1, 1, 2);
  queue_event(&m1);
  Event m2 = motion(5, 6, 3, 4);
  queue_event(&m2);
  // Merging keeps the newer position and adds the deltas: (1,1) moved by (1,2) and (5,6) moved by
  // (3,4) become one motion at (5,6) moved by (4,6).
  EXPECT_EQ(queue_count(), 1);
  Event key = raw(E_KEY, 0, 0, 'a');
  queue_event(&key);
  Event m3 = motion(7, 7, 1, 1);
  queue_event(&m3);  // the newest is a key: no merge
  EXPECT_EQ(queue_count(), 3);
  Event out;
  // Taking by type reaches past other events: the merged motion comes out first, then the one at
  // (7,7) from behind the key, and only the key is left.
  ASSERT_TRUE(unqueue_event(E_MOTION, &out));
  EXPECT_EQ(out.x, 5);
  EXPECT_EQ(out.dx, 4);
  EXPECT_EQ(out.dy, 6);
  ASSERT_TRUE(unqueue_event(E_MOTION, &out));
  EXPECT_EQ(out.x, 7);
  EXPECT_EQ(queue_count(), 1);
  Event null = raw(E_NULL);
  queue_event(&null);
  EXPECT_EQ(queue_count(), 1);  // null events are never queued
}

TEST_F(EventTest, TheSeventeenthEventDropsTheOldest) {
  // The details run from 0 to 16. With room for 16, the last one pushes out detail 0, so the
  // oldest key left carries detail 1. The newest event is never the one that is lost.
  for (int i = 0; i < 17; i++) {
    Event k = raw(E_KEY, 0, 0, i);
    queue_event(&k);
  }
  EXPECT_EQ(queue_count(), 16);
  Event out;
  ASSERT_TRUE(unqueue_event(E_KEY, &out));
  EXPECT_EQ(out.detail, 1);
}

TEST_F(EventTest, WaitingForButtonUpQueuesOneMergedMotion) {
  feed({motion(1, 1, 1, 1), motion(3, 1, 2, 0), motion(3, 4, 0, 3), raw(E_LEFT_UP, 3, 4),
        raw(E_KEY, 3, 4, 'x')});
  Event out;
  // Events read while waiting for another type are kept in the queue, not thrown away. The three
  // motions merge there, with deltas 1+2+0 = 3 and 1+0+3 = 4. The 'x' key is still unread in the
  // script at this point.
  i_get_event(E_LEFT_UP, &out, 0);
  EXPECT_EQ(out.type, E_LEFT_UP);
  EXPECT_EQ(queue_count(), 1);
  i_get_event(E_ALL, &out, 0);  // the queued motion comes before newer events
  EXPECT_EQ(out.type, E_MOTION);
  EXPECT_EQ(out.dx, 3);
  EXPECT_EQ(out.dy, 4);
  i_get_event(E_ALL, &out, 0);
  EXPECT_EQ(out.type, E_KEY);
  int x, y;
  i_last_pos(&x, &y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST_F(EventTest, ButtonStateAndLastEvent) {
  Event down = raw(E_LEFT_DOWN, 4, 5);
  // The Alt state follows the modifiers of the last event read. The button-up event below comes
  // from raw() with no modifiers, so reading it clears Alt as well as the button.
  down.modifiers = MOD_ALT;
  feed({down});
  Event out;
  i_get_event(E_ALL, &out, 0);
  EXPECT_TRUE(i_left_down());
  EXPECT_TRUE(i_alt_down());
  feed({raw(E_LEFT_UP, 4, 5)});
  i_get_event(E_ALL, &out, 0);
  EXPECT_FALSE(i_left_down());
  EXPECT_FALSE(i_alt_down());
  Event built;
  // A built event takes only its type and detail from the caller. The position is that of the last
  // event read, here (4,5), and the time comes from the clock, so the last check needs both clock
  // calls to give the same time.
  e_build(&built, E_ENTER, 7);
  EXPECT_EQ(built.type, E_ENTER);
  EXPECT_EQ(built.detail, 7);
  EXPECT_EQ(built.x, 4);
  EXPECT_EQ(built.root_y, 5);
  EXPECT_EQ(built.time, gb_time(nullptr));
}

TEST_F(EventTest, AClickReachesTheDeepestAreaInItsFrameAndBubbles) {
  TestArea* p = make("p", root, {20, 30, 100, 80}, -1);
  TestArea* c = make("c", p, {10, 5, 40, 30}, -1);
  // c starts at 20+10 = 30 and 30+5 = 35 in the root's frame, so the click at (35,40) is (5,5) in
  // c and (15,10) in p. Each area on the way up must get the position in its own frame, while the
  // target stays c.
  Event ev = raw(E_LEFT_DOWN, 35, 40);
  EXPECT_EQ(e_dispatch(&ev, root), 0);
  EXPECT_EQ(ev.target, c);
  ASSERT_GE(received().size(), 2u);
  auto downs = who_got(E_LEFT_DOWN);
  EXPECT_EQ(downs, (std::vector<std::string>{"c", "p"}));
  for (const Received& r : received()) {
    if (r.type != E_LEFT_DOWN) continue;
    if (r.who == "c") {
      EXPECT_EQ(std::make_pair(r.x, r.y), std::make_pair(5, 5));
    }
    if (r.who == "p") {
      EXPECT_EQ(std::make_pair(r.x, r.y), std::make_pair(15, 10));
    }
  }
  // A handler that takes it stops the bubbling.
  received().clear();
  on(c, [](Area*, Event*) { return 1; });
  // Built afresh, because the dispatch above has already written a target into the event.
  ev = raw(E_LEFT_DOWN, 35, 40);
  EXPECT_EQ(e_dispatch(&ev, root), 1);
  EXPECT_EQ(who_got(E_LEFT_DOWN), (std::vector<std::string>{"c"}));
}

TEST_F(EventTest, HiddenAndInsensitiveAreasAreNotHit) {
  TestArea* p = make("p", root, {0, 0, 100, 100}, -1);
  TestArea* back = make("back", p, {10, 10, 20, 20}, -1);
  // Same place as back but made later, so it lies on top and is hit first. The steps below take
  // away one candidate at a time: the hit falls through to the sibling behind it and then to the
  // parent.
  TestArea* front = make("front", p, {10, 10, 20, 20}, -1);
  Event ev = raw(E_LEFT_DOWN, 15, 15);
  e_dispatch(&ev, root);
  EXPECT_EQ(ev.target, front);
  // An insensitive area does not swallow the click; the hit test passes over it as if it were not
  // there. The flags are set directly, so nothing but the hit test is exercised here.
  front->flags &= ~A_SENSITIVE;
  ev = raw(E_LEFT_DOWN, 15, 15);
  e_dispatch(&ev, root);
  EXPECT_EQ(ev.target, back);
  back->flags |= A_HIDDEN;
  ev = raw(E_LEFT_DOWN, 15, 15);
  e_dispatch(&ev, root);
  EXPECT_EQ(ev.target, p);
}

TEST_F(EventTest, AnEventThatHitsNothingGoesToTopAlone) {
  TestArea* top = make("top", root, {50, 50, 40, 40}, -1);
  make("child", top, {0, 0, 10, 10}, -1);
  // The point (10,10) lies outside top, which starts at (50,50), so there is no target. The event
  // is still delivered, with x = 10 - 50 = -40: handlers must expect positions outside their area.
  // The child gets nothing.
  Event ev = raw(E_KEY, 10, 10, 'k');
  EXPECT_EQ(e_dispatch(&ev, top), 0);
  EXPECT_EQ(ev.target, nullptr);
  EXPECT_EQ(who_got(E_KEY), (std::vector<std::string>{"top"}));
  EXPECT_EQ(received().back().x, -40);  // in top's frame
}

TEST_F(EventTest, MovingToASiblingSendsLeaveAndEnterButNothingToTheParent) {
  TestArea* p = make("p", root, {0, 0, 150, 100}, -1);
  TestArea* a = make("a", p, {10, 10, 30, 30}, -1);
  TestArea* b = make("b", p, {60, 10, 30, 30}, -1);
  // There is no current area yet, so the whole chain is entered, a first and then its parent p.
  // Only the deepest one becomes the current area.
  Event ev = motion(20, 20, 0, 0);
  e_dispatch(&ev, root);
  EXPECT_EQ(a_current_area(), a);
  EXPECT_EQ(who_got(E_ENTER), (std::vector<std::string>{"a", "p"}));
  EXPECT_TRUE(a->flags & A_HIGHLIGHTED);
  received().clear();
  // p contains both the old and the new position, so the pointer never left it. Only the areas
  // below the common ancestor are told: a leaves and b enters.
  ev = motion(70, 20, 50, 0);
  e_dispatch(&ev, root);
  EXPECT_EQ(a_current_area(), b);
  EXPECT_EQ(who_got(E_LEAVE), (std::vector<std::string>{"a"}));
  EXPECT_EQ(who_got(E_ENTER), (std::vector<std::string>{"b"}));
  EXPECT_FALSE(a->flags & A_HIGHLIGHTED);
  EXPECT_TRUE(b->flags & A_HIGHLIGHTED);
  // One call to light it up on entering and one to put it out on leaving make two.
  EXPECT_EQ(a->highlights, 2);
  // Hiding forgets it without events.
  received().clear();
  a_hide(p);
  EXPECT_EQ(a_current_area(), nullptr);
  EXPECT_TRUE(who_got(E_LEAVE).empty());
  // Damage still pending from the hiding is thrown away, so that it cannot reach a later test.
  a_drop_damage();
}

TEST_F(EventTest, RegisteredAreasGetTicksFirstMostRecentFirst) {
  TestArea* first = make("first", root, {0, 0, 10, 10}, -1);
  TestArea* second = make("second", root, {50, 50, 10, 10}, -1);
  ASSERT_TRUE(a_ticks(first, 1));
  ASSERT_TRUE(a_ticks(second, 1));
  EXPECT_EQ(a_tick_count(), 2);
  EXPECT_TRUE(first->flags & A_REGISTERED);
  // The point (100,100) lies in neither area, so the ticks can only arrive through the
  // registration and not through the hit test. Neither handler takes the tick, so both areas get
  // it, the one registered last coming first.
  Event tick = raw(E_TICK, 100, 100);
  e_dispatch(&tick, root);
  auto ticks = who_got(E_TICK);
  ASSERT_EQ(ticks.size(), 2u);
  EXPECT_EQ(ticks[0], "second");
  EXPECT_EQ(ticks[1], "first");
  // A taker ends the dispatch.
  received().clear();
  on(second, [](Area*, Event*) { return 1; });
  tick = raw(E_TICK, 100, 100);
  EXPECT_EQ(e_dispatch(&tick, root), 1);
  EXPECT_EQ(who_got(E_TICK), (std::vector<std::string>{"second"}));
  // Destroying a registered area cancels its registration.
  o_free(second);
  EXPECT_EQ(a_tick_count(), 1);
  // The second argument 0 ends the registration; the count and the A_REGISTERED flag must change
  // together.
  a_ticks(first, 0);
  EXPECT_EQ(a_tick_count(), 0);
  EXPECT_FALSE(first->flags & A_REGISTERED);
}

TEST_F(EventTest, AHandlerAnsweringTwoEndsOnlyTheInnermostLoop) {
  TestArea* outer = make("outer", root, {0, 0, 200, 150}, -1);
  TestArea* dialog = make("dialog", root, {50, 50, 50, 50}, -1, 0, false);
  TestArea* ok = make("ok", dialog, {10, 10, 20, 20}, -1);
  std::vector<std::string> trace;
  Area* inner_result = nullptr;
  // This handler runs a second loop from inside the first. Its answers show the three cases: 0
  // lets the event go on, 1 takes it and keeps the loop going, and 2 takes it and ends the loop
  // that delivered it.
  on(outer, [&](Area*, Event* ev) {
    if (ev->type == E_LEFT_DOWN) {
      trace.push_back("inner starts");
      inner_result = e_run(dialog);
      trace.push_back("inner ended");
      return 1;
    }
    if (ev->type == E_KEY) {
      trace.push_back("outer key");
      return 2;
    }
    return 0;
  });
  on(ok, [&](Area*, Event* ev) {
    if (ev->type == E_LEFT_UP) {
      trace.push_back("ok");
      return 2;
    }
    return 0;
  });
  // The press at (5,5) hits outer and starts the inner loop. The release at (65,65) falls in ok,
  // which starts at 50+10 = 60 both ways, and ends the inner loop. The key is then read by the
  // outer loop again.
  feed({raw(E_LEFT_DOWN, 5, 5), raw(E_LEFT_UP, 65, 65), raw(E_KEY, 5, 5, 'q')});
  Area* r = e_run(outer);
  EXPECT_EQ(r, outer);
  // A loop returns the area whose handler ended it, which may be a descendant of the area it was
  // run for.
  EXPECT_EQ(inner_result, ok);
  EXPECT_EQ(trace, (std::vector<std::string>{"inner starts", "ok", "inner ended", "outer key"}));
  EXPECT_EQ(e_run_depth(), 0);
  EXPECT_EQ(a_running_area(), nullptr);
  // The outermost loop reads with flag 2, the inner one without.
  ASSERT_GE(script().flags.size(), 3u);
  // Read 0 brings the press, read 1 the release inside the nested loop, and read 2 the key. The
  // flag has to come back once the nested loop has returned.
  EXPECT_TRUE(script().flags[0] & I_OUTERMOST);
  EXPECT_FALSE(script().flags[1] & I_OUTERMOST);
  EXPECT_TRUE(script().flags[2] & I_OUTERMOST);
}

TEST_F(EventTest, StopDestroyAndHideEndTheLoop) {
  TestArea* a = make("a", root, {0, 0, 100, 100}, -1);
  // e_stop: the loop returns before its next read.
  on(a, [](Area*, Event* ev) {
    if (ev->type == E_KEY) e_stop();
    return 0;
  });
  feed({raw(E_KEY, 1, 1, 'a'), raw(E_KEY, 1, 1, 'b')});
  EXPECT_EQ(e_run(a), a);
  // Two keys were fed and one is left, which proves that the loop stopped before its next read
  // although the handler answered 0. The two cases below are checked the same way.
  EXPECT_EQ(script().events.size(), 1u);
  script().events.clear();

  // Destroying the running area.
  TestArea* victim = make("victim", root, {0, 0, 50, 50}, -1);
  TestArea* killer = make("killer", victim, {0, 0, 10, 10}, -1);
  on(killer, [victim](Area*, Event* ev) {
    if (ev->type != E_LEFT_DOWN) return 0;
    o_free(victim);
    return 1;
  });
  feed({raw(E_LEFT_DOWN, 5, 5), raw(E_KEY, 1, 1, 'z')});
  // killer is a child of the area it destroyed, so the returned pointer is only compared here and
  // must not be followed.
  EXPECT_EQ(e_run(victim), killer);
  EXPECT_EQ(script().events.size(), 1u);
  script().events.clear();

  // Hiding an ancestor of the running area.
  TestArea* p = make("p", root, {0, 0, 80, 80}, -1);
  TestArea* loop_area = make("loop", p, {0, 0, 40, 40}, -1);
  // The handler hides the parent, not the running area itself, and lets the key go on. The loop
  // must notice that its area can no longer be seen, since otherwise it would wait for input that
  // cannot reach it.
  on(loop_area, [p](Area*, Event* ev) {
    if (ev->type == E_KEY) a_hide(p);
    return 0;
  });
  feed({raw(E_KEY, 5, 5, 'h'), raw(E_KEY, 5, 5, 'n')});
  EXPECT_EQ(e_run(loop_area), loop_area);
  EXPECT_EQ(script().events.size(), 1u);
  a_drop_damage();
}

TEST_F(EventTest, AStopUnwindsNestedLoopsAndLeavesNoneRunning) {
  TestArea* outer = make("outer", root, {0, 0, 200, 150}, -1);
  TestArea* inner = make("inner", root, {10, 10, 50, 50}, -1, 0, false);
  on(outer, [&](Area*, Event* ev) {
    if (ev->type == E_KEY) e_run(inner);
    return 0;
  });
  // The first key, at (100,100), misses inner and makes outer start the nested loop; the second,
  // at (20,20), reaches inner, which throws. The exception passes through both loops, and each
  // must undo its own level on the way out, or the depth would stay above 0.
  on(inner, [&](Area*, Event* ev) {
    if (ev->type == E_KEY) throw GbStop{0};
    return 0;
  });
  feed({raw(E_KEY, 100, 100, 'a'), raw(E_KEY, 20, 20, 'b')});
  EXPECT_THROW(e_run(outer), GbStop);
  EXPECT_EQ(e_run_depth(), 0);
  EXPECT_EQ(a_running_area(), nullptr);
  // The next loop starts afresh.
  on(outer, [](Area*, Event*) { return 2; });
  // The new handler was added at the end of the list. Erasing the first entry removes the old one
  // for outer, which would start the nested loop again on the next key.
  handlers().erase(handlers().begin());
  feed({raw(E_KEY, 100, 100, 'c')});
  EXPECT_EQ(e_run(outer), outer);
}

TEST_F(EventTest, NullEventsBecomeTicksWhileAreasAreRegistered) {
  TestArea* a = make("a", root, {0, 0, 100, 100}, -1);
  TestArea* ticker = make("ticker", root, {150, 100, 10, 10}, -1);
  ASSERT_TRUE(a_ticks(ticker, 1));
  int ticks = 0;
  on(ticker, [&](Area* self, Event* ev) {
    // The area cancels its own registration from inside the tick it is handling, so the list of
    // registered areas changes while the dispatch is going through it.
    if (ev->type == E_TICK && ++ticks == 3) a_ticks(self, 0);
    return 0;
  });
  int nulls = 0;
  on(a, [&](Area*, Event* ev) {
    // No events are fed, so each read gives a null event. The area gets one for each of the six
    // reads, including the three that also gave ticks: a tick is sent besides the null event, not
    // in its place.
    if (ev->type == E_NULL && ++nulls == 6) return 2;
    return 0;
  });
  e_run(a);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(nulls, 6);
  // While registered, reads are not idle; after that a null event makes
  // the next read idle.
  auto& f = script().flags;
  ASSERT_EQ(f.size(), 6u);
  // Reads 0 to 2 happen with the ticker registered and must not be idle, or the ticks would stall.
  // The third tick ends the registration, so read 3 is the first that may idle.
  EXPECT_FALSE(f[0] & I_IDLE);
  EXPECT_FALSE(f[1] & I_IDLE);
  EXPECT_FALSE(f[2] & I_IDLE);
  EXPECT_TRUE(f[3] & I_IDLE);
  EXPECT_TRUE(f[5] & I_IDLE);
}

TEST_F(EventTest, DamageIsFlushedAfterEveryEvent) {
  TestArea* a = make("a", root, {10, 10, 30, 30}, 5);
  // Paints what showing the area has damaged, so the counts below change only through the
  // handler's own damage.
  paint_all();
  std::vector<int> draws_seen;
  on(a, [&](Area* self, Event* ev) {
    // Recorded on entry, before this event adds damage, so each entry tells how often the area had
    // been drawn when the event arrived.
    draws_seen.push_back(static_cast<TestArea*>(self)->draws);
    if (ev->type == E_KEY) {
      a_damage_all(self);
      return ev->detail == 'q' ? 2 : 1;
    }
    return 0;
  });
  feed({raw(E_KEY, 15, 15, 'a'), raw(E_KEY, 15, 15, 'q')});
  e_run(a);
  // Enter, then the first key; the damage it made was painted before the second.
  ASSERT_GE(draws_seen.size(), 2u);
  EXPECT_EQ(draws_seen.back(), draws_seen[draws_seen.size() - 2] + 1);
  // The last key also made damage and then ended the loop, so the flush must come before the loop
  // returns.
  EXPECT_FALSE(a_repaint_pending());
}

TEST_F(EventTest, EEventGivesThePositionInTheAreasFrame) {
  TestArea* p = make("p", root, {20, 20, 100, 100}, -1);
  TestArea* c = make("c", p, {10, 10, 20, 20}, -1);
  feed({raw(E_KEY, 1, 1), motion(35, 36, 1, 1)});
  Event out;
  // The position is given in the frame of the area passed in, not in that of the target: the
  // motion at (35,36) hits c, but p starts at (20,20), so the result is (15,16).
  e_event(p, E_MOTION, &out);
  EXPECT_EQ(out.type, E_MOTION);
  EXPECT_EQ(out.target, c);
  EXPECT_EQ(out.x, 15);
  EXPECT_EQ(out.y, 16);
  EXPECT_EQ(queue_count(), 1);  // the key waits
  EXPECT_TRUE(received().empty());  // not dispatched
  feed({raw(E_LEFT_UP, 190, 140)});
  // (190,140) lies outside p, so the target is root. The position is still in the frame of c,
  // which starts at (30,30): 190-30 = 160 and 140-30 = 110.
  e_event(c, E_LEFT_UP, &out);
  EXPECT_EQ(out.target, root);
  EXPECT_EQ(out.x, 160);
  EXPECT_EQ(out.y, 110);
}

TEST_F(EventTest, SendConvertsFromTheRootFrame) {
  TestArea* p = make("p", root, {20, 20, 100, 100}, -1);
  Event ev = raw(E_KEY, 30, 45, 'k');
  ev.x = ev.y = -999;  // only the root position counts
  e_send(&ev, p);
  ASSERT_EQ(received().size(), 1u);
  EXPECT_EQ(received()[0].x, 10);
  EXPECT_EQ(received()[0].y, 25);
  Rect r = {0, 0, 5, 5};
  Area* plain = a_create(&Area_class, root, &r);
  AreaClass* cls = &Area_class;
  // Area_class is shared by the whole program, so its handler must be put back. The check in
  // between is an EXPECT, which goes on after a failure, so the restore is reached either way.
  auto saved = cls->event;
  cls->event = nullptr;
  EXPECT_EQ(e_send(&ev, plain), 0);
  cls->event = saved;
}

TEST_F(EventTest, AHandlerThatFreesItsAreaEndsTheBubbling) {
  // A close box that frees its dialog and lets the event go on.
  TestArea* dialog = make("dialog", root, {0, 0, 100, 100}, -1);
  TestArea* close_box = make("close", dialog, {10, 10, 20, 20}, -1);
  // Answering 0 asks for the event to go on to the parent, which no longer exists. The dispatch
  // must notice this after the handler returns and stop without touching the dialog.
  on(close_box, [dialog](Area*, Event* ev) {
    if (ev->type == E_LEFT_DOWN) o_free(dialog);
    return 0;
  });
  Event ev = raw(E_LEFT_DOWN, 15, 15);
  EXPECT_EQ(e_dispatch(&ev, root), 0);
  EXPECT_EQ(who_got(E_LEFT_DOWN), (std::vector<std::string>{"close"}));
  EXPECT_EQ(root->children, nullptr);
  a_drop_damage();
}

TEST_F(EventTest, ALeaveHandlerThatFreesItsAreaStillEntersTheNewOne) {
  // A pop-up that goes away when the pointer leaves it.
  TestArea* p = make("p", root, {0, 0, 150, 100}, -1);
  TestArea* popup = make("popup", p, {10, 10, 30, 30}, -1);
  TestArea* b = make("b", p, {60, 10, 30, 30}, -1);
  Event ev = motion(20, 20, 0, 0);
  e_dispatch(&ev, root);
  ASSERT_EQ(a_current_area(), popup);
  // The area is freed in the middle of the change from popup to b. The dispatch still has to
  // finish the second half, entering b, without going back to the area just left.
  on(popup, [](Area* a, Event* e) {
    if (e->type == E_LEAVE) o_free(a);
    return 0;
  });
  received().clear();
  ev = motion(70, 20, 50, 0);
  e_dispatch(&ev, root);
  EXPECT_EQ(a_current_area(), b);
  EXPECT_EQ(who_got(E_LEAVE), (std::vector<std::string>{"popup"}));
  EXPECT_EQ(who_got(E_ENTER), (std::vector<std::string>{"b"}));
  // popup stood before b in the list of children, so b coming first shows that the freed area was
  // unlinked.
  EXPECT_EQ(p->children, b);
  a_drop_damage();
}

}  // namespace

// Through the real input path: the main window procedure, the pump and the
// input translation on the headless display.
#include "gprim/window/main_window.h"
#include "platform/display.h"

namespace {

class MainWindowEvents : public ::testing::Test {
 protected:
  // Handed to the window as its creation parameter, so it is a member and stays valid as long as
  // the window does.
  AppDesc desc{};
  HWND main = nullptr;
  void SetUp() override {
    tk_install_services();
    // The kind has to be chosen before the display is opened; TearDown sets it back to automatic
    // for the tests that follow.
    display_force_kind(DISPLAY_KIND_HEADLESS);
    ASSERT_TRUE(display_open(640, 480)) << display_error();
    harness_reset();
    harness_clock_install();
    harness_set_stall_limit(2000);
    received().clear();
    handlers().clear();
    WNDCLASSA wc{};
    wc.lpfnWndProc = GPrimWndProc;
    wc.lpszClassName = "AreaEventsMain";
    RegisterClassA(&wc);
    desc.short_name = "areaevents";
    desc.title = "Areas";
    main = CreateWindowExA(0, "AreaEventsMain", "Areas", WS_POPUP | WS_VISIBLE, 40, 30, 200, 150,
                           nullptr, nullptr, nullptr, &desc);
    ASSERT_NE(main, nullptr);
    // Nothing here makes a root area by hand, so creating the window must have done it.
    ASSERT_NE(a_root_area(), nullptr);
    a_show(a_root_area());
    harness_pump();
  }
  void TearDown() override {
    harness_reset();
    // The handlers hold references to locals of the test that has just ended, so they go before
    // the window is destroyed, in case that still sends events. The class comes after the window,
    // since Windows refuses to unregister a class that still has windows.
    handlers().clear();
    main_window_destroy();
    UnregisterClassA("AreaEventsMain", nullptr);
    display_close();
    display_force_kind(DISPLAY_KIND_AUTO);
  }
};

TEST_F(MainWindowEvents, InjectedClicksArriveInTheRootFrame) {
  Area* root = a_root_area();
  Rect r = {20, 30, 40, 40};
  auto* child = static_cast<TestArea*>(a_create(&TestArea_class, root, &r));
  child->name = "child";
  child->colour = 12;
  a_show(child);
  Event seen{};
  handlers().push_back({child, [&](Area*, Event* ev) {
                          if (ev->type != E_LEFT_DOWN) return 0;
                          seen = *ev;
                          return 2;
                        }});
  // Root point (30, 40): client row 150 - 1 - 40.
  harness_script_push([] { harness_click(40 + 30, 30 + 109); });
  // The click is given in screen coordinates, with the window at (40,30) and rows counted down,
  // while the root counts up from the bottom. Row 30+109 is therefore root y 40, and the child at
  // (20,30) sees (10,10).
  Area* got = e_run(root);
  EXPECT_EQ(got, child);
  EXPECT_EQ(seen.type, E_LEFT_DOWN);
  EXPECT_EQ(seen.root_x, 30);
  EXPECT_EQ(seen.root_y, 40);
  EXPECT_EQ(seen.x, 10);
  EXPECT_EQ(seen.y, 10);
  // The loop flushed the damage of showing the child: it is on the screen.
  EXPECT_GE(child->draws, 1);
  EXPECT_EQ(screen_row(30 + 109)[40 + 30], 12);
}

}  // namespace

namespace {

// Repaints of the root give the parts under a toolkit window to that window
// and keep the rest off windows above the main window.
TEST_F(MainWindowEvents, RootRepaintsReachAreasInChildWindowsAndSpareWindowsAbove) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = silent_wnd_proc;
  wc.lpszClassName = "AreaEventsChild";
  RegisterClassA(&wc);
  Area* root = a_root_area();
  Rect all = {0, 0, 200, 150};
  auto* back = static_cast<TestArea*>(a_create(&TestArea_class, root, &all));
  back->name = "back";
  back->colour = 7;
  back->flags |= A_OPAQUE;
  a_show(back);
  // A child window at client (50, 20), 80 x 60: root rect (50, 70, 80, 60).
  HWND child = CreateWindowExA(0, "AreaEventsChild", "", WS_CHILD | WS_VISIBLE, 50, 20, 80, 60,
                               main, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  // Root y is measured from the bottom of the client area: 150 - 20 - 60 = 70. The area has to
  // cover exactly the child window.
  Rect wr = {50, 70, 80, 60};
  auto* win = static_cast<HostArea*>(a_create(&HostArea_class, root, &wr));
  win->hwnd = child;
  win->flags |= A_OPAQUE;
  win->flags &= ~A_HIDDEN;
  Rect inner = {0, 0, 80, 60};
  auto* content = static_cast<TestArea*>(a_create(&TestArea_class, win, &inner));
  content->name = "content";
  content->colour = 12;
  a_show(content);
  // A window above the main window, over its bottom-left corner.
  HWND above = CreateWindowExA(0, "AreaEventsChild", "", WS_POPUP | WS_VISIBLE, 40, 140, 30, 30,
                               nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(above, nullptr);
  // Lets the messages from creating the windows run first; a late first paint could otherwise
  // overwrite the mark set next.
  harness_pump();
  // A value that neither area paints with: had the repaint gone over the upper window, a 7 would
  // stand here instead.
  screen_row(150)[45] = 3;  // under the window above
  a_damage_all(root);
  a_flush_damage();
  EXPECT_GE(content->draws, 1);
  // Screen row 60, column 100 is (10,10) inside the child window. Finding 12 there and not 7 shows
  // that content was drawn and that back did not paint over it.
  EXPECT_EQ(screen_row(30 + 20 + 10)[40 + 50 + 10], 12);  // inside the child window
  EXPECT_EQ(screen_row(30 + 5)[40 + 5], 7);  // the root elsewhere
  EXPECT_EQ(screen_row(150)[45], 3);  // the window above is spared
  // The upper window starts at row 140, so row 139 checks that the spared part is not one row too
  // large.
  EXPECT_EQ(screen_row(139)[45], 7);  // just above it: the root
  a_drop_damage();
  // It has no parent or owner, so it would not go away together with the main window.
  DestroyWindow(above);
  UnregisterClassA("AreaEventsChild", nullptr);
}

}  // namespace
