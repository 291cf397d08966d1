// A fixture for toolkit tests: a fresh stand-in, the trace going to a log file in
// a private directory, and the text written to it since the test began.
#pragma once
#include <jolv/jolv_log.h>

#include <velmora/testing.h>

#include <gtest/gtest.h>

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
        JOLV_TRACE("test start\n");
        start_ = read_file(JOLV_GetLogFilePath()).size();
        blocks_ = VT_live_hpa_blocks();
    }
    // The log written since SetUp.
    std::string log() const { return read_file(JOLV_GetLogFilePath()).substr(start_); }
    long new_hpa_blocks() const { return VT_live_hpa_blocks() - blocks_; }

private:
    TempDir dir_;
    size_t start_ = 0;
    long blocks_ = 0;
};

}  // namespace jolvtest
