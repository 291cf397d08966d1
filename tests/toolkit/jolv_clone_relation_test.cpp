// Release-list lines for the objects related to an item revision.
#include <jolv/jolv_clone_lists.h>

#include <gtest/gtest.h>
#include <velmora/elm.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <string>

#include "clone_list_files.hpp"
#include "hpa_text.hpp"
#include "log_capture.hpp"

using jolvtest::read_file;

namespace {

// Holds one item revision, P-1/A, to which each test relates objects. The writer gets an open
// platform text file, and the tests compare the file's content and the number of platform memory
// blocks still alive.
class RelationInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        VT_define_standard_model();
        rev = VT_build_item(nullptr, "P-1", "Part", "A").revs[0];
    }
    // Runs the writer into a platform text file and answers the file's content.
    std::string write_info(const char* relation, const char* prefix, int* status) {
        std::string path = capture.dir().file("rl.txt");
        FXR_text_file_t file = nullptr;
        EXPECT_EQ(FXR_open_text_file(path.c_str(), &file), 0);
        *status = JOLV_write_info_about_relation(rev, relation, prefix, &file);
        // Closed before reading, so that the whole text is in the file.
        FXR_close_text_file(file);
        return read_file(path);
    }
    // The id comes as a platform string that take_text has to release; otherwise the checks for no
    // live blocks would fail in the test that calls this.
    static std::string id_of(tag_t object) {
        char* id = nullptr;
        ELM_ask_object_id_string(object, &id);
        return jolvtest::take_text(id);
    }

    jolvtest::LogCapture capture{1, 5, 5};
    tag_t rev = 0;
};

TEST_F(RelationInfoTest, NoRelatedObjectWritesNothing) {
    int status = -1;
    EXPECT_EQ(write_info("ROMB_reference", "REF:", &status), "");
    EXPECT_EQ(status, 0);
    // An unknown relation type is no error: status 0 and no line, just like a known type without
    // objects.
    EXPECT_EQ(write_info("NO_SUCH_RELATION", "REF:", &status), "") << "an unknown type relates nothing";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(RelationInfoTest, OneLinePerRelatedObjectInTheTorvikInfoColumn) {
    tag_t first = VT_create_workspace_object("Text", "notes");
    tag_t second = VT_create_workspace_object("Text", "drawing");
    tag_t other = VT_create_workspace_object("Text", "elsewhere");
    VT_relate(rev, first, "ROMB_reference");
    // Related between the two others, so the test shows both that a foreign relation is left out
    // and that the order of relating is kept.
    VT_relate(rev, other, "ROMB_based_on");
    VT_relate(rev, second, "ROMB_reference");
    int status = -1;
    std::string prefix = "Reference object no. ";
    std::string text = write_info("ROMB_reference", prefix.c_str(), &status);
    EXPECT_EQ(status, 0);
    std::string expected;
    for (tag_t object : {first, second}) {
        // The text goes into the ninth of ten fields; the others stay blank.
        expected += clonetest::list_line({"", "", "", "", "", "", "", "", prefix + id_of(object), ""});
    }
    EXPECT_EQ(text, expected);
    ASSERT_EQ(text.size(), 2 * 304u);
    // The column starts at position 238 and is compared over 32 characters. The prefix takes 21 of
    // them, which leaves 11 for the id; the added blanks fill up a shorter id.
    EXPECT_EQ(text.substr(238, 32), (prefix + id_of(first) + std::string(32, ' ')).substr(0, 32));
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(RelationInfoTest, TextLongerThanItsRoomEndsWithOne) {
    VT_relate(rev, VT_create_workspace_object("Text", "notes"), "ROMB_reference");
    int status = -1;
    // The prefix alone is too long for its room. The text is not cut: the call ends with 1, writes
    // no line and still frees its memory.
    EXPECT_EQ(write_info("ROMB_reference", std::string(100, 'p').c_str(), &status), "");
    EXPECT_EQ(status, 1);
    EXPECT_NE(capture.log().find(" <-ERROR: JOLV_write_info_about_relation "), std::string::npos);
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

TEST_F(RelationInfoTest, FailingCallsReturnTheirStatus) {
    VT_relate(rev, VT_create_workspace_object("Text", "one"), "ROMB_reference");
    // With a second object related, a loop that went on after the failure would leave a line in
    // the file.
    VT_relate(rev, VT_create_workspace_object("Text", "two"), "ROMB_reference");
    const char* calls[] = {"LNK_find_relation_type", "LNK_list_secondary_objects_only", "ELM_ask_object_id_string",
                           "FXR_write_file_line"};
    for (const char* call : calls) {
        VT_fail_call(call, 1, 7);
        int status = -1;
        EXPECT_EQ(write_info("ROMB_reference", "R:", &status), "") << call << ": the loop ends at the first failure";
        EXPECT_EQ(status, 7) << call;
        // Takes back the injected failure, so that one left over cannot disturb the next round.
        VT_clear_failures();
    }
    // Covers all four rounds: whichever call failed, the memory fetched before it was released.
    EXPECT_EQ(VT_live_hpa_blocks(), 0);
}

}  // namespace
