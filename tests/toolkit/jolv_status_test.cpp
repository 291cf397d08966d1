/*
 * Checks the four ways of reading an object's release statuses: the latest name, all names,
 * records with name and date, and a plain yes or no. The same objects go through all of them, so
 * their results have to agree. The failure test arms single platform calls and shows that the
 * functions differ in what they leave in their outputs.
 */
#include <jolv/jolv_status.h>

#include <velmora/kdb.h>

#include "objects_fixture.hpp"

namespace {

using ReleaseStatuses = jolvtest::ObjectsTest;

TEST_F(ReleaseStatuses, NoneOneAndTwoStatuses) {
    struct Case {
        std::vector<std::string> attached;
        std::string latest;
    } cases[] = {{{}, ""}, {{"Approved"}, "Approved"}, {{"Approved", "Released"}, "Released"}};
    for (const Case& c : cases) {
        tag_t obj = VT_create_workspace_object("Folder", "f");
        // The day follows the position, 3 for the first status and 4 for the second, which lets
        // the record check below prove that date and name belong together.
        for (size_t i = 0; i < c.attached.size(); ++i)
            VT_add_release_status(obj, c.attached[i].c_str(), date_s{2016, 6, static_cast<unsigned char>(3 + i), 9, 5, 0});
        // Room for 32 characters and the terminator. The old text must be gone even when the
        // object has no status.
        char latest[33] = "old";
        EXPECT_EQ(JOLV_ask_latest_status(obj, latest), 0);
        EXPECT_EQ(std::string(latest), c.latest);

        int count = -1;
        char** names = nullptr;
        EXPECT_EQ(JOLV_ask_status_names(obj, &count, &names), 0);
        if (c.attached.empty()) {
            EXPECT_EQ(names, nullptr);
        }
        EXPECT_EQ(take_texts(count, names), c.attached);

        JOLV_ReleaseStatusInfo* records = nullptr;
        EXPECT_EQ(JOLV_ask_status(obj, &count, &records), 0);
        // This has to stop the test on a mismatch, because the loop indexes the expected names
        // with the returned count.
        ASSERT_EQ(count, static_cast<int>(c.attached.size()));
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(std::string(records[i].name), c.attached[static_cast<size_t>(i)]);
            EXPECT_EQ(records[i].released.day, 3 + i);
        }
        // The caller owns the record array and releases it with a single call.
        HPA_free(records);

        bool has = c.attached.empty();
        EXPECT_EQ(JOLV_checkObjectStatus(obj, &has), 0);
        EXPECT_EQ(has, !c.attached.empty());
    }
    // The index in the log starts at 0, so [1] is the second status of the last case.
    EXPECT_NE(log().find("of_status[1]:<Released>\n"), std::string::npos);
}

TEST_F(ReleaseStatuses, LongStatusNamesKeepTheirFirst32Characters) {
    tag_t obj = VT_create_workspace_object("Folder", "f");
    const std::string long_name(40, 'S');
    VT_add_release_status(obj, long_name.c_str(), date_s{});
    char latest[33];
    EXPECT_EQ(JOLV_ask_latest_status(obj, latest), 0);
    EXPECT_EQ(std::string(latest), long_name.substr(0, 32));
    int count = 0;
    JOLV_ReleaseStatusInfo* records = nullptr;
    EXPECT_EQ(JOLV_ask_status(obj, &count, &records), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(std::string(records[0].name), long_name.substr(0, 32));
    HPA_free(records);
}

// The second date fails after the first was read, yet no partial array is returned: count is 0 and
// the pointer null.
TEST_F(ReleaseStatuses, FailuresHandNothingOutAndLeakNothing) {
    tag_t obj = VT_create_workspace_object("Folder", "f");
    VT_add_release_status(obj, "Approved", date_s{});
    VT_add_release_status(obj, "Released", date_s{});

    VT_fail_call("PRV_ask_value_date", 2, 7777);
    int count = -1;
    JOLV_ReleaseStatusInfo* records = nullptr;
    EXPECT_EQ(JOLV_ask_status(obj, &count, &records), 7777);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(records, nullptr);
    EXPECT_NE(log().find("##QDK_err_7777: PRV_ask_value_date(...)"), std::string::npos);

    VT_fail_call("PRV_ask_value_string", 2, 7778);
    char** names = nullptr;
    // The name list behaves differently from the records: both slots are handed out along with the
    // error, and the failed one shows as "<null>".
    EXPECT_EQ(JOLV_ask_status_names(obj, &count, &names), 7778);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(take_texts(count, names), (std::vector<std::string>{"Approved", "<null>"}));

    // The number counts calls from the moment of arming, so the two name reads made above do not
    // use it up.
    VT_fail_call("PRV_ask_value_string", 2, 7779);
    bool has = true;
    EXPECT_EQ(JOLV_checkObjectStatus(obj, &has), 7779);

    // An object that cannot be loaded gives KDB_not_loadable, and the buffer is emptied, not left
    // with the earlier text.
    VT_set_stub(obj, true);
    char latest[33] = "old";
    EXPECT_EQ(JOLV_ask_latest_status(obj, latest), KDB_not_loadable);
    EXPECT_STREQ(latest, "");
}

}  // namespace
