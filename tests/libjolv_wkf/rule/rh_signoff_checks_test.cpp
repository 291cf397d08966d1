// The approver check and the signoff check on a job with three review levels.
#include <jolv/jolv_rh_signoff_checks.h>

#include <velmora/dgn.h>
#include <velmora/testing.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "handler_fixture.hpp"
#include "jolv_rh_check_approver.hpp"

namespace {

// Runs the two rule handlers on reviewer teams that each test fills itself and judges them by
// decision, error stack, log text and, for the usage text, standard output. The fixture hangs the
// levels under the root task; `decide` then calls a handler in one level's perform task and keeps
// what it printed. Error texts are compared whole, so the helpers below rebuild them down to the
// 17-space indent. Entries stay on the error stack from one call to the next, so a test clears it
// before it counts entries again. Two helpers of the approver check, `get_level_number` and
// `fill_pool`, are also called directly.
const std::string kIndent(17, ' ');
const std::string kHelpLines =
    kIndent + "If the job will go to \"Tasks to Track\" after the OK in this window select it and\n" + kIndent +
    "choose \"No Decision\" and \"Apply\" to get it back in the \"Tasks to Perform\".\n" + kIndent +
    "If there is a Resourcepoool this will enable all other members to perform.\n" + kIndent +
    "Otherwise you can delegate the task.\n";

// The blocking form: the invalid user, then the help lines on how to get the task back. It goes
// with severity error, while the form below goes with a warning and has no help lines.
std::string stopped(const std::string& id) {
    return "JOLV-RH-checkApprover\n" + kIndent + "Invalid signoff user: " + id +
           "! Delete your choice and select another one!\n" + kHelpLines;
}
std::string hint(const std::string& id) {
    return "JOLV-RH-checkApprover\n" + kIndent + "Invalid signoff user: " + id +
           "! This is only a hint, the job goes on!\n";
}
// The signoff check names the two levels and not the shared user, so a test can only tell which
// pair was compared. The handler's own level comes first.
std::string shared_reviewer(const std::string& current, const std::string& compared) {
    return "JOLV-RH-checkSignoff\n" + kIndent + "at least one invalid signoff user selected\n" + kIndent +
           "Users in Level " + current + " should not match users in Level " + compared + "\n";
}

// Review levels L1, L2, L3 under the root task, each with its signoff team and a perform task the
// handler runs in. anna (dba) owns the job; bert and carl are further users.
class SignoffChecks : public jolvtest::HandlerTest {
protected:
    // The base set-up has to run first, because the levels are created under the root task that
    // the fixture inherits.
    void SetUp() override {
        HandlerTest::SetUp();
        VT_add_group("eng");
        VT_add_user("bert", "Bert", nullptr, false, "eng");
        VT_add_user("carl", "Carl", nullptr, false, "eng");
        // Each pass pushes one team and one perform task, so the same index in both vectors
        // belongs to the same level: L2 is teams[1] and performs[1].
        for (const char* name : {"L1", "L2", "L3"}) {
            tag_t level = VT_create_sub_task(root, name);
            VT_set_task_type(level, eWKFReviewTask);
            teams.push_back(VT_create_sub_task(level, "select-signoff-team"));
            performs.push_back(VT_create_sub_task(level, "perform-signoffs"));
        }
    }
    // Levels count from 1 to 3 here; 0 stands for the root task only in `decide`. The group has to
    // be one the user was added to, which is why anna needs "dba" in place of the default.
    void reviewer(int level, const char* user_id, const char* group = "eng") {
        VT_add_signoff(teams[level - 1], VT_group_member(user_id, group), SIGNOFF_GROUPMEMBER);
    }
    void pool_reviewer(int level) {
        VT_add_signoff(teams[level - 1], VT_create_resource_pool(VT_add_group("eng"), VT_add_role("r"), false),
                       SIGNOFF_RESOURCEPOOL);
    }
    // The handler run in the perform task of the level (0: the root task).
    WKF_decision_t decide(WKF_rule_handler_t handler, int level, std::initializer_list<const char*> arguments) {
        // The list is a named local so that the pointer from `list.get()` stays valid until the
        // handler has returned.
        jolvtest::ArgList list(arguments);
        tag_t task = level ? performs[level - 1] : root;
        testing::internal::CaptureStdout();
        WKF_decision_t decision = handler({task, list.get()});
        // Each call replaces the text of the call before, so `out()` shows the latest run only.
        printed_ = testing::internal::GetCapturedStdout();
        return decision;
    }
    const std::string& out() const { return printed_; }

    std::vector<tag_t> teams, performs;

private:
    std::string printed_;
};

// ---- Approver check ----

TEST_F(SignoffChecks, ApproverInTheTeamsBeforeAndAfterTheCurrentLevel) {
    // Seen from level 2, set A is the L1 team {bert, carl} and set B the L3 team {bert}. Only bert
    // is in both, so his id is the one expected in the message.
    reviewer(1, "bert");
    reviewer(1, "carl");
    reviewer(3, "bert");
    EXPECT_EQ(decide(JOLV_RH_check_approver, 2, {"-A_level=$PREVIOUS", "-B_level=$NEXT"}), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 22115);
    EXPECT_EQ(errors()[0].severity, DGN_severity_error);
    EXPECT_EQ(errors()[0].text, stopped("bert"));
    DGN_clear_errors();
    // The overlap is the same as before. With -stop=n it is still reported, but as a warning, and
    // the job goes on.
    EXPECT_EQ(decide(JOLV_RH_check_approver, 2, {"-A_level=$PREVIOUS", "-B_level=$NEXT", "-stop=n"}), WKF_go);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].severity, DGN_severity_warning);
    EXPECT_EQ(errors()[0].text, hint("bert"));
}

TEST_F(SignoffChecks, ApproverStopValues) {
    reviewer(1, "bert");
    struct Case {
        const char* stop;
        WKF_decision_t decision;
        int severity;
    } cases[] = {{"-stop=No", WKF_go, DGN_severity_warning}, {"-stop=n", WKF_go, DGN_severity_warning},
                 {"-stop=y", WKF_nogo, DGN_severity_error},  {"-stop=yes", WKF_nogo, DGN_severity_error},
                 {"-stop=x", WKF_nogo, DGN_severity_error},  {"-stop=", WKF_nogo, DGN_severity_error},
                 {"-stop", WKF_nogo, DGN_severity_error}};
    // Bert is in both sets in every row, so only the stop value can change the result. Of these
    // values just "No" and "n" let the job go on; an unknown value, an empty one and an argument
    // without a value all stop it.
    for (const Case& c : cases) {
        DGN_clear_errors();
        EXPECT_EQ(decide(JOLV_RH_check_approver, 2, {"-A_level=L1", "-B_user=bert", c.stop}), c.decision) << c.stop;
        ASSERT_EQ(errors().size(), 1u) << c.stop;
        EXPECT_EQ(errors()[0].severity, c.severity) << c.stop;
    }
}

TEST_F(SignoffChecks, ApproverSetsOfOwnerUserAndLevel) {
    // Anna owns the job and sits in the L1 team, so the same id can enter a set as owner, as named
    // user or through a level.
    reviewer(1, "anna", "dba");
    struct Case {
        std::vector<const char*> arguments;
        WKF_decision_t decision;
        std::string text;  // empty: nothing on the stack
    } cases[] = {
        {{"-A_jobowner", "-B_level=$PREVIOUS"}, WKF_nogo, stopped("anna")},
        {{"-A_user=anna", "-B_jobowner"}, WKF_nogo, stopped("anna")},
        {{"-A_user=bert", "-B_jobowner"}, WKF_go, ""},
        {{"-A_user=nobody", "-B_user=nobody2"}, WKF_go, ""},  // unknown ids add nobody
        {{"-A_level=L1", "-B_level=L1", "-A_user=carl"}, WKF_nogo, stopped("anna")},
        {{"-A_level=L3", "-B_level=L3"}, WKF_go, ""},  // a team of pools only
        {{}, WKF_go, ""},
    };
    // The L3 row compares this team with itself. If a resource pool counted as a member it would
    // have to match, so the expected go shows that pools add nobody to a set.
    pool_reviewer(3);
    pool_reviewer(3);
    // Arguments for the same set add up: in the fifth row A is the L1 team plus carl, {anna,
    // carl}, and B is {anna}, which stops on anna. With no arguments both sets are empty and the
    // job goes on.
    for (const Case& c : cases) {
        DGN_clear_errors();
        jolvtest::ArgList list(c.arguments);
        WKF_decision_t decision = JOLV_RH_check_approver({performs[1], list.get()});
        std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
        EXPECT_EQ(decision, c.decision) << shown;
        if (c.text.empty()) {
            EXPECT_TRUE(errors().empty()) << shown;
        } else {
            ASSERT_EQ(errors().size(), 1u) << shown;
            EXPECT_EQ(errors()[0].text, c.text) << shown;
        }
    }
}

TEST_F(SignoffChecks, ApproverLevelThatCannotBeResolvedStopsWithAnEmptyStack) {
    reviewer(1, "bert");
    for (auto arguments : {std::vector<const char*>{"-A_level=$PREVIOUS", "-B_user=bert"},
                           std::vector<const char*>{"-A_level=L9", "-B_user=bert"},
                           std::vector<const char*>{"-B_user=bert", "-B_level=$NEXT", "-A_jobowner"}}) {
        jolvtest::ArgList list(arguments);
        // $NEXT has to be asked from L3, where no level follows. The other two rows run in L1,
        // which has no previous level, and L9 exists nowhere. Every row has a second argument, so
        // index 1 is valid.
        tag_t task = std::string(arguments[1]) == "-B_level=$NEXT" ? performs[2] : performs[0];
        EXPECT_EQ(JOLV_RH_check_approver({task, list.get()}), WKF_nogo) << arguments[0];
        EXPECT_TRUE(errors().empty()) << arguments[0];
    }
    // The counts are taken after the loop and cover all three rows, one entry for each. The log is
    // the only trace here, as the error stack stays empty.
    EXPECT_EQ(count_in_log("Error by get_level_number!"), 3);
    EXPECT_EQ(count_in_log("<-ERROR: JOLV_RH_check_approver"), 3);
}

TEST_F(SignoffChecks, ApproverValuesOfAtMost128Characters) {
    const std::string fits(128, 'u'), too_long(129, 'u');
    VT_add_user(fits.c_str(), nullptr, nullptr, false, "eng");
    std::string a_fits = "-A_user=" + fits, b_fits = "-B_user=" + fits, a_long = "-A_user=" + too_long;
    // With -stop=n the decision is go with or without a match, so the single entry checked next is
    // what shows that the 128-character id was found in both sets.
    EXPECT_EQ(decide(JOLV_RH_check_approver, 2, {a_fits.c_str(), b_fits.c_str(), "-stop=n"}), WKF_go);
    ASSERT_EQ(errors().size(), 1u) << "128 characters are taken";
    DGN_clear_errors();
    // One character more refuses the whole call. The refusal is told in the log and by the
    // decision, not on the error stack.
    EXPECT_EQ(decide(JOLV_RH_check_approver, 2, {a_long.c_str(), "-B_jobowner"}), WKF_nogo);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(count_in_log("ERROR: the value of argument \"A_user\" to handler \"JOLV-RH-checkApprover\" exceeds 128 "
                           "characters"),
              1);
    std::string long_stop = "-stop=" + too_long;
    // Without A or B arguments the handler otherwise answers go, so this no-go comes from the
    // length of the stop value alone.
    EXPECT_EQ(decide(JOLV_RH_check_approver, 2, {long_stop.c_str()}), WKF_nogo);
    EXPECT_EQ(count_in_log("value of argument \"stop\""), 1);
}

TEST_F(SignoffChecks, ApproverArgumentOfAnotherCasePrintsTheUsage) {
    // Argument names count byte for byte: "a_level" is not "A_level". One unknown name is enough
    // to refuse the call, although the argument before it is valid.
    EXPECT_EQ(decide(JOLV_RH_check_approver, 2, {"-A_jobowner", "-a_level=L1"}), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 22115);
    EXPECT_EQ(errors()[0].severity, DGN_severity_error);
    EXPECT_EQ(errors()[0].text, " \"JOLV-RH-checkApprover\": invalid argument  \"a_level\"  (the job didn't check "
                                "approver!)\n");
    // `rfind` with position 0 can match only at the very start, so this checks that the output
    // begins with the text.
    EXPECT_EQ(out().rfind("\nInvalid argument to handler \"JOLV-RH-checkApprover\": \"a_level\"\nUsage:  -A_level = "
                          "[<levelname>|$PREVIOUS|$NEXT]\n",
                          0),
              0u)
        << out();
    EXPECT_NE(out().find("        -stop  = <y|n>\nContact your systemadministrator!\n\n"), std::string::npos);
    EXPECT_EQ(count_in_log("<-JOLV_RH_check_approver with error"), 1);
}

TEST_F(SignoffChecks, ApproverLevelNumbers) {
    // Writable arrays, because the function takes `char**`. The fourth level is named "$next" to
    // show that only the upper-case spelling is a keyword.
    char l1[] = "L1", l2[] = "L2", l3[] = "L3", next[] = "$next";
    char* names[] = {l1, l2, l3, next};
    struct Case {
        const char* level;
        const char* current;
        int status, index;
    } cases[] = {
        {"L2", "L1", 0, 1},           {"l2", "L2", 919110, -1},  // byte for byte
        {"L2 ", "L2", 919110, -1},    {"$NEXT", "L1", 0, 1},
        {"$PREVIOUS", "L3", 0, 1},    {"$NEXT", "X", 0, 0},  // current not among the names: the first
        {"$PREVIOUS", "X", 919110, -1}, {"$PREVIOUS", "L1", 919110, -1},
        {"$NEXT", "$next", 919110, 4},  {"$next", "L1", 0, 3},  // a task name, no keyword
    };
    // From L1 at index 0, $NEXT gives 0 + 1 = 1; from L3 at index 2, $PREVIOUS gives 2 - 1 = 1. A
    // failed lookup gives 919110 with index -1, except for $NEXT from the last level, which gives
    // 4, one past the end. An index is therefore usable only when the status is 0.
    for (const Case& c : cases) {
        // 42 is no result of any row, so the comparison also proves that the index is written when
        // the call fails.
        int index = 42;
        EXPECT_EQ(get_level_number(c.level, 4, names, c.current, &index), c.status) << c.level << " " << c.current;
        EXPECT_EQ(index, c.index) << c.level << " " << c.current;
    }
    // The lookup only returns its status; putting an entry on the error stack is left to its
    // caller.
    EXPECT_TRUE(errors().empty());
}

TEST_F(SignoffChecks, ApproverFailingCalls) {
    reviewer(1, "bert");
    VT_fail_call("WKF_ask_signoff_member", 1, 515190);
    EXPECT_EQ(decide(JOLV_RH_check_approver, 2, {"-A_level=$PREVIOUS", "-B_user=bert"}), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u) << "only the failing call's own entry";
    EXPECT_EQ(count_in_log("Error by fill_pool!"), 1);
    DGN_clear_errors();
    VT_fail_call("WKF_get_type_tasks", 1, 515190);
    // Anna is in both sets, so the decision would be no-go even without the failure. The entries
    // checked below tell the two apart: first the failing call's own, then the handler's with the
    // same status.
    EXPECT_EQ(decide(JOLV_RH_check_approver, 2, {"-A_jobowner", "-B_user=anna"}), WKF_nogo);
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[1].code, 515190) << "the call's own status";
    EXPECT_EQ(errors()[1].severity, DGN_severity_error);

    // Count and pointer start with values that are plainly wrong, so the checks show that
    // `fill_pool` resets both on failure. The pointer must not be followed or freed.
    int count = 5;
    tag_t* users = reinterpret_cast<tag_t*>(1);
    VT_fail_call("URG_find_user", 1, 515001);
    EXPECT_EQ(fill_pool(false, nullptr, "bert", true, true, job, performs[1], &count, &users), 515001);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(users, nullptr) << "nothing is handed out after a failure";
}

// ---- Signoff check ----

TEST_F(SignoffChecks, SignoffComparesWithThePreviousLevelByDefault) {
    reviewer(1, "bert");
    reviewer(2, "carl");
    EXPECT_EQ(decide(JOLV_RH_check_signoff, 2, {}), WKF_go);
    EXPECT_TRUE(errors().empty());
    // Until now the teams were {bert} and {carl} and did not meet. With bert added, L2 is {carl,
    // bert} and shares him with L1.
    reviewer(2, "bert");
    // All four forms mean the level before. The argument name is taken in any case, an empty value
    // counts as the default, and -stop=n does not soften this check as it does the approver check.
    for (auto arguments : {std::vector<const char*>{}, std::vector<const char*>{"-LEVEL=$PREVIOUS"},
                           std::vector<const char*>{"-level=L1", "-stop=n"}, std::vector<const char*>{"-level="}}) {
        DGN_clear_errors();
        jolvtest::ArgList list(arguments);
        std::string shown = arguments.empty() ? "(none)" : arguments[0];
        EXPECT_EQ(JOLV_RH_check_signoff({performs[1], list.get()}), WKF_nogo) << shown;
        ASSERT_EQ(errors().size(), 1u) << shown;
        EXPECT_EQ(errors()[0].code, 22115);
        EXPECT_EQ(errors()[0].severity, DGN_severity_error);
        EXPECT_EQ(errors()[0].text, shared_reviewer("L2", "L1")) << shown;
    }
    DGN_clear_errors();
    reviewer(3, "carl");
    EXPECT_EQ(decide(JOLV_RH_check_signoff, 2, {"-level=$NEXT"}), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].text, shared_reviewer("L2", "L3"));
}

TEST_F(SignoffChecks, SignoffLevelThatCannotBeResolved) {
    // Bert is in every team, so a level resolved by mistake would show up as a match with code
    // 22115 in place of 919110.
    reviewer(1, "bert");
    reviewer(2, "bert");
    reviewer(3, "bert");
    struct Case {
        int level;
        const char* argument;
    } cases[] = {{1, "-level=$PREVIOUS"}, {2, "-level=L2"}, {3, "-level=$NEXT"},
                 {2, "-level=$previous"}, {2, "-level=L9"}, {0, "-level=$PREVIOUS"}};
    // The handler's own level is refused as a partner, "$previous" is read as an ordinary level
    // name, and level 0 runs the handler in the root task, which lies in no review level.
    for (const Case& c : cases) {
        DGN_clear_errors();
        EXPECT_EQ(decide(JOLV_RH_check_signoff, c.level, {c.argument}), WKF_nogo) << c.argument;
        ASSERT_EQ(errors().size(), 1u) << c.argument;
        EXPECT_EQ(errors()[0].code, 919110);
        EXPECT_EQ(errors()[0].severity, DGN_severity_error);
        EXPECT_EQ(errors()[0].text.find("JOLV"), std::string::npos) << "pushed without a text of the handler";
    }
}

TEST_F(SignoffChecks, SignoffFailingCalls) {
    // The L2 team stays empty, so without a failure both calls would answer go. The no-go can come
    // only from the failing call.
    reviewer(1, "bert");
    VT_fail_call("WKF_get_type_tasks", 1, 515190);
    EXPECT_EQ(decide(JOLV_RH_check_signoff, 2, {}), WKF_nogo);
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[1].code, 919110) << "reported as 919110, not with the call's status";
    DGN_clear_errors();
    VT_fail_call("STU_ask_reviewers", 2, 515191);
    EXPECT_EQ(decide(JOLV_RH_check_signoff, 2, {}), WKF_nogo);
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[1].code, 515191) << "the reviewer query's own status";
}

// ---- Both as the server calls them ----

TEST_F(SignoffChecks, BothRunThroughTheServer) {
    bind_rule("JOLV-RH-checkApprover", "JOLV_RH_check_approver");
    bind_rule("JOLV-RH-checkSignoff", "JOLV_RH_check_signoff");
    reviewer(1, "bert");
    reviewer(2, "bert");
    // `call_rule` is given no task, so root is pointed at L2's perform task. $PREVIOUS then means
    // L1, and L2 is the handler's own level, which the approver check accepts as a set.
    root = performs[1];  // the handler's task
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int status = -1;
    EXPECT_EQ(call_rule("JOLV-RH-checkApprover", {"-A_level=$PREVIOUS", "-B_level=L2"}, &status), WKF_nogo);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].text, stopped("bert"));
    DGN_clear_errors();
    EXPECT_EQ(call_rule("JOLV-RH-checkSignoff", {}, &status), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].text, shared_reviewer("L2", "L1"));
}

}  // namespace
