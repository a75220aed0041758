// Key names both ways, with the toolkit's own messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "gprim/window/keynames.h"
#include "gprim/core/messages.h"
#include "gprim/startup/stop.h"

namespace {

// Checks the conversion of key codes to names and back against the texts in data/env.msg. The
// fixture loads these into the global toolkit_msgs before each test and frees them afterwards,
// since the tests name no message table of their own when they ask for a key. The last test swaps
// in an altered copy under the same global, so teardown then frees that copy.
class KeyNames : public ::testing::Test {
 protected:
  void SetUp() override {
    toolkit_msgs = m_load_file(VYR_SOURCE_DIR "/data/env.msg");
    ASSERT_NE(toolkit_msgs, nullptr);
  }
  void TearDown() override {
    m_free(toolkit_msgs);
    toolkit_msgs = nullptr;
  }
};

// A code is a key plus modifier bits: the table adds 0x200 for Shift, 0x400 for Alt and 0x800 for
// Ctrl, so 0x970 is 0x800 + 0x170, Ctrl+F1. Names list modifiers in the order Shift, Ctrl, Alt. A
// code with no name gives an empty string, not null.
TEST_F(KeyNames, NamesOfCodes) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {
      {'a', "a"},
      {'Z', "Z"},
      {0x20, "Space"},
      {0x0D, "Enter"},
      {0x1B, "Esc"},
      {0x08, "Backspace"},
      {0x09, "Tab"},
      {0x12E, "Delete"},
      {0x124, "Home"},
      {0x123, "End"},
      {0x12D, "Insert"},
      {0x126, "Up"},
      {0x128, "Down"},
      {0x125, "Left"},
      {0x127, "Right"},
      {0x121, "Page Up"},
      {0x122, "Page Down"},
      {0x12C, "Print Screen"},
      {0x170, "F1"},
      {0x17B, "F12"},
      {0x970, "Ctrl+F1"},
      {0x843, "Ctrl+C"},
      {0x370, "Shift+F1"},
      {0x409, "Alt+Tab"},
      {0xE00 | 0x12E, "Shift+Ctrl+Alt+Delete"},
      {0x1FF, ""},
  };
  for (const Case& c : cases)
    EXPECT_STREQ(ip_key_name((KeyCode)c.code), c.name) << std::hex << c.code;
}

// The two functions differ for a letter under Ctrl or Alt, which the norm form turns into upper
// case: "Ctrl+c" is 0x800 + 0x63 = 0x863, normalised to 0x843. Shift alone or no modifier leaves
// the letter as typed. Unknown and empty names give 0.
TEST_F(KeyNames, CodesOfNames) {
  struct Case {
    const char* name;
    int code;
    int norm;
  } cases[] = {
      {"Ctrl+F1", 0x970, 0x970},
      {"ctrl f1", 0x970, 0x970},
      {"Shift+Tab", 0x209, 0x209},
      {"F12", 0x17B, 0x17B},
      {"f13", 0, 0},
      {"Page Down", 0x122, 0x122},
      {"PAGE UP", 0x121, 0x121},
      {"Ctrl+c", 0x863, 0x843},
      {"Alt+x", 0x478, 0x458},
      {"Shift+x", 0x278, 0x278},
      {"x", 'x', 'x'},
      {"Nonsense", 0, 0},
      {"", 0, 0},
      {"Ctrl+Alt+Shift+Home", 0xF24, 0xF24},
  };
  for (const Case& c : cases) {
    EXPECT_EQ((uint16_t)ip_key_code(c.name), c.code) << c.name;
    EXPECT_EQ((uint16_t)ip_key_code_norm(c.name), c.norm) << c.name;
  }
  // Every name reads back as its code.
  for (int code : {0x970, 0x12E, 0x20, 0x17B, 0x843, 0x370, 0x122}) {
    std::string name = ip_key_name((KeyCode)code);
    EXPECT_EQ((uint16_t)ip_key_code(name.c_str()), code) << name;
  }
  // A name far longer than a key name is unknown, not read past.
  std::string long_name = "Ctrl+" + std::string(500, 'A');
  EXPECT_EQ(ip_key_code(long_name.c_str()), 0);
}

TEST_F(KeyNames, ANameFromLongMessageTextsIsCutToItsBuffer) {
  // A message file whose modifier names are far too long.
  m_free(toolkit_msgs);
  std::string msgs;
  FILE* src = std::fopen(VYR_SOURCE_DIR "/data/env.msg", "r");
  ASSERT_NE(src, nullptr);
  for (int c; (c = std::fgetc(src)) != EOF;) msgs += (char)c;
  std::fclose(src);
  for (const char* mod : {"\"Shift+\"", "\"Ctrl+\"", "\"Alt+\""}) {
    // Searching with the quotes included matches a whole message text, not a part of a longer one.
    size_t at = msgs.find(mod);
    ASSERT_NE(at, std::string::npos);
    msgs.replace(at, std::strlen(mod), "\"" + std::string(12, 'M') + "+\"");
  }
  // The stream reads straight from the string's buffer, so it is opened after the last replacement
  // and closed while msgs still lives.
  FILE* f = fmemopen(msgs.data(), msgs.size(), "r");
  toolkit_msgs = load_messages(f);
  std::fclose(f);
  ASSERT_NE(toolkit_msgs, nullptr);
  // Three 13-character modifier names and "F1" are cut to the 31 that fit.
  std::string name = ip_key_name((KeyCode)0xE00 | 0x170);
  EXPECT_EQ(name, std::string(12, 'M') + "+" + std::string(12, 'M') + "+MMMMM");
}

}  // namespace
