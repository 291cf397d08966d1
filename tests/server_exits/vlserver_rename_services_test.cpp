// vlserver --service with the objects of its site file named "@NAME": the rename services bound in the
// site's libsvhooks.ini rename a seeded item, and --show prints it afterwards.
#include <gtest/gtest.h>

#include <string>

#include "service_fixture.hpp"
#include "test_env.hpp"
#include "vlserver_run.hpp"

namespace {

using jolvtest::TempDir;

// SetUp writes the service binding and the site file into one temporary folder, and run() starts
// vlserver on both and keeps the exit status for the test to check.
class VlserverRenameServices : public ::testing::Test {
protected:
    void SetUp() override {
        jolvtest::write_file(
            config.file("libsvhooks.ini"),
            jolvtest::service_sections(
                {{"JOLV_ReNameItem", "JOLV_ReNameItem",
                  {"UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_STRING_TYPE", "UAX_TAG_TYPE"}, "UAX_INT_TYPE"}}));
        // The dataset's name starts with the item's id and it hangs on revision A, so the first
        // test can see whether a rename of the item reaches it. The quotes keep a name with a
        // space as one field.
        jolvtest::write_file(config.file("site.cfg"),
                             "user jdoe engineering Jane Doe\n"
                             "item ABC-100 A Bracket\n"
                             "dataset \"ABC-100 drawing\"\n"
                             "relate ABC-100/A ROMB_specification \"ABC-100 drawing\"\n");
    }
    // The arguments are put on the command line unchanged, so a caller must quote words with
    // spaces itself, as in 's:M6 bolt'. Each run overwrites exit_status.
    std::string run(const std::string& arguments) {
        return jolvtest::run_vlserver(config.path(), "--site '" + config.file("site.cfg") + "' " + arguments,
                                      &exit_status);
    }
    static bool has(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }
    TempDir config;
    int exit_status = -1;
};

TEST_F(VlserverRenameServices, ItemNamedBySiteIdIsRenamedAndShownAfterwards) {
    // The objects to show are still asked for by their names in the site file, although the rename
    // has run by then.
    std::string out = run("--service JOLV_ReNameItem s:XYZ-200 s:Bolt 's:M6 bolt' @ABC-100 "
                          "--show ABC-100 --show ABC-100/A --show 'ABC-100 drawing'");
    EXPECT_EQ(exit_status, 0) << out;
    EXPECT_TRUE(has(out, "service  JOLV_ReNameItem (4 arguments)\n")) << out;
    EXPECT_TRUE(has(out, "call     JOLV_ReNameItem: status 0, result 0\n")) << out;
    EXPECT_TRUE(has(out, "object   ABC-100: XYZ-200 (Item), name \"Bolt\"\n")) << out;
    EXPECT_TRUE(has(out, "object   ABC-100/A: XYZ-200/A (ItemRevision), name \"Bolt\"\n")) << out;
    // In the dataset's name only the id part changes, ABC-100 to XYZ-200; the new item name Bolt
    // isn't applied to it.
    EXPECT_TRUE(has(out, "object   ABC-100 drawing: XYZ-200 drawing (Text), name \"XYZ-200 drawing\"\n")) << out;
}

TEST_F(VlserverRenameServices, UnknownSiteNamesAreBadArguments) {
    // The unknown name is used both as the call's tag argument and in --show, since each reports
    // it with its own line and the bad argument must not keep --show from running.
    std::string out = run("--call JOLV_ReNameItem s:XYZ-200 s: s: t:@NOPE-1 --show NOPE-1");
    EXPECT_TRUE(has(out, "call     JOLV_ReNameItem: bad argument t:@NOPE-1\n")) << out;
    EXPECT_TRUE(has(out, "object   NOPE-1: not in the site file\n")) << out;
}

}  // namespace
