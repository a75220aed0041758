// The main of every test program: tests run headless and find the delivered
// data in the build's data directory, unless the environment says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  setenv("VYR_DISPLAY", "headless", 0);
  setenv("VYR_DATA", (std::string(VYR_BINARY_DIR) + "/data").c_str(), 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
