// JOLV-AH-renameItem: generators and contexts, the arguments, skip patterns, the modifiability of
// an item's tree and the run's log kept as the dataset "AH-renameItem".
#include <jolv/jolv_ah_rename.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_profile.h>

#include <velmora/dsk.h>
#include <velmora/prv.h>
#include <velmora/testing_datasets.h>

#include <dirent.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "handler_fixture.hpp"
#include "named_counters.hpp"

namespace {

// The tests run the rename handler on target items and check the ids saved afterwards, the lines
// in the general log, and the run's own log, which a successful run attaches to the process as a
// text dataset. The fixture gives each test its own file store and temporary directory, so a test
// can read the stored log and also see whether the run left temporary files behind. Renumbering
// draws from named counters that go on across the runs of one test, so the expected numbers depend
// on how many items were renamed before.
class RenameHandler : public jolvtest::HandlerTest {
protected:
    void SetUp() override {
        HandlerTest::SetUp();
        // The run's log is kept as a text dataset whose file lands in the store directory, so both
        // must exist before the handler runs.
        VT_seed_text_dataset_type();
        VT_set_file_store_dir(store_.path().c_str());
        JOLV_TRACE("fixture ready\n");  // the log file is open before the temporary directory moves
        setenv("VL_TMP_DIR", tmp_.path().c_str(), 1);
    }
    // A target item, writable, with its revisions.
    VT_item_t target(const char* type, const char* id, const char* revs = "A") {
        VT_item_t it = VT_build_item(type, id, id, revs);
        for (tag_t t : {it.item, it.item_master}) grant(grant(t), "WRITE");
        for (int i = 0; i < it.rev_count; ++i)
            for (tag_t t : {it.revs[i], it.rev_masters[i]}) grant(grant(t), "WRITE");
        attach(it.item);
        return it;
    }
    static std::string id_of(const VT_item_t& it) { return VT_get_saved_prop_string(it.item, "item_id"); }
    // The text of the log dataset's file (empty when none) and the number of such datasets.
    std::string log_text(int* count = nullptr) {
        int n = 0;
        std::string text;
        for (tag_t ref : attachments(WKF_reference_attachment)) {
            const char* name = VT_get_prop_string(ref, "object_name");
            if (!name || std::string(name) != "AH-renameItem") continue;
            ++n;
            const char* stored = VT_file_stored_path(VT_dataset_ref(ref, 0, nullptr, nullptr));
            text = stored ? jolvtest::read_file(stored) : "";
        }
        if (count) *count = n;
        return text;
    }
    // Lists what is left in the temporary directory without the two dot entries. A directory that
    // cannot be opened gives an empty list.
    std::vector<std::string> tmp_entries() const {
        std::vector<std::string> out;
        if (DIR* d = opendir(tmp_.path().c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") out.push_back(e->d_name);
            closedir(d);
        }
        return out;
    }
    // Two runs of one process with the skip preference changed between them: whether the second
    // run still skips by the first value ("^A") rather than the new one ("^B").
    bool second_run_skips_by_the_new_value() {
        const char* first[] = {"^A"};
        VT_set_preference("JOLV_renameItem_skipPattern", 1, first);
        VT_item_t a = target("Item", "A-1");
        EXPECT_EQ(run_action(JOLV_AH_renameItem, {"-skip_preference_pattern=1", "-generator=G;N%04d"}), 0);
        EXPECT_EQ(id_of(a), "A-1");
        const char* second[] = {"^B"};
        VT_set_preference("JOLV_renameItem_skipPattern", 1, second);
        VT_item_t b = target("Item", "B-1");
        EXPECT_EQ(run_action(JOLV_AH_renameItem, {"-skip_preference_pattern=1", "-generator=G;N%04d"}), 0);
        return id_of(b) == "B-1";
    }
    // The two directories are separate so that the stored log file does not count as something
    // left in the temporary one.
    jolvtest::TempDir store_, tmp_;
};

TEST_F(RenameHandler, GeneratorsByItemTypeDrawFromTheirCounters) {
    VT_item_t part = target("Part", "OLD-1"), item = target("Item", "OLD-2");
    // A generator is given as name, format and optional item type, separated by semicolons. The
    // Part takes the generator with its type, and the Item falls to the one without a type.
    ASSERT_EQ(run_action(JOLV_AH_renameItem, {"-generator=PartNo;P%06d;Part", "-generator=Default;D%05d"}), 0);
    EXPECT_EQ(id_of(part), "P000001");
    EXPECT_EQ(id_of(item), "D00001");
    // One id was drawn, so the counter stands at 2 for the next.
    EXPECT_EQ(jolvtest::next_id_of(jolvtest::counters_named("PartNo").at(0)), 2);
    std::string text = log_text();
    EXPECT_NE(text.find("Start of JOLV_AH_renameItem\n"), std::string::npos);
    EXPECT_NE(text.find("Using PartNo number generator\nNew item id will be: P000001\n ==> OK\n"), std::string::npos);
    EXPECT_TRUE(tmp_entries().empty()) << "no file or directory left";
    EXPECT_TRUE(errors().empty());
}

TEST_F(RenameHandler, ArgumentsTheRunCannotUseEndItBeforeAnyTarget) {
    VT_item_t it = target("Item", "OLD-1");
    struct Case {
        std::vector<const char*> args;
        int status;
        std::vector<const char*> lines;
    };
    // "OnlyName" has no format and counts as a missing mandatory argument. With only -color=red
    // both messages are logged, and the code of the invalid argument, 33020, is the one returned.
    // The two skip arguments of the last case are accepted in
    // PreferencePatternsReplaceArgumentPatterns, where -skip_pattern comes first and the
    // preference value is 1.
    const Case cases[] = {
        {{"-generator=OnlyName"}, 33032, {"Missing or invalid mandatory argument to handler \"JOLV_AH_renameItem\"\n"}},
        {{"-generator=G;%s"}, 33020, {"Invalid format \"%s\" of generator G\n"}},
        {{"-generator=G;G%04d", "-color=red"}, 33020, {"Invalid argument to handler \"JOLV_AH_renameItem\"\n"}},
        {{"-color=red"},
         33020,
         {"Missing or invalid mandatory argument to handler \"JOLV_AH_renameItem\"\n",
          "Invalid argument to handler \"JOLV_AH_renameItem\"\n"}},
        {{"-skip_preference_pattern=x", "-skip_pattern=X", "-generator=G;G%04d"},
         33020,
         {"Cannot mix -skip_preference_pattern with -skip_pattern!\n"}},
    };
    for (const Case& c : cases) {
        std::vector<int> before;
        // Earlier cases may log the same lines, so the counts before the run are kept and each
        // line must appear exactly once more.
        for (const char* line : c.lines) before.push_back(count_in_log(line));
        jolvtest::ArgList list(c.args);
        int status = JOLV_AH_renameItem({root, kCompleteAction, list.get()});
        EXPECT_EQ(status, c.status) << c.args[0];
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(count_in_log(c.lines[i]), before[i] + 1) << c.lines[i];
        EXPECT_EQ(id_of(it), "OLD-1") << c.args[0];
        EXPECT_TRUE(errors().empty()) << "the codes are returned only";
        // The arguments are checked before a number is drawn, so not even the counter of a valid
        // generator may come into being.
        EXPECT_TRUE(jolvtest::counters_named("G").empty());
        EXPECT_EQ(log_text(), "") << "a failing run attaches nothing";
        EXPECT_TRUE(tmp_entries().empty());
    }
}

TEST_F(RenameHandler, AKnownContextGivesEveryTargetItsIdCutTo128) {
    VT_item_t part = target("Part", "OLD-1"), item = target("Item", "OLD-2");
    tag_t erp = VT_create_identifier_context("ERP");
    // The generated id is 5 + 130 = 135 characters long. Cut to 128 it keeps "E0001" and 123 of
    // the x characters.
    VT_set_altid_generator(erp, nullptr, ("E%04d" + std::string(130, 'x')).c_str(), 1);
    ASSERT_EQ(run_action(JOLV_AH_renameItem, {"-context=ERP", "-generator=PartNo;P%06d;Part"}), 0);
    EXPECT_EQ(id_of(part), "E0001" + std::string(123, 'x'));
    EXPECT_EQ(id_of(item), "E0002" + std::string(123, 'x'));
    // One request for each target, the Part included, although a generator for its type was given.
    EXPECT_EQ(VT_call_count("AID_new_alt_ids"), 2);
    EXPECT_TRUE(jolvtest::counters_named("PartNo").empty()) << "the generators are not used";
}

TEST_F(RenameHandler, SkipPatternsKeepMatchingIds) {
    struct Case {
        const char* arg;
        const char* id;
        bool skipped;
    };
    // The value of -skip_starting is taken literally: the dot in "A.1" matches only a dot, so AX1
    // is renamed. The value of -skip_pattern is a regular expression, and the "$" lets Z12a
    // through to be renamed.
    const Case cases[] = {
        {"-skip_starting=AB7", "AB7001", true}, {"-skip_starting=AB7", "AB123", false},
        {"-skip_starting=A.1", "AX1", false},   {"-skip_starting=A.1", "A.1-5", true},
        {"-skip_pattern=^Z[0-9]+$", "Z12", true}, {"-skip_pattern=^Z[0-9]+$", "Z12a", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        job = VT_create_job(("job" + std::to_string(++n)).c_str(), &root);  // this case's target alone
        VT_item_t it = target("Item", c.id);
        ASSERT_EQ(run_action(JOLV_AH_renameItem, {c.arg, "-generator=G;N%04d"}), 0) << c.arg << " " << c.id;
        EXPECT_EQ(id_of(it) == c.id, c.skipped) << c.arg << " " << c.id;
    }
    // The prefix shows up in the log as an anchored pattern, "^AB7".
    EXPECT_EQ(count_in_log("ITEM ID AB7001 matches ^AB7, NOT renumbering\n"), 1);

    job = VT_create_job("job-k", &root);
    target("Item", "K1");
    target("Item", "K2");
    // A pattern that does not compile is not an argument error: the run returns 0 and reports the
    // pattern once for each of the two targets.
    ASSERT_EQ(run_action(JOLV_AH_renameItem, {"-skip_pattern=(", "-generator=G;N%04d"}), 0);
    EXPECT_EQ(count_in_log("Error in Pattern:(\n"), 2) << "per target, never matching";
}

// The preference takes the place of the -skip_pattern value instead of adding to it. KEEP-1 is
// kept, and X-1, which the argument would have protected, gets the first number.
TEST_F(RenameHandler, PreferencePatternsReplaceArgumentPatterns) {
    const char* values[] = {"^KEEP"};
    VT_set_preference("JOLV_renameItem_skipPattern", 1, values);
    VT_item_t keep = target("Item", "KEEP-1"), x = target("Item", "X-1");
    ASSERT_EQ(run_action(JOLV_AH_renameItem, {"-skip_pattern=^X", "-skip_preference_pattern=1", "-generator=G;N%04d"}),
              0);
    EXPECT_EQ(count_in_log("Values from -skip_starting=, -skip_pattern=, ... will now be replaced with values from "
                           "preference!\n"),
              1);
    EXPECT_EQ(id_of(keep), "KEEP-1");
    EXPECT_EQ(id_of(x), "N0001") << "the argument's pattern is gone";
    EXPECT_NE(log_text().find("SkipPattern FROM PREF (1): [^KEEP]\n"), std::string::npos);
}

TEST_F(RenameHandler, WithTheLocalCacheOnThePreferenceIsReadOncePerProcess) {
    // The parameter says whether to disable the cache, so false switches it on.
    JOLV_SetDisableLocPrefCache(false);
    EXPECT_FALSE(second_run_skips_by_the_new_value()) << "the first run's values serve";
}

TEST_F(RenameHandler, WithTheLocalCacheOffEveryRunReadsThePreference) {
    JOLV_SetDisableLocPrefCache(true);
    EXPECT_TRUE(second_run_skips_by_the_new_value());
}

// WRITE is granted on the specification, so the checkout alone holds the item back. The skipped
// item draws no number, and the next one therefore gets N0001.
TEST_F(RenameHandler, ACheckedOutSpecificationSkipsItsItemAndTheNextIsRenamed) {
    VT_item_t held = target("Item", "OLD-1"), next = target("Item", "OLD-2");
    tag_t spec = grant(dataset("OLD-1 spec"), "WRITE");
    relate(held.revs[0], spec, "ROMB_specification");
    VT_set_checked_out(spec, true);
    ASSERT_EQ(run_action(JOLV_AH_renameItem, {"-generator=G;N%04d"}), 0);
    EXPECT_EQ(id_of(held), "OLD-1");
    EXPECT_EQ(id_of(next), "N0001");
    EXPECT_EQ(count_in_log("Cannot write to all objects in tree\n"), 1);
}

// OLD-1 becomes N0001 in the first run. It is still a target in the second run and takes N0002,
// which leaves N0003 for OLD-2.
TEST_F(RenameHandler, TheLogIsReplacedByTheNextRunAndFailuresAreNamed) {
    target("Item", "OLD-1");
    ASSERT_EQ(run_action(JOLV_AH_renameItem, {"-generator=G;N%04d"}), 0);
    VT_item_t second = target("Item", "OLD-2");
    ASSERT_EQ(run_action(JOLV_AH_renameItem, {"-generator=G;N%04d"}), 0);
    int count = 0;
    std::string text = log_text(&count);
    EXPECT_EQ(count, 1) << "one dataset, its reference replaced";
    EXPECT_NE(text.find("New item id will be: N0003\n"), std::string::npos) << text;

    // A new job, so that the failing item is its only target.
    job = VT_create_job("job-3", &root);
    VT_item_t failing = target("Item", "OLD-3");
    // The failure inside the platform call must come back as the handler's return code, with the
    // item named in the log line and its id unchanged.
    VT_fail_call("ELM_describe", 1, 7007);
    EXPECT_EQ(run_action(JOLV_AH_renameItem, {"-generator=G;N%04d"}), 7007);
    EXPECT_EQ(count_in_log(" ==> Error: JOLV_AH_renameItem: No match for item OLD-3\n"), 1);
    EXPECT_EQ(id_of(failing), "OLD-3");
    EXPECT_EQ(log_text().find("OLD-3"), std::string::npos) << "a failing run attaches nothing";
    (void)second;
}

// A run without targets succeeds and still attaches its log. The planted file has a name made of a
// user and this process's id, and the run must neither overwrite nor remove it.
TEST_F(RenameHandler, WithoutTargetsTheLogHoldsTheHeaderAndTheArguments) {
    std::string planted = tmp_.file("jolv_ah_renameItem_anna_" + std::to_string(static_cast<long>(getpid())) + ".txt");
    jolvtest::write_file(planted, "someone else's");
    ASSERT_EQ(run_action(JOLV_AH_renameItem, {"-generator=G;N%04d"}), 0);
    std::string text = log_text();
    EXPECT_NE(text.find("Start of JOLV_AH_renameItem\n"), std::string::npos);
    EXPECT_NE(text.find("Argument (1) = [generator]\tValue = [G;N%04d]\n"), std::string::npos) << text;
    EXPECT_EQ(jolvtest::read_file(planted), "someone else's");
    EXPECT_EQ(tmp_entries().size(), 1u) << "only the planted file";
}

TEST_F(RenameHandler, UnopenableLogEndsTheRunWith1071) {
    // The directory does not exist, so the log cannot be created. The run has to stop before it
    // touches the target, and this code goes on the error stack, whereas argument errors are only
    // returned.
    setenv("VL_TMP_DIR", (tmp_.path() + "/missing").c_str(), 1);
    VT_item_t it = target("Item", "OLD-1");
    EXPECT_EQ(run_action(JOLV_AH_renameItem, {"-generator=G;N%04d"}), 1071);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_EQ(errors()[0].code, 1071);
    EXPECT_EQ(id_of(it), "OLD-1");
}

// Calls the handler by its registration name through the server, with the same result as a direct
// run.
TEST_F(RenameHandler, RunsThroughTheServerByItsRegistrationName) {
    VT_item_t it = target("Item", "OLD-1");
    bind_action("JOLV-AH-renameItem", "JOLV_AH_renameItem");
    EXPECT_EQ(call_action("JOLV-AH-renameItem", {"-generator=G;N%04d"}), 0);
    EXPECT_EQ(id_of(it), "N0001");
}

}  // namespace
