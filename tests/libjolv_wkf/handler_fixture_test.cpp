// The handler-test fixture itself: direct calls get the platform's message, bound handlers run through
// the entry library and the server, and what they leave (attachments, error stack, log, standard
// output) reaches the test. The bound handlers are those of the small test module jolvtest_wkf.
#include "handler_fixture.hpp"

#include <velmora/grd.h>
#include <velmora/vlhost.h>

#include <cstdio>

namespace {

using jolvtest::HandlerTest;

// Checks the fixture with two small handlers of its own and with the handlers of a bound test
// module. recording_handler copies what it is called with into these globals, so a direct call can
// be compared with what run_action was given. BoundHandlerTest instead goes through the
// registration file and the server, and reads the results back as attachments, error stack, log
// and printed text.
WKF_action_message_t g_seen{};
int g_position = -1;
std::vector<std::string> g_arguments;

int recording_handler(WKF_action_message_t message) {
    g_seen = message;  // the argument list lives only during the call
    // Copied on its own because g_seen keeps just the pointer to the argument list, which is gone
    // once run_action returns.
    g_position = message.arguments->position;
    g_arguments.clear();
    for (int i = 0; i < message.arguments->count; ++i)
        g_arguments.push_back(message.arguments->entries[i].val_union.str_value);
    std::printf("recorded\n");
    // A nonzero status shows that run_action hands back the handler's own result.
    return 7;
}

WKF_decision_t undecided_rule(WKF_rule_message_t message) {
    // Undecided needs both a task and exactly one argument, so that answer proves run_rule passed
    // them on.
    return message.task && message.arguments->count == 1 ? WKF_undecided : WKF_nogo;
}

TEST_F(HandlerTest, DirectCallsGetTheRootTaskTheActionAndTheArguments) {
    EXPECT_EQ(run_action(recording_handler, {"-relation=ROMB_specification", "-to_att=reference"}), 7);
    EXPECT_EQ(g_seen.task, root);
    EXPECT_EQ(g_seen.action, kCompleteAction);
    EXPECT_EQ(g_position, 0);
    EXPECT_EQ(g_arguments, (std::vector<std::string>{"-relation=ROMB_specification", "-to_att=reference"}));
    EXPECT_EQ(printed(), "recorded\n");
    // The empty list must also clear what the first call recorded, and 104 replaces the default
    // action.
    EXPECT_EQ(run_action(recording_handler, {}, 104), 7);
    EXPECT_EQ(g_seen.action, 104);
    EXPECT_TRUE(g_arguments.empty());
    EXPECT_EQ(run_rule(undecided_rule, {"-a=1"}), WKF_undecided);
}

TEST_F(HandlerTest, AttachmentsOfAnyTypeAreKeptAsGiven) {
    VT_item_t shaft = item("000100", "A");
    tag_t spec = dataset("spec");
    attach(shaft.revs[0]);
    attach(spec, 9);
    // The same object now hangs on the task under two types, and each query below must return it
    // once, for its own type.
    attach(spec, WKF_reference_attachment);
    EXPECT_EQ(attachments(WKF_target_attachment), std::vector<tag_t>{shaft.revs[0]});
    EXPECT_EQ(attachments(9), std::vector<tag_t>{spec});
    EXPECT_EQ(attachments(WKF_reference_attachment), std::vector<tag_t>{spec});
    logical granted = false;
    ASSERT_EQ(GRD_check_privilege(spec, "READ", &granted), 0);
    EXPECT_TRUE(granted) << "what the fixture builds is readable";
    ASSERT_EQ(GRD_check_privilege(shaft.rev_masters[0], "READ", &granted), 0);
    EXPECT_TRUE(granted);
}

// Binds both handlers in SetUp, since bind() refuses once the first call through the server has
// loaded libjolv. The one target revision has one specification, which gives the action handler
// exactly one object to attach.
class BoundHandlerTest : public HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        bind_action("JT-AH-attach-related", "jt_attach_related", "jolvtest_wkf");
        bind_rule("JT-RH-targets-of-type", "jt_targets_of_type", "jolvtest_wkf");
        shaft = item("000100", "A", "Shaft");
        spec = dataset("shaft-spec");
        relate(shaft.revs[0], spec, "ROMB_specification");
        attach(shaft.revs[0]);
    }
    VT_item_t shaft{};
    tag_t spec = 0;
};

TEST_F(BoundHandlerTest, ActionHandlerRunsThroughTheEntryLibraryAndTheServer) {
    tag_t extra = dataset("extra");
    attach(extra, 9);
    keyword("$REL", "ROMB_specification");
    EXPECT_EQ(call_action("JT-AH-attach-related", {"-relation=$REL"}), 0);
    EXPECT_EQ(attachments(WKF_reference_attachment), std::vector<tag_t>{spec});
    EXPECT_EQ(attachments(9), std::vector<tag_t>{extra}) << "other attachments stay as they were";
    EXPECT_TRUE(errors().empty());
    // The log shows the argument as it was written, while the next check shows the keyword's value
    // in use.
    EXPECT_EQ(count_in_log("Argument = [relation]\tValue = [$REL]\n"), 1) << log();
    EXPECT_EQ(count_in_log("attached 1 reference(s) by ROMB_specification\n"), 1);
    EXPECT_EQ(count_in_log("JOLV Base-Tool"), 0) << "the log is read after its header";

    // An empty value counts as a missing argument. The same message must reach the error stack and
    // the log, and the reference attached by the first call stays the single one.
    EXPECT_EQ(call_action("JT-AH-attach-related", {"-relation="}), 33032);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 33032);
    EXPECT_EQ(errors()[0].severity, 3);
    EXPECT_EQ(errors()[0].text, "jt_attach_related: missing required argument (-relation)");
    EXPECT_EQ(count_in_log("jt_attach_related: missing required argument (-relation)\n"), 1);
    EXPECT_EQ(attachments(WKF_reference_attachment).size(), 1u) << "nothing more attached";

    EXPECT_EQ(call_action("JT-AH-none", {}), VLH_NOT_REGISTERED);
}

TEST_F(BoundHandlerTest, RuleHandlerDecidesThroughTheServer) {
    // Starts at -1 so that the 0 below proves call_rule set it.
    int status = -1;
    EXPECT_EQ(call_rule("JT-RH-targets-of-type", {"-type=ItemRevision"}, &status), WKF_go);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(printed(), "");

    // A Text dataset as second target turns the decision, although the revision still matches.
    attach(spec);
    EXPECT_EQ(call_rule("JT-RH-targets-of-type", {"-type=ItemRevision"}, &status), WKF_nogo);
    EXPECT_EQ(printed(), "jt_targets_of_type: target shaft-spec is no ItemRevision\n");
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 22115);

    // An unregistered rule also gives WKF_nogo, so it can be told from a real refusal by the
    // status alone.
    EXPECT_EQ(call_rule("JT-RH-none", {}, &status), WKF_nogo);
    EXPECT_EQ(status, VLH_NOT_REGISTERED);
}

}  // namespace
