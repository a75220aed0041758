// Byte strings, in-place editing, DBCS strings and clamping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gprim/core/error.h"
#include "gprim/core/memory.h"
#include "gprim/misc/clamp.h"
#include "gprim/misc/dbcs.h"
#include "gprim/misc/str_edit.h"
#include "gprim/misc/strings.h"
#include "gprim/core/msgbox_hook.h"
#include "gprim/startup/stop.h"

// Included after our header on purpose: the C library's declarations must
// not disturb the toolkit's strdup and strndup.
#include <cstring>

#include "tests/gprim/heap_env.h"
#include "tests/gprim/internal_error_check.h"

namespace {

// --- single-byte strings -------------------------------------------------

TEST(StringLower, LowersAsciiOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"ABC xyz", "abc xyz"},
      {"C:\\DIR\\FILE.CA4", "c:\\dir\\file.ca4"},
      {"\xC4\xD6@[`{", "\xC4\xD6@[`{"},  // Windows-1252 letters and neighbours of A-Z stay
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(string_lower(s.data()), s.data());
    EXPECT_EQ(s, c.out);
  }
  expect_internal_error([] { string_lower(nullptr); }, "string");
}

TEST(StrTrim, RemovesSpacesOnly) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},           {"   ", ""},          {"abc", "abc"},
      {"  a b  ", "a b"}, {"\tab\t", "\tab\t"},  // only the space character is a blank
      {" x", "x"},        {"x ", "x"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(strtrim(s.data()), s.data());
    EXPECT_STREQ(s.c_str(), c.out) << '"' << c.in << '"';
  }
  expect_internal_error([] { strtrim(nullptr); }, "string");
}

TEST(StrDup, CopiesIntoTheToolkitHeap) {
  char* copy = strdup("circuit");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "circuit");
  // A block of the tagged heap: the allocator knows its size.
  EXPECT_GE(mem_block_size(copy), 8u);
  mem_free(copy);

  char* empty = strdup("");
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  mem_free(empty);
  expect_internal_error([] { strdup(nullptr); }, "string");
}

TEST(StrDup, NullWhenMemoryRunsOut) {
  std::string big(MEM_MAX_BLOCK, 'x');  // one byte more than a block can hold
  EXPECT_EQ(strdup(big.c_str()), nullptr);
}

TEST(StrDup, NullWhenTheHeapIsFull) {
  mem_free(mem_alloc(4, "start"));  // the heap starts with its first arena
  mem_test_arena_limit(mem_arena_count());
  std::vector<void*> hogs;
  for (void* p; (p = mem_alloc(8, "hog")) != nullptr;) hogs.push_back(p);
  EXPECT_EQ(strdup("a longer text than any hole left"), nullptr);
  EXPECT_EQ(strndup("a longer text than any hole left", 30), nullptr);
  for (void* p : hogs) mem_free(p);
  mem_test_arena_limit(-1);
  EXPECT_EQ(error_last(), MEM_ERR_NO_MEMORY);
  error_reset();
  char* copy = strdup("fits again");
  ASSERT_NE(copy, nullptr);
  mem_free(copy);
}

TEST(StrNDup, TakesAtMostNBytes) {
  struct Case {
    const char* in;
    int n;
    const char* out;
  } cases[] = {
      {"abc", 2, "ab"}, {"abc", 5, "abc"}, {"abc", 3, "abc"}, {"abc", 0, ""}, {"", 4, ""},
  };
  for (const Case& c : cases) {
    char* copy = strndup(c.in, c.n);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, c.out);
    EXPECT_GE(mem_block_size(copy), unsigned(c.n + 1));
    mem_free(copy);
  }
}

TEST(StrNDup, SourceNeedNotBeTerminated) {
  std::vector<char> raw = {'w', 'i', 'r', 'e'};  // no terminator
  char* copy = strndup(raw.data(), int(raw.size()));
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "wire");
  mem_free(copy);
}

TEST(StrNDup, FailuresAndMisuse) {
  EXPECT_EQ(strndup("abc", int(MEM_MAX_BLOCK)), nullptr);  // n + 1 bytes cannot be had
  expect_internal_error([] { strndup(nullptr, 3); }, "string");
  expect_internal_error([] { strndup("abc", -1); }, "string");
}

// --- in-place editing ----------------------------------------------------

TEST(EditDelete, RemovesBytes) {
  struct Case {
    const char* in;
    int pos, len;
    const char* out;
  } cases[] = {
      {"abcdef", 1, 2, "adef"},   {"abcdef", 0, 6, ""}, {"abcdef", 4, 2, "abcd"},
      {"abcdef", 3, 0, "abcdef"}, {"abc", 3, 0, "abc"}, {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(edit_delete(s.data(), c.pos, c.len), s.data());
    EXPECT_STREQ(s.c_str(), c.out);
  }
}

TEST(EditDelete, TooFewBytesIsAnAssertion) {
  expect_internal_error(
      [] {
        char s[] = "abc";
        edit_delete(s, 1, 3);
      },
      "str_edit");
  // A position past the end is refused before anything is read there.
  expect_internal_error(
      [] {
        char s[] = "abc";
        edit_delete(s, 5, 0);
      },
      "str_edit");
  expect_internal_error(
      [] {
        char s[] = "abc";
        edit_delete(s, -1, 1);
      },
      "str_edit");
}

TEST(EditInsert, MovesTheRestUp) {
  struct Case {
    const char* in;
    const char* text;
    int pos;
    const char* out;
  } cases[] = {
      {"ad", "bc", 1, "abcd"}, {"cd", "ab", 0, "abcd"}, {"ab", "cd", 2, "abcd"},
      {"ab", "", 1, "ab"},     {"", "xyz", 0, "xyz"},
  };
  for (const Case& c : cases) {
    char buf[32] = {};
    strcpy(buf, c.in);
    EXPECT_EQ(edit_insert(buf, c.text, c.pos), buf);
    EXPECT_STREQ(buf, c.out);
  }
  expect_internal_error(
      [] {
        char s[8] = "ab";
        edit_insert(s, "x", 3);
      },
      "str_edit");
}

TEST(EditReplace, SameOrOtherLength) {
  struct Case {
    const char* in;
    const char* text;
    int pos, len;
    const char* out;
  } cases[] = {
      {"hello", "XY", 1, 3, "hXYo"},  // five letters, pos 1, len 3, two-letter text
      {"hello", "ABC", 1, 3, "hABCo"},  // same length: copied over in place
      {"hello", "WXYZ", 4, 1, "hellWXYZ"}, {"hello", "", 0, 5, ""}, {"hello", "J", 0, 0, "Jhello"},
  };
  for (const Case& c : cases) {
    char buf[32] = {};
    strcpy(buf, c.in);
    EXPECT_EQ(edit_replace(buf, c.text, c.pos, c.len), buf);
    EXPECT_STREQ(buf, c.out);
  }
}

TEST(EditReplace, SameLengthPastTheEndIsRefused) {
  // Copying two bytes over the last one would overwrite the terminator.
  expect_internal_error(
      [] {
        char s[8] = "abc";
        edit_replace(s, "XY", 2, 2);
      },
      "str_edit");
}

// --- double-byte strings -------------------------------------------------

TEST(DbcsNext, StepsOverPairs) {
  const char s[] =
      "a\x82\xA0"
      "b";
  EXPECT_EQ(dbcs_next(s), s + 1);
  EXPECT_EQ(dbcs_next(s + 1), s + 3);
  EXPECT_EQ(dbcs_next(s + 3), s + 4);
  // A lead byte cut off by the terminator is one byte long.
  const char cut[] = "a\x82";
  EXPECT_EQ(dbcs_next(cut + 1), cut + 2);
}

TEST(DbcsPrev, LastCharacterBeforeEnd) {
  const char s[] =
      "a\x82\xA0"
      "b\x83\x40";
  struct Case {
    int end;
    int want;
  } cases[] = {
      {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 4}, {6, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(dbcs_prev(s, s + c.end) - s, c.want) << "end " << c.end;
  EXPECT_EQ(dbcs_prev(s + 3, s + 1), s + 3);  // start beyond end
  // An end beyond the terminator stops at the terminator.
  const char cut[] = "a\x82";
  EXPECT_EQ(dbcs_prev(cut, cut + 3), cut + 2);
}

TEST(DbcsStrchr, TrailBytesNeverMatch) {
  // 0x5C is the backslash; here it is also the trail byte of a pair.
  const char path[] = "dir\x81\\name\\file";
  EXPECT_EQ(dbcs_strchr(path, '\\'), path + 9);
  EXPECT_EQ(dbcs_strrchr(path, '\\'), path + 9);
  const char two[] = "a\\b\\c";
  EXPECT_EQ(dbcs_strchr(two, '\\'), two + 1);
  EXPECT_EQ(dbcs_strrchr(two, '\\'), two + 3);
  EXPECT_EQ(dbcs_strchr("\x81\\", '\\'), nullptr);
  EXPECT_EQ(dbcs_strrchr("\x81\\", '\\'), nullptr);
  EXPECT_EQ(dbcs_strchr("abc", 'x'), nullptr);
  EXPECT_EQ(dbcs_strchr("abc", 0x81), nullptr);  // lead bytes are no single-byte characters
  const char t[] = "ab";
  EXPECT_EQ(dbcs_strchr(t, 0), t + 2);
  EXPECT_EQ(dbcs_strrchr(t, 0), t + 2);
  expect_internal_error([] { dbcs_strchr(static_cast<const char*>(nullptr), 'a'); }, "string");
}

TEST(DbcsLower, LeavesPairsAlone) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"ABC", "abc"},
      {"A\x82\x41Z", "a\x82\x41z"},  // the trail byte 'A' stays
      {"\x82\x41\x82\x42", "\x82\x41\x82\x42"},
      {"X\x82", "x\x82"},  // cut pair at the end
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(dbcs_lower(s.data()), s.data());
    EXPECT_EQ(s, c.out);
  }
  expect_internal_error([] { dbcs_lower(nullptr); }, "string");
}

TEST(DbcsTrim, TwoByteCharacterIsNeverBlank) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"  \x81\x20 ", "\x81\x20"},  // trail byte with the value of a blank
      {"  ab  ", "ab"},
      {"   ", ""},
      {"", ""},
      {" \x81", "\x81"},
      {"\x81\x20\x81\x20", "\x81\x20\x81\x20"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(dbcs_trim(s.data()), s.data());
    EXPECT_STREQ(s.c_str(), c.out);
  }
}

TEST(DbcsSpan, LeadingAndTrailingRuns) {
  struct Case {
    const char* s;
    const char* set;
    int lead, trail;
  } cases[] = {
      {"  ab  ", " ", 2, 2},     {"", " ", 0, 0},          {"abc", "", 0, 0},
      {"\\\\srv\\", "\\", 2, 1}, {"\x81\\\\", "\\", 0, 1},  // the first backslash is a trail byte
      {"\\\x81\\", "\\", 1, 0},  // ends in a pair whose trail is in the set
      {"aaa", "a", 3, 3},        {"a\x81", "a", 1, 0},  // cut pair at the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dbcs_span(c.s, c.set), c.lead) << c.s;
    EXPECT_EQ(dbcs_span_end(c.s, c.set), c.trail) << c.s;
  }
}

TEST(DbcsFunctions, NoReadPastMalformedEnds) {
  // Every function on a heap copy ending in a lone lead byte: the
  // sanitizer build catches a step beyond the terminator.
  std::vector<std::string> inputs = {"\x81", "ab\x81", "\x81\x81\x81", std::string(300, '\x90')};
  for (const std::string& in : inputs) {
    std::vector<char> buf(in.begin(), in.end());
    buf.push_back('\0');
    char* s = buf.data();
    for (const char* p = s; *p; p = dbcs_next(p)) {}
    dbcs_prev(s, s + buf.size() - 1);
    dbcs_strchr(s, 'a');
    dbcs_strrchr(s, 'a');
    dbcs_span(s, "\x81 ");
    dbcs_span_end(s, "\x81 ");
    dbcs_lower(s);
    dbcs_trim(s);
  }
}

// --- clamping ------------------------------------------------------------

TEST(ClampInt, MinWinsOverMax) {
  struct Case {
    int v, min, max, out;
  } cases[] = {
      {5, 0, 10, 5}, {-3, 0, 10, 0}, {12, 0, 10, 10},
      {0, 0, 0, 0},  {3, 5, 1, 5},  // empty range: below min gives min
      {7, 5, 1, 1},  // else above max gives max
  };
  for (const Case& c : cases) {
    int v = c.v;
    clamp_int(&v, c.min, c.max);
    EXPECT_EQ(v, c.out);
  }
  expect_internal_error([] { clamp_int(nullptr, 0, 1); }, "misc");
}

}  // namespace
