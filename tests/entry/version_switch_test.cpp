// Start-up's version-to-console switch from JOLV_Global: with PrintVerInfoStdOut=1 the version blocks the
// standard libraries log when they are loaded go to the console too; any other value keeps them in the log.
#include "entry_fixture.hpp"

#include <velmora/vlhost.h>

#include <string>
#include <vector>

using jolvtest::EntryTest;

namespace {

const char* const kBlock = "JOLV Workflow Handlers";

class VersionSwitchTest : public EntryTest {
protected:
    // The console of a start-up with the JOLV_Global values, and whether the log got the version block,
    // in a process of its own (start-up runs once a process).
    std::string console_of_start(const std::vector<const char*>& values) {
        return jolvtest::in_child([&] {
            VT_set_platform_version("V11.2.2");
            user_exits("");
            std::vector<const char*> global = values;
            global.push_back("LogLevelStdOut=4");  // the console's default threshold, below the version level
            VT_set_preference("JOLV_Global", static_cast<int>(global.size()), global.data());
            void* library = VLH_load_library("libjolv");
            testing::internal::CaptureStdout();
            const int rc = library ? VLH_register_callbacks(library) : -1;
            const std::string console = testing::internal::GetCapturedStdout();
            return std::to_string(rc) + (logged(kBlock) ? " logged" : " not logged") +
                   (console.find(kBlock) != std::string::npos ? " on the console" : " not on the console");
        });
    }
};

TEST_F(VersionSwitchTest, PrintVerInfoStdOutPutsTheVersionBlocksOnTheConsole) {
    const struct {
        std::vector<const char*> global;
        const char* expected;
    } cases[] = {
        {{"PrintVerInfo=1", "PrintVerInfoStdOut=1"}, "0 logged on the console"},
        {{"PrintVerInfoStdOut=1"}, "0 logged on the console"},
        {{"PrintVerInfo=1", "PrintVerInfoStdOut=2"}, "0 logged not on the console"},
        {{"PrintVerInfo=1"}, "0 logged not on the console"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.global));
        EXPECT_EQ(console_of_start(c.global), c.expected);
    }
}

}  // namespace
