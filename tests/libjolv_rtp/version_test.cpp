// The library's version block: logged when the host loads the library through libjolv,
// and once per process, whatever the number of calls.
#include <jolv/jolv_rtp.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <regex>
#include <string>

#include "log_capture.hpp"
#include "property_fixture.hpp"

namespace {

// Checks that the library logs its version block, a banner and the family lines below, a single
// time per process. One test lets the host load the library through a property binding and cuts
// the block out of the trace log; the other calls JOLV_Version directly. Both compare with this
// text, so a changed family version must be changed here too.
const char* const kFamilyLines =
    "   RTP Dynamic JOLV Property Extended (V10.1.5.1)\n"
    "   RTP Deep Relation                  (V10.1.4.5)\n"
    "   RTP ItemNameDesc                   (V10.1.1.0)\n"
    "   RTP LatestRevWithStatus            (V10.1.1.0)\n"
    "   RTP LatestItemRevStatus            (V10.1.1.0)\n"
    "   RTP LatestRevision                 (V10.1.1.0)\n"
    "   RTP MultiCADDateFormatting         (V10.1.1.0)\n"
    "   RTP MultiColumnSplit               (V10.1.1.0)\n"
    "   RTP ResultingQuantity              (V10.1.1.0)\n"
    "   RTP ResultingUnitOfMeasurement     (V10.1.1.0)\n"
    "   RTP StatusMapping                  (V10.1.4.0)\n"
    "   RTP Weight                         (V10.1.1.0)\n"
    "   RTP RevisionMasterFormToBOMLine    (V10.1.1.0)\n"
    "   RTP ItemMasterFormToBOMLine        (V10.1.1.0)\n"
    "   RTP PreviousRevisionPropToRevision (V10.1.1.0)\n"
    "   RTP Dynamic JOLV Property          (V10.1.4.1)\n"
    "   RTP ProjectFolders                 (V10.1.1.0)\n"
    "   RTP Primaries                      (V10.1.1.7)\n"
    "\n";

class VersionThroughHost : public jolvtest::PropertyTest {};

TEST_F(VersionThroughHost, HostLoadingTheLibraryLogsTheBlockOnce) {
    ASSERT_EQ(bind({{"ItemRevision", "p", "string", "JOLV_RTP_dyn_prop_ask", ""}}), 0);
    std::string text = log();
    // Date and time differ from build to build, so only their shape is matched; the day may be
    // padded with a space.
    static const std::regex banner(
        R"(JOLV Runtime Property                 \(V10\.1\.5\.1\) [A-Z][a-z]{2} [ 0-9]\d \d{4} \d\d:\d\d:\d\d\n)");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(text, found, banner)) << text;
    // The block's lines, without the trace indentation the banner's line has.
    const size_t banner_at = static_cast<size_t>(found.position(0));
    // With no newline before the banner, rfind gives npos, and npos + 1 wraps to 0: the indent is
    // then banner_at itself.
    const size_t indent = banner_at - (text.rfind('\n', banner_at) + 1);
    std::string block;
    size_t at = banner_at + static_cast<size_t>(found.length(0));
    // 19 lines: the 18 family lines and the empty one that ends the block.
    for (int line = 0; line < 19 && at < text.size(); ++line) {
        size_t end = text.find('\n', at);
        // The min keeps a line shorter than the indent, such as the empty last one, from reaching
        // into the next: only its newline is taken.
        block += text.substr(std::min(at + indent, end), end - std::min(at + indent, end) + 1);
        at = end + 1;
    }
    EXPECT_EQ(block, kFamilyLines);
    // The module stays loaded: a further call of its JOLV_Version prints nothing.
    void* module = dlopen("libjolv_rtp.so", RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD loads nothing: null here means the library is no longer resident.
    ASSERT_NE(module, nullptr);
    auto version = reinterpret_cast<void (*)()>(dlsym(module, "JOLV_Version"));
    ASSERT_NE(version, nullptr);
    version();
    EXPECT_EQ(log(), text);
    dlclose(module);
}

// Needs a process in which nothing has called JOLV_Version yet, or the capture would hold no
// banner.
TEST(Version, BannerIsLoggedOnceAtTheFirstCall) {
    jolvtest::LogCapture capture(7, 0, 0);
    JOLV_Version();
    JOLV_Version();
    const std::string log = capture.log();
    const std::string banner = "JOLV Runtime Property ";
    const size_t first = log.find(banner);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(banner, first + 1), std::string::npos) << log;
    EXPECT_NE(log.find(kFamilyLines, first), std::string::npos) << log;
}

}  // namespace
