// JOLV-AH-PackAndResequenceBom and the structure-editor entry JOLV_ZTR_PackAndResequenceBom2.
#include <jolv/jolv_bom_handlers.h>
#include <jolv/jolv_log.h>

#include <velmora/dsk.h>
#include <velmora/testing_datasets.h>

#include <dirent.h>
#include <unistd.h>

#include "bom_structure_fixture.hpp"

namespace {

// Runs the pack-and-resequence workflow handler, and the structure-editor entry that does the same
// work in an open window, on small structures built by the fixture. A handler test adds
// occurrences, attaches the top's view revision as a target, and then runs the action. Results are
// checked in three places: the find numbers of the saved structure, the text of the log dataset
// found among the reference attachments, and the windows and temporary files left behind. saved()
// reads through a new window, so a change that lives only in the handler's own window does not
// show there.
const char kHeader[] = "\t\tComponent\t\tSeqNo. alt\tSeqNo. neu\tStatus\n";

// Keeps two directories apart: store_ holds the files of datasets, tmp_ is where VL_TMP_DIR
// points. With the dataset files elsewhere, tmp_entries() counts only what a run left behind.
class PackHandlerTest : public jolvtest::BomStructureTest {
protected:
    void SetUp() override {
        // Tests that loop over cases call VT_reset() and then SetUp() again, so whatever a case
        // depends on has to be prepared here and must bear being prepared twice.
        jolvtest::BomStructureTest::SetUp();
        VT_seed_text_dataset_type();
        VT_set_file_store_dir(store_.path().c_str());
        JOLV_TRACE("fixture ready\n");  // the log file is open before the temporary directory moves
        // The last argument 1 replaces a value that is already there, as happens when SetUp() runs
        // a second time in one test.
        setenv("VL_TMP_DIR", tmp_.path().c_str(), 1);
    }
    // Two levels: TOP -> SUB -> (P2 "5", P3 "5"), TOP -> P1 "10" next to SUB "10".
    void two_levels() {
        // Both levels start with equal numbers so that a resequenced level can be told from an
        // untouched one: 10, 10 becomes 10, 20 and 5, 5 becomes 5, 15. The member sub is set here,
        // so tests may read saved(sub) only after this call.
        sub = assembly("SUB");
        add(top, sub.rev, "10");
        add(top, part("P1"), "10");
        add(sub, part("P2"), "5");
        add(sub, part("P3"), "5");
    }
    // The find numbers of the saved structure, as a new window shows them.
    std::vector<std::string> saved(const Assembly& a) { return shown(VT_open_window(a.rev, 0, nullptr)); }
    // The text of the newest file of the reference dataset of that name (empty when none).
    std::string log_dataset_text(const char* name = "JOLV_AH_PACKRESEQUBOM", int* count = nullptr) {
        // Each match overwrites the text, so the last one in attachment order wins; count tells a
        // test whether there was more than one.
        int n = 0;
        std::string text;
        for (tag_t ref : attachments(WKF_reference_attachment)) {
            const char* object_name = VT_get_prop_string(ref, "object_name");
            // The null test has to come first, because a std::string must not be built from a null
            // pointer.
            if (!object_name || std::string(object_name) != name) continue;
            ++n;
            tag_t file = VT_dataset_ref(ref, 0, nullptr, nullptr);
            const char* stored = VT_file_stored_path(file);
            text = stored ? jolvtest::read_file(stored) : "";
        }
        if (count) *count = n;
        return text;
    }
    // Entries left in the temporary directory.
    int tmp_entries() const {
        // A directory that cannot be opened also gives 0.
        int n = 0;
        if (DIR* d = opendir(tmp_.path().c_str())) {
            // readdir also returns the directory itself and its parent, which would otherwise make
            // an empty directory count as 2.
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") ++n;
            closedir(d);
        }
        return n;
    }
    Assembly sub;
    jolvtest::TempDir store_, tmp_;
};

// The word "all" is taken in any mix of case, and 0 means the same. Both levels must change: under
// TOP the second 10 becomes 20, under SUB the second 5 becomes 5 + 10 = 15.
TEST_F(PackHandlerTest, DepthAllWalksEveryLevelAndKeepsTheLog) {
    two_levels();
    attach(top.bvr);
    for (const char* depth : {"-depth=all", "-depth=ALL", "-depth=0", "-depth=aLL"}) {
        VT_reset();
        SetUp();
        two_levels();
        attach(top.bvr);
        EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {depth}), 0) << depth;
        EXPECT_EQ(VT_open_window_count(), 0);
        EXPECT_EQ(saved(top), (std::vector<std::string>{"SUB:10", "P1:20"})) << depth;
        EXPECT_EQ(saved(sub), (std::vector<std::string>{"P2:5", "P3:15"})) << depth;
        int count = 0;
        std::string text = log_dataset_text("JOLV_AH_PACKRESEQUBOM", &count);
        EXPECT_EQ(count, 1);
        // Position 0 means the log starts with the header, not merely that it contains it.
        EXPECT_EQ(text.find(kHeader), 0u);
        // The line break right after the revision marks the title of SUB's own block; in SUB's row
        // under TOP a tab follows instead.
        EXPECT_NE(text.find("SUB/A\n"), std::string::npos) << text;
    }
}

// Without the argument only the children of TOP are renumbered. SUB keeps its duplicate 5, 5,
// which shows that the walk did not go down.
TEST_F(PackHandlerTest, WithoutDepthOneLevel) {
    two_levels();
    attach(top.bvr);
    EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {}), 0);
    EXPECT_EQ(saved(top), (std::vector<std::string>{"SUB:10", "P1:20"}));
    EXPECT_EQ(saved(sub), (std::vector<std::string>{"P2:5", "P3:5"}));
}

// A sorted run numbers by part and starts at 10, so P1 gets 10 and P2 gets 20, although the window
// still lists P2 first. Unsorted, the first line keeps its 30 and the duplicate becomes 30 + 10 =
// 40. The spellings "oN" and "yes" leave sorting off without an error.
TEST_F(PackHandlerTest, SortOnlyForOnOnOrON) {
    struct Case {
        const char* arg;
        std::vector<std::string> expected;
    } cases[] = {{"-sort=On", {"P2:20", "P1:10"}}, {"-sort=oN", {"P2:30", "P1:40"}}, {"-sort=yes", {"P2:30", "P1:40"}}};
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        add(top, part("P2"), "30");
        add(top, part("P1"), "30");
        attach(top.bvr);
        EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {c.arg}), 0) << c.arg;
        EXPECT_EQ(saved(top), c.expected) << c.arg;
    }
}

// Children numbered at the top of int: no number wraps round, the saved structure keeps them, the log
// shows the line that kept its number and the suite's log names it.
TEST_F(PackHandlerTest, ChildrenAtTheTopOfIntKeepTheirNumbers) {
    // In the unsorted case P1 keeps 2147483647 and P2, a duplicate, would need 2147483657, which
    // an int cannot hold. In the sorted case numbering starts at the preference's value: P1 is
    // given the number it already had, and is still logged as modified, while P2 again has no
    // number to follow. Its old number, 99999999999, is itself beyond int and must survive as
    // text.
    struct Case {
        const char* sort;
        const char* first;  // PackAndResequenceBOM.SEQNO_FIRST; null: not set
        const char* numbers[2];
        const char* block;
        const char* warning;
    } cases[] = {
        {"-sort=off", nullptr, {"2147483647", "2147483647"},
         "TOP/A\n\t\tP1/A\t\t2147483647\t\t\t\tuse existing\n\t\tP2/A\t\t2147483647\t\t\t\tuse existing\n\n",
         "No new find number for P2/A: 2147483647 + 10 is outside the range of find numbers; the line keeps its find "
         "number <2147483647>\n"},
        {"-sort=on", "2147483647", {"2147483647", "99999999999"},
         "TOP/A\n\t\tP1/A\t\t2147483647\t\t2147483647\t\tmodified\n\t\tP2/A\t\t99999999999\t\t\t\tuse existing\n\n",
         "No new find number for P2/A: 2147483647 + 10 is outside the range of find numbers; the line keeps its find "
         "number <99999999999>\n"},
    };
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        if (c.first) preference("PackAndResequenceBOM.SEQNO_FIRST", c.first);
        add(top, part("P1"), c.numbers[0]);
        add(top, part("P2"), c.numbers[1]);
        attach(top.bvr);
        EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {c.sort}), 0) << c.sort;
        EXPECT_EQ(saved(top), (std::vector<std::string>{std::string("P1:") + c.numbers[0],
                                                        std::string("P2:") + c.numbers[1]}))
            << c.sort;
        EXPECT_EQ(log_dataset_text(), std::string(kHeader) + c.block) << c.sort;
        // Exactly one match: the warning is neither lost nor repeated for the same line.
        EXPECT_EQ(count_in_log(c.warning), 1) << c.sort << log();
    }
}

// Two runs share one call counter. The unknown rule makes no call at all and the run still
// succeeds, so the 2 counted after the second run, which has no -rule argument, belong to that run
// alone.
TEST_F(PackHandlerTest, RuleIsSetForTheRunAndAnUnknownRuleKeepsTheWindowsRule) {
    tag_t site_rule = VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    VT_set_default_revision_rule(site_rule);
    VT_define_revision_rule("Latest Released; No Working", VT_RULE_LATEST_RELEASED);
    add(top, part("P1"), "10");
    attach(top.bvr);
    EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {"-rule=Unknown"}), 0);
    EXPECT_EQ(VT_call_count("ASB_set_window_config_rule"), 0);
    EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {}), 0);
    EXPECT_EQ(VT_call_count("ASB_set_window_config_rule"), 2);  // the wanted rule, then the window's own again
}

// A view revision that belongs to two item revisions is skipped, not treated as a failure: the
// action returns 0 and the reason is left on the error stack with severity 1. No window is created
// and no log dataset is attached.
TEST_F(PackHandlerTest, ViewRevisionOfTwoOwnersIsLeftAlone) {
    add(top, part("P1"), "10");
    add(top, part("P2"), "10");
    tag_t other = item("OTHER", "A").revs[0];
    // Entering the same view revision under OTHER gives it its second owner.
    VT_set_prop_tags(other, "structure_revisions", 1, &top.bvr);
    attach(top.bvr);
    EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {"-inform=Y"}), 0);
    ASSERT_FALSE(errors().empty());
    EXPECT_EQ(errors().back().code, 57538);
    EXPECT_EQ(errors().back().severity, 1);
    EXPECT_NE(errors().back().text.find("referenced by more than one Item Revision"), std::string::npos);
    EXPECT_EQ(saved(top), (std::vector<std::string>{"P1:10", "P2:10"}));
    EXPECT_EQ(VT_call_count("ASB_create_window"), 0);
    EXPECT_TRUE(attachments(WKF_reference_attachment).empty());
}

// The first run turns 10, 10 into 10, 20 and saves it. The second finds nothing to change, so its
// log says "use existing" for P2, and that text must be in the one dataset instead of in a second
// one.
TEST_F(PackHandlerTest, SecondRunUpdatesTheFirstRunsLogDataset) {
    add(top, part("P1"), "10");
    add(top, part("P2"), "10");
    attach(top.bvr);
    ASSERT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {"-inform=Y"}), 0);
    // The same code serves for the notice about two owners, so only the text tells the two apart.
    EXPECT_EQ(errors().back().code, 57538);
    EXPECT_NE(errors().back().text.find("Eine Protokolldatei"), std::string::npos);
    ASSERT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {}), 0);
    int count = 0;
    std::string text = log_dataset_text("JOLV_AH_PACKRESEQUBOM", &count);
    EXPECT_EQ(count, 1);
    EXPECT_NE(text.find("\t\tP2/A\t\t20\t\t\t\tuse existing\n"), std::string::npos) << text;  // the second run's log
}

// Nothing is attached as a target here. Even with -inform=Y the action then returns 0 and leaves
// neither a message nor a log dataset.
TEST_F(PackHandlerTest, NoMatchingTargetChangesNothingAndStoresNoInformation) {
    add(top, part("P1"), "10");
    EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {"-inform=Y", "-bomviewtype=design"}), 0);
    EXPECT_TRUE(errors().empty());
    EXPECT_TRUE(attachments(WKF_reference_attachment).empty());
}

// The refusal comes after the log was begun, so the dataset is still made and holds the header
// without a block. A failing save differs: there no log is attached.
TEST_F(PackHandlerTest, RefusedTopLineReturns515001AndKeepsTheHeaderLog) {
    VT_revoke_privilege(top.bvr, user, "WRITE");
    add(top, part("P1"), "10");
    add(top, part("P2"), "10");
    attach(top.bvr);
    EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {}), 515001);
    EXPECT_EQ(VT_open_window_count(), 0);
    EXPECT_EQ(log_dataset_text(), kHeader);
    EXPECT_EQ(saved(top), (std::vector<std::string>{"P1:10", "P2:10"}));
}

// The new numbers exist only in the handler's window when the save fails. Closing that window
// drops them, so a new window shows 10, 10 again.
TEST_F(PackHandlerTest, FailingSaveReturnsItsStatusClosesTheWindowAndStoresNoLog) {
    add(top, part("P1"), "10");
    add(top, part("P2"), "10");
    attach(top.bvr);
    VT_fail_call("ASB_save_window", 1, 46001);
    EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {}), 46001);
    EXPECT_EQ(VT_open_window_count(), 0);  // closed, unsaved
    EXPECT_TRUE(attachments(WKF_reference_attachment).empty());
    EXPECT_EQ(saved(top), (std::vector<std::string>{"P1:10", "P2:10"}));
}

// The log name goes into a file name, where each character of "../" becomes an underscore: "../x"
// gives "___x", followed by the process id and ".log". The file therefore stays in the directory
// chosen for it.
TEST_F(PackHandlerTest, LogNameCannotLeaveThePrivateDirectoryAndNothingIsLeftBehind) {
    add(top, part("P1"), "10");
    attach(top.bvr);
    // This is the name the default log would have if it were written straight into the temporary
    // directory. The handler runs in the test's own process, so the process id is the same.
    std::string planted = tmp_.file("JOLV_AH_PACKRESEQUBOM" + std::to_string(getpid()) + ".log");
    jolvtest::write_file(planted, "planted");
    EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {"-log=../x"}), 0);
    EXPECT_NE(log().find("/___x" + std::to_string(getpid()) + ".log"), std::string::npos) << log();
    EXPECT_NE(log_dataset_text("../x"), "");  // the dataset keeps the given name
    EXPECT_EQ(jolvtest::read_file(planted), "planted");
    EXPECT_EQ(tmp_entries(), 1);  // the planted file only
    // This run uses the default log name, which matches the planted file's name exactly. The file
    // must keep its content, and the run must leave no entry of its own.
    EXPECT_EQ(run_action(JOLV_AH_PackAndResequenceBom, {}), 0);
    EXPECT_EQ(jolvtest::read_file(planted), "planted");
    EXPECT_EQ(tmp_entries(), 1);
}

// Here the action is called by its registered name instead of through the function pointer, so the
// binding of name to function is covered too.
TEST_F(PackHandlerTest, BoundAsTheServerBindsIt) {
    add(top, part("P1"), "10");
    add(top, part("P2"), "10");
    attach(top.bvr);
    bind_action("JOLV-AH-PackAndResequenceBom", "JOLV_AH_PackAndResequenceBom");
    EXPECT_EQ(call_action("JOLV-AH-PackAndResequenceBom", {"-depth=all"}), 0);
    EXPECT_EQ(saved(top), (std::vector<std::string>{"P1:10", "P2:20"}));
}

// Adds nothing to the fixture; it gives the structure-editor tests a suite name of their own.
class StructureEditorEntryTest : public PackHandlerTest {};

// The entry works in the window the caller already has open and must neither save nor close it.
// shown(line) reads that window and sees 10, 20; saved(top) reads the stored structure and still
// sees 10, 10.
TEST_F(StructureEditorEntryTest, KeepsTheLogInTheUsersDatasetAndLeavesTheWindowOpen) {
    add(top, part("P1"), "10");
    add(top, part("P2"), "10");
    tag_t window = 0;
    tag_t line = open(&window);
    tag_t first = 0;
    ASSERT_EQ(JOLV_ZTR_PackAndResequenceBom2(line, 1, &line, 1, 0, &first), 0);
    ASSERT_NE(first, 0u);
    EXPECT_STREQ(VT_get_prop_string(first, "object_name"), "ZTR_RPBOM_anna");
    EXPECT_EQ(shown(line), (std::vector<std::string>{"P1:10", "P2:20"}));
    EXPECT_EQ(saved(top), (std::vector<std::string>{"P1:10", "P2:10"}));  // the caller's window is not saved
    EXPECT_EQ(VT_call_count("ASB_save_window"), 0);
    EXPECT_EQ(VT_call_count("ASB_close_window"), 0);
    tag_t second = 0;
    // The fifth argument is now 1, which asks for sorting. The window still holds the numbers of
    // the first call, since nothing was reset in between.
    ASSERT_EQ(JOLV_ZTR_PackAndResequenceBom2(line, 1, &line, 1, 1, &second), 0);
    EXPECT_EQ(second, first);  // the newest version of the same dataset
    tag_t anchor = 0;
    int versions = 0;
    ASSERT_EQ(DSK_ask_dataset_anchor(second, &anchor), 0);
    ASSERT_EQ(DSK_count_anchor_revisions(anchor, &versions), 0);
    EXPECT_EQ(versions, 2);  // the first run's log is the older version
    tag_t file = VT_dataset_ref(second, 0, nullptr, nullptr);
    std::string text = jolvtest::read_file(VT_file_stored_path(file));
    // P2 already stands at 20 in the window. An unsorted run would log it as "use existing"; the
    // sorted run assigns 20 afresh, so the row shows old and new number alike and the status
    // "modified".
    EXPECT_NE(text.find("\t\tP2/A\t\t20\t\t20\t\tmodified\n"), std::string::npos) << text;  // sorted run
    EXPECT_EQ(tmp_entries(), 0);
}

}  // namespace
