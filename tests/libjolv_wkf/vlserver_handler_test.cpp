// vlserver --handler and --rule on a site file that seeds items, datasets, relations and a job: the
// handlers of the small test module, bound in the site's libuxhooks.ini, run on the job's root task.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "test_env.hpp"
#include "vlserver_run.hpp"

namespace {

using jolvtest::TempDir;
using jolvtest::write_file;

// Whether vlserver's output holds the text; the whole output is shown when it does not.
::testing::AssertionResult shows(const std::string& out, const std::string& text) {
    // The search is for a literal substring, so a text that spans several lines also proves that
    // those lines follow each other with nothing in between.
    if (out.find(text) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << text << "\" in:\n" << out;
}

// Each test works on its own folder with two files: libuxhooks.ini, which binds handlers to
// functions of a module, and site.cfg, which describes the site. A test replaces either file as it
// needs, calls run() with the handler options, and then checks the printed text and exit_status.
class VlserverHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both default bindings come from the module jolvtest_wkf. JT-AH-none is bound nowhere, so
        // a test can name it to get the "not registered" answer.
        write_file(config.file("libuxhooks.ini"),
                   "[WKF_register_action_handler_1]\nHandler=JT-AH-attach-related\nModule=jolvtest_wkf\n"
                   "Function=jt_attach_related\n\n"
                   "[WKF_register_rule_handler_1]\nHandler=JT-RH-targets-of-type\nModule=jolvtest_wkf\n"
                   "Function=jt_targets_of_type\n");
        // The expected texts below depend on these lines. release-shaft is the first job, so it is
        // used where no --job is given, and jdoe, the first user, is the one shown as running the
        // handlers. The job holds revision B as its target and revision A under attachment type 9.
        // The dataset shaft-spec hangs on revision B alone, and $REL stands for that relation's
        // name.
        write_file(config.file("site.cfg"),
                   "# a small site\n"
                   "user jdoe engineering Jane Doe\n"
                   "user rroe engineering\n"
                   "item 000100 A,B Shaft\n"
                   "dataset shaft-spec\n"
                   "relate 000100/B ROMB_specification shaft-spec\n"
                   "status 000100/A Released\n"
                   "job release-shaft 000100/B\n"
                   "attach 9 000100/A\n"
                   "keyword $REL ROMB_specification\n"
                   "job file-spec shaft-spec\n");
    }
    // The test's libuxhooks.ini binds one handler of libjolv_wkf instead (kind "action" or "rule").
    void bind_wkf_handler(const char* kind, const char* handler, const char* function) const {
        // This writes the whole file anew, so the two JT handlers are no longer bound afterwards,
        // and a second call would replace the first binding. It must come before run(), since the
        // server reads the file from the configuration folder.
        write_file(config.file("libuxhooks.ini"), std::string("[WKF_register_") + kind + "_handler_1]\nHandler=" +
                                                      handler + "\nModule=libjolv_wkf\nFunction=" + function + "\n");
    }
    // Standard output of vlserver with the arguments, the site and configuration of the test.
    std::string run(const std::string& arguments) const {
        // The site path is put in single quotes here, but the arguments are pasted in as they are.
        // A caller must quote whatever must not be expanded on the way, as the first test does
        // with '-relation=$REL'.
        return jolvtest::run_vlserver(config.path(), "--site '" + config.file("site.cfg") + "' " + arguments,
                                      &exit_status);
    }
    // This folder serves both as the configuration folder handed to the server and as the place of
    // site.cfg.
    TempDir config;
    // It is mutable because run() is const yet records the result of its latest call here. A
    // second run() overwrites it, so check it before running again.
    mutable int exit_status = -1;
};

TEST_F(VlserverHandlerTest, ActionHandlerShowsTheAttachmentsBeforeAndAfter) {
    std::string out = run("--handler JT-AH-attach-related '-relation=$REL'");
    EXPECT_EQ(exit_status, 0) << out;
    EXPECT_TRUE(shows(out, "action    JT-AH-attach-related"));
    // The block is compared as one text, so the order of the lines and the lack of extra ones
    // count too. The argument is echoed as $REL, unexpanded, while the added reference shaft-spec
    // shows that the keyword was resolved to ROMB_specification: 2 attachments before, 3 after.
    const std::string expected =
        "handler  JT-AH-attach-related on job release-shaft as jdoe\n"
        "  argument -relation=$REL\n"
        "  before: 2 attachments\n"
        "    target          000100/B (ItemRevision)\n"
        "    type 9          000100/A (ItemRevision)\n"
        "  status 0\n"
        "  after: 3 attachments\n"
        "    target          000100/B (ItemRevision)\n"
        "    type 9          000100/A (ItemRevision)\n"
        "    reference       shaft-spec (Text)\n"
        "  error stack: 0 entries\n";
    EXPECT_TRUE(shows(out, expected));
}

TEST_F(VlserverHandlerTest, FailingHandlerAndRuleHandlerShowStatusDecisionAndErrorStack) {
    std::string out = run("--handler JT-AH-attach-related --rule JT-RH-targets-of-type -type=Dataset "
                          "--handler JT-AH-none");
    // A handler that fails, a rule that decides no-go and a handler that is not registered are all
    // results to be shown. None of them makes the program itself fail.
    EXPECT_EQ(exit_status, 0) << out;
    EXPECT_TRUE(shows(out, "  status 33032\n"));
    EXPECT_TRUE(shows(out, "    33032 (severity 3) jt_attach_related: missing required argument (-relation)\n"));
    EXPECT_TRUE(shows(out, "rule     JT-RH-targets-of-type on job release-shaft as jdoe\n"
                           "  argument -type=Dataset\n"));
    EXPECT_TRUE(shows(out, "jt_targets_of_type: target 000100/B is no Dataset\n"));
    EXPECT_TRUE(shows(out, "  decision no-go\n  after: "));
    // One entry, although the handler before it left 33032: the stack starts afresh for each run
    // unless --keep-errors is given, which a later test covers.
    EXPECT_TRUE(shows(out, "  error stack: 1 entry\n    22115 (severity 3)"));
    EXPECT_TRUE(shows(out, "handler  JT-AH-none on job release-shaft as jdoe\n"));
    EXPECT_TRUE(shows(out, "  not registered\n"));
}

TEST_F(VlserverHandlerTest, JobOptionChoosesTheJobOfTheHandlersThatFollow) {
    // Three runs in one call: the first on the default job, the second on file-spec, the third on
    // a job the site file does not have.
    std::string out = run("--rule JT-RH-targets-of-type -type=Dataset --job file-spec --rule JT-RH-targets-of-type "
                          "-type=Text --job no-such-job --rule JT-RH-targets-of-type");
    EXPECT_TRUE(shows(out, "rule     JT-RH-targets-of-type on job release-shaft as jdoe\n"));
    EXPECT_TRUE(shows(out, "rule     JT-RH-targets-of-type on job file-spec as jdoe\n"
                           "  argument -type=Text\n"
                           "  before: 1 attachment\n"
                           "    target          shaft-spec (Text)\n"
                           "  decision go\n"
                           "  after: 1 attachment\n"
                           "    target          shaft-spec (Text)\n"
                           "  error stack: 0 entries\n"));
    // The unknown job is named in the message, and the exit status is no longer 0, yet the two
    // runs before it are still shown in full.
    EXPECT_TRUE(shows(out, "vlserver: JT-RH-targets-of-type needs a job no-such-job and a user in the site file"));
    EXPECT_NE(exit_status, 0);
}

TEST_F(VlserverHandlerTest, HandlerWithoutAJobIsRefused) {
    // The default site file is replaced by one with a user but no job, so only the job is lacking.
    // The message then names no job, as none was asked for.
    write_file(config.file("site.cfg"), "user jdoe engineering\n");
    std::string out = run("--handler JT-AH-attach-related");
    EXPECT_NE(exit_status, 0);
    EXPECT_TRUE(shows(out, "vlserver: JT-AH-attach-related needs a job and a user in the site file"));
}

// Review levels of the site's job with their signoff teams; --task runs the handlers that follow in a
// level's perform task.
TEST_F(VlserverHandlerTest, TaskOptionRunsInThePerformTaskOfAReviewLevel) {
    bind_wkf_handler("rule", "JOLV-RH-checkSignoff", "JOLV_RH_check_signoff");
    // rroe is in the teams of both Check and Approve, which is the overlap the rule refuses.
    // nobody is no user of the site, so the level line is reported while the rest of the team is
    // still used.
    write_file(config.file("site.cfg"),
               "user jdoe engineering\nuser rroe engineering\njob release-shaft\n"
               "level Check rroe\nlevel Approve jdoe rroe nobody\n");
    // --task applies to the handlers after it, so the same rule runs once for Approve and once for
    // Review, a level the job does not have.
    std::string out = run("--task Approve --rule JOLV-RH-checkSignoff --task Review --rule JOLV-RH-checkSignoff");
    EXPECT_TRUE(shows(out, "site file: level Approve names no site user nobody"));
    EXPECT_TRUE(shows(out, "rule     JOLV-RH-checkSignoff on job release-shaft as jdoe\n"
                           "  in the perform task of review level Approve\n"));
    EXPECT_TRUE(shows(out, "  decision no-go\n"));
    EXPECT_TRUE(shows(out, "  error stack: 1 entry\n    22115 (severity 3) JOLV-RH-checkSignoff\n"));
    EXPECT_TRUE(shows(out, "Users in Level Approve should not match users in Level Check"));
    // The missing level is a mistake in the call and not a decision of the rule, hence the exit
    // status other than 0 below.
    EXPECT_TRUE(shows(out, "vlserver: JOLV-RH-checkSignoff needs a review level Review of job release-shaft"));
    EXPECT_NE(exit_status, 0);
}

}  // namespace

namespace {

// The requests an action handler made are shown after its attachments.
TEST_F(VlserverHandlerTest, DispatcherRequestsMadeByAHandlerAreShown) {
    bind_wkf_handler("action", "JOLV-AH-createDispatcherRequest", "JOLV_AH_CreateDispatcherRequest");
    // The job file-spec has the dataset shaft-spec as its target. The last option holds two equals
    // signs: only the first ends the option's name, so the request's argument is mode=full.
    std::string out = run("--job file-spec --handler JOLV-AH-createDispatcherRequest -provider=P -service=S "
                          "-request_type=T -argument=mode=full");
    EXPECT_EQ(exit_status, 0) << out;
    // The target becomes the primary object. The secondary one, 000100/B, is no attachment of this
    // job; it is the revision that the site file relates to shaft-spec. No priority is passed, and
    // the request shows 2.
    const std::string expected =
        "  status 0\n"
        "  after: 1 attachment\n"
        "    target          shaft-spec (Text)\n"
        "  dispatcher requests: 1\n"
        "    P.S priority 2 type T\n"
        "      primary   shaft-spec (Text)\n"
        "      secondary 000100/B (ItemRevision)\n"
        "      argument  mode=full\n"
        "  error stack: 0 entries\n";
    EXPECT_TRUE(shows(out, expected));
}

TEST_F(VlserverHandlerTest, KeepErrorsHandsTheErrorStackToTheRunsThatFollow) {
    // Without -relation the handler ends with 33032 and leaves one entry on the error stack; the
    // second call has the argument and succeeds.
    const std::string failing = "--handler JT-AH-attach-related ";
    const std::string succeeding = "--handler JT-AH-attach-related -relation=ROMB_specification";
    struct Case {
        std::string between;
        const char* last_stack;  // what the succeeding run shows at its end
    };
    // The same pair of runs is made twice. With nothing between them the second stack is empty,
    // and with --keep-errors it still holds the 33032 of the first run.
    for (const Case& c : {Case{"", "  error stack: 0 entries\n"},
                          Case{"--keep-errors ", "  error stack: 1 entry\n    33032 (severity 3)"}}) {
        std::string out = run(failing + c.between + succeeding);
        EXPECT_EQ(exit_status, 0) << out;
        // The failing run prints no argument line, so this text marks the start of the second
        // run's part. Searching from there keeps the first run's own stack of one entry from
        // satisfying the check.
        size_t second = out.find("  argument -relation=ROMB_specification\n");
        ASSERT_NE(second, std::string::npos) << out;
        EXPECT_TRUE(shows(out.substr(second), c.last_stack));
    }
}

TEST_F(VlserverHandlerTest, FormTypeLinesDefineFormTypes) {
    bind_wkf_handler("action", "JOLV-AH-createForm", "JOLV_AH_create_form");
    // The type Sheet, with its one field size, exists only through the formtype line, and the
    // handler is asked for a form of just that type.
    write_file(config.file("site.cfg"), "user jdoe engineering\nitem 000100 A\nformtype Sheet size\njob j 000100/A\n");
    std::string out = run("--handler JOLV-AH-createForm -form_type=Sheet");
    EXPECT_EQ(exit_status, 0) << out;
    EXPECT_TRUE(shows(out, "  status 0\n"));
}

}  // namespace

namespace {

TEST_F(VlserverHandlerTest, ImpreciseViewRevisionsHoldItemsAndTheirRowsAreReported) {
    bind_wkf_handler("rule", "JOLV-RH-checkBomPrecision", "JOLV_RH_checkBomPrecision");
    // The frame holds the subframe, whose view is made imprecise and holds the pin and the washer.
    // The pin has no status and so counts as working; the washer's only revision is Released, so
    // the rule "Latest Working" finds none for it.
    write_file(config.file("site.cfg"),
               "user jdoe engineering Jane Doe\n"
               "item 000500 A Frame\n"
               "item 000510 A Subframe\n"
               "item 000520 A Pin\n"
               "dataset frame-notes\n"
               "occurrence 000500/A 000510/A\n"
               "imprecise 000510/A\n"
               "item 000530 A Washer\n"
               "status 000530/A Released\n"
               "rule working Latest Working\n"
               "occurrence 000510/A 000520/A\n"
               "occurrence 000510/A 000530/A\n"
               "job check-frame 000500/A:view\n");
    // The rule runs twice on the same job: first with its default check and output, then with
    // -check=both and -output=error, which puts the report's rows on the error stack as well.
    std::string out = run("--rule JOLV-RH-checkBomPrecision -maxdepth=0 --rule JOLV-RH-checkBomPrecision -check=both "
                          "-maxdepth=0 -output=error");
    EXPECT_TRUE(shows(out, "    target          A-000500-view (PSBOMViewRevision)\n      | precise\n"));
    EXPECT_TRUE(shows(out, "  decision no-go\n"));
    // The report is a text dataset attached as a reference; the server prints its content below
    // it, each line led by a bar.
    EXPECT_TRUE(shows(out, "    reference       RH-check-bom-precision (Text)\n      | \n      | \tPSBOMViewRevision"));
    // The subframe's view lies one level below the target, so its row shows that -maxdepth=0 does
    // not stop the check at the top.
    EXPECT_TRUE(shows(out, "      | \t\tPSBOMViewRevision         A-000510-view"));
    EXPECT_TRUE(shows(out, "ERROR: IMPRECISE         (TYPE: Item)\n"));
    // The subframe's items under the rule "Latest Working": the washer has no working revision.
    EXPECT_TRUE(shows(out, "    919112 (severity 2) \tERROR : No configured revision found\n"
                           "    919112 (severity 2) \t\tPSBOMViewRevision         A-000510-view"));
}

}  // namespace

namespace {

TEST_F(VlserverHandlerTest, SitesGrantsAndPublicationsOfTheSiteFile) {
    bind_wkf_handler("rule", "JOLV-RH-publishItemOfRev", "JOLV_RH_publish_item_of_rev");
    // jdoe may publish 000600/A but has no such grant for 000630/A, so one target passes and the
    // other is refused. Site 3 is marked as the default, site 4 is not.
    write_file(config.file("site.cfg"),
               "user jdoe engineering Jane Doe\n"
               "item 000600 A Pump\n"
               "item 000630 A Spare\n"
               "site 3 Central default\n"
               "site 4 Plant\n"
               "grant jdoe PUBLISH 000600/A\n"
               "job publish-pump 000600/A 000630/A\n");
    // The first run names no site and publishes at the default, 3; the second finds Plant by its
    // name and publishes at 4.
    std::string out = run("--rule JOLV-RH-publishItemOfRev --rule JOLV-RH-publishItemOfRev -site=Plant");
    // The refused target makes the decision no-go, but the pump is published all the same. Each
    // run lists just its own publication, hence 1 both times.
    EXPECT_TRUE(shows(out, "  decision no-go\n"));
    EXPECT_TRUE(shows(out, "  published: 1\n    000600 (Item) at site 3\n"));
    EXPECT_TRUE(shows(out, "  published: 1\n    000600 (Item) at site 4\n"));
    EXPECT_TRUE(shows(out, "You don't have the privileges to publish the object"));
}

}  // namespace

namespace {

// The standard model holds the dataset type "Text" with its tool: a site without any dataset line takes
// the log dataset of the pack and resequence.
TEST_F(VlserverHandlerTest, PackAndResequenceKeepsItsLogOnASiteWithoutDatasetLines) {
    bind_wkf_handler("action", "JOLV-AH-PackAndResequenceBom", "JOLV_AH_PackAndResequenceBom");
    // Both children start at sequence number 10, so that the resequence has something to change.
    write_file(config.file("site.cfg"),
               "user jdoe engineering Jane Doe\n"
               "item 000200 A Gearbox\n"
               "item 000210 A Housing\n"
               "item 000220 A Gear\n"
               "occurrence 000200/A 000210/A 10\n"
               "occurrence 000200/A 000220/A 10\n"
               "job pack-gearbox 000200/A:view\n");
    std::string out = run("--handler JOLV-AH-PackAndResequenceBom -depth=all");
    EXPECT_EQ(exit_status, 0) << out;
    EXPECT_TRUE(shows(out, "  status 0\n"));
    // The first child keeps 10 and its column for the new number stays empty, which gives the four
    // tabs before "use existing". The second child clashes with it and moves from 10 to 20.
    EXPECT_TRUE(shows(out, "    reference       JOLV_AH_PACKRESEQUBOM (Text)\n"
                           "      | \t\tComponent\t\tSeqNo. alt\tSeqNo. neu\tStatus\n"
                           "      | 000200/A\n"
                           "      | \t\t000210/A\t\t10\t\t\t\tuse existing\n"
                           "      | \t\t000220/A\t\t10\t\t20\t\tmodified\n"));
    // This number must appear nowhere in the output, neither on the error stack nor in another
    // message.
    EXPECT_EQ(out.find("515146"), std::string::npos) << out;
}

}  // namespace
