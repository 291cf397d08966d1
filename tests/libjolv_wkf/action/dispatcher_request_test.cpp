// The dispatcher-request handler: one request per primary object, with its secondary object, the
// call's provider, service, priority, schedule and argument texts.
#include <jolv/jolv_ah_dispatcher.h>
#include <jolv/jolv_dates.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/testing.h>
#include <velmora/testing_requests.h>
#include <velmora/testing_workflow.h>

#include <string>
#include <vector>

#include "handler_fixture.hpp"
#include "hpa_text.hpp"

namespace {

using jolvtest::ArgList;
using jolvtest::HandlerTest;
using Tags = std::vector<tag_t>;
using Texts = std::vector<const char*>;

// Returned, and pushed on the error stack with severity 3, when provider or service ends up
// without a value.
constexpr int kMissingArgument = 33032;
// Returned for a value that cannot be used. The pushed text names the argument at fault, such as
// "priority" or "start_time".
constexpr int kInvalidValue = 33092;

// Gives the expected schedule times in the notation the arguments use, so the tables hold readable
// dates instead of numbers. A text that does not convert fails the test here.
long long time_of(const char* text) {
    long long t = 0;
    EXPECT_EQ(ConvertStringToTimeUsingFormat(text, "%d-%b-%Y %H:%M:%S", &t), 0);
    return t;
}

// Builds the expected texts from the objects themselves, because uids are not known before the
// objects exist.
std::string uid(tag_t object) {
    char* text = nullptr;
    KDB_tag_to_uid(object, &text);
    return jolvtest::take_text(text);
}

// Two dataset targets: d1 held by revision r1 by ROMB_specification, d2 by revision r2 and then a folder.
class DispatcherTest : public HandlerTest {
protected:
    // Nothing is attached here, so each test chooses its own targets and references. The order of
    // the relations counts: r2 must be related to d2 before the folder, because the default
    // secondary object is the first holder found.
    void SetUp() override {
        HandlerTest::SetUp();
        shaft = item("000100", "A");
        gear = item("000200", "A");
        r1 = shaft.revs[0];
        r2 = gear.revs[0];
        d1 = dataset("d1");
        d2 = dataset("d2");
        folder = grant(VT_create_workspace_object("Folder", "drawings"));
        relate(r1, d1, "ROMB_specification");
        relate(r2, d2, "ROMB_specification");
        relate(folder, d2, "ROMB_specification");
        review = VT_create_sub_task(root, "Review");
    }
    // The requests the call made.
    std::vector<const VT_request_t*> run(const Texts& args, int* status) {
        // Requests pile up over the calls of one test, so only those from this index on belong to
        // the present call. Without it a second run would also return the requests of the first.
        int before = VT_request_count();
        // The handler gets a pointer into this list, so the list has to live until the call is
        // over.
        ArgList list(args);
        // Emptied before the call so that last_error() afterwards can only show what this call
        // pushed.
        DGN_clear_errors();
        *status = JOLV_AH_CreateDispatcherRequest({root, kCompleteAction, list.get()});
        std::vector<const VT_request_t*> made;
        for (int i = before; i < VT_request_count(); ++i) made.push_back(VT_request(i));
        return made;
    }
    // Reads the first primary object alone, which is enough because a request carries one object;
    // DefaultsFollowThePrimaryType checks that count.
    static Tags primaries(const std::vector<const VT_request_t*>& made) {
        Tags out;
        for (const VT_request_t* r : made) out.push_back(r->primary_objects[0]);
        return out;
    }
    // A request without a secondary object gives the tag 0, so the result keeps one entry per
    // request and lines up with primaries().
    static Tags secondaries(const std::vector<const VT_request_t*>& made) {
        Tags out;
        for (const VT_request_t* r : made) out.push_back(r->secondary_objects[0]);
        return out;
    }
    // Formats the newest entry as code/severity and text: code 33092, severity 3 and text
    // "priority" give "33092/3 priority". An empty stack gives an empty string, which the tables
    // use for "nothing pushed".
    std::string last_error() const {
        std::vector<StackEntry> e = errors();
        return e.empty() ? "" : std::to_string(e.back().code) + "/" + std::to_string(e.back().severity) + " " +
                                    e.back().text;
    }

    VT_item_t shaft{}, gear{};
    tag_t r1 = 0, r2 = 0, d1 = 0, d2 = 0, folder = 0, review = 0;
};

TEST_F(DispatcherTest, DefaultsFollowThePrimaryType) {
    attach(d1);
    attach(d2);
    // The revision is a target too, but it gets no request in the first run: without -primary_type
    // only datasets are taken.
    attach(r1);
    int status = -1;
    auto made = run({"-provider=P", "-service=S"}, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(primaries(made), (Tags{d1, d2}));
    EXPECT_EQ(secondaries(made), (Tags{r1, r2})) << "the first holder by ROMB_specification";
    for (const VT_request_t* r : made) {
        EXPECT_STREQ(r->provider, "P");
        EXPECT_STREQ(r->service, "S");
        // 2 is the priority of a call without -priority; the argument table shows 1 for low and 3
        // for high.
        EXPECT_EQ(r->priority, 2);
        EXPECT_EQ(r->start_time, 0);
        EXPECT_EQ(r->end_time, 0);
        EXPECT_EQ(r->interval, 0);
        EXPECT_EQ(r->object_count, 1);
        EXPECT_EQ(r->request_type, nullptr);
        EXPECT_EQ(r->argument_count, 0);
        EXPECT_EQ(r->datafile_count, 0);
    }
    // The line is written once per request, hence 2 for two datasets.
    EXPECT_EQ(count_in_log("Will start P.S dispatcher request with 0 arguments\n"), 2);

    // The attachments are the same as before and only the type changes, so r1 is now the single
    // primary object and the datasets are passed over.
    made = run({"-provider=P", "-service=S", "-primary_type=ItemRevision"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(primaries(made), Tags{r1});
    EXPECT_EQ(secondaries(made), Tags{shaft.item}) << "a revision's item";

    attach(folder);
    made = run({"-provider=P", "-service=S", "-primary_type=Folder"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(secondaries(made), Tags{job}) << "any other type: the job";

    made = run({"-provider=P", "-service=S", "-primary_type=Form"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(made.empty()) << "no attachment of the primary type";
    // A type name that does not exist is treated like a type without attachments: status 0 and no
    // request, not an error.
    made = run({"-provider=P", "-service=S", "-primary_type=NoSuchType"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(made.empty());
}

// One row of the argument table. With requests at 0 the fields from priority on are not looked at,
// so their values in such rows carry no meaning.
struct ArgumentCase {
    Texts args;
    int status;
    const char* pushed;  // the newest error-stack entry, "" for none
    int requests;
    int priority;
    const char* start;  // the schedule, null for none
    const char* end;
    int interval;
    const char* provider;
};

TEST_F(DispatcherTest, ArgumentsAndTheirFailures) {
    // With a single dataset target each accepted call makes one request, so the requests column is
    // 0 or 1.
    attach(d1);
    // The same entry is expected whether provider, service or both are missing, or one is present
    // but empty.
    const char* missing = "33032/3 Platform error 33032.";
    // A schedule is used only when start, end and interval are all usable; otherwise all three
    // stay 0. A date that is not empty but cannot be parsed fails the call even when it stands
    // alone. Missing provider or service is reported before a bad priority, as the lone
    // "-priority=urgent" shows. Of repeated values the last one that is not empty wins: P, Q and
    // then an empty one give Q. Names match without regard to case, and "-provider_x" is taken as
    // provider. Unknown arguments are ignored.
    const ArgumentCase cases[] = {
        {{"-provider=P", "-service=S", "-priority=HIGH"}, 0, "", 1, 3, nullptr, nullptr, 0, "P"},
        {{"-provider=P", "-service=S", "-priority=low"}, 0, "", 1, 1, nullptr, nullptr, 0, "P"},
        {{"-provider=P", "-service=S", "-priority="}, 0, "", 1, 2, nullptr, nullptr, 0, "P"},
        {{"-provider=P", "-service=S", "-priority=urgent", "-provider=Q"}, kInvalidValue, "33092/3 priority", 0, 0,
         nullptr, nullptr, 0, nullptr},
        {{"-provider=P", "-service=S", "-start_time=15-Mar-2024 10:00:00", "-end_time=16-Mar-2024 10:00:00",
          "-interval=60"},
         0, "", 1, 2, "15-Mar-2024 10:00:00", "16-Mar-2024 10:00:00", 60, "P"},
        {{"-provider=P", "-service=S", "-start_time=15-Mar-2024 10:00:00", "-interval=60"}, 0, "", 1, 2, nullptr,
         nullptr, 0, "P"},
        {{"-provider=P", "-service=S", "-start_time=15-Mar-2024 10:00:00", "-end_time=16-Mar-2024 10:00:00",
          "-interval=abc"},
         0, "", 1, 2, nullptr, nullptr, 0, "P"},
        {{"-provider=P", "-service=S", "-start_time=", "-end_time=16-Mar-2024 10:00:00", "-interval=5"}, 0, "", 1, 2,
         nullptr, nullptr, 0, "P"},
        {{"-provider=P", "-service=S", "-start_time=15.03.2024"}, kInvalidValue, "33092/3 start_time", 0, 0, nullptr,
         nullptr, 0, nullptr},
        {{"-provider=P", "-service=S", "-end_time=32-Mar-2024 10:00:00"}, kInvalidValue, "33092/3 end_time", 0, 0,
         nullptr, nullptr, 0, nullptr},
        {{}, kMissingArgument, missing, 0, 0, nullptr, nullptr, 0, nullptr},
        {{"-provider=P"}, kMissingArgument, missing, 0, 0, nullptr, nullptr, 0, nullptr},
        {{"-service=S", "-provider="}, kMissingArgument, missing, 0, 0, nullptr, nullptr, 0, nullptr},
        {{"-priority=urgent"}, kMissingArgument, missing, 0, 0, nullptr, nullptr, 0, nullptr},
        {{"-provider=P", "-service=S", "-provider=Q", "-provider="}, 0, "", 1, 2, nullptr, nullptr, 0, "Q"},
        {{"-provider_x=P", "-SERVICE=S"}, 0, "", 1, 2, nullptr, nullptr, 0, "P"},
        {{"-provider=P", "-service=S", "-primary_att=target", "-unknown=1", "-single_request"}, 0, "", 1, 2, nullptr,
         nullptr, 0, "P"},
        {{"-provider=P", "-service=S", "-primary_att=reference"}, 0, "", 0, 0, nullptr, nullptr, 0, nullptr},
    };
    for (const ArgumentCase& c : cases) {
        // The rows have no names, so the whole argument list becomes the trace text that tells
        // which row failed.
        std::string label;
        for (const char* a : c.args) label += std::string(a) + " ";
        SCOPED_TRACE(label);
        int status = -1;
        auto made = run(c.args, &status);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(last_error(), c.pushed);
        // This has to stop the test on a mismatch, because the first request is read below.
        ASSERT_EQ(static_cast<int>(made.size()), c.requests);
        if (made.empty()) continue;
        const VT_request_t* r = made[0];
        EXPECT_EQ(r->priority, c.priority);
        EXPECT_EQ(r->start_time, c.start ? time_of(c.start) : 0);
        EXPECT_EQ(r->end_time, c.end ? time_of(c.end) : 0);
        EXPECT_EQ(r->interval, c.interval);
        EXPECT_STREQ(r->provider, c.provider);
    }
    EXPECT_GT(count_in_log("We are missing -provider and/or -service\n"), 0);
    EXPECT_GT(count_in_log(" ->JOLV_AH_CreateDispatcherRequest "), 0);
    EXPECT_GT(count_in_log("jolv_ah_create_dispatcher_request:"), 0) << "the wrapper names the handler's source";
}

TEST_F(DispatcherTest, ArgumentTextsGetTheUidsTheyName) {
    attach(d1);
    keyword("$OWN", "own-value");
    // Far longer than usual argument texts, to show that the value arrives whole and is not cut to
    // some fixed length.
    std::string longValue(5000, 'x');
    struct Case {
        const char* value;
        std::string expected;
    };
    // One placeholder is replaced per text, and $JOB comes before $TASK: in "t=$TASK;j=$JOB" only
    // the job is filled in. The uid takes the place of $JOB and all that follows it, so
    // "job=$JOB.txt" ends with the uid. A task name that is not found leaves the text as it was.
    const Case cases[] = {
        {"job=$JOB.txt", "job=" + uid(job)},
        {"t=$TASK;j=$JOB", "t=$TASK;j=" + uid(job)},
        {"t=$TASK", "t=" + uid(root)},
        {"r=$ROOTTASK", "r=" + uid(root)},
        {"task=WKFTask:Review", "task=" + uid(review)},
        {"task=WKFTask:NoSuch", "task=WKFTask:NoSuch"},
        {"plain", "plain"},
        {"k=$OWN", "k=own-value"},
        {longValue.c_str(), longValue},
    };
    // All strings are built before any c_str() is taken. Taking the pointers in the first loop
    // would leave them dangling when the vector grows and moves its strings.
    std::vector<std::string> owned;
    for (const Case& c : cases) owned.push_back(std::string("-argument=") + c.value);
    // The list starts with an empty -argument, so ten are given and nine arrive. If the empty one
    // were kept, each later text would stand one index off from its case.
    Texts args = {"-provider=P", "-service=S", "-argument="};
    for (const std::string& a : owned) args.push_back(a.c_str());
    int status = -1;
    auto made = run(args, &status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(made[0]->argument_count, static_cast<int>(std::size(cases))) << "the empty -argument is ignored";
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(made[0]->arguments[i], cases[i].expected) << i;
    EXPECT_EQ(count_in_log("Will start P.S dispatcher request with 9 arguments\n"), 1);
}

TEST_F(DispatcherTest, PrimaryPathsLeadFromTheAttachments) {
    tag_t a = grant(VT_create_workspace_object("Folder", "a"));
    tag_t b = grant(VT_create_workspace_object("Folder", "b"));
    tag_t c = grant(VT_create_workspace_object("Folder", "c"));
    // The order a, b, c is the order in which the path is expected to return them. Folder b also
    // hangs on r2, to show that an object reached twice gets two requests.
    for (tag_t f : {a, b, c}) relate(r1, f, "ROMB_reference");
    relate(r2, b, "ROMB_reference");
    attach(r1);
    attach(r2);
    attach(d1);
    int status = -1;
    // The dataset target d1 is attached but is not an ItemRevision, so the path does not start
    // from it.
    auto made = run({"-provider=P", "-service=S", "-primary_type=ItemRevision",
                     "-primary_object=PATH:PRIM2SEC:ROMB_reference", "-secondary_object=$job"},
                    &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(primaries(made), (Tags{a, b, c, b})) << "three from r1, and b again from r2";
    EXPECT_EQ(secondaries(made), (Tags{job, job, job, job}));

    // The two arguments are told apart by their values, not by their names: the one with the path
    // prefix, in either case, is the path. The pattern ^a$ then keeps one of the three folders,
    // and r2 adds none since it only reaches b.
    made = run({"-provider=P", "-service=S", "-primary_object=ItemRevision", "-primary_type=path:PRIM2SEC:ROMB_reference;^a$"},
               &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(primaries(made), Tags{a}) << "one argument gives the type, the other the path";

    // No type is given, so the dataset default applies and the two revisions among the targets are
    // skipped.
    made = run({"-provider=P", "-service=S", "-primary_object=PREF:NO_SUCH_PREFERENCE"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(primaries(made), Tags{d1}) << "the empty path: every dataset attachment itself";

    // A preference row holds the path without the PATH: prefix that the argument form needs.
    const char* rows[] = {"PRIM2SEC:ROMB_reference;^c$"};
    VT_set_preference("DISPATCH_PRIMARIES", 1, rows);
    made = run({"-provider=P", "-service=S", "-primary_type=ItemRevision", "-primary_object=PREF:DISPATCH_PRIMARIES"},
               &status);
    // Only r1 leads to c; r2 reaches b alone, which the pattern ^c$ refuses.
    EXPECT_EQ(primaries(made), Tags{c});

}

// With the prefix word every row has its two fields, so a path gives no valid row only when the parser
// fails: here its first allocation is refused (the one before it is the attachment list's).
void refuse_next_allocation(void*) { VT_fail_call("HPA_alloc", 2, 2002); }

TEST_F(DispatcherTest, APathWithoutValidRowMakesNoRequest) {
    attach(r1);
    for (const char* path : {"-primary_object=PATH:PRIM2SEC:ROMB_reference", "-secondary_object=PATH:ITEM"}) {
        // The refusal is armed from inside the attachment query, so allocations made earlier in
        // the call do not shift the count.
        VT_before_call("WKF_ask_attachments", 1, refuse_next_allocation, nullptr);
        int status = -1;
        auto made = run({"-provider=P", "-service=S", "-primary_type=ItemRevision", path}, &status);
        EXPECT_EQ(status, kInvalidValue) << path;
        EXPECT_TRUE(made.empty());
        // Removes the hook and the armed refusal before the next path is tried and before the
        // checks below.
        VT_clear_failures();
    }
    EXPECT_EQ(count_in_log("We are could not parse -path_to_primary=PRIM2SEC:ROMB_reference\n"), 1);
    EXPECT_EQ(count_in_log("We are could not parse -path_to_secondary=ITEM\n"), 1);
    // Only the second path's entry can be here, since run() empties the stack before each call.
    EXPECT_EQ(last_error(), "33092/3 -path_to_secondary");
}

TEST_F(DispatcherTest, SecondaryObjectsByPathTypeTaskOrJob) {
    attach(d1);
    attach(d2);
    attach(folder, WKF_reference_attachment);
    tag_t sub = grant(VT_create_workspace_object("Folder", "sub"));
    // A subtype of Folder, so that a request for Folder can also meet it and a request for
    // SpecialFolder cannot meet a plain folder.
    VT_define_type("SpecialFolder", "Folder", "Folder");
    tag_t special = grant(VT_create_workspace_object("SpecialFolder", "special"));
    // The order of the references counts: a search by type takes the first match, so folder comes
    // before special and sub.
    attach(special, WKF_reference_attachment);
    attach(sub, WKF_reference_attachment);
    struct Case {
        Texts args;
        Tags expected;
    };
    // Each row expects two tags, one for the request of d1 and one for that of d2. A lookup by
    // type, task or job gives both the same object, while a path starts from each primary object.
    // When nothing is found the requests are still made, with 0 as the secondary object. Type
    // names, attachment names and the WKFTask prefix are accepted in other case as well.
    const Case cases[] = {
        {{"-secondary_object=PATH:SEC2PRIM:ROMB_specification"}, {r1, r2}},  // d2's first of r2 and the folder
        {{"-secondary_object=Folder", "-secondary_att=reference"}, {folder, folder}},
        {{"-secondary_object=SpecialFolder", "-secondary_att=REFERENCE"}, {special, special}},
        {{"-secondary_object=Folder"}, {0, 0}},  // no target is a folder
        {{"-secondary_object=Dataset"}, {d1, d1}},  // one list serves both: the first dataset target
        {{"-secondary_object=WKFTask:Review"}, {review, review}},
        {{"-secondary_object=wkftask:NoSuch"}, {0, 0}},
        {{"-secondary_object=$job"}, {job, job}},
        {{"-secondary_object=PREF:NO_SUCH_PREFERENCE"}, {r1, r2}},  // the defaults
        {{"-secondary_object=SpecialFolder", "-secondary_att=reference", "-secondary_excl_subtypes"}, {special, special}},
        {{"-secondary_object=Folder", "-secondary_att=reference", "-secondary_excl_subtypes"}, {folder, folder}},
    };
    for (const Case& c : cases) {
        Texts args = {"-provider=P", "-service=S"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args[0]);
        int status = -1;
        auto made = run(args, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(secondaries(made), c.expected);
    }
    // Without subtypes a subtype is refused, also for the primary type.
    int status = -1;
    // Both targets are datasets, which are only subtypes of WorkspaceObject, so none qualifies and
    // no request is made.
    auto made = run({"-provider=P", "-service=S", "-primary_type=WorkspaceObject", "-primary_excl_subtypes"}, &status);
    EXPECT_TRUE(made.empty());
}

TEST_F(DispatcherTest, AFailingRequestEndsTheCall) {
    tag_t d3 = dataset("d3");
    attach(d1);
    attach(d2);
    attach(d3);
    // With three targets the second request fails, which leaves one target to show whether the
    // loop goes on.
    VT_fail_call("RQS_create_request", 2, 515001);
    int status = -1;
    auto made = run({"-provider=P", "-service=S"}, &status);
    EXPECT_EQ(status, 515001);
    EXPECT_EQ(primaries(made), Tags{d1}) << "the first request stays, no third is made";
    // The refused call counts as a call but leaves no request, hence 2 here against one request
    // above.
    EXPECT_EQ(VT_call_count("RQS_create_request"), 2);
}

TEST_F(DispatcherTest, RunsThroughTheServer) {
    bind_action("JOLV-AH-createDispatcherRequest", "JOLV_AH_CreateDispatcherRequest");
    attach(d1);
    EXPECT_EQ(call_action("JOLV-AH-createDispatcherRequest", {"-provider=P", "-service=S", "-argument=job=$JOB"}), 0);
    // The absolute count can be used here, since this test has made no request before.
    ASSERT_EQ(VT_request_count(), 1);
    EXPECT_EQ(VT_request(0)->primary_objects[0], d1);
    EXPECT_EQ(VT_request(0)->secondary_objects[0], r1);
    EXPECT_EQ(std::string(VT_request(0)->arguments[0]), "job=" + uid(job));
    // The handler's own status comes back through the server, and the entry checked next is the
    // one this second call pushed.
    EXPECT_EQ(call_action("JOLV-AH-createDispatcherRequest", {}), kMissingArgument);
    EXPECT_EQ(last_error(), "33032/3 Platform error 33032.");
}

}  // namespace
