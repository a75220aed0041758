// Shared set-up of the face tests: the toolkit's main window and window
// classes on the headless display, the spin fields' class, and the build's
// data folder as the search path; the faces are freed after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gprim/dialog/spin.h"
#include "instruments/instrument_faces.h"
#include "tests/gprim/toolkit_window_env.h"

inline std::string built_data_dir() { return std::string(VYR_BINARY_DIR) + "/data"; }

class FaceDisplayTest : public ToolkitWindowTest {
 protected:
  void SetUp() override {
    setenv("VYR_DATA", built_data_dir().c_str(), 1);
    ToolkitWindowTest::SetUp();
    spin_register_class(nullptr);
  }
  void TearDown() override {
    free_instrument_faces();
    ToolkitWindowTest::TearDown();
  }
};
