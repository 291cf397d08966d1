// The state rows of the dispatcher continuation and the classification of states. Every test runs in a
// process of its own, so the process-wide table starts empty in each.
#include <jolv/jolv_profile.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatcher_internal.hpp"
#include "ue_fixture.hpp"

namespace {

// Holds everything one GetConfigFromPref call hands back. The text "(none)" stands for a null
// pointer, so a test can tell a missing value from an empty one, and status starts at -1 so that
// the expected 0 must come from the call.
struct Lookup {
    int status = -1;
    std::string provider = "(none)", service = "(none)", action = "(none)";
    std::vector<std::string> arguments;
    // Kept apart from the argument count: a row without arguments must leave the array pointer
    // itself null, which an empty vector alone would not show.
    bool argumentArray = false;
    bool direct = false, found = false, error = false;
};

// Takes over an HPA text: copies it, frees the block and returns the copy. Null becomes "(none)".
std::string take(char* text) {
    std::string s = text ? text : "(none)";
    HPA_free(text);
    return s;
}

// Runs one lookup and releases all its outputs whatever the status, since TearDown expects no live
// HPA block. A null state is passed on as it is.
Lookup look_up(const char* state) {
    Lookup l;
    char *provider = nullptr, *service = nullptr, *action = nullptr;
    char** args = nullptr;
    int count = 0;
    l.status = GetConfigFromPref(state, &provider, &service, &action, &count, &args, &l.direct, &l.found, &l.error);
    l.provider = take(provider);
    l.service = take(service);
    l.action = take(action);
    l.argumentArray = args != nullptr;
    // The argument texts are freed one by one before the array that holds their pointers.
    for (int i = 0; i < count; ++i) l.arguments.push_back(take(args[i]));
    HPA_free(args);
    return l;
}

class DispatcherConfig : public jolvtest::UserExitTest {
protected:
    void SetUp() override {
        UserExitTest::SetUp();
        // "Both" stands on both lists, so the tests can see which list wins.
        preference("TS_unsuccessful_states", {"Failed", "Both"});
        preference("TS_successful_states", {"Done", "Both", "Complete"});
    }
    void TearDown() override { EXPECT_EQ(VT_live_hpa_blocks(), 0); }
    // Counts preference reads by their value-count calls: one for the dispatcher rows and one for
    // each of the two state lists.
    static long reads() { return VT_call_count("CFG_ask_value_count"); }
};

TEST_F(DispatcherConfig, RowsAreReadAsTheirFormsSay) {
    // The keyword _DIRECT_ counts in any case. "X;prov" has no service and gives no row. "late"
    // stands before "LATE", and states match without regard to case, so both spellings find the
    // first row with lp and ls.
    preference(JOLV_PREF_DISPATCHER_CONFIG, {"Done;_direct_", "Fail;_DIRECT_;reject", "Ready;prov;svc",
                                             "Multi;prov;svc;a=1||b=2", "X;prov", "", "late;lp;ls", "LATE;_DIRECT_"});
    using V = std::vector<std::string>;
    // A direct row without a third field has the action "no", while a request row has no action at
    // all. In "a=1||b=2" the empty middle part is kept, which makes three arguments.
    struct Case {
        const char* state;
        bool found, direct;
        const char *action, *provider, *service;
        V arguments;
        bool array;
    } cases[] = {
        {"Done", true, true, "no", "(none)", "(none)", {}, false},
        {"Fail", true, true, "reject", "(none)", "(none)", {}, false},
        {"Ready", true, false, "(none)", "prov", "svc", {}, false},
        {"Multi", true, false, "(none)", "prov", "svc", {"a=1", "", "b=2"}, true},
        {"X", false, false, "(none)", "(none)", "(none)", {}, false},
        {"Late", true, false, "(none)", "lp", "ls", {}, false},
        {"LATE", true, false, "(none)", "lp", "ls", {}, false},
        {"Unknown", false, false, "(none)", "(none)", "(none)", {}, false},
        {nullptr, false, false, "(none)", "(none)", "(none)", {}, false},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so the null case gets a printable
        // name.
        const std::string what = c.state ? c.state : "(null)";
        Lookup l = look_up(c.state);
        EXPECT_EQ(l.status, 0) << what;
        EXPECT_EQ(l.found, c.found) << what;
        EXPECT_EQ(l.direct, c.direct) << what;
        EXPECT_EQ(l.action, c.action) << what;
        EXPECT_EQ(l.provider, c.provider) << what;
        EXPECT_EQ(l.service, c.service) << what;
        EXPECT_EQ(l.arguments, c.arguments) << what;
        EXPECT_EQ(l.argumentArray, c.array) << what;
        // "Fail" has a row but is no error here, because the list holds "Failed" and the whole
        // text is compared.
        EXPECT_FALSE(l.error) << what;
    }
    EXPECT_TRUE(logged("For state=Done using direct processing\n"));
    EXPECT_TRUE(logged("For state=Multi using provider=prov service=svc arguments=\n"));
    EXPECT_TRUE(logged("\t[0]\ta=1\n"));
    EXPECT_TRUE(logged("\t[1]\t\n"));
    EXPECT_TRUE(logged("\t[2]\tb=2\n"));
}

TEST_F(DispatcherConfig, TheRowsAreReadOnceAndAStateOfTheErrorListIsAnError) {
    preference(JOLV_PREF_DISPATCHER_CONFIG, {"Both;_DIRECT_;reject", "Done;_DIRECT_"});
    VT_reset_call_counts();
    // The lower-case state matches both the row "Both" and the entry "Both" of the error list.
    Lookup both = look_up("both");
    EXPECT_TRUE(both.found);
    EXPECT_TRUE(both.error);
    EXPECT_EQ(reads(), 3);  // the rows and the two state lists
    Lookup done = look_up("Done");
    EXPECT_FALSE(done.error);
    EXPECT_EQ(reads(), 3);
}

// "X;prov" leaves the table without a usable row, so the table does not count as loaded: two
// lookups make two reads. The state lists are not read for a state that has no row.
TEST_F(DispatcherConfig, APreferenceWithoutARowIsReadAtEveryLookup) {
    preference(JOLV_PREF_DISPATCHER_CONFIG, {"X;prov"});
    VT_reset_call_counts();
    look_up("X");
    look_up("X");
    EXPECT_EQ(reads(), 2);
}

TEST_F(DispatcherConfig, WithoutTheCacheEveryCallReadsAgain) {
    JOLV_SetDisableLocPrefCache(true);
    preference(JOLV_PREF_DISPATCHER_CONFIG, {"Done;_DIRECT_"});
    VT_reset_call_counts();
    look_up("Done");
    look_up("Done");
    // Each lookup reads the rows and both lists, so two lookups make 2 x 3 = 6 reads. The
    // classification below needs only the two lists and brings the total to 8.
    EXPECT_EQ(reads(), 6);
    int type = -1;
    EXPECT_EQ(ClassifyState("Done", &type), 0);
    EXPECT_EQ(reads(), 8);
}

// The error list goes before the success list, as "Both" shows, and "failed" matches "Failed". A
// state on neither list is pending, and so are the empty and the null state.
TEST_F(DispatcherConfig, StatesAreClassifiedByTheTwoLists) {
    struct Case {
        const char* state;
        int type;
        const char* line;
    } cases[] = {
        {"Both", kStateError, "State Both is considered ERROR\n"},
        {"failed", kStateError, "State failed is considered ERROR\n"},
        {"Done", kStateSuccessful, "State Done is considered SUCCESSFUL\n"},
        {"Queued", kStatePending, "State Queued is considered PENDING\n"},
        {"", kStatePending, "State  is considered PENDING\n"},
        {nullptr, kStatePending, "State (null) is considered PENDING\n"},
    };
    VT_reset_call_counts();
    for (const Case& c : cases) {
        int type = -1;
        EXPECT_EQ(ClassifyState(c.state, &type), 0);
        EXPECT_EQ(type, c.type) << (c.state ? c.state : "(null)");
        EXPECT_TRUE(logged(c.line)) << c.line;
    }
    EXPECT_EQ(reads(), 2);  // once for the process
}

// An empty error list keeps the pair of lists from counting as loaded, so the success list is read
// again too: two classifications with two reads each make 4.
TEST_F(DispatcherConfig, AnEmptyErrorListIsReadAgainAtEveryClassification) {
    preference("TS_unsuccessful_states", {});
    VT_reset_call_counts();
    int type = -1;
    ClassifyState("Done", &type);
    EXPECT_EQ(type, kStateSuccessful);
    ClassifyState("Done", &type);
    EXPECT_EQ(reads(), 4);
}

// The row is found before the lists are read, so found and action are already filled when the
// error code comes back, and the caller has to free the texts in spite of the nonzero status.
TEST_F(DispatcherConfig, AFailingStateListReadIsTheLookupsResult) {
    preference(JOLV_PREF_DISPATCHER_CONFIG, {"Failed;_DIRECT_;reject"});
    VT_fail_call("CFG_ask_value_count", 2, 4711);  // TS_unsuccessful_states, after the rows
    Lookup l = look_up("Failed");
    EXPECT_EQ(l.status, 4711);
    EXPECT_TRUE(l.found);
    EXPECT_FALSE(l.error);
    EXPECT_EQ(l.action, "reject");
}

}  // namespace
