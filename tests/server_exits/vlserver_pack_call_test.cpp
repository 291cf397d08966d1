// vlserver --call JOLV_ZTR_PackAndResequenceBom on a site file without dataset lines: the standard model's
// dataset type "Text" with its tool takes the call's log dataset.
#include <gtest/gtest.h>

#include <string>

#include "service_fixture.hpp"
#include "test_env.hpp"
#include "vlserver_run.hpp"

namespace {

// The site file leaves a gap between two sequence numbers, the call closes it, and the output is
// checked for the call's status, its log dataset and one new number.
TEST(VlserverPackCall, LogDatasetIsStoredOnASiteWithoutDatasetLines) {
    jolvtest::TempDir config;
    jolvtest::write_file(config.file("libsvhooks.ini"),
                         jolvtest::service_sections({{"JOLV_ZTR_PackAndResequenceBom", "JOLV_ZTR_PackAndResequenceBom",
                                                      {"UAX_TAG_TYPE", "UAX_TAG_ARRAY_TYPE", "UAX_INT_TYPE",
                                                       "UAX_INT_TYPE"},
                                                      "UAX_TAG_TYPE"}}));
    // The occurrences carry 10 and 30, so the 20 expected at the end can't be a number left over
    // from this file.
    jolvtest::write_file(config.file("site.cfg"),
                         "user jdoe engineering Jane Doe\n"
                         "item 001100 A Crank assembly\n"
                         "item 001110 A Crank shaft\n"
                         "item 001120 A Crank pin\n"
                         "occurrence 001100/A 001110/A 10 1\n"
                         "occurrence 001100/A 001120/A 30 1\n"
                         "window crank 001100/A\n");
    // Starts at -1 so that the check for 0 passes only if the run has stored a status.
    int exit_status = -1;
    // The four arguments follow the order of the types bound above: the window as a tag, the same
    // window as an array, then two integers.
    std::string out = jolvtest::run_vlserver(
        config.path(),
        "--site '" + config.file("site.cfg") + "' --call JOLV_ZTR_PackAndResequenceBom @crank a:@crank i:1 i:1 "
        "--value crank.2:bl_sequence_no",
        &exit_status);
    EXPECT_EQ(exit_status, 0) << out;
    // The text stops before the result because its value isn't fixed here; the next check covers
    // the name and type printed after it.
    EXPECT_NE(out.find("call     JOLV_ZTR_PackAndResequenceBom: status 0, result "), std::string::npos) << out;
    EXPECT_NE(out.find(", ZTR_RPBOM_jdoe (Text)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("value    crank.2.bl_sequence_no = \"20\"\n"), std::string::npos) << out;
}

}  // namespace
