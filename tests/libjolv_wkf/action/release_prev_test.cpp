// JOLV-AH-releasePrevItemRev on the item P-1 with the revisions A, B and C: candidates, the -rev_status
// conditions, the release of a revision with its related objects and view revisions, and the new processes.
#include <jolv/jolv_release_handlers.h>

#include <velmora/elm.h>
#include <velmora/grd.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/testing_session.h>
#include <velmora/testing_structure.h>
#include <velmora/testing_workflow.h>

#include <functional>
#include <algorithm>
#include <string>
#include <vector>

#include "handler_fixture.hpp"

namespace {

// These tests attach revisions of one item to a workflow job as targets, run the release handler
// on the job's root task, and then read back what it changed. The fixture builds the item and a
// process template, and its helpers turn the statuses, jobs and reported errors of an object into
// plain vectors that the tests compare. The tests that go through several cases call VT_reset and
// SetUp before each one, so tags taken before a reset must not be used after it. What a case
// prepares has to be in place before the handler runs.
class ReleasePrevTest : public jolvtest::HandlerTest {
protected:
    // The looping tests call this again by hand after VT_reset, so whatever a test takes for
    // granted has to be built here. The template T is what -proc_name=T refers to.
    void SetUp() override {
        HandlerTest::SetUp();
        p1 = item("P-1", "A,B,C");
        for (int i = 0; i < 3; ++i) rev[i] = p1.revs[i];
        VT_define_process_template("T", nullptr);
    }
    // The names of the object's statuses, oldest first.
    std::vector<std::string> statuses(tag_t object) const {
        // The tags are copied before the names are asked, so the loop does not depend on the
        // returned pointer staying valid during further property calls.
        const tag_t* list = nullptr;
        int n = VT_get_prop_tags(object, "release_status_list", &list);
        std::vector<tag_t> held(list, list + n);
        std::vector<std::string> out;
        // A status without a name becomes an empty string, because std::string must not be built
        // from a null pointer.
        for (tag_t s : held) out.push_back(VT_get_prop_string(s, "name") ? VT_get_prop_string(s, "name") : "");
        return out;
    }
    // The list runs from oldest to newest, so the last entry is the newest. An object without
    // statuses gives NULLTAG.
    tag_t newest_status(tag_t object) const {
        const tag_t* list = nullptr;
        int n = VT_get_prop_tags(object, "release_status_list", &list);
        return n > 0 ? list[n - 1] : NULLTAG;
    }
    // The jobs the object is a target of, after the fixture's own.
    std::vector<std::string> job_names(tag_t object) const {
        const tag_t* stages = nullptr;
        int n = VT_get_prop_tags(object, "process_stage_list", &stages);
        std::vector<tag_t> jobs(stages, stages + n);
        std::vector<std::string> out;
        for (tag_t j : jobs) {
            // The job of the fixture is left out because a target attached by a test lists it too.
            // A job whose name cannot be read is dropped silently, so the size of the result
            // counts named jobs.
            char name[ELM_name_size + 1] = "";
            if (j != job && ELM_ask_name(j, name) == 0) out.push_back(name);
        }
        return out;
    }
    // Counts the ReleaseStatus instances in the whole database, not those on one object, which
    // also reveals a status object that was created but hangs on nothing.
    int release_status_count() const {
        tag_t cls = 0;
        int n = 0;
        tag_t* all = nullptr;
        KDB_class_id_of_class("ReleaseStatus", &cls);
        KDB_instances_of_class(cls, false, &n, &all);
        HPA_free(all);
        return n;
    }
    // Calls the handler function directly, so the result is its own return code. The ArgList is a
    // named local because the handler reads the arguments from it during the call.
    int run(std::vector<const char*> arguments) {
        jolvtest::ArgList list(arguments);
        return JOLV_AH_release_previous_itemrevisions({root, kCompleteAction, list.get()});
    }
    std::vector<int> codes() const {
        std::vector<int> out;
        for (const auto& e : errors()) out.push_back(e.code);
        return out;
    }
    VT_item_t p1{};
    tag_t rev[3] = {};
};

// With B as target only A is earlier, and -parallelrevs adds C, giving {1, 0, 1}. A candidate is
// passed over only if its newest status equals -status exactly: "released" does not count as
// "Released", and a Released beneath an Approved does not count either.
TEST_F(ReleasePrevTest, ChoosesTheEarlierRevisionsByTheirNewestStatus) {
    struct Case {
        const char* what;
        std::vector<int> targets;  // indexes into A, B, C
        std::function<void()> statuses;
        std::vector<const char*> arguments;
        // This is a gain, not a total: in the case with Released as an older status, A goes from
        // two statuses to three and the expected value is 1.
        std::vector<int> released;  // how many "Released" each of A, B, C gained
    };
    auto none = [] {};
    const Case cases[] = {
        {"a target first in its item's list", {0}, none, {"-status=Released"}, {0, 0, 0}},
        {"the earlier ones", {2}, none, {"-status=Released"}, {1, 1, 0}},
        {"-parallelrevs adds the later ones", {1}, none, {"-status=Released", "-parallelrevs"}, {1, 0, 1}},
        {"newest status Released", {1}, [this] { status(rev[0], "Released"); },
         {"-status=Released"}, {0, 0, 0}},
        {"newest status released", {1}, [this] { status(rev[0], "released"); },
         {"-status=Released"}, {1, 0, 0}},
        {"Released only as an older status", {1},
         [this] {
             status(rev[0], "Released");
             status(rev[0], "Approved");
         },
         {"-status=Released"}, {1, 0, 0}},
        {"two targets of one item share A", {1, 2}, none, {"-status=Released"}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        c.statuses();
        for (int i : c.targets) attach(rev[i]);
        // The counts are taken after the case has set its own statuses, so these do not show up as
        // gained.
        std::vector<size_t> before;
        for (tag_t r : rev) before.push_back(statuses(r).size());
        EXPECT_EQ(run(c.arguments), 0) << c.what;
        for (int i = 0; i < 3; ++i) {
            // The subtraction is unsigned, so a revision that lost a status would wrap to a huge
            // number and fail too. In the last case A is earlier than both targets yet gains one
            // status, and B gains one as a predecessor of C although it is a target itself.
            EXPECT_EQ(statuses(rev[i]).size() - before[static_cast<size_t>(i)],
                      static_cast<size_t>(c.released[static_cast<size_t>(i)]))
                << c.what << ", revision " << i;
        }
    }
}

// A carries Approved and drops out, so only B is left of the two revisions before C. The -relation
// argument also keeps the argument list from being empty, which would be an error of its own.
TEST_F(ReleasePrevTest, WithoutStatusOnlyRevisionsWithoutStatusAreCandidates) {
    status(rev[0], "Approved");
    attach(rev[2]);
    EXPECT_EQ(run({"-relation=ROMB_specification"}), 0);
    // The index in the message starts at 0, so one line with index 0 and none with index 1 mean a
    // list of exactly one revision.
    EXPECT_EQ(count_in_log("Item Revision added to Release List [Index = 0]"), 1) << "B alone";
    EXPECT_EQ(count_in_log("Item Revision added to Release List [Index = 1]"), 0);
    EXPECT_TRUE(statuses(rev[1]).empty()) << "no status set without -status";
}

// A named status matches without regard to case, unlike the comparison with -status. Without
// -latest a match anywhere in the list is enough, so "approved" finds B's older status; with
// -latest only Frozen counts, so "Approved" misses and "FROZEN" hits. An empty value acts like
// any_and_none.
TEST_F(ReleasePrevTest, RevStatusConditions) {
    struct Case {
        const char* revStatus;
        bool latest;
        bool aReleased, bReleased;  // A has no status, B has Approved and then Frozen
    } cases[] = {
        {"none", false, true, false},          {"any", false, false, true},
        {"any_and_none", false, true, true},   {"", false, true, true},
        {"Approved", true, false, false},      {"approved", false, false, true},
        {"FROZEN", true, false, true},
    };
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        status(rev[1], "Approved");
        status(rev[1], "Frozen");
        attach(rev[2]);
        // The string has to outlive the run, since the argument vector holds only a pointer into
        // it.
        std::string revStatus = std::string("-rev_status=") + c.revStatus;
        std::vector<const char*> arguments{"-status=Released", revStatus.c_str()};
        if (c.latest) arguments.push_back("-latest");
        const std::string what = revStatus + (c.latest ? " -latest" : "");
        EXPECT_EQ(run(arguments), 0) << what;
        EXPECT_EQ(statuses(rev[0]).size(), c.aReleased ? 1u : 0u) << what;
        // B starts with two statuses, so a release shows as three.
        EXPECT_EQ(statuses(rev[1]).size(), c.bReleased ? 3u : 2u) << what;
    }
}

TEST_F(ReleasePrevTest, OneStatusOnTheRevisionItsRelatedObjectsAndItsViewRevisions) {
    tag_t drawing = dataset("drawing"), note = dataset("note");
    relate(rev[0], drawing, "ROMB_specification");
    relate(rev[0], note, "ROMB_reference");
    // A file object can be related to a revision but is not a workspace object. The handler must
    // pass over it with one log line and still finish the rest.
    tag_t file = VT_create_file_object("a.txt", "a", 1);
    relate(rev[0], file, "ROMB_specification");
    // The view revision hangs on A itself and none of the -relation arguments leads to it, yet it
    // has to receive the status.
    tag_t bvr = VT_create_bvr(VT_create_bom_view(p1.item, VT_define_view_type("view")), rev[0], false);
    attach(rev[1]);
    EXPECT_EQ(run({"-status=Released", "-relation=ROMB_specification", "-relation=ROMB_reference"}), 0);
    tag_t made = newest_status(rev[0]);
    ASSERT_NE(made, NULLTAG);
    // One status object for four holders: the count rules out a copy for each object, and the tag
    // comparison below shows that they share this very one.
    EXPECT_EQ(release_status_count(), 1);
    for (tag_t t : {drawing, note, bvr}) EXPECT_EQ(newest_status(t), made) << t;
    EXPECT_TRUE(statuses(file).empty());
    EXPECT_EQ(count_in_log("skip non WorkspaceObject\n"), 1);
    date_s statusDate{}, revDate{}, bvrDate{};
    PRV_ask_value_date(made, "date_released", &statusDate);
    PRV_ask_value_date(rev[0], "date_released", &revDate);
    PRV_ask_value_date(bvr, "date_released", &bvrDate);
    // All dates start zeroed, so without this check the comparisons below would also pass if no
    // date had been set at all.
    EXPECT_NE(statusDate.year, 0);
    EXPECT_EQ(std::vector<int>({revDate.year, revDate.hour, revDate.minute, revDate.second}),
              std::vector<int>({statusDate.year, statusDate.hour, statusDate.minute, statusDate.second}));
    EXPECT_EQ(std::vector<int>({bvrDate.day, bvrDate.second}), std::vector<int>({statusDate.day, statusDate.second}));
    // The run has to change these four objects, and none of them may stay locked afterwards.
    for (tag_t t : {rev[0], drawing, note, bvr}) EXPECT_EQ(VT_lock_holder(t), 0) << t;
}

// Two -relation arguments add up, but the list from the preference discards what -relation gave
// before it. The drawing therefore stays without a status and only the note is released.
TEST_F(ReleasePrevTest, APreferenceReplacesTheRelationsGatheredSoFar) {
    tag_t drawing = dataset("drawing"), note = dataset("note");
    relate(rev[0], drawing, "ROMB_specification");
    relate(rev[0], note, "ROMB_reference");
    const char* const names[] = {"ROMB_reference"};
    VT_set_preference("RELEASE_RELATIONS", 1, names);
    attach(rev[1]);
    EXPECT_EQ(run({"-status=Released", "-relation=ROMB_specification", "-relations_from_pref=RELEASE_RELATIONS"}), 0);
    EXPECT_TRUE(statuses(drawing).empty());
    EXPECT_EQ(statuses(note), std::vector<std::string>{"Released"});
}

// The earlier revision belongs to another user who gave no WRITE: the status goes on under the bypass.
TEST_F(ReleasePrevTest, TheApplicationBypassIsSetBackAsItWas) {
    // Both starting values are needed: with false alone, a handler that simply switched the bypass
    // off at the end would pass as well.
    for (bool before : {false, true}) {
        VT_reset();
        SetUp();
        tag_t olaf = VT_add_user("olaf", "Olaf", nullptr, false, "eng");
        VT_set_prop_tags(rev[0], "owning_user", 1, &olaf);
        attach(rev[1]);
        // Set last, so that the flag holds this value when the handler starts.
        VT_set_application_bypass(before);
        EXPECT_EQ(run({"-status=Released"}), 0);
        EXPECT_EQ(statuses(rev[0]), std::vector<std::string>{"Released"});
        EXPECT_EQ(VT_application_bypass(), before);
    }
}

// Without -single_process each released revision gets a process of its own, and the counter moves
// on from job_1 for A to job_2 for B. With it both become targets of one process, named after the
// first of them, so B reports "P-1/A" too.
TEST_F(ReleasePrevTest, NewProcessesNamedByMode) {
    struct Case {
        std::vector<const char*> arguments;
        std::vector<std::string> namesOfA, namesOfB;  // "*" ends a name that goes on with digits
    } cases[] = {
        {{"-status=Released", "-proc_name=T", "-job_name=$JobPlusCounter"}, {"job_1"}, {"job_2"}},
        {{"-status=Released", "-proc_name=T", "-single_process", "-job_name=$ObjectString"}, {"P-1/A"}, {"P-1/A"}},
    };
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        attach(rev[2]);
        // The third argument labels the case in a failure message, so every case needs at least
        // three arguments.
        EXPECT_EQ(run(c.arguments), 0) << c.arguments[2];
        EXPECT_EQ(job_names(rev[0]), c.namesOfA) << c.arguments[2];
        EXPECT_EQ(job_names(rev[1]), c.namesOfB) << c.arguments[2];
        EXPECT_EQ(statuses(rev[0]), std::vector<std::string>{"Released"});
    }
}

TEST_F(ReleasePrevTest, ASubProcessTiedToTheJobAndProcessesWithoutStatus) {
    attach(rev[1]);
    EXPECT_EQ(run({"-status=Released", "-proc_name=T", "-subprocess"}), 0);
    std::vector<std::string> names = job_names(rev[0]);
    ASSERT_EQ(names.size(), 1u);
    // A search from the end that may only start at position 0 is a prefix test. The name must
    // begin with "job", and everything from position 3 on must be digits.
    EXPECT_EQ(names[0].rfind("job", 0), 0u);
    EXPECT_GT(names[0].size(), 3u);
    EXPECT_EQ(names[0].find_first_not_of("0123456789", 3), std::string::npos) << names[0] << ": the time in seconds";
    EXPECT_EQ(attachments(8).size(), 1u) << "the new root task under the job's root task";
    EXPECT_EQ(VT_sub_processes(job, nullptr), 1) << "a sub-process of the job";

    // The value $NONE and a missing -status lead to the same result: the process is started and
    // the revision stays without a status. -latest only stands in so that the argument list is not
    // empty.
    for (const char* statusArgument : {"-status=$NONE", "-latest"}) {  // -latest: a run without -status
        VT_reset();
        SetUp();
        attach(rev[1]);
        EXPECT_EQ(run({statusArgument, "-proc_name=T"}), 0) << statusArgument;
        EXPECT_TRUE(statuses(rev[0]).empty()) << statusArgument;
        EXPECT_EQ(job_names(rev[0]).size(), 1u) << statusArgument;
    }
}

// The drawing of A is locked by another session. No -relation is given, and the specification is
// still reached and makes the release of A fail, which ends the run before B's turn.
TEST_F(ReleasePrevTest, FailuresStopTheRunAndLeaveNoStatusBehind) {
    tag_t drawing = dataset("drawing");
    relate(rev[0], drawing, "ROMB_specification");
    VT_lock_by_other_session(drawing, "olaf", "far");
    attach(rev[2]);
    EXPECT_EQ(run({"-status=Released"}), KDB_locked_by_other);
    EXPECT_EQ(release_status_count(), 0) << "the status object is deleted";
    EXPECT_TRUE(statuses(rev[0]).empty());
    EXPECT_TRUE(statuses(rev[1]).empty()) << "no later candidate touched";
    // The bypass has to be put back on the failure path as well.
    EXPECT_FALSE(VT_application_bypass());

    VT_reset();
    SetUp();
    attach(rev[1]);
    // An unknown template must come back as a failure and must not leave A in any new process.
    EXPECT_NE(run({"-status=Released", "-proc_name=NoSuchTemplate"}), 0);
    EXPECT_TRUE(job_names(rev[0]).empty());

    VT_reset();
    SetUp();
    // The reset removed the first drawing, so it has to be created, related and locked again.
    drawing = dataset("drawing");
    relate(rev[0], drawing, "ROMB_specification");
    VT_lock_by_other_session(drawing, "olaf", "far");
    attach(rev[2]);
    // With -single_process the failed release of A also prevents the common process, so neither
    // revision may appear in one.
    EXPECT_EQ(run({"-status=Released", "-proc_name=T", "-single_process"}), KDB_locked_by_other);
    EXPECT_TRUE(job_names(rev[0]).empty() && job_names(rev[1]).empty()) << "no process";
}

// Each error is returned, put on the error stack once with the same code and logged once. The
// messages spell the handler name differently from the name bound in RunsThroughTheServer, so the
// expected texts must keep that spelling.
TEST_F(ReleasePrevTest, ArgumentAndTargetErrors) {
    struct Case {
        std::vector<const char*> arguments;
        bool withTarget;
        int status;
        const char* logged;
    } cases[] = {
        {{"-status=Released", "-colour=red"}, true, 33020, "Invalid argument to handler \"JOLV-AH-release-previtemrev\": \"colour\"\n"},
        {{"-status=Released"}, false, 33030, "No targets found \"JOLV-AH-release-previtemrev\"\n"},
        {{}, true, 33032, "No arguments supplied to handler \"JOLV-AH-release-previtemrev\"!"},
    };
    for (const Case& c : cases) {
        VT_reset();
        SetUp();
        if (c.withTarget) attach(rev[2]);
        // The log may already hold the same line, so only the increase during this run is
        // compared.
        int before = count_in_log(c.logged);
        EXPECT_EQ(run(c.arguments), c.status) << c.logged;
        EXPECT_EQ(codes(), std::vector<int>{c.status}) << c.logged;
        EXPECT_EQ(count_in_log(c.logged) - before, 1) << c.logged;
        EXPECT_TRUE(statuses(rev[0]).empty() && statuses(rev[1]).empty()) << c.logged;
    }
    // Counted over the whole loop: exactly one of the three cases may print the usage.
    EXPECT_EQ(count_in_log("Usage: -status=<a valid Release Status>\n"), 1);
}

// Binds the registration name to the function name and calls through the server, which the other
// tests bypass with run.
TEST_F(ReleasePrevTest, RunsThroughTheServer) {
    bind_action("JOLV-AH-releasePrevItemRev", "JOLV_AH_release_previous_itemrevisions");
    attach(rev[1]);
    EXPECT_EQ(call_action("JOLV-AH-releasePrevItemRev", {"-status=Released"}), 0);
    EXPECT_EQ(statuses(rev[0]), std::vector<std::string>{"Released"});
}

}  // namespace

namespace {

// Naming mode 0: a -job_name that is neither keyword is the fixed part of every new process's name, the
// time in whole seconds after it; without -job_name the fixed part is "job".
TEST_F(ReleasePrevTest, AFixedJobNameIsFollowedByTheTime) {
    const struct {
        const char* job_name;  // null: not given
        const char* fixed;
    } cases[] = {{"-job_name=ECO run", "ECO run"}, {nullptr, "job"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixed);
        VT_reset();
        SetUp();
        attach(rev[2]);
        std::vector<const char*> arguments = {"-status=Released", "-proc_name=T"};
        if (c.job_name) arguments.push_back(c.job_name);
        EXPECT_EQ(run(arguments), 0);
        for (tag_t earlier : {rev[0], rev[1]}) {
            const std::vector<std::string> names = job_names(earlier);
            ASSERT_EQ(names.size(), 1u);
            const std::string& name = names[0];
            EXPECT_EQ(name.rfind(c.fixed, 0), 0u) << name;
            // The expectation above does not stop the test, so a name shorter than the fixed part
            // can get here. The min keeps substr from throwing, and the empty rest then fails the
            // next check. For "ECO run" the first seven characters are cut off and only digits may
            // remain.
            const std::string time = name.substr(std::min(name.size(), std::string(c.fixed).size()));
            EXPECT_TRUE(!time.empty() && time.find_first_not_of("0123456789") == std::string::npos) << name;
        }
    }
}

}  // namespace
