// Class records, creation, copying and the kind-of tests.
#include "gprim/core/object.h"

#include "gprim/core/memory.h"
#include "gprim/core/msgbox_hook.h"
#include "gprim/startup/stop.h"
#include "gprim/core/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Text of the latest message box, written by the hook and read by internal_error_of.
std::string last_box;
int capture_box(const char* text, const char*, unsigned) {
  last_box = text;
  return 1;
}

class Objects : public ::testing::Test {
 protected:
  // The hook must be in place before a test provokes an error, since the report's text reaches the
  // tests through it.
  void SetUp() override {
    msgbox_set_hook(capture_box);
    last_box.clear();
    error_reset();
  }
  void TearDown() override {
    msgbox_set_hook(nullptr);
    // The check level is global; a test that stops early at level 1 would otherwise change the
    // checks in later tests.
    o_check_level = 0;
  }
};

// Runs fn, which must end in an internal error; returns the report's text.
std::string internal_error_of(const std::function<void()>& fn) {
  // Cleared first so that a report from an earlier call cannot be taken for this one.
  last_box.clear();
  try {
    fn();
  } catch (const GbStop& stop) {
    EXPECT_NE(stop.status, 0);
    return last_box;
  }
  // Reached when fn returns normally. The empty string then also fails the caller's comparison of
  // the text.
  ADD_FAILURE() << "no internal error";
  return "";
}

std::vector<std::string> init_log;
int a_check(Object*) { return 1; }
int b_cursor(Area*) { return 7; }
// Each initialiser calls the one of its base class first and then sets its own slots; the other
// way round, the base could overwrite them. The log pairs the running initialiser with the record
// being filled, so "A@C" means a_init working on record C.
void a_init(ClassRec* rec) {
  object_class_init(rec);
  rec->check = a_check;
  init_log.push_back(std::string("A@") + rec->name);
}
void b_init(ClassRec* rec) {
  a_init(rec);
  rec->cursor = b_cursor;
  init_log.push_back(std::string("B@") + rec->name);
}
void c_init(ClassRec* rec) {
  b_init(rec);
  init_log.push_back(std::string("C@") + rec->name);
}

// Larger than Object, so that the test can see whether the memory behind the base part starts as
// zero.
struct Three : Object {
  int value;
};

TEST_F(Objects, FirstCreationRunsTheInitialiserChainRootFirst) {
  ClassRec a = {&Object_class, a_init, sizeof(Object), "A", nullptr, nullptr, nullptr, nullptr, 0};
  ClassRec b = {&a, b_init, sizeof(Object), "B", nullptr, nullptr, nullptr, nullptr, 0};
  ClassRec c = {&b, c_init, sizeof(Three), "C", nullptr, nullptr, nullptr, nullptr, 0};
  init_log.clear();
  // Creating a C prepares its base records as well, root first. Each record runs its whole chain,
  // which gives one entry for A, two for B and three for C, six in all.
  Object* obj = o_new(&c);
  ASSERT_NE(obj, nullptr);
  std::vector<std::string> expected = {"A@A", "A@B", "B@B", "A@C", "B@C", "C@C"};
  EXPECT_EQ(init_log, expected);
  EXPECT_EQ(c.initialised, 1);
  EXPECT_EQ(b.initialised, 1);
  EXPECT_EQ(c.check, a_check);
  EXPECT_EQ(c.cursor, b_cursor);
  EXPECT_EQ(c.destroy, object_destroy);
  // b_init ran on records B and C but not on A, so a derived class's slot does not leak into its
  // base.
  EXPECT_EQ(a.cursor, nullptr);
  EXPECT_EQ(obj->cls, &c);
  EXPECT_EQ(static_cast<Three*>(obj)->value, 0);
  init_log.clear();
  Object* again = o_new(&c);
  Object* middle = o_new(&b);
  // Neither creation runs an initialiser again. That holds for B too, although this is its first
  // instance, because creating the C had already prepared its record.
  EXPECT_TRUE(init_log.empty());
  EXPECT_TRUE(o_is_a(obj, &a));
  EXPECT_TRUE(o_is_a(obj, &Object_class));
  EXPECT_FALSE(o_is_a(middle, &c));
  EXPECT_TRUE(cl_is_a(&c, &c));
  EXPECT_TRUE(cl_valid(&c, &a));
  o_free(obj);
  o_free(again);
  o_free(middle);
}

TEST_F(Objects, FreeOfNullDoesNothingAndCopyGivesAFreshInstance) {
  o_free(nullptr);
  Object* obj = o_new(&Object_class);
  // The copy is a separate block with the same class, so both objects are freed on their own.
  Object* copy = o_copy(obj);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, obj);
  EXPECT_EQ(copy->cls, &Object_class);
  o_free(obj);
  o_free(copy);
  auto* node = static_cast<ListNode*>(o_new(&ListNode_class));
  EXPECT_EQ(node->next, nullptr);
  EXPECT_TRUE(o_is_a(node, &Object_class));
  EXPECT_FALSE(o_is_a(o_new(&Object_class), &ListNode_class));
  o_free(node);
}

int failing_check(Object*) { return 0; }
// Replaces two slots after the base initialiser has filled them: the check now reports failure and
// cloning is refused.
void failing_init(ClassRec* rec) {
  object_class_init(rec);
  rec->check = failing_check;
  rec->clone = method_no_clone;
}

TEST_F(Objects, MisuseIsAnInternalErrorOfModuleObject) {
  ClassRec failing = {&Object_class, failing_init, sizeof(Object), "Failing", nullptr,
                      nullptr,       nullptr,      nullptr,        0};
  ClassRec no_init = {&Object_class, nullptr, sizeof(Object), "NoInit", nullptr,
                      nullptr,       nullptr, nullptr,        0};
  ClassRec too_small = {&Object_class, object_class_init, 4,       "Small", nullptr,
                        nullptr,       nullptr,           nullptr, 0};
  // This creation succeeds despite the failing check slot, because the check level is zero here.
  Object* obj = o_new(&failing);
  // An object without a class, as it would look if it had not come from o_new.
  Object plain = {nullptr};
  struct Case {
    const char* what;
    std::function<void()> fn;
  } cases[] = {
      {"o_new NULL", [] { o_new(nullptr); }},
      {"o_new without initialiser", [&] { o_new(&no_init); }},
      {"o_new of an instance smaller than its class word", [&] { o_new(&too_small); }},
      {"o_free without class", [&] { o_free(&plain); }},
      {"o_is_a NULL", [] { o_is_a(nullptr, &Object_class); }},
      {"cl_is_a NULL", [] { cl_is_a(nullptr, &Object_class); }},
      {"o_valid NULL", [] { o_valid(nullptr, &Object_class); }},
      {"o_valid of another class", [&] { o_valid(obj, &ListNode_class); }},
      {"o_copy of a class that refuses copies", [&] { o_copy(obj); }},
  };
  for (const Case& c : cases) {
    std::string text = internal_error_of(c.fn);
    // Searching backwards from position 0 tests for a prefix. The number after "object." is left
    // open, so moving code inside that module does not break the test.
    EXPECT_EQ(text.rfind("INTERNAL ERROR: object.", 0), 0u) << c.what << ": " << text;
  }
  o_free(obj);
}

TEST_F(Objects, CheckSlotCountsOnlyAboveLevelZero) {
  ClassRec failing = {&Object_class, failing_init, sizeof(Object), "Failing", nullptr,
                      nullptr,       nullptr,      nullptr,        0};
  Object* obj = o_new(&failing);
  // At level zero the class relation alone decides, so an object whose check slot returns 0 still
  // passes both functions.
  EXPECT_EQ(o_valid(obj, &Object_class), 1);
  EXPECT_EQ(o_check(obj, &Object_class, "caller", 12), 1);
  // From here the check slot is consulted. The same failure is reported differently: o_valid names
  // the module object, while o_check names the caller and number it was given.
  o_check_level = 1;
  EXPECT_EQ(
      internal_error_of([&] { o_valid(obj, &Object_class); }).rfind("INTERNAL ERROR: object.", 0),
      0u);
  EXPECT_EQ(internal_error_of([&] { o_check(obj, &Object_class, "caller", 12); }),
            "INTERNAL ERROR: caller.12, contact QAW\n");
  // Back to zero before the object with the failing check slot is freed.
  o_check_level = 0;
  o_free(obj);
}

TEST_F(Objects, ReportingChecksNameTheCaller) {
  Object* obj = o_new(&Object_class);
  EXPECT_EQ(internal_error_of([&] { o_check(obj, &ListNode_class, "wires", 40); }),
            "INTERNAL ERROR: wires.40, contact QAW\n");
  // A null instance is reported under the module object, not under the caller's name, unlike an
  // instance of the wrong class.
  EXPECT_EQ(internal_error_of([&] {
              o_check(nullptr, &ListNode_class, "wires", 40);
            }).rfind("INTERNAL ERROR: object.", 0),
            0u);
  // For class records a null on either side is reported under the caller's name, and so is a class
  // that does not derive from the requested one.
  EXPECT_EQ(internal_error_of([] { cl_check(nullptr, &Object_class, "menu", 7); }),
            "INTERNAL ERROR: menu.7, contact QAW\n");
  EXPECT_EQ(internal_error_of([] { cl_check(&ListNode_class, nullptr, "menu", 8); }),
            "INTERNAL ERROR: menu.8, contact QAW\n");
  EXPECT_EQ(internal_error_of([] { cl_check(&Object_class, &ListNode_class, "menu", 9); }),
            "INTERNAL ERROR: menu.9, contact QAW\n");
  // Prepared explicitly, so that the result does not depend on an earlier test having created a
  // ListNode.
  cl_init(&ListNode_class);
  EXPECT_EQ(cl_check(&ListNode_class, &Object_class, "menu", 10), 1);
  o_free(obj);
}

TEST_F(Objects, ClassValidity) {
  cl_init(&ListNode_class);
  ClassRec unnamed = {&Object_class, object_class_init, sizeof(Object), nullptr, nullptr,
                      nullptr,       nullptr,           nullptr,        0};
  // Its instance size is that of Object, smaller than that of its base ListNode, so it could not
  // hold the inherited fields.
  ClassRec shrunk = {&ListNode_class, object_class_init, sizeof(Object), "Shrunk", nullptr,
                     nullptr,         nullptr,           nullptr,        0};
  // Ends in 1 where the other records here end in 0, although its slots are still null. A record
  // that has yet to be initialised may have null slots, as Fresh shows.
  ClassRec broken = {&Object_class, object_class_init, sizeof(Object), "Broken", nullptr,
                     nullptr,       nullptr,           nullptr,        1};
  ClassRec fresh = {&ListNode_class, object_class_init, sizeof(ListNode), "Fresh", nullptr,
                    nullptr,         nullptr,           nullptr,          0};
  // cl_valid answers 0 for null arguments and bad records, where cl_check raises an internal
  // error.
  struct Case {
    ClassRec *cls, *base;
    int valid;
  } cases[] = {
      {nullptr, &Object_class, 0},         {&Object_class, nullptr, 0},
      {&ListNode_class, &Object_class, 1}, {&Object_class, &ListNode_class, 0},
      {&unnamed, &Object_class, 0},        {&shrunk, &Object_class, 0},
      {&broken, &Object_class, 0},         {&fresh, &ListNode_class, 1},
  };
  for (const Case& c : cases) {
    // The guard keeps a null record or a null name out of the output stream.
    EXPECT_EQ(cl_valid(c.cls, c.base), c.valid) << (c.cls && c.cls->name ? c.cls->name : "?");
  }
}

TEST_F(Objects, CreationWithoutMemoryGivesNull) {
  mem_shutdown();
  // Set between shutdown and restart, so that the new heap is held to a single arena.
  mem_test_arena_limit(1);
  mem_init();
  ClassRec big = {&Object_class, object_class_init, 40000,   "Big", nullptr,
                  nullptr,       nullptr,           nullptr, 0};
  Object* first = o_new(&big);
  EXPECT_NE(first, nullptr);
  // One instance of 40000 bytes fits into the arena, but a second does not. o_new then returns
  // null and leaves -7 as the last error, without raising an internal error.
  EXPECT_EQ(o_new(&big), nullptr);
  EXPECT_EQ(error_last(), -7);
  o_free(first);
  mem_shutdown();
  // The limit outlives the heap, so it is reset for the tests that follow.
  mem_test_arena_limit(-1);
}

}  // namespace
