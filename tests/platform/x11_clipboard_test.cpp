// The clipboard shared with other X programs, under a private Xvfb with
// xclip as the other program: text goes both ways in UTF-8 with the
// Windows-1252 characters intact and line ends converted, large texts go
// incrementally, and private formats never leave the process.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include "platform/display.h"
#include "platform/global_memory.h"
#include "platform/harness/harness.h"
#include "platform/harness/harness_clipboard.h"
#include "platform/harness/xvfb.h"
#include "platform/user_clipboard.h"
#include "tests/platform/child_process.h"

namespace {

void put_text(const std::string& text) {
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
  std::memcpy(GlobalLock(mem), text.data(), text.size());
  GlobalUnlock(mem);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(CF_TEXT, mem);
  CloseClipboard();
}

std::string get_text() {
  std::string out = "<none>";
  if (!OpenClipboard(nullptr)) return "<not open>";
  if (HGLOBAL mem = GetClipboardData(CF_TEXT)) {
    const char* p = static_cast<const char*>(GlobalLock(mem));
    out.assign(p, strnlen(p, GlobalSize(mem)));
    GlobalUnlock(mem);
  }
  CloseClipboard();
  return out;
}

// What `xclip -o` of a target gets while the program answers.
std::string xclip_out(const char* target = "UTF8_STRING") {
  ChildResult r = run_child({"xclip", "-selection", "clipboard", "-o", "-t", target}, {},
                            [] { display_poll(0); });
  return r.status == 0 ? r.out : "<xclip failed>";
}

// xclip takes the clipboard with this UTF-8 text and stays to answer. Its
// background half takes the selection a moment after the command returns
// (longer on a loaded machine): wait until it answers with the text, and
// let the program see that it lost the clipboard.
void xclip_in(const std::string& utf8) {
  ChildResult r = run_child({"xclip", "-selection", "clipboard", "-i"}, utf8, {}, false);
  ASSERT_EQ(r.status, 0);
  for (int i = 0; i < 100 && xclip_out() != utf8; ++i) {
    display_poll(0);
    usleep(50 * 1000);
  }
  for (int i = 0; i < 5; ++i) display_poll(10);
}

class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
#if !defined(VYR_HAVE_X11)
    GTEST_SKIP() << "the X11 backend is not part of this build";
#endif
    if (!program_available("xclip")) GTEST_SKIP() << "xclip is not installed";
    static XvfbServer server;
    if (!server.running() && !server.start(640, 480, 24))
      GTEST_SKIP() << "no Xvfb: " << server.error();
    setenv("DISPLAY", server.display_name().c_str(), 1);
    harness_clipboard_reset();
    display_force_kind(DISPLAY_KIND_X11);
    ASSERT_TRUE(display_open(320, 200)) << display_error();
  }
  void TearDown() override {
    display_close();
    display_force_kind(DISPLAY_KIND_AUTO);
    harness_clipboard_reset();
    harness_reset();
  }
};

TEST_F(X11ClipboardTest, TextPutByTheProgramIsReadByAnotherProgram) {
  // e acute, euro, em dash, the trademark sign and a line end.
  put_text("caf\xE9 5\x80 \x97 x\x99\r\nsecond line");
  EXPECT_EQ(xclip_out(), "caf\xC3\xA9 5\xE2\x82\xAC \xE2\x80\x94 x\xE2\x84\xA2\nsecond line");
  // STRING is Latin-1: the characters it lacks become '?'.
  EXPECT_EQ(xclip_out("STRING"), "caf\xE9 5? ? x?\nsecond line");
  std::string targets = xclip_out("TARGETS");
  EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
  EXPECT_NE(targets.find("STRING"), std::string::npos) << targets;
}

TEST_F(X11ClipboardTest, TextPutByAnotherProgramIsReadByTheProgram) {
  xclip_in(
      "Gr\xC3\xB6\xC3\x9F"
      "e \xE2\x82\xAC"
      "9 \xE2\x80\x9Cq\xE2\x80\x9D\nnext \xE4\xB8\xAD");
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  // CR LF line ends; the CJK character has no Windows-1252 form.
  EXPECT_EQ(get_text(),
            "Gr\xF6\xDF"
            "e \x80"
            "9 \x93q\x94\r\nnext ?");
}

TEST_F(X11ClipboardTest, LargeTextsGoBothWaysInPieces) {
  std::string big;
  for (int i = 0; big.size() < 700 * 1024; ++i) big += "row " + std::to_string(i) + " \xE9\r\n";
  put_text(big);
  std::string utf8;
  for (size_t i = 0; i < big.size(); ++i) {
    if (big[i] == '\r') continue;
    if (big[i] == '\xE9') utf8 += "\xC3\xA9";
    else utf8 += big[i];
  }
  std::string got = xclip_out();
  EXPECT_EQ(got.size(), utf8.size());
  EXPECT_TRUE(got == utf8);

  xclip_in(utf8);
  std::string back = get_text();
  EXPECT_EQ(back.size(), big.size());
  EXPECT_TRUE(back == big);
}

TEST_F(X11ClipboardTest, PrivateFormatsStayInTheProcessAndGoWhenAnotherProgramPuts) {
  UINT objects = RegisterClipboardFormatA("VYR");
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  SetClipboardData(objects, GlobalAlloc(GMEM_MOVEABLE, 4));
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(objects)) << "still ours";
  std::string targets = xclip_out("TARGETS");
  EXPECT_EQ(targets.find("VYR"), std::string::npos) << targets;
  EXPECT_EQ(targets.find("UTF8_STRING"), std::string::npos) << "no text to give: " << targets;

  xclip_in("plain");
  EXPECT_FALSE(IsClipboardFormatAvailable(objects));
  EXPECT_EQ(get_text(), "plain");
}

}  // namespace
