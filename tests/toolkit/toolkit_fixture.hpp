// A fresh stand-in and a private log file at trace level for each toolkit test.
#pragma once
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

#include "log_capture.hpp"

namespace jolvtest {

class ToolkitTest : public ::testing::Test {
protected:
    ToolkitTest() : capture_(1, 7, 7) {}
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0) << "every platform block is released"; }

    std::string log() const { return capture_.log(); }
    std::string syslog() const { return capture_.syslog(); }
    // How often the text stands in the log.
    int count_in_log(const std::string& text) const {
        std::string all = log();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }

private:
    LogCapture capture_;
};

}  // namespace jolvtest
