// Error codes and their texts, the internal-error report, the fatal exit,
// the access-violation text and the orderly stop.
#include "gprim/core/error.h"

#include "gprim/files/filespec.h"
#include "gprim/core/internal_error.h"
#include "gprim/core/messages.h"
#include "gprim/core/msgbox_hook.h"
#include "gprim/startup/stop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

namespace {
// Checks how error codes, system error numbers and faults turn into texts, and how the functions
// that end the program leave by throwing GbStop with a status. Message boxes are diverted to
// capture_box, which keeps the latest one in box. Several tests install a message table built by
// make_table in the global toolkit_msgs; without one the built-in texts apply. Error state, table
// and started flag are global, so the fixture resets them around each test.
struct Box {
  std::string text, caption;
  unsigned flags = 0;
  int count = 0;
} box;
int capture_box(const char* text, const char* caption, unsigned flags) {
  box.text = text;
  box.caption = caption;
  box.flags = flags;
  box.count++;
  return 1;
}

// A toolkit table whose message n reads "m<n>", with the formats given.
MsgTable make_table(const char* f76, const char* f77, const char* f80) {
  // The 170 is the number of quoted lines the loop writes, so the two have to change together.
  std::string text = "170 128\n";
  for (int i = 0; i < 170; i++) {
    std::string m = "m" + std::to_string(i);
    if (i == 76) m = f76;
    if (i == 77) m = f77;
    if (i == 80) m = f80;
    text += "\"" + m + "\"\n";
  }
  FILE* f = std::tmpfile();
  std::fputs(text.c_str(), f);
  std::rewind(f);
  MsgTable t = load_messages(f);
  std::fclose(f);
  return t;
}

class Errors : public ::testing::Test {
 protected:
  void SetUp() override {
    error_reset();
    box = Box{};
    msgbox_set_hook(capture_box);
    g_set_short_name("vyr");
    g_set_started(0);
  }
  void TearDown() override {
    m_free(toolkit_msgs);
    // Cleared after the release so that the next test begins with no table, which the tests of the
    // built-in texts depend on.
    toolkit_msgs = nullptr;
    msgbox_set_hook(nullptr);
    g_set_started(0);
    error_reset();
  }
};
}  // namespace

TEST_F(Errors, FirstErrorWinsUntilReset) {
  EXPECT_EQ(error_text(), nullptr);
  error_set(-7);
  error_set(-100);
  EXPECT_EQ(error_last(), -7);
  error_reset();
  EXPECT_EQ(error_last(), 0);
  EXPECT_EQ(error_secondary(), 0);
  EXPECT_EQ(error_text(), nullptr);
}

TEST_F(Errors, CodesMapToToolkitMessages) {
  toolkit_msgs = make_table("%s %d", "%d", "no write %s");
  struct Case {
    int code;
    // Several codes may share a text: 32 and 33 both give message 79, and positive codes without a
    // text of their own, such as 500, fall to message 45.
    const char* text;
  } cases[] = {{-7, "m15"},  {-1, "m46"},   {-2, "m47"},   {-3, "m48"}, {-4, "m49"},
               {-101, "m9"}, {-102, "m81"}, {-103, "m21"}, {1, "m44"},  {3, "m43"},
               {32, "m79"},  {33, "m79"},   {2, "m45"},    {500, "m45"}};
  for (const Case& c : cases) {
    // Needed in each turn, since a code set earlier would block the next one.
    error_reset();
    error_set(c.code);
    const char* t = error_text();
    ASSERT_NE(t, nullptr) << c.code;
    EXPECT_STREQ(t, c.text) << c.code;
  }
  // Another negative code gives none (no secondary code either).
  error_reset();
  error_set(-55);
  EXPECT_EQ(error_text(), nullptr);
}

TEST_F(Errors, FailedFileOperationKeepsTheSystemErrorNumber) {
  // The doubled backslash puts a backslash and an n into the table, and loading turns them into a
  // real line end, as the expected output shows.
  toolkit_msgs = make_table("%s %d", "C library error %d\\n", "x %s");
  struct Case {
    int err;
    const char* text;
  } cases[] = {{ENOENT, "m9"}, {ENOTDIR, "m10"}, {EMFILE, "m11"}, {EACCES, "m78"},
               {EROFS, "m78"}, {EBUSY, "m79"},   {ENOSPC, "m45"}};
  for (const Case& c : cases) {
    error_reset();
    errno = c.err;
    testing::internal::CaptureStderr();
    error_from_errno();
    std::string written = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, "C library error " + std::to_string(c.err) + "\n");
    EXPECT_EQ(error_secondary(), c.err);
    // The system number is kept apart from the toolkit code. With the last error at 0, error_text
    // picks its message by the secondary number.
    EXPECT_EQ(error_last(), 0);
    EXPECT_STREQ(error_text(), c.text) << c.err;
  }
  // The first number is kept; with a last error set nothing happens.
  errno = EACCES;
  testing::internal::CaptureStderr();
  error_from_errno();
  testing::internal::GetCapturedStderr();
  // ENOSPC is left from the last turn of the loop, which ended without a reset.
  EXPECT_EQ(error_secondary(), ENOSPC);
  error_set(-7);
  testing::internal::CaptureStderr();
  error_from_errno();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Errors, FailedDeleteBeforeTheMessagesAreLoaded) {
  errno = ENOENT;
  testing::internal::CaptureStderr();
  error_from_errno();
  // Even without a table the report names the error number, 2 for ENOENT.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("2"), std::string::npos);
  EXPECT_EQ(error_secondary(), 2);
  EXPECT_EQ(error_text(), nullptr);  // no table: no text
}

TEST_F(Errors, UnwritableDirectoryIsNamedInTheText) {
  toolkit_msgs = make_table("%s %d", "%d", "Cannot write to %s.");
  FileSpec spec{};
  std::snprintf(spec.dir.path, sizeof spec.dir.path, "/media/stick");
  std::snprintf(spec.name, sizeof spec.name, "circuit.ca4");
  // Only the directory of the file specification goes into the text; the file name does not
  // appear.
  error_drive(&spec);
  EXPECT_EQ(error_last(), ERR_WRITE_DIR);
  EXPECT_STREQ(error_text(), "Cannot write to /media/stick.");
  // A later failure names no other directory.
  FileSpec other{};
  std::snprintf(other.dir.path, sizeof other.dir.path, "/tmp");
  error_drive(&other);
  EXPECT_STREQ(error_text(), "Cannot write to /media/stick.");
  // A message file format that does not take one string is not used.
  m_free(toolkit_msgs);
  toolkit_msgs = make_table("%s %d", "%d", "bad %d %s");
  // The missing full stop tells the built-in wording from the table's. It also shows that the text
  // is put together when asked for, with the table then in force, and not when the error was
  // recorded.
  EXPECT_STREQ(error_text(), "Cannot write to /media/stick");
}

TEST_F(Errors, InternalErrorBeforeTheMessagesAreLoaded) {
  try {
    internal_error("", "object", 19);
    // Reached only if internal_error returns, which it must not do.
    FAIL();
  } catch (const GbStop& stop) {
    EXPECT_EQ(stop.status, GB_EXIT_INTERNAL_ERROR);
  }
  EXPECT_EQ(box.text, "INTERNAL ERROR: object.19, contact QAW\n");
  EXPECT_EQ(box.caption, "vyr");
  EXPECT_EQ(box.flags, MSGBOX_ICONWARNING | MSGBOX_TASKMODAL);
}

TEST_F(Errors, InternalErrorUsesMessage76WhenItFits) {
  // The message is used as a format only if it takes exactly one string and then one number;
  // otherwise the built-in text stands in. A doubled percent sign takes no argument, so "100%%
  // %s.%d" passes and shows "100% node.311".
  struct Case {
    const char* format;
    const char* shown;
  } cases[] = {
      {"Fault in %s at %d", "Fault in node at 311"},
      {"%s%s%s", "INTERNAL ERROR: node.311, contact QAW\n"},
      {"%d %s", "INTERNAL ERROR: node.311, contact QAW\n"},
      {"%s %d %n", "INTERNAL ERROR: node.311, contact QAW\n"},
      {"100%% %s.%d", "100% node.311"},
  };
  for (const Case& c : cases) {
    m_free(toolkit_msgs);
    toolkit_msgs = make_table(c.format, "%d", "%s");
    EXPECT_THROW(internal_error("", "node", 311), GbStop);
    EXPECT_EQ(box.text, c.shown) << c.format;
  }
}

TEST_F(Errors, InternalErrorTextIsCutToItsBuffer) {
  std::string module(300, 'q');
  EXPECT_THROW(internal_error("", module.c_str(), 1), GbStop);
  // A text buffer of 128 bytes holds 127 characters and the closing zero, so the 300-letter module
  // name is cut.
  EXPECT_EQ(box.text.size(), 127u);
}

TEST_F(Errors, FatalEndsWithStatusOne) {
  try {
    fatal("No env message file located");
    FAIL();
  } catch (const GbStop& stop) {
    EXPECT_EQ(stop.status, GB_EXIT_FATAL);
  }
  EXPECT_EQ(box.text, "No env message file located");
  // Masked, because only the presence of the error icon matters here and other flags may be set.
  EXPECT_EQ(box.flags & MSGBOX_ICONERROR, MSGBOX_ICONERROR);
  g_set_started(1);
  try {
    fatal("Unable to locate file %s", "wvyr.msg");
    FAIL();
  } catch (const GbStop& stop) {
    EXPECT_EQ(stop.status, GB_EXIT_FATAL);
  }
  EXPECT_EQ(box.text, "Unable to locate file wvyr.msg");
  // The fatal exit also takes back the started flag, so a later g_quit does not stop a second
  // time.
  EXPECT_EQ(g_started(), 0);
  std::string long_name(400, 'n');
  EXPECT_THROW(fatal("%s", long_name.c_str()), GbStop);
  // The fatal text has a larger buffer than the internal error: 255 characters of the 400 remain.
  EXPECT_EQ(box.text.size(), 255u);
}

TEST_F(Errors, QuitStopsOnlyOnceStarted) {
  // Before the start this simply returns; a throw here would fail the test. The last call below
  // returns as well, because the stop in between cleared the flag.
  g_quit();
  g_set_started(1);
  try {
    g_quit();
    FAIL();
  } catch (const GbStop& stop) {
    EXPECT_EQ(stop.status, GB_EXIT_OK);
  }
  EXPECT_EQ(g_started(), 0);
  g_quit();
}

EXCEPTION_RECORD access_violation(uintptr_t at, DWORD params, uintptr_t write, uintptr_t data) {
  EXCEPTION_RECORD r{};
  r.ExceptionCode = EXCEPTION_ACCESS_VIOLATION;
  r.ExceptionAddress = reinterpret_cast<void*>(at);
  // Says how many of the information fields count. With 1 the data address is to be ignored even
  // though it is filled in below.
  r.NumberParameters = params;
  r.ExceptionInformation[0] = write;
  r.ExceptionInformation[1] = data;
  return r;
}

TEST_F(Errors, AccessViolationTexts) {
  static const char entry[1] = {0};
  excerror_entry = entry;
  uintptr_t base = reinterpret_cast<uintptr_t>(entry);
  // The number in brackets is the distance in hexadecimal from excerror_entry to the faulting
  // instruction, so base + 0x1A2B shows as 1A2B. The part about reading or writing is dropped when
  // fewer than two parameters are given or when the data address has all bits set.
  struct Case {
    EXCEPTION_RECORD rec;
    const char* text;
  } cases[] = {
      {access_violation(base + 0x1A2B, 2, 1, 0x40), "access violation (1A2B), writing 40"},
      {access_violation(base + 0x10, 2, 0, 0xDEADBEEF), "access violation (10), reading DEADBEEF"},
      {access_violation(base + 0x10, 1, 0, 0x40), "access violation (10)"},
      {access_violation(base + 0x10, 2, 0, ~(uintptr_t)0), "access violation (10)"},
  };
  for (Case& c : cases) {
    char out[80];
    ASSERT_EQ(excerror_format(&c.rec, out, sizeof out), 1);
    EXPECT_STREQ(out, c.text);
    // Emptied in each turn, so that the text compared below can only come from this call.
    box = Box{};
    try {
      excerror(&c.rec);
      FAIL();
    } catch (const GbStop& stop) {
      EXPECT_NE(stop.status, 0);
    }
    EXPECT_EQ(box.text, c.text);
  }
  EXCEPTION_RECORD other{};
  other.ExceptionCode = STATUS_NO_MEMORY;
  box = Box{};
  // Other exception codes are not reported: the call returns 1 and shows no box. A null record
  // gets the same return value.
  EXPECT_EQ(excerror(&other), 1);
  EXPECT_EQ(box.count, 0);
  EXPECT_EQ(excerror(nullptr), 1);
  // The entry address is global as well and is not reset by the fixture, so the test clears it
  // itself.
  excerror_entry = nullptr;
}

}  // namespace
