/*
 * Exercises the session calls: command-line options, logging in by password, group or automatic
 * user, asking who is logged in, the switches kept for administrators, and uids of tags. The
 * Session fixture adds alice, an ordinary user in two groups, and root, an administrator; nobody
 * is logged in until a test does so. Its TearDown expects no live HPA blocks, so returned strings
 * have to go through take(). The last test stands outside the fixture and checks what outlasts
 * VT_reset.
 */
#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/qdk.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string take(char* text) {
    // Null turns into "<null>", which lets the split test tell a missing value from an empty one.
    std::string s = text ? text : "<null>";
    HPA_free(text);
    return s;
}

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        VT_reset();
        VT_add_user("alice", "Alice Adams", "pw", false, "eng");
        VT_add_user("root", nullptr, "secret", true, "dba");
        // A second group for alice: a log-in that names no group still lands in eng, and qa has to
        // be asked for.
        VT_add_user_to_group("alice", "qa");
        VT_set_user_role("alice", "Designer");
    }
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0); }
};

TEST_F(Session, CommandLineOptions) {
    // -u= is given twice and the first one counts. The key includes the equals sign, and the
    // answer is the text behind it.
    const char* args[] = {"-u=alice", "-p=pw", "-u=other"};
    VT_set_command_line(3, args);
    EXPECT_STREQ(QDK_ask_cli_argument("-u="), "alice");
    EXPECT_STREQ(QDK_ask_cli_argument("-p="), "pw");
    EXPECT_EQ(QDK_ask_cli_argument("-g="), nullptr);
}

TEST_F(Session, LogInChecksPasswordAndGroup) {
    struct Case { const char* user; const char* password; const char* group; int status; const char* in_group; };
    // A wrong password, a missing one and an unknown user share status 515140, so the caller
    // cannot tell them apart. 515141 is a correct password with a group the user is not in. A null
    // in_group marks the rows that must be refused.
    const Case cases[] = {
        {"alice", "pw", nullptr, 0, "eng"},    {"alice", "pw", "qa", 0, "qa"},
        {"alice", "PW", nullptr, 515140, nullptr}, {"alice", nullptr, nullptr, 515140, nullptr},
        {"nobody", "pw", nullptr, 515140, nullptr}, {"alice", "pw", "dba", 515141, nullptr},
    };
    for (const Case& c : cases) {
        // Keeps the rows independent: after a refusal the session user must be null, and a user
        // left from the row before would blur that.
        VT_logout();
        EXPECT_EQ(QDK_init_module(c.user, c.password, c.group), c.status) << c.user << "/" << c.group;
        if (c.in_group) EXPECT_STREQ(VT_session_group(), c.in_group);
        else EXPECT_EQ(VT_session_user(), nullptr);
    }
}

TEST_F(Session, SessionQueriesAfterAutoLogin) {
    EXPECT_EQ(QDK_auto_login(), 515143) << "nobody set up for the automatic log-in";
    char* text = nullptr;
    tag_t tag = 0;
    // Without a session the query fails with a status of its own, 515142, unlike the 515143 of the
    // log-in.
    EXPECT_EQ(KDB_get_user_id(&text), 515142);
    VT_set_auto_login_user("alice");
    ASSERT_EQ(QDK_auto_login(), 0);
    EXPECT_EQ(KDB_get_user(&text, &tag), 0);
    EXPECT_EQ(take(text), "Alice Adams");
    EXPECT_NE(tag, 0u);
    EXPECT_EQ(KDB_get_user_id(&text), 0);
    EXPECT_EQ(take(text), "alice");
    EXPECT_EQ(KDB_ask_group(&text, &tag), 0);
    EXPECT_EQ(take(text), "eng");
    // Starts true, so the false expected below must come from the call.
    logical sa = true;
    EXPECT_EQ(KDB_is_user_sa(&sa), 0);
    EXPECT_FALSE(sa);
    EXPECT_EQ(QDK_exit_module(true), 0);
    EXPECT_EQ(VT_session_user(), nullptr);
}

TEST_F(Session, BypassAndPreserveModificationNeedAnAdministrator) {
    // VT_login takes a null password, which QDK_init_module refuses for the same user.
    ASSERT_TRUE(VT_login("alice", nullptr));
    EXPECT_EQ(QDK_set_bypass(true), 515145);
    EXPECT_EQ(KDB_set_env_info(KDB_bypass_attr_update, false, 0, 0.0, 0, nullptr), 515144);
    EXPECT_FALSE(VT_session_bypass_attr_update());

    // Two conditions hold together: the user must be an administrator, and the bypass must have
    // been switched on. Logging in does not switch it on, so the same KDB_set_env_info call fails
    // before QDK_set_bypass and succeeds after it.
    ASSERT_TRUE(VT_login("root", nullptr));
    EXPECT_EQ(KDB_set_env_info(KDB_bypass_attr_update, false, 0, 0.0, 0, nullptr), 515144) << "bypass still off";
    logical on = true;
    EXPECT_EQ(QDK_ask_bypass(&on), 0);
    EXPECT_FALSE(on);
    EXPECT_EQ(QDK_set_bypass(true), 0);
    EXPECT_EQ(KDB_set_env_info(KDB_bypass_attr_update, false, 0, 0.0, 0, nullptr), 0);
    EXPECT_TRUE(VT_session_bypass_attr_update());
}

TEST_F(Session, NamedValueSplit) {
    struct Case { const char* text; const char* name; const char* value; };
    // One leading dash is dropped if present, then the first equals sign splits: -a=b=c gives a
    // and b=c. Without an equals sign the value is null; with nothing behind it, the value is
    // empty.
    const Case cases[] = {
        {"-mode=fast", "mode", "fast"}, {"-x", "x", nullptr}, {"-a=b=c", "a", "b=c"},
        {"-relation=", "relation", ""}, {"plain=v", "plain", "v"}, {"-=v", "", "v"},
    };
    for (const Case& c : cases) {
        char* name = nullptr;
        char* value = nullptr;
        ASSERT_EQ(QDK_ask_argument_named_value(c.text, &name, &value), 0) << c.text;
        EXPECT_EQ(take(name), c.name) << c.text;
        EXPECT_EQ(take(value), c.value ? c.value : "<null>") << c.text;
    }
    char* name = nullptr;
    char* value = nullptr;
    EXPECT_EQ(QDK_ask_argument_named_value(nullptr, &name, &value), 33080);
}

TEST_F(Session, VersionStringAndUids) {
    VT_set_platform_version("V11.2.4");
    char* text = nullptr;
    ASSERT_EQ(QDK_ask_version_string(&text), 0);
    EXPECT_EQ(take(text), "V11.2.4");

    tag_t a = VT_add_group("g1");
    tag_t b = VT_add_group("g2");
    ASSERT_EQ(KDB_tag_to_uid(a, &text), 0);
    std::string ua = take(text);
    ASSERT_EQ(KDB_tag_to_uid(b, &text), 0);
    std::string ub = take(text);
    EXPECT_EQ(ua.size(), 14u);
    EXPECT_NE(ua, ub);
    // Tag 0 is no error but has a fixed uid, also 14 characters long.
    ASSERT_EQ(KDB_tag_to_uid(0, &text), 0);
    EXPECT_EQ(take(text), "AAAAAAAAAAAAAA");
    EXPECT_EQ(KDB_tag_to_uid(b + 1000, &text), 515146) << "a tag never handed out";
    // text held a freed address from the take() before, so null shows that the failing call resets
    // it.
    EXPECT_EQ(text, nullptr);
}

TEST(SessionReset, TagsAreNeverReusedAndSchemaStays) {
    VT_reset();
    tag_t cls = VT_define_class("WorkspaceObject", nullptr);
    tag_t g = VT_add_group("eng");
    VT_reset();
    // The same group name gets a higher tag after the reset, so a tag kept from before cannot come
    // to mean a new object. The class, in contrast, keeps its tag when defined again.
    EXPECT_GT(VT_add_group("eng"), g);
    EXPECT_EQ(VT_define_class("WorkspaceObject", nullptr), cls);
}

}  // namespace
