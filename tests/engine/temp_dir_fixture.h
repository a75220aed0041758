// A test fixture with a private temporary directory that the engine uses for
// its swap files, and a headless simulation host made current.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/analysis/sim_host.h"
#include "gprim/files/filespec.h"
#include "tests/platform/temp_dir.h"

class TempDirSimTest : public ::testing::Test {
protected:
    // `prefix` names the directory, e.g. "/tmp/results-test-".
    explicit TempDirSimTest(const char* prefix) : prefix_(prefix) {}

    void SetUp() override
    {
        dir = make_temp_dir(prefix_);
        ASSERT_FALSE(dir.empty());
        ASSERT_TRUE(ds_make(&fs_temp_dir, dir.c_str()));
        use_headless_host(&host);
    }
    void TearDown() override
    {
        use_headless_host(nullptr);
        remove_temp_dir(dir);
    }
    // How many files the directory holds.
    int files_in_dir() const
    {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            (void)entry;
            ++n;
        }
        return n;
    }

    std::string dir;
    HeadlessSimHost host;

private:
    std::string prefix_;
};
