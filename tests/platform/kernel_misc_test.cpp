/*
 * Checks the Windows system calls that are not about files: ticks, local time, environment,
 * version, error mode, MulDiv, program start and dynamic libraries. Tests that change state of the
 * whole process, such as the tick source, a variable or the error mode, put it back before they
 * end. The library tests load a small fixture from the build directory, look up a function in it
 * and call it while the library is still loaded.
 */
#include "platform/clock.h"
#include "platform/kernel_misc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

DWORD fixed_ticks() { return 123456; }

TEST(TickCount, ReadsTheSourceTheHarnessSets) {
  // The setter returns the source it replaces, and null selects the system clock. The old source
  // is kept so that the last line can restore it.
  TickSource old = platform_set_tick_source(fixed_ticks);
  EXPECT_EQ(GetTickCount(), 123456u);
  EXPECT_EQ(platform_set_tick_source(nullptr), fixed_ticks);
  EXPECT_NE(GetTickCount(), 123456u);  // back on the system clock
  platform_set_tick_source(old == platform_system_ticks ? nullptr : old);
}

TEST(LocalTime, FieldsAreInRange) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  EXPECT_GE(t.wYear, 2000);
  EXPECT_TRUE(t.wMonth >= 1 && t.wMonth <= 12);
  EXPECT_TRUE(t.wDay >= 1 && t.wDay <= 31);
  EXPECT_LT(t.wHour, 24);
  EXPECT_LT(t.wMinute, 60);
  EXPECT_LT(t.wDayOfWeek, 7);
  EXPECT_LT(t.wMilliseconds, 1000);
}

TEST(Environment, LengthsFollowTheKernelRules) {
  setenv("VYR_TEST_VAR", "hello", 1);
  char buf[16];
  EXPECT_EQ(GetEnvironmentVariableA("VYR_TEST_VAR", buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "hello");
  char small[3];
  // Three bytes cannot hold "hello", so the result is 6 with the NUL. The successful call above
  // returned 5 without it.
  EXPECT_EQ(GetEnvironmentVariableA("VYR_TEST_VAR", small, sizeof small), 6u);  // size needed
  unsetenv("VYR_TEST_VAR");
  EXPECT_EQ(GetEnvironmentVariableA("VYR_TEST_VAR", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ENVVAR_NOT_FOUND);
}

TEST(Version, IsAnNtFamilySystemOfVersionFour) {
  DWORD v = GetVersion();
  // A clear top bit marks the NT family, and the low byte is the major version.
  EXPECT_EQ(v & 0x80000000u, 0u);
  EXPECT_EQ(v & 0xFF, 4u);
}

TEST(ErrorMode, ReturnsThePreviousMode) {
  UINT old = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  // This call both checks the mode set above and restores the old one.
  EXPECT_EQ(SetErrorMode(old), (UINT)SEM_NOOPENFILEERRORBOX);
}

TEST(MulDiv, RoundsAndRefusesZero) {
  // Halves round away from zero: 7/2 is 3.5 and gives 4, and -3.5 gives -4. The product 100000 *
  // 100000 does not fit in 32 bits, so it must be formed in a wider type. A zero divisor or a
  // result out of range gives -1.
  struct Case {
    INT a, b, c, want;
  } cases[] = {
      {10, 4, 8, 5},  {7, 1, 2, 4},           {-7, 1, 2, -4},
      {7, -1, 2, -4}, {5, 1, 3, 2},           {100000, 100000, 100000, 100000},
      {1, 1, 0, -1},  {0x7FFFFFFF, 4, 1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Programs, StartingOneIsRefused) {
  // WinExec reports success with values above 31, so anything below 32 is a failure.
  EXPECT_LT(WinExec("clipbrd.exe", 5), 32u);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_SUPPORTED);
}

TEST(ModuleFileName, NamesThisProgram) {
  char buf[4096];
  DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(buf[0], '/');
  EXPECT_EQ(strlen(buf), n);
}

const std::string lib_dir = std::string(VYR_BINARY_DIR) + "/tests/fixtures";

TEST(DynamicLibraries, LoadLookUpAndFree) {
  HMODULE h = LoadLibraryA((lib_dir + "/dynlib.so").c_str());
  ASSERT_NE(h, nullptr) << platform_library_error();
  FARPROC f = GetProcAddress(h, "dynlib_answer");
  ASSERT_NE(f, nullptr);
  // The generic pointer must be cast to the function's real signature before the call, and the
  // call must come before FreeLibrary, which may unmap the code.
  EXPECT_EQ(reinterpret_cast<int (*)()>(reinterpret_cast<void*>(f))(), 42);
  EXPECT_EQ(GetProcAddress(h, "no_such_symbol"), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(h));
}

TEST(DynamicLibraries, DllNameFindsTheSharedObjectWithoutRegardToCase) {
  // Neither the case nor the extension matches the file on disk, dynlib.so.
  HMODULE h = LoadLibraryA((lib_dir + "/DYNLIB.DLL").c_str());
  ASSERT_NE(h, nullptr) << platform_library_error();
  EXPECT_NE(GetProcAddress(h, "dynlib_answer"), nullptr);
  FreeLibrary(h);
}

TEST(DynamicLibraries, FailuresGiveNull) {
  EXPECT_EQ(LoadLibraryA((lib_dir + "/missing.dll").c_str()), nullptr);
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryA(""), nullptr);
  // A file that is not a library.
  EXPECT_EQ(LoadLibraryA((std::string(VYR_SOURCE_DIR) + "/tests/fixtures/dynlib.cpp").c_str()),
            nullptr);
  // A file that exists but cannot be loaded has its own code, distinct from the one for a missing
  // module.
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_EXE_FORMAT);
  EXPECT_STRNE(platform_library_error(), "");
  EXPECT_FALSE(FreeLibrary(nullptr));
}

}  // namespace
