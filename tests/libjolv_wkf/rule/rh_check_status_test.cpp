// The release status check on revisions, datasets and their earlier and later revisions.
#include <jolv/jolv_rh_check_status.h>

#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "handler_fixture.hpp"
#include "hpa_text.hpp"
#include "jolv_rh_check_status.hpp"

namespace {

// The messages the handler stores are compared whole, so this heading, with its blank and line
// break, belongs in the expected texts below.
const std::string kPrefix = "JOLV-RH-checkStatus: \n";

// Serves revisions and datasets alike. A failed lookup shows up as a test failure of its own
// instead of just a wrong expected text.
std::string id_of(tag_t object) {
    char* id = nullptr;
    EXPECT_EQ(ELM_ask_object_id_string(object, &id), 0);
    return jolvtest::take_text(id);
}
std::string target_failed(tag_t o) { return kPrefix + "Target " + id_of(o) + " has invalid status or is missing a wanted status.\n"; }
std::string previous_failed(tag_t o) {
    return kPrefix + "Previous revision " + id_of(o) + " with not allowed status or without a wanted status.\n";
}
std::string later_failed(tag_t o) {
    return kPrefix + "Later revision " + id_of(o) + " with not allowed status or without a wanted status.\n";
}

// Fixture with one item of three revisions. The tests put statuses on chosen revisions, attach
// targets to the job, run the handler and compare the decision and the stored messages.
class CheckStatus : public jolvtest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        // Status names used in arguments must be defined first. ArgumentErrors relies on Bogus not
        // being in this list.
        for (const char* s : {"Released", "Obsolete", "Approved"}) VT_define_status_type(s);
        part = item("000100", "A,B,C");
    }
    WKF_decision_t decide(std::initializer_list<const char*> arguments) {
        // Clearing first means errors() afterwards holds what this one run stored. Tests that call
        // the handler directly have to clear the stack themselves.
        DGN_clear_errors();
        return run_rule(JOLV_RH_checkStatus, arguments);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const StackEntry& e : errors()) out.push_back(e.text);
        return out;
    }
    // Index 0 is revision A, the earliest, and index 2 is C, the latest.
    tag_t rev(int i) const { return part.revs[i]; }
    VT_item_t part{};
};

// Revision B gets Released and then Obsolete. By default the status added last is judged, so
// asking for Released fails although B carries it; with -current_check=all the earlier status is
// found too.
TEST_F(CheckStatus, OnlyTheLastStatusUnlessAllAreChecked) {
    status(rev(1), "Released");
    status(rev(1), "Obsolete");
    attach(rev(1));
    EXPECT_EQ(decide({"-current_status=Released"}), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 22115);
    EXPECT_EQ(errors()[0].severity, DGN_severity_error);
    EXPECT_EQ(errors()[0].text, target_failed(rev(1)));
    EXPECT_EQ(decide({"-current_status=Released", "-current_check=all"}), WKF_go);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(decide({"-current_status=Released", "-CURRENT_CHECK=ALL"}), WKF_go) << "names and words without case";
}

// With Obsolete on A, B and C, the condition -Obsolete (the leading minus forbids the status)
// fails for each neighbour examined, so the messages show which revisions were looked at and in
// what order: nearest first. The -next_mandatory=no case still expects a message, because the
// value does not switch the flag off.
TEST_F(CheckStatus, EarlierAndLaterRevisions) {
    for (int i = 0; i < 3; ++i) status(rev(i), "Obsolete");
    struct Case {
        int target;
        std::vector<const char*> arguments;
        // Expected stack in order; empty means that the target passes.
        std::vector<std::string> messages;
    } cases[] = {
        {2, {"-previous_status=-Obsolete", "-stop=N"}, {previous_failed(rev(1))}},
        {2, {"-previous_status=-Obsolete", "-stop=N", "-check_revs=all"}, {previous_failed(rev(1)), previous_failed(rev(0))}},
        {0, {"-next_status=-Obsolete", "-stop=N"}, {later_failed(rev(1))}},
        {0, {"-next_status=-Obsolete", "-stop=N", "-check_revs=all"}, {later_failed(rev(1)), later_failed(rev(2))}},
        {0, {"-previous_status=-Obsolete", "-stop=N"}, {}},  // the first revision has none before it
        {0, {"-previous_status=any", "-previous_mandatory"},
         {kPrefix + "Target " + id_of(rev(0)) + " has no previous revisions.\n"}},
        {2, {"-next_status=any", "-next_mandatory=no"}, {kPrefix + "Target " + id_of(rev(2)) + " has no newer revisions.\n"}},
        {1, {"-previous_status=any", "-next_status=any", "-previous_mandatory", "-next_mandatory"}, {}},
        // earlier revisions are only collected for earlier conditions
        {1, {"-next_status=any", "-previous_mandatory"}, {kPrefix + "Target " + id_of(rev(1)) + " has no previous revisions.\n"}},
    };
    for (const Case& c : cases) {
        // A new job for each case keeps the target of one case out of the next.
        tag_t r = NULLTAG, j = VT_create_job("j", &r);
        (void)j;
        root = r;
        attach(rev(c.target));
        DGN_clear_errors();
        // decide() takes an initializer list, which a vector cannot become, so the handler is
        // called directly here.
        jolvtest::ArgList list(c.arguments);
        WKF_decision_t decision = JOLV_RH_checkStatus({root, list.get()});
        EXPECT_EQ(texts(), c.messages) << c.arguments[0] << " on " << c.target;
        // Looks for -stop=N in second place only, so a new case has to put it there.
        bool stops = c.arguments.size() < 2 || std::string(c.arguments[1]) != "-stop=N";
        // The || binds tighter than the ?:, so go is expected when there is no message or when the
        // case does not stop.
        EXPECT_EQ(decision, c.messages.empty() || !stops ? WKF_go : WKF_nogo) << c.arguments[0] << " on " << c.target;
    }
}

// B and C do have earlier revisions, but without -previous_status none are collected, and the
// mandatory check then finds an empty list. C has no later revision either, which stays silent
// because -next_mandatory is not given. With -stop=N both targets are reported and the decision is
// still go.
TEST_F(CheckStatus, MandatoryEarlierRevisionWithOnlyLaterConditionsReportsEveryTarget) {
    attach(rev(1));
    attach(rev(2));
    EXPECT_EQ(decide({"-next_status=none", "-previous_mandatory", "-stop=N"}), WKF_go);
    EXPECT_EQ(texts(), (std::vector<std::string>{kPrefix + "Target " + id_of(rev(1)) + " has no previous revisions.\n",
                                                  kPrefix + "Target " + id_of(rev(2)) + " has no previous revisions.\n"}));
}

// Leaving -stop out, or giving Y in either case, ends the run at the first failing target with
// no-go. Other values, even yes or a bare -stop, act like N: both targets are reported and the
// decision is go.
TEST_F(CheckStatus, StopValuesOverTwoFailingTargets) {
    status(rev(0), "Obsolete");
    status(rev(1), "Obsolete");
    attach(rev(0));
    attach(rev(1));
    struct Case {
        const char* stop;  // null: absent
        WKF_decision_t decision;
        size_t messages;
    } cases[] = {{nullptr, WKF_nogo, 1}, {"-stop=Y", WKF_nogo, 1}, {"-stop=y", WKF_nogo, 1},
                 {"-stop=N", WKF_go, 2},  {"-stop=yes", WKF_go, 2}, {"-stop", WKF_go, 2}};
    for (const Case& c : cases) {
        std::vector<const char*> arguments = {"-current_status=-Obsolete"};
        if (c.stop) arguments.push_back(c.stop);
        DGN_clear_errors();
        jolvtest::ArgList list(arguments);
        const char* shown = c.stop ? c.stop : "(absent)";
        EXPECT_EQ(JOLV_RH_checkStatus({root, list.get()}), c.decision) << shown;
        ASSERT_EQ(errors().size(), c.messages) << shown;
        // Targets are examined in the order they were attached, so A is reported first whether or
        // not the run goes on to B.
        EXPECT_EQ(errors()[0].text, target_failed(rev(0))) << shown;
        for (const StackEntry& e : errors()) EXPECT_EQ(e.severity, DGN_severity_error) << shown;
    }
}

// An unknown argument yields two entries: the usage text naming it, then the complaint that no
// status condition was given. An unknown status name yields just the usage text, since
// -current_status itself was present.
TEST_F(CheckStatus, ArgumentErrors) {
    attach(rev(0));
    EXPECT_EQ(decide({"-foo=1"}), WKF_nogo);
    ASSERT_EQ(errors().size(), 2u);
    EXPECT_EQ(errors()[0].code, 22116);
    EXPECT_EQ(errors()[0].severity, DGN_severity_error);
    // The usage text closes with this part, followed by the offending word without its dash.
    const std::string usage_end = "One of the arguments -previous_status or -current_status must be given.\n\nError at:\n";
    EXPECT_EQ(errors()[0].text, kPrefix + "Check the parameters of the handler.\nInvalid argument or statusname passed "
                                          "to handler \"JOLV-RH-checkStatus\": \nUsage:\n"
                                          "-previous_status = <statuslist> which may contain any and none\n"
                                          "-current_status  = <statuslist> which may contain any and none\n"
                                          "-previous_check  = all|last\n-current_check   = all|last\n"
                                          "-stop            = Y|N\n" +
                                    usage_end + "foo");
    const std::string missing = kPrefix +
                                "One of the arguments previous_status current_status or next_status must be given!\n"
                                "Contact your systemadministrator!";
    EXPECT_EQ(errors()[1].code, 22115);
    EXPECT_EQ(errors()[1].text, missing);
    // Both messages are also printed, each followed by a line break.
    EXPECT_EQ(printed(), errors()[0].text + "\n" + missing + "\n");
    EXPECT_EQ(count_in_log("JOLV_RH_checkStatus -> ERROR  Invalid argument!"), 2);

    EXPECT_EQ(decide({"-current_status=Released;Bogus"}), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 22116);
    // Compares the tail of the message; 5 is the length of Bogus.
    EXPECT_EQ(errors()[0].text.substr(errors()[0].text.size() - usage_end.size() - 5), usage_end + "Bogus");
    EXPECT_EQ(count_in_log("ERROR: unknown status type Bogus\n"), 1);

    DGN_clear_errors();
    // This direct call prints the usage text as well, so the output is captured and dropped.
    testing::internal::CaptureStdout();
    // The 2000 characters alone exceed the limit, so the stored text is cut to 1024.
    EXPECT_EQ(PrintCheckStatusUsage(std::string(2000, 'x').c_str()), 22116);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].text.size(), 1024u);
}

// The job has a dataset without status and an Obsolete revision as targets, and a dataset with a
// 1100 character name as reference. Each run narrows this by type and attachment kind.
TEST_F(CheckStatus, TypesAndAttachmentKinds) {
    tag_t drawing = dataset("drawing");
    tag_t spec = dataset(std::string(1100, 's').c_str());
    status(rev(0), "Obsolete");
    attach(drawing);
    attach(rev(0));
    attach(spec, WKF_reference_attachment);
    // With datasets selected the condition on earlier revisions is dropped with a log line, and
    // the current status is still checked.
    EXPECT_EQ(decide({"-object_type=Dataset", "-previous_status=any", "-current_status=Released"}), WKF_nogo);
    EXPECT_EQ(texts(), (std::vector<std::string>{target_failed(drawing)})) << "the revision target is passed over";
    EXPECT_EQ(count_in_log("Skipping previous and/or next revision status checks: non-revision type given\n"), 1);
    // Without -object_type the revision is judged and the dataset is passed over.
    EXPECT_EQ(decide({"-current_status=-Obsolete", "-att_type=both"}), WKF_nogo);
    EXPECT_EQ(texts(), (std::vector<std::string>{target_failed(rev(0))})) << "both selects the targets";
    EXPECT_EQ(decide({"-current_status=-Obsolete", "-att_type=REFERENCE"}), WKF_go) << "no revision among the references";
    EXPECT_EQ(decide({"-current_status=Released", "-att_type=reference", "-object_type=Dataset"}), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].text.size(), 1024u) << "a message with a long id is cut";
    // rfind with position 0 tests whether the text starts with this.
    EXPECT_EQ(errors()[0].text.rfind(kPrefix + "Target sss", 0), 0u);
}

// Lists run outwards from the given revision: from C back to B and A, from A on to B and C. The
// nearest flag cuts each list to one entry, and a direction not asked for comes back empty.
TEST_F(CheckStatus, RevisionsBeforeAndAfter) {
    struct Case {
        int at;
        bool previous, later, nearest;
        std::vector<tag_t> before, after;
    } cases[] = {
        {2, true, true, true, {rev(1)}, {}},           {2, true, false, false, {rev(1), rev(0)}, {}},
        {0, true, true, false, {}, {rev(1), rev(2)}},  {1, true, true, true, {rev(0)}, {rev(2)}},
        {1, false, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the call writes a count even when it finds nothing.
        int nb = -1, na = -1;
        tag_t *before = nullptr, *after = nullptr;
        EXPECT_EQ(GetPreviousAndOrLaterRevs(rev(c.at), c.previous, c.later, c.nearest, &nb, &before, &na, &after), 0);
        EXPECT_EQ(std::vector<tag_t>(before, before + nb), c.before) << c.at;
        EXPECT_EQ(std::vector<tag_t>(after, after + na), c.after) << c.at;
        // The caller owns both arrays and releases each one.
        HPA_free(before);
        HPA_free(after);
    }
}

// When the statuses cannot be read, the handler must refuse instead of letting the job go on.
TEST_F(CheckStatus, FailingStatusListEndsWithNoGo) {
    attach(rev(0));
    VT_fail_call("ELM_ask_release_status_list", 1, 515001);
    EXPECT_EQ(decide({"-current_status=any"}), WKF_nogo);
}

// Runs the handler by its registered rule name instead of calling the function, so the binding and
// the passing of arguments are covered too.
TEST_F(CheckStatus, RunsThroughTheServer) {
    bind_rule("JOLV-RH-checkStatus", "JOLV_RH_checkStatus");
    status(rev(0), "Released");
    attach(rev(0));
    int registered = -1;
    EXPECT_EQ(call_rule("JOLV-RH-checkStatus", {"-current_status=Released"}, &registered), WKF_go);
    EXPECT_EQ(registered, 0);
    EXPECT_EQ(call_rule("JOLV-RH-checkStatus", {"-current_status=-Released"}), WKF_nogo);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].text, target_failed(rev(0)));
}

}  // namespace
