// Dependencies between objects and weak-pointer cells.
#include "gprim/core/depmgr.h"

#include "gprim/core/msgbox_hook.h"
#include "gprim/startup/stop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks two kinds of tie between objects: links made by dep_add, whose callbacks append to calls,
// and weak cells that read null once their target is freed. Each recorded call carries a letter
// for the side whose callback ran, so one comparison covers order, arguments and side. The fixture
// makes three objects and empties calls before a test, then frees whichever of them are still
// non-null. A test that destroys x or y must therefore set that member to null.
std::string last_box;
int capture_box(const char* text, const char*, unsigned) {
  last_box = text;
  return 1;
}

struct Call {
  void* self;
  void* other;
  int msg, arg;
  char side;
  bool operator==(const Call& o) const {
    return self == o.self && other == o.other && msg == o.msg && arg == o.arg && side == o.side;
  }
};
std::vector<Call> calls;
int nested_result = -1;

void record_a(void* self, void* other, int msg, int arg) {
  calls.push_back({self, other, msg, arg, 'a'});
}
void record_b(void* self, void* other, int msg, int arg) {
  calls.push_back({self, other, msg, arg, 'b'});
}
// Notifies again about the same object while the outer dep_notify is still walking the links, and
// keeps the inner result for the test to read after the walk.
void nesting_a(void* self, void* other, int msg, int arg) {
  record_a(self, other, msg, arg);
  nested_result = dep_notify(self, msg, arg);
}
// Frees the object at the far end of the link being notified, so the test's own pointer to it
// dangles afterwards and has to be cleared.
void freeing_a(void* self, void* other, int msg, int arg) {
  record_a(self, other, msg, arg);
  o_free(static_cast<Object*>(other));
}

class Dependencies : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    msgbox_set_hook(capture_box);
    x = o_new(&Object_class);
    y = o_new(&Object_class);
    z = o_new(&Object_class);
  }
  void TearDown() override {
    for (Object* o : {x, y, z}) {
      if (o) {
        // Links go first, because freeing an object that still has them would notify with message
        // 1 and run the test's callbacks during teardown.
        dep_remove_all(o);
        o_free(o);
      }
    }
    msgbox_set_hook(nullptr);
  }
  Object *x, *y, *z;
};

TEST_F(Dependencies, NotifyCallsTheSideThatNotifies) {
  ASSERT_EQ(dep_add(x, y, record_a, record_b), 1);
  EXPECT_EQ(dep_notify(x, 7, 3), 1);
  EXPECT_EQ(dep_notify(y, 8, 0), 1);
  EXPECT_EQ(dep_notify(z, 9, 0), 0);
  std::vector<Call> expected = {{x, y, 7, 3, 'a'}, {y, x, 8, 0, 'b'}};
  EXPECT_EQ(calls, expected);
}

TEST_F(Dependencies, LinksWithoutCallbacksAreCounted) {
  dep_add(x, y, nullptr, nullptr);
  dep_add(z, x, record_a, nullptr);
  // x is the first side of one link and the second side of the other. Neither has a callback for
  // x, yet both count, and record_a stays silent because it belongs to z.
  EXPECT_EQ(dep_notify(x, 2, 0), 2);
  EXPECT_TRUE(calls.empty());
}

TEST_F(Dependencies, NotifyFromInsideACallbackDoesNothing) {
  dep_add(x, y, nesting_a, record_b);
  nested_result = -1;
  EXPECT_EQ(dep_notify(x, 4, 0), 1);
  EXPECT_EQ(nested_result, 0);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(Dependencies, DestroyingAnObjectTellsAndDropsItsLinks) {
  dep_add(x, y, record_a, record_b);
  dep_add(z, x, record_a, record_b);
  o_free(x);
  // The link added last is reported first, and destruction arrives as message 1 with argument 0.
  std::vector<Call> expected = {{x, z, 1, 0, 'b'}, {x, y, 1, 0, 'a'}};
  EXPECT_EQ(calls, expected);
  x = nullptr;
  EXPECT_EQ(dep_notify(y, 5, 0), 0);
  EXPECT_EQ(dep_notify(z, 5, 0), 0);
}

TEST_F(Dependencies, RemoveTakesOnlyTheExactPair) {
  dep_add(x, y, record_a, nullptr);
  dep_add(y, x, record_a, nullptr);
  dep_add(x, z, record_a, nullptr);
  dep_add(x, y, record_a, nullptr);
  EXPECT_EQ(dep_remove(x, y), 2);
  // The two x-to-y links are gone. The reversed y-to-x link and the x-to-z link remain, hence 2.
  EXPECT_EQ(dep_notify(x, 3, 0), 2);
  EXPECT_EQ(dep_remove(nullptr, y), 0);
  EXPECT_EQ(dep_remove_all(nullptr), 0);
  EXPECT_EQ(dep_remove_all(x), 2);
  EXPECT_EQ(dep_notify(x, 3, 0), 0);
}

void removing_a(void* self, void* other, int, int) {
  nested_result = dep_remove(self, other) + dep_remove_all(self);
}

TEST_F(Dependencies, NoRemovalWhileANotificationRuns) {
  dep_add(x, y, removing_a, nullptr);
  nested_result = -1;
  EXPECT_EQ(dep_notify(x, 3, 0), 1);
  EXPECT_EQ(nested_result, 0);
  // The link outlived both removal attempts, so its callback runs a second time.
  EXPECT_EQ(dep_notify(x, 3, 0), 1);
}

TEST_F(Dependencies, ObjectDestroyedInsideACallbackLeavesNoLinkBehind) {
  // x's callback destroys y while the list is being walked; y's links to z
  // must neither be called nor survive to name a later object at y's address.
  dep_add(y, z, record_a, record_b);
  dep_add(x, y, freeing_a, nullptr);
  EXPECT_EQ(dep_notify(x, 6, 0), 1);
  y = nullptr;
  ASSERT_EQ(calls.size(), 1u);
  calls.clear();
  EXPECT_EQ(dep_notify(z, 5, 0), 0);
  Object* reused = o_new(&Object_class);
  EXPECT_EQ(dep_notify(reused, 5, 0), 0);
  EXPECT_TRUE(calls.empty());
  o_free(reused);
}

TEST_F(Dependencies, WeakCellsForgetADestroyedTarget) {
  WeakRef to_x{}, to_y{}, to_x_too{};
  EXPECT_EQ(weak_add(&to_x, x), &to_x);
  weak_add(&to_y, y);
  weak_add(&to_x_too, x);
  o_free(x);
  x = nullptr;
  EXPECT_EQ(weak_get(&to_x), nullptr);
  EXPECT_EQ(weak_get(&to_x_too), nullptr);
  EXPECT_EQ(weak_get(&to_y), y);
  weak_set(&to_x, z);
  EXPECT_EQ(weak_get(&to_x), z);
  weak_remove(&to_x);
  EXPECT_EQ(to_x.target, nullptr);
  weak_remove(&to_y);
  weak_remove(&to_x_too);
}

TEST_F(Dependencies, WeakCellAddedTwiceIsListedOnce) {
  WeakRef cell{};
  weak_add(&cell, x);
  weak_add(&cell, y);
  EXPECT_EQ(weak_get(&cell), y);
  weak_remove(&cell);
  last_box.clear();
  EXPECT_THROW(weak_remove(&cell), GbStop);
  // rfind with position 0 matches only at the start of the text, so this is a prefix test that
  // leaves the number after the dot open.
  EXPECT_EQ(last_box.rfind("INTERNAL ERROR: depmgr.", 0), 0u) << last_box;
}

}  // namespace
