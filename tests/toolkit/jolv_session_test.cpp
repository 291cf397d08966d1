/*
 * Runs the log-in, log-out, bypass and session query functions of the toolkit against a simulated
 * platform. The VT_ calls prepare users and a command line, arm failures and afterwards read back
 * the session and the number of platform calls. A test sets the command line first, then calls
 * JOLV_startup_qdk, then compares its status with what the session holds. The session outlives a
 * single call, so loops log out or log in again before each row.
 */
#include <jolv/jolv_session.h>

#include <velmora/qdk.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit_fixture.hpp"

namespace {

// The same text is spelled out in the -p= arguments below, and the masking test searches for its
// beginning "Pw-7x", so a change here has to be made in those literals too.
const char* const kPassword = "Pw-7x!q";

class BatchLogin : public jolvtest::ToolkitTest {
protected:
    // The base set-up has to come first. Alice gets a second group so that "qa" in the session can
    // only come from -g=, and the automatic user differs from alice so that the user name shows
    // which way of logging in was taken.
    void SetUp() override {
        ToolkitTest::SetUp();
        VT_add_user("alice", "Alice Adler", kPassword, false, "eng");
        VT_add_user_to_group("alice", "qa");
        VT_add_user("root", "Root", "rootpw", true, "dba");
        VT_add_user("batch", "Batch", "batchpw", false, "eng");
        VT_set_auto_login_user("batch");
    }
    void command_line(const std::vector<const char*>& args) {
        VT_set_command_line(static_cast<int>(args.size()), args.data());
    }
};

// A log-in by name needs both -u= and -p=. With only one of them, rows one and five,
// QDK_auto_login is called, QDK_init_module is not, and the session belongs to batch even though
// alice was named. A wrong password does not fall back to the automatic log-in: row four expects
// 515140, no user and no automatic call.
TEST_F(BatchLogin, CommandLinesDecideHowToLogIn) {
    struct Case {
        std::vector<const char*> args;
        int status;
        const char* user;   // logged in afterwards, null for nobody
        const char* group;
        long init_calls;    // QDK_init_module
        long auto_calls;    // QDK_auto_login
    };
    const Case cases[] = {
        {{"-u=alice"}, 0, "batch", "eng", 0, 1},                    // a user without a password logs in automatically
        {{"-u=alice", "-p=Pw-7x!q"}, 0, "alice", "eng", 1, 0},      // no -g=: the default group
        {{"-u=alice", "-p=Pw-7x!q", "-g=qa"}, 0, "alice", "qa", 1, 0},
        {{"-u=alice", "-p=wrong"}, 515140, nullptr, nullptr, 1, 0},
        {{"-p=Pw-7x!q"}, 0, "batch", "eng", 0, 1},
    };
    for (const Case& c : cases) {
        // Logging out first removes the previous row's session; otherwise the refused row would
        // still see alice. The counters are cleared after that, so they cover just the start-up
        // under test.
        VT_logout();
        VT_reset_call_counts();
        command_line(c.args);
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : c.args[0]);
        EXPECT_EQ(JOLV_startup_qdk(false), c.status);
        // EXPECT_STREQ treats two null pointers as equal, so the null in the refused row demands
        // that nobody is logged in.
        EXPECT_STREQ(VT_session_user(), c.user);
        EXPECT_STREQ(VT_session_group(), c.group);
        EXPECT_EQ(VT_call_count("QDK_init_module"), c.init_calls);
        EXPECT_EQ(VT_call_count("QDK_auto_login"), c.auto_calls);
        // Text services, journalling and URG_init_module belong to a start-up that succeeded; with
        // status 515140 all three must be missing.
        bool ready = c.status == 0;
        EXPECT_EQ(VT_session_text_services(), ready);
        EXPECT_EQ(VT_session_journalling(), ready);
        EXPECT_EQ(VT_call_count("URG_init_module"), ready ? 1 : 0) << "no step after a failed log-in";
    }
}

TEST_F(BatchLogin, PasswordIsMaskedEverywhere) {
    JOLV_SetLogLevelStdOut(1);
    JOLV_SetLogLevelSyslog(1);
    command_line({"-u=alice", "-p=Pw-7x!q"});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(JOLV_startup_qdk(false), 0);
    VT_set_command_line(0, nullptr);
    JOLV_ERROR("after the log-in\n");  // the system log is opened by now
    // Fetching the text also ends the capture, which is why a new one can be started for the
    // refused log-in below.
    std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // A missing -g= is logged as an empty pair of brackets, and the password as four asterisks
    // whatever its length.
    EXPECT_EQ(count_in_log("Logging in -u=<alice> -p=<****> [-g=<>]\n"), 1) << log();
    // Searching for the first characters instead of the whole password also finds a cut-off copy
    // of it.
    EXPECT_EQ(log().find("Pw-7x"), std::string::npos) << log();
    EXPECT_EQ(console.find("Pw-7x"), std::string::npos) << console;
    EXPECT_EQ(syslog().find("Pw-7x"), std::string::npos);

    // A refused log-in: the wrapper's failure lines reach log and console, the password no sink.
    VT_logout();
    // A different password and a group keep the two halves apart: neither the log line nor the
    // search text below can be matched by output of the first log-in.
    command_line({"-u=alice", "-p=Wr0ng-Pw", "-g=qa"});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(JOLV_startup_qdk(false), 515140);
    console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_in_log("Logging in -u=<alice> -p=<****> [-g=<qa>]\n"), 1) << log();
    EXPECT_NE(log().find("returned 515140"), std::string::npos) << log();
    EXPECT_EQ(log().find("Wr0ng"), std::string::npos) << log();
    EXPECT_EQ(console.find("Wr0ng"), std::string::npos) << console;
    EXPECT_EQ(syslog().find("Wr0ng"), std::string::npos) << syslog();
}

// The failure is armed for the first QDK_set_journalling call. That step lies behind the log-in
// and before both module initialisations, so its status 4711 is returned unchanged, the later
// steps are not reached, and the session is not rolled back.
TEST_F(BatchLogin, LaterStepsRunOnlyAfterTheEarlierSucceeded) {
    command_line({"-u=alice", "-p=Pw-7x!q"});
    VT_fail_call("QDK_set_journalling", 1, 4711);
    EXPECT_EQ(JOLV_startup_qdk(false), 4711);
    EXPECT_EQ(VT_call_count("PRV_init_module"), 0);
    EXPECT_EQ(VT_call_count("URG_init_module"), 0);
    EXPECT_STREQ(VT_session_user(), "alice") << "a failed step after the log-in leaves the program logged in";
}

// Alice is no administrator, so asking for preserve modification ends in 515144. The request comes
// late in the start-up: the user is logged in and journalling is on by then, and both stay so. The
// caller therefore still has a session to close with JOLV_exit_qdk.
TEST_F(BatchLogin, PreserveModificationRefusedForAnOrdinaryUser) {
    command_line({"-u=alice", "-p=Pw-7x!q"});
    testing::internal::CaptureStderr();
    int status = JOLV_startup_qdk(true);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 515144);
    EXPECT_STREQ(VT_session_user(), "alice");
    EXPECT_TRUE(VT_session_journalling());
    EXPECT_FALSE(VT_session_bypass_attr_update());
    // The whole error stream is compared, so one additional line written there during start-up
    // breaks this test.
    EXPECT_EQ(err,
              "\nERROR: preserve modification not set\n - you need dba permissions with bypass to use this switch\n");
    EXPECT_EQ(count_in_log("Setting Preserve Modification\n"), 1);
    EXPECT_EQ(JOLV_exit_qdk(), 0);
    EXPECT_EQ(VT_session_user(), nullptr);
}

// Root is used on purpose: an administrator could get the setting, so the zero calls result from
// the false argument and not from a lack of rights.
TEST_F(BatchLogin, PreserveModificationIsNotAskedWithoutTheSwitch) {
    command_line({"-u=root", "-p=rootpw"});
    EXPECT_EQ(JOLV_startup_qdk(false), 0);
    EXPECT_EQ(VT_call_count("KDB_set_env_info"), 0);
    EXPECT_EQ(count_in_log(" ->JOLV_startup_qdk jolv_allg_utilities.cpp:"), 1) << log();
    EXPECT_EQ(count_in_log(" <-JOLV_startup_qdk jolv_allg_utilities.cpp:"), 1);
}

// In each row the result equals the bypass state afterwards, so the return value says whether
// bypass is on, not whether the request was carried out. Asking for off while it is on returns
// true and leaves it on, without a platform call.
TEST_F(BatchLogin, Bypass) {
    struct Case {
        const char* user;
        bool already_on;
        bool on;
        int fail_set;  // status QDK_set_bypass is made to fail with, 0 for none
        bool result;
        bool bypass_after;
        long set_calls;
    };
    const Case cases[] = {
        {"root", true, false, 0, true, true, 0},      // on already: nothing changes, even for off
        {"root", true, true, 0, true, true, 0},
        {"root", false, true, 0, true, true, 1},      // switched on for an administrator
        {"root", false, true, 4711, false, false, 1}, // ... only when the platform did it
        {"root", false, false, 0, false, false, 1},
        {"alice", false, true, 0, false, false, 1},   // still asked, and refused
        {"alice", false, false, 0, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.already_on ? " on" : " off") + (c.on ? " ->on" : " ->off"));
        // The new log-in has to start with bypass off. Row three follows two rows that left it on,
        // yet expects one QDK_set_bypass call.
        ASSERT_TRUE(VT_login(c.user, nullptr));
        if (c.already_on) {
            ASSERT_EQ(QDK_set_bypass(true), 0);
        }
        // Clearing comes after the preparation, or the call that switched bypass on would be
        // counted and the first two rows would read 1 instead of 0.
        VT_reset_call_counts();
        if (c.fail_set) VT_fail_call("QDK_set_bypass", 1, c.fail_set);
        EXPECT_EQ(JOLV_set_qdk_bypass(c.on), c.result);
        EXPECT_EQ(VT_session_bypass(), c.bypass_after);
        EXPECT_EQ(VT_call_count("QDK_set_bypass"), c.set_calls);
    }
}

// The buffers hold one character more than the platform's size constants, for the terminator, and
// start with "x" so that an untouched one is noticed.
TEST_F(BatchLogin, AskLoginFillsWhatItReached) {
    VT_set_user_role("alice", "Designer");
    ASSERT_TRUE(VT_login("alice", "qa"));
    char user[URG_user_id_size_c + 1] = "x";
    char group[URG_group_name_size_c + 1] = "x";
    char role[URG_role_name_size_c + 1] = "x";
    EXPECT_EQ(JOLV_ask_login(user, group, role), 0);
    EXPECT_STREQ(user, "alice");
    EXPECT_STREQ(group, "qa");
    EXPECT_STREQ(role, "Designer");

    ASSERT_TRUE(VT_login("batch", nullptr));  // no role
    // The missing role is reported as a status, but user and group are already filled. The role
    // buffer is emptied, so "Designer" from the call before does not survive.
    EXPECT_EQ(JOLV_ask_login(user, group, role), URG_no_current_role);
    EXPECT_STREQ(user, "batch");
    EXPECT_STREQ(group, "eng");
    EXPECT_STREQ(role, "");

    VT_logout();
    EXPECT_EQ(JOLV_ask_login(user, group, role), 515142);
    EXPECT_STREQ(user, "");
    EXPECT_STREQ(group, "");
    // Three queries were made, and only the two with a session got as far as asking for the group.
    EXPECT_EQ(VT_call_count("KDB_ask_group"), 2) << "no group query after a failed user query";
}

}  // namespace
