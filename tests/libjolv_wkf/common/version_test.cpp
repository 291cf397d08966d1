// The library's version block: logged once per process, whatever the number of calls.
#include <jolv/jolv_wkf.h>

#include <gtest/gtest.h>

#include "log_capture.hpp"

TEST(Version, BannerIsLoggedOnceAtTheFirstCall) {
    jolvtest::LogCapture capture(7, 0, 0);
    JOLV_Version();
    JOLV_Version();
    const std::string log = capture.log();
    const std::string banner = "JOLV Workflow Handlers ";
    const size_t first = log.find(banner);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(banner, first + 1), std::string::npos) << log;
}
