/*
 * Checks two user queries: one reports the session's current user and group, the other turns names
 * into tags. Both return 0 even when a lookup fails, so the tests judge them by the output tags,
 * the log text and the number of platform calls. The fixture logs alice in before each test, and
 * the tests compare with the tags it stored.
 */
#include <jolv/jolv_users.h>

#include <velmora/grd.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

#include "toolkit_fixture.hpp"

namespace {

class UserQueries : public jolvtest::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        alice = VT_add_user("alice", "Alice Adler", "pw", false, "eng");
        VT_add_user_to_group("alice", "qa");
        eng = VT_add_group("eng");
        qa = VT_add_group("qa");
        // The login names qa, not the eng given when alice was added, so the expected group must
        // come from the session.
        ASSERT_TRUE(VT_login("alice", "qa"));
    }
    tag_t alice = 0, eng = 0, qa = 0;
};

TEST_F(UserQueries, CurrentUserAndGroup) {
    tag_t user = 0, group = 0;
    EXPECT_EQ(JOLV_get_current_user_and_group(&user, &group), 0);
    EXPECT_EQ(user, alice);
    EXPECT_EQ(group, qa);
    EXPECT_EQ(count_in_log("current user:Alice Adler:\n"), 1);
    EXPECT_EQ(count_in_log("Current group:qa\n"), 1);

    VT_logout();
    user = group = 7;
    EXPECT_EQ(JOLV_get_current_user_and_group(&user, &group), 0) << "failures reach only the log";
    EXPECT_EQ(VT_call_count("KDB_ask_group"), 2) << "the group is asked whatever the user query gave";
}

TEST_F(UserQueries, IdentifyUserAndGroup) {
    struct Case {
        const char* user_name;
        const char* group_name;
        tag_t user;
        tag_t group;
        const char* line;  // expected trace line, null for none
    };
    const Case cases[] = {
        {"alice", "eng", alice, eng, nullptr},
        {nullptr, "qa", 0, qa, nullptr},
        {"bob", nullptr, 0, 0, "User:bob: does not exist!\n"},
        {"alice", "sales", alice, 0, "Group:sales:does not exist!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user_name ? c.user_name : "(null)");
        // Seeded so that an expected 0 shows the output was written, also for a null or unknown
        // name.
        tag_t user = 99, group = 99;
        EXPECT_EQ(JOLV_identify_user_and_group(c.user_name, c.group_name, &user, &group), 0);
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(group, c.group);
        if (c.line) EXPECT_EQ(count_in_log(c.line), 1);
    }
    EXPECT_EQ(count_in_log("does not exist!"), 2);
    // Four cases but three lookups: a null user name is not searched for.
    EXPECT_EQ(VT_call_count("URG_find_user"), 3);
}

}  // namespace
