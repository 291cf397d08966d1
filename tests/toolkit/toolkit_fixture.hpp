// A fresh stand-in and a private log file at trace level for each toolkit test.
#pragma once
#include <jolv/jolv_log.h>

#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_env.hpp"

namespace jolvtest {

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override {
        clear_jolv_environment();
        setenv("TEMP", dir_.path().c_str(), 1);
        VT_reset();
        JOLV_SetLogLevel(1);
        JOLV_SetLogLevelStdOut(7);
    }
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0) << "every platform block is released"; }

    // The whole log file so far.
    std::string log() const {
        const char* path = JOLV_GetLogFilePath();
        return path ? read_file(path) : std::string();
    }
    // How often the text stands in the log.
    int count_in_log(const std::string& text) const {
        std::string all = log();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }

private:
    TempDir dir_;
};

}  // namespace jolvtest
