// Gives the toolkit heap back when a test program ends.
#pragma once
#include <gtest/gtest.h>

#include "gprim/core/memory.h"

// The heap's arenas live until the toolkit stops; give them back at the end
// so that the leak checker of the sanitizer build sees none.
class HeapEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { mem_shutdown(); }
};
inline const ::testing::Environment* const heap_environment =
    ::testing::AddGlobalTestEnvironment(new HeapEnvironment);
