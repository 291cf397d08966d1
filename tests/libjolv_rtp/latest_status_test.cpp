// The latest revision and release-status properties through libjolv and the host.
#include <jolv/jolv_text.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "property_fixture.hpp"

namespace {

// Every status in these tests gets this same date, so the dates cannot decide which one is newest;
// the order of adding does.
const date_s kDate = {2026, 0, 1, 12, 0, 0};

// Binds the four getters to properties of a Widget type. Each test builds items with chosen
// revisions and statuses and compares the text, or its absence, with the status of the call.
class LatestStatus : public jolvtest::PropertyTest {
protected:
    void SetUp() override {
        PropertyTest::SetUp();
        VT_define_item_type("Widget", "Item", "WidgetRevision", "Widget Master", "WidgetRevision Master");
        // The release-status getter is bound on both types, so that it can be asked on a revision
        // and, with no value expected, on an item.
        ASSERT_EQ(bind({{"Widget", "itemrev_status", "string", "JOLV_RTP_latest_itemrev_status", ""},
                        {"Widget", "latest_revision", "string", "JOLV_RTP_latest_revision", ""},
                        {"Widget", "with_status", "string", "JOLV_RTP_lastrevwithstatus", ""},
                        {"Widget", "status", "string", "JOLV_RTP_latest_release_status", ""},
                        {"WidgetRevision", "status", "string", "JOLV_RTP_latest_release_status", ""}}),
                  0);
    }
    // The type defaults to the item type; a revision has to be asked with "WidgetRevision", where
    // its property is bound.
    jolvtest::TextValue ask(const char* prop, tag_t o, const char* type = "Widget") {
        jolvtest::TextValue v = ask_text(type, prop, o);
        EXPECT_EQ(VT_live_hpa_blocks(), live()) << prop;
        return v;
    }
};

TEST_F(LatestStatus, ItemsAndRevisions) {
    // A carries S1 and then S2, while the newest revision B has no status. The getters therefore
    // disagree: the status of the latest revision is missing, while the search for a revision with
    // status goes back to A.
    VT_item_t item = VT_build_item("Widget", "W-1", "Widget", "A,B");
    VT_add_release_status(item.revs[0], "S1", kDate);
    VT_add_release_status(item.revs[0], "S2", kDate);
    VT_item_t single = VT_build_item("Widget", "W-2", "Single", "A");
    struct Case {
        const char* prop;
        tag_t object;
        const char* type;
        const char* value;  // null: none
    };
    // "S2=A" is the last status added to A, then the revision it was found on. A missing value is
    // no error: the rows with null still expect status 0.
    const Case cases[] = {
        {"itemrev_status", item.item, "Widget", nullptr},
        {"with_status", item.item, "Widget", "S2=A"},
        {"latest_revision", item.item, "Widget", "B"},
        {"status", item.revs[0], "WidgetRevision", "S2"},
        {"status", item.revs[1], "WidgetRevision", nullptr},
        {"status", item.item, "Widget", nullptr},
        {"with_status", single.item, "Widget", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prop) + " " + std::to_string(c.object));
        jolvtest::TextValue v = ask(c.prop, c.object, c.type);
        EXPECT_EQ(v.status, 0);
        // Compared apart from the text, so that no value and an empty text are told apart.
        EXPECT_EQ(v.has_text, c.value != nullptr);
        if (c.value) {
            EXPECT_EQ(v.text, c.value);
        }
    }
    for (const char* name : {"JOLV_RTP_latest_itemrev_status", "JOLV_RTP_latest_revision", "JOLV_RTP_lastrevwithstatus",
                             "JOLV_RTP_latest_release_status"}) {
        std::string unit = std::string(name);
        // The log names the source file in lower case, so the file name is derived from the
        // function: JOLV_RTP_latest_revision must be followed by a line with
        // jolv_rtp_latest_revision.cpp.
        for (char& ch : unit) ch = jolv::ascii_lower(ch);
        EXPECT_TRUE(std::regex_search(log(), std::regex("->" + std::string(name) + "\\n[^\\n]*" + unit + "\\.cpp:\\d+\\n")))
            << name;
    }
    // The 2 is the length of A's status list, S1 and S2.
    EXPECT_TRUE(logged("Anzahl Statuseintraege =2\n"));
    EXPECT_TRUE(logged("============ENDE  - JOLV_RTP_latest_itemrev_status===========\n"));
}

// Without revisions the getters part ways: those that need the latest revision fail, while the
// search for a revision with status finds nothing and returns 0. The exact error is left open.
TEST_F(LatestStatus, ItemWithoutRevisions) {
    VT_item_t bare = VT_build_item("Widget", "W-0", "Bare", "");
    // Stops the test if the empty list did not give an item without revisions; the checks below
    // would mean nothing then.
    ASSERT_EQ(bare.rev_count, 0);
    jolvtest::TextValue latest = ask("latest_revision", bare.item);
    EXPECT_NE(latest.status, 0);
    EXPECT_FALSE(latest.has_text);
    jolvtest::TextValue status = ask("itemrev_status", bare.item);
    EXPECT_NE(status.status, 0);
    EXPECT_FALSE(status.has_text);
    jolvtest::TextValue withStatus = ask("with_status", bare.item);
    EXPECT_EQ(withStatus.status, 0);
    EXPECT_FALSE(withStatus.has_text);
}

TEST_F(LatestStatus, UnreadableNewestStatusListGoesOnToTheRevisionBefore) {
    VT_item_t item = VT_build_item("Widget", "W-3", "Widget", "A,B");
    VT_add_release_status(item.revs[0], "S1", kDate);
    VT_add_release_status(item.revs[1], "S9", kDate);
    // The newest revision is read first, so the failure hits B and its S9. The search goes on to
    // A, and the answer is "S1=A" with status 0, as if B had no status.
    VT_fail_call("ELM_ask_release_status_list", 1, 7017);
    jolvtest::TextValue v = ask("with_status", item.item);
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.text, "S1=A");
    // A failure at the oldest revision examined last is the result.
    VT_fail_from("ELM_ask_release_status_list", 1, 7017);
    jolvtest::TextValue none = ask("with_status", item.item);
    EXPECT_EQ(none.status, 7017);
    EXPECT_FALSE(none.has_text);
}

}  // namespace
