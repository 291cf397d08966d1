// The library's version block: the banner with the build date, the 25 entry lines in their order,
// logged once per process at level 7 whatever the number of calls; on the console only with the
// version-to-console switch on. Each case runs in a process of its own (the flag is the process's).
#include <jolv/jolv_ue.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "log_capture.hpp"
#include "ue_fixture.hpp"

namespace {

const char* const kEntryLines[] = {
    "   JOLV_CopyRev                    (V11.2.1.0)",  "   JOLV_CreateItemFromRev          (V11.2.2.1)",
    "   JOLV_CreateRev                  (V11.2.2.1)",  "   JOLV_UE_PrjCreate               (V11.2.1.0)",
    "   JOLV_UE_MapAttrViaLOV           (V11.2.1.0)",  "   JOLV_UE_PostCreateFromRev       (V11.2.1.0)",
    "   JOLV_UE_PostCreateRev           (V11.2.2.1)",  "   JOLV_UE_PostCopyRev             (V11.2.1.0)",
    "   JOLV_UE_ItemProp2ItemName       (V11.2.1.0)",  "   JOLV_UE_IRevProp2ItemName       (V11.2.1.0)",
    "   JOLV_pre_copy_revision          (V11.2.1.0)",  "   JOLV_new_item_id                (V11.2.1.0)",
    "   JOLV_new_revision_id            (V11.2.1.1)",  "   JOLV_new_dataset_name           (V11.2.1.0)",
    "   JOLV_copied_dataset_name        (V11.2.1.0)",  "   JOLV_validate_dataset_name      (V11.2.1.0)",
    "   JOLV_copied_datasets_details    (V11.2.1.0)",  "   JOLV_create_item                (V11.2.1.0)",
    "   JOLV_create_revision            (V11.2.1.0)",  "   JOLV_validate_item_rev_id       (V11.2.1.0)",
    "   JOLV_ask_new_seqno              (V11.2.1.0)",  "   JOLV_ask_seq_numbers            (V11.2.1.0)",
    "   JOLV_UE_CurrentStatePostAction  (V11.2.2.1)",  "   JOLV_UE_DelDeluxePreAction      (V11.2.1.0)",
    "   JOLV_UE_DelDeluxePreCondition   (V11.2.1.0)",
};
const std::string kBanner = "JOLV Custom Actions                (V11.2.2.1)  ";

// The banner line and the 25 lines after it, as they stand in the text (each without its
// indentation in front of the banner's column); empty when the banner is missing.
std::vector<std::string> block_in(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    size_t column = std::string::npos;
    while (std::getline(in, line)) {
        if (column == std::string::npos) {
            column = line.find(kBanner);
            if (column != std::string::npos) lines.push_back(line.substr(column));
        } else if (lines.size() < 26) {
            lines.push_back(line.size() > column ? line.substr(column) : line);
        }
    }
    return lines;
}

void expect_block(const std::string& text) {
    std::vector<std::string> lines = block_in(text);
    ASSERT_EQ(lines.size(), 26u) << text;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(JOLV Custom Actions {16}\(V11\.2\.2\.1\)  )"
                                                      R"([A-Z][a-z]{2} [ 1-3][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2})")))
        << lines[0];
    for (size_t i = 0; i < 25; ++i) EXPECT_EQ(lines[i + 1], kEntryLines[i]) << "entry line " << i + 1;
}

int count_of(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(Version, TheBannerAndItsEntryLinesAreLoggedOnce) {
    jolvtest::LogCapture capture(7, 0, 0);
    JOLV_Version();
    JOLV_Version();
    const std::string log = capture.log();
    expect_block(log);
    EXPECT_EQ(count_of(log, kBanner), 1) << log;
    EXPECT_EQ(count_of(log, "JOLV_CopyRev  "), 1) << log;
}

TEST(Version, TheConsoleGetsNothingWithItsSwitchOff) {
    jolvtest::LogCapture capture(7, 7, 0);
    JOLV_SetPrintVerInfoStdOut(false);
    testing::internal::CaptureStdout();
    JOLV_Version();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find(kBanner), std::string::npos) << console;
    expect_block(capture.log());
}

TEST(Version, TheConsoleGetsTheBlockWithItsSwitchOn) {
    jolvtest::LogCapture capture(7, 7, 0);
    JOLV_SetPrintVerInfoStdOut(true);
    testing::internal::CaptureStdout();
    JOLV_Version();
    expect_block(testing::internal::GetCapturedStdout());
}

// Start-up with the module check: libjolv loads libjolv_ue and calls its version block.
class VersionAtStartUp : public jolvtest::UserExitTest {
protected:
    std::string global_section() const override { return "[Global]\nJOLVModulCheck=1\n"; }
};

TEST_F(VersionAtStartUp, TheModuleCheckLogsTheBlockOnceAtLevelSeven) {
    expect_block(log());
    EXPECT_EQ(count_in_log(kBanner), 1);
    VT_define_item_type("Design", "Item", "DesignRevision", "Design Master", "Design Revision Master");
    preference("JOLV_NumberGenerator", {"Design=1"});
    jolvtest::NamingAnswer a = jolvtest::call_naming_exit("UX_new_item_id", NULLTAG, type_tag("Design"));
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(count_in_log(kBanner), 1) << "an exit bound to libjolv_ue prints nothing more";
}

}  // namespace
