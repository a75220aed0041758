/*
 * Checks the Windows profile calls by writing ini files as raw bytes, calling the API, and
 * comparing either the values it returns or the file's exact bytes. The fixture redirects bare
 * file names to a temporary directory, so the user's own settings are neither read nor changed.
 * Reading is tested on one shared sample, while tests that write start from a short text of their
 * own or from no file at all. Byte comparison is what shows that comments, blank lines and line
 * endings outlive a write.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "platform/kernel_misc.h"
#include "tests/platform/temp_dir.h"

namespace {

namespace {
class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = make_temp_dir("/tmp/vyr-ini-");
    ASSERT_FALSE(dir.empty());
    platform_set_profile_dir(dir.c_str());
    ini = dir + "/test.ini";
  }
  void TearDown() override {
    platform_set_profile_dir(nullptr);
    remove_temp_dir(dir);
  }
  void write(const std::string& path, const std::string& text) { write_file_bytes(path, text); }
  std::string read(const std::string& path) { return read_file_text(path); }
  // The odd default tells a missing key from one with an empty value. Without a file name the
  // test's own ini file is read.
  std::string get(const char* section, const char* key, const char* def = "<def>",
                  const char* file = nullptr) {
    char buf[256];
    GetPrivateProfileStringA(section, key, def, buf, sizeof buf, file ? file : ini.c_str());
    return buf;
  }
  // A null key lists the keys of a section, and a null section lists the sections. The names lie
  // one after another, each with its NUL, and an empty name ends the list, which is where the loop
  // stops.
  std::vector<std::string> list(const char* section, DWORD size = 256, DWORD* result = nullptr) {
    std::vector<char> buf(size);
    DWORD n = GetPrivateProfileStringA(section, nullptr, "", buf.data(), size, ini.c_str());
    if (result) *result = n;
    std::vector<std::string> names;
    for (const char* p = buf.data(); *p; p += strlen(p) + 1) names.push_back(p);
    return names;
  }
  std::string dir, ini;
};
}  // namespace

// Gathers the awkward cases: blanks after a value or inside quotes, a number with text behind it,
// an empty value, a line without an equals sign, and a section name repeated in another case.
const char sample[] =
    "; comment line\r\n"
    "[Window]\r\n"
    "Position = 1,2,3,4 \r\n"
    "Maximized=0\r\n"
    "\r\n"
    "[Options]\r\n"
    "Tmp=/var/tmp\r\n"
    "Quoted=\"  padded  \"\r\n"
    "Number= -42xyz\r\n"
    "Empty=\r\n"
    "novalue line\r\n"
    "[window]\r\n"
    "Position=9,9,9,9\r\n";

TEST_F(Profile, ReadsValuesWithoutRegardToCase) {
  write(ini, sample);
  struct Case {
    const char* section;
    const char* key;
    const char* want;
  } cases[] = {
      {"Window", "Position", "1,2,3,4"},  // the first of two sections of one name wins
      {"WINDOW", "maximized", "0"},        {"options", "TMP", "/var/tmp"},
      {"Options", "Quoted", "  padded  "}, {"Options", "Empty", ""},
      {"Options", "Missing", "<def>"},     {"Nosection", "Tmp", "<def>"},
  };
  for (const Case& c : cases) EXPECT_EQ(get(c.section, c.key), c.want) << c.section << "." << c.key;
  EXPECT_EQ(get("Options", "Missing", nullptr), "");
  // Parsing stops at the first character that is not a digit, so "-42xyz" is -42, returned as
  // unsigned.
  EXPECT_EQ(GetPrivateProfileIntA("Options", "Number", 7, ini.c_str()), (UINT)-42);
  EXPECT_EQ(GetPrivateProfileIntA("Window", "Maximized", 1, ini.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileIntA("Window", "Missing", 5, ini.c_str()), 5u);
  // A key that exists but has no leading number gives 0; the default is for missing keys.
  EXPECT_EQ(GetPrivateProfileIntA("Options", "Tmp", 5, ini.c_str()), 0u);
}

TEST_F(Profile, EnumeratesSectionsAndKeys) {
  write(ini, sample);
  // The repeated section is listed once, under its first spelling. The line without an equals sign
  // is likewise left out of the keys below.
  EXPECT_EQ(list(nullptr), (std::vector<std::string>{"Window", "Options"}));
  EXPECT_EQ(list("Options"), (std::vector<std::string>{"Tmp", "Quoted", "Number", "Empty"}));
  EXPECT_EQ(list("Missing"), std::vector<std::string>{});
  DWORD n = 0;
  // The 8 bytes hold "Tmp" and its NUL, then "Qu" and the two NULs that end the list: 4 + 2 + 2.
  // The result leaves out the last two, so it is 6.
  std::vector<std::string> cut = list("Options", 8, &n);
  EXPECT_EQ(n, 6u);  // size - 2 when the list does not fit
  EXPECT_EQ(cut, (std::vector<std::string>{"Tmp", "Qu"}));
  // A name that fills the buffer but for the final NUL leaves no room for
  // any part of the next one.
  cut = list("Options", 5, &n);
  EXPECT_EQ(n, 3u);
  EXPECT_EQ(cut, (std::vector<std::string>{"Tmp"}));
}

TEST_F(Profile, CutsLongValues) {
  write(ini, "[S]\nK=abcdefghij\n");
  char buf[5];
  // Four characters and the NUL fill the buffer, and the result counts the characters stored, not
  // the ten of the full value.
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", buf, sizeof buf, ini.c_str()), 4u);
  EXPECT_STREQ(buf, "abcd");
}

TEST_F(Profile, WritesKeepOtherLines) {
  write(ini, "; keep me\n[A]\nx=1\ny=2\n\n[B]\nz=3\n");
  EXPECT_TRUE(WritePrivateProfileStringA("a", "X", "10", ini.c_str()));  // replaces x
  EXPECT_TRUE(WritePrivateProfileStringA("A", "w", "new", ini.c_str()));  // added after y
  EXPECT_TRUE(WritePrivateProfileStringA("B", "z", nullptr, ini.c_str()));  // removes z
  EXPECT_TRUE(WritePrivateProfileStringA("C", "k", "v", ini.c_str()));  // new section
  // The replaced key takes the spelling of the call, and the new one goes before the blank line
  // that closes its section. Section B keeps its header although it has no keys left.
  EXPECT_EQ(read(ini), "; keep me\n[A]\nX=10\ny=2\nw=new\n\n[B]\n\n[C]\nk=v\n");
  // A null key removes the whole section, including the blank line after it.
  EXPECT_TRUE(WritePrivateProfileStringA("A", nullptr, nullptr, ini.c_str()));  // removes A
  EXPECT_EQ(read(ini), "; keep me\n[B]\n\n[C]\nk=v\n");
  EXPECT_EQ(get("C", "k"), "v");
}

TEST_F(Profile, RefusesLineBreaksSoThatNoWriteMakesAnotherKeyOrSection) {
  write(ini, "[A]\nx=1\n");
  // Line breaks are refused in section, key and value alike. An equals sign in the key is refused
  // too, as "k=v=w" would read back as key "k" with the value "v=w".
  struct Case {
    const char *section, *key, *value;
  } cases[] = {
      {"A", "x", "2\n[Admin]\nsecret=1"},
      {"A", "x", "2\rinjected=1"},
      {"A", "x", "2\r\ny=3"},
      {"A", "new\nkey", "v"},
      {"A\n[B]", "k", "v"},
      {"A", "k=v", "w"},
  };
  for (const Case& c : cases) {
    // Clearing the error first means that the code checked below comes from this case and not from
    // the one before.
    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, ini.c_str()))
        << c.key << "=" << c.value;
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  }
  EXPECT_EQ(read(ini), "[A]\nx=1\n") << "the file is untouched";
  EXPECT_EQ(get("Admin", "secret"), "<def>");
}

TEST_F(Profile, KeepsLineEndingsOfTheFile) {
  write(ini, "[A]\r\nx=1\r\n");
  EXPECT_TRUE(WritePrivateProfileStringA("A", "y", "2", ini.c_str()));
  // The added line ends in a carriage return and line feed like the rest of the file. A file made
  // from nothing, as in the next test, uses a plain line feed.
  EXPECT_EQ(read(ini), "[A]\r\nx=1\r\ny=2\r\n");
}

TEST_F(Profile, BareNamesLiveInTheProfileDirectoryAndAreFoundWithoutRegardToCase) {
  EXPECT_TRUE(WritePrivateProfileStringA("Debug", "DLLError", "1", "wvyr.ini"));
  EXPECT_EQ(read(dir + "/wvyr.ini"), "[Debug]\nDLLError=1\n");
  EXPECT_EQ(GetPrivateProfileIntA("Debug", "DLLError", 0, "WVYR.INI"), 1u);
  // The calls without a file name share one default profile, which is also kept in the redirected
  // directory.
  EXPECT_TRUE(WriteProfileStringA("Intl", "sDecimal", ","));
  char buf[8];
  GetProfileStringA("intl", "sdecimal", ".", buf, sizeof buf);
  EXPECT_STREQ(buf, ",");
  EXPECT_EQ(GetProfileIntA("intl", "missing", 3), 3u);
  // A missing file reads as empty.
  EXPECT_EQ(get("S", "K", "dflt", "nothere.ini"), "dflt");
}

TEST_F(Profile, NewDirectoriesAreMadeAndFailuresReported) {
  std::string nested = dir + "/a/b/c.ini";
  // Neither "a" nor "a/b" exists yet, so the write has to create both before the file.
  EXPECT_TRUE(WritePrivateProfileStringA("S", "K", "V", nested.c_str()));
  EXPECT_EQ(read(nested), "[S]\nK=V\n");
  // A directory where the file should be cannot be written.
  mkdir((dir + "/isdir.ini").c_str(), 0755);
  EXPECT_FALSE(WritePrivateProfileStringA("S", "K", "V", (dir + "/isdir.ini").c_str()));
}

}  // namespace
