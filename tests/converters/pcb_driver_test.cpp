// The driver's --pcb option: an example circuit loaded by the driver and
// written through the real export library in every format.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/converters/pcb_support.h"

namespace {

// Runs the simdrive program through the shell as a user would and judges it by its exit code and
// the files it leaves. Each test takes its output folder from the fixture, hands run() the
// arguments, and reads the written file back as text.
int run(const std::string& args) {
  const std::string cmd =
      VYR_BINARY_DIR "/tools/simdrive --data " VYR_BINARY_DIR "/data " + args + " 2>/dev/null";
  const int status = std::system(cmd.c_str());
  // Exit codes lie between 0 and 255, so -1 keeps a shell that ended abnormally apart from a run
  // that returned 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PcbDriver : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(folder.path.empty()); }
  pcb_test::TempFolder folder;
  const std::string& dir = folder.path;
};

TEST_F(PcbDriver, WritesTheExampleInEveryFormat) {
  for (int f = 0; f < 9; f++) {
    // The format number serves as the extension, so the nine outputs sit side by side and format 5
    // can be reopened after the loop as amp.5.
    const std::string out = dir + "/amp." + std::to_string(f);
    ASSERT_EQ(run("--pcb " + std::to_string(f) + " " + out +
                  " " VYR_SOURCE_DIR "/examples/opamp_amplifier.ca4"),
              0)
        << "format " << f;
    EXPECT_FALSE(pcb_test::read_text(out).empty()) << "format " << f;
  }
  const std::string pads = pcb_test::read_text(dir + "/amp.5");
  EXPECT_EQ(pads.rfind("*PADS-PCB*\n*PART*\n", 0), 0u);
  EXPECT_NE(pads.find("*SIGNAL* GND 13"), std::string::npos) << pads;
}

TEST_F(PcbDriver, AFormatOutsideTheListWritesNothing) {
  const std::string out = dir + "/x.net";
  EXPECT_NE(run("--pcb 42 " + out + " " VYR_SOURCE_DIR "/examples/divider.ca4"), 0);
  EXPECT_TRUE(pcb_test::read_text(out).empty());
}

}  // namespace
