// The stand-in's calls short of memory answer as the platform, a C library, does: for every N, the N-th
// allocation made inside one call fails (failing_allocation.hpp); the call lets no exception out and
// answers either 0 with its results whole or HPA_ERR_NO_MEMORY (2002) with 2002 on the error stack, and
// gives back every block it made for a failed answer.
#include "allocation_sweep.hpp"
#include "failing_allocation.hpp"

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/klz.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_registry.h>
#include <velmora/testing_session.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// The objects every call reads: one logged-in user, a locked form with a string, a list and a number.
struct World {
    tag_t form = 0;
    tag_t ico = 0;  // a classification object with two attributes of values
    tag_t doomed = 0;  // a folder with a relation to the form, for the canned delete
};

World make_world() {
    VT_reset();
    VT_define_standard_model();
    VT_add_user("alice", "Alice Adams", "pw", false, "engineering");
    VT_login("alice", nullptr);
    VT_define_property("Form", "note", PRV_string, false);
    VT_define_property("Form", "codes", PRV_string, true);
    VT_define_property("Form", "qty", PRV_int, false);
    VT_set_max_string_length("Form", "note", 32);
    World w;
    w.form = VT_create_workspace_object("Item Master", "form-of-a-long-enough-name");
    VT_set_prop_string(w.form, "note", "a note longer than the short form");
    const char* codes[] = {"first-code-of-the-list", "second-code-of-the-list"};
    VT_set_prop_strings(w.form, "codes", 2, codes);
    VT_set_prop_int(w.form, "qty", 3);
    PRV_lock(w.form);
    w.ico = VT_create_classification_object("C-1");
    VT_set_classification_values(w.ico, 1001, 2, codes);
    VT_set_classification_values(w.ico, 1002, 1, codes);
    w.doomed = VT_create_workspace_object("Folder", "a folder of a long enough name to copy");
    VT_relate(w.doomed, w.form, "ROMB_reference");
    return w;
}

// What a call handed out, read once the allocations count no more, then given back.
struct Results {
    char* text = nullptr;
    char** texts = nullptr;  // one packed block
    int count = 0;
    int number = 0;
    tag_t tag = NULLTAG;
    ~Results() {
        HPA_free(text);
        HPA_free(texts);
    }
};

struct Call {
    const char* name;
    int (*call)(const World& w, Results* r);
    // Whether an answer of 0 came with the whole result (read after the call).
    bool (*whole)(const World& w, const Results& r);
};

// The row's name in a failed case's line.
void PrintTo(const Call& call, std::ostream* out) { *out << call.name; }

bool has_text(const World&, const Results& r) { return r.text != nullptr; }
bool has_texts(const World&, const Results& r) { return r.texts != nullptr && r.count > 0; }
bool nothing_to_read(const World&, const Results&) { return true; }

const Call kCalls[] = {
    {"KDB_ask_group", [](const World&, Results* r) { return KDB_ask_group(&r->text, &r->tag); },
     [](const World&, const Results& r) { return r.text != nullptr && r.tag != NULLTAG; }},
    {"KDB_get_user", [](const World&, Results* r) { return KDB_get_user(&r->text, &r->tag); }, has_text},
    {"KDB_get_user_id", [](const World&, Results* r) { return KDB_get_user_id(&r->text); }, has_text},
    {"PRV_ask_max_string_length",
     [](const World& w, Results* r) { return PRV_ask_max_string_length(w.form, "note", &r->number); },
     [](const World&, const Results& r) { return r.number == 32; }},
    {"PRV_UIF_ask_value", [](const World& w, Results* r) { return PRV_UIF_ask_value(w.form, "codes", &r->text); },
     has_text},
    {"PRV_UIF_set_value", [](const World& w, Results*) { return PRV_UIF_set_value(w.form, "qty", "42"); },
     [](const World& w, const Results&) {
         int qty = 0;
         return PRV_ask_value_int(w.form, "qty", &qty) == 0 && qty == 42;
     }},
    {"PRV_ask_value_string",
     [](const World& w, Results* r) { return PRV_ask_value_string(w.form, "note", &r->text); }, has_text},
    {"PRV_ask_value_strings",
     [](const World& w, Results* r) { return PRV_ask_value_strings(w.form, "codes", &r->count, &r->texts); },
     [](const World&, const Results& r) { return r.texts != nullptr && r.count == 2; }},
    {"PRV_set_value_string",
     [](const World& w, Results*) { return PRV_set_value_string(w.form, "note", "another note of some length"); },
     [](const World& w, const Results&) {
         char* note = nullptr;
         const bool written = PRV_ask_value_string(w.form, "note", &note) == 0 && note &&
                              std::string(note) == "another note of some length";
         HPA_free(note);
         return written;
     }},
    {"PRV_ask_prop_names", [](const World& w, Results* r) { return PRV_ask_prop_names(w.form, &r->count, &r->texts); },
     has_texts},
    {"PRV_ask_name", [](const World& w, Results* r) { return PRV_ask_name(w.form, &r->text); }, has_text},
    {"PRV_save", [](const World& w, Results*) { return PRV_save(w.form); }, nothing_to_read},
    {"PRV_refresh", [](const World& w, Results*) { return PRV_refresh(w.form, false); }, nothing_to_read},
    {"KLZ_ico_ask_all_attributes",
     [](const World& w, Results* r) {
         KLZ_attribute_t* attributes = nullptr;
         int rc = KLZ_ico_ask_all_attributes(w.ico, &r->count, &attributes);
         r->number = 0;  // the attributes whose values came with their count
         for (int i = 0; rc == 0 && i < r->count; ++i)
             if (attributes[i].value_count > 0 && attributes[i].values) ++r->number;
         if (attributes) KLZ_ico_free_attributes(r->count, attributes);
         return rc;
     },
     [](const World&, const Results& r) { return r.count == 2 && r.number == 2; }},
    {"KDB_tag_to_uid", [](const World& w, Results* r) { return KDB_tag_to_uid(w.form, &r->text); }, has_text},
    // The canned delete after a suite delete method (decision D-PF-565).
    {"VT_delete_method", [](const World& w, Results*) { return VT_delete_method(w.doomed); },
     [](const World& w, const Results&) { return !VT_object_exists(w.doomed); }},
};

class OutOfMemory : public ::testing::TestWithParam<Call> {};

// Runs the call at the sweep's point (0: clean, counting its allocations) and checks its answer.
void run_at(const Call& call, jolvtest::AllocationSweep& sweep) {
    const long n = sweep.nth();
    const World w = make_world();
    const long live = VT_live_hpa_blocks();
    const int errors = VT_error_count();
    int rc = -1;
    bool thrown = false;
    {
        Results results;
        sweep.arm();
        try {
            rc = call.call(w, &results);
        } catch (...) {
            thrown = true;
        }
        sweep.disarm();
        EXPECT_FALSE(thrown) << call.name << " let an exception out at allocation " << n;
        if (thrown) return;
        if (n == 0) {
            ASSERT_EQ(rc, 0) << call.name << " fails with all the memory it wants";
            ASSERT_TRUE(call.whole(w, results)) << call.name;
        }
        EXPECT_TRUE(rc == 0 || rc == HPA_ERR_NO_MEMORY) << call.name << " answered " << rc << " at allocation " << n;
        if (rc == 0) {
            EXPECT_TRUE(call.whole(w, results)) << call.name << " answered 0 without its result at " << n;
        }
    }
    if (rc == HPA_ERR_NO_MEMORY) {
        EXPECT_GT(VT_error_count(), errors) << call.name << " at allocation " << n;
        if (VT_error_count() > errors) {
            EXPECT_EQ(VT_error_code(VT_error_count() - 1), HPA_ERR_NO_MEMORY) << call.name << " at allocation " << n;
        }
    }
    EXPECT_EQ(VT_live_hpa_blocks(), live) << call.name << " kept blocks at allocation " << n;
}

TEST_P(OutOfMemory, EveryAllocationOfTheCallAnswersAsThePlatform) {
    const Call& call = GetParam();
    jolvtest::AllocationSweep sweep;
    for (long n; sweep.next(&n) && !::testing::Test::HasFailure();) run_at(call, sweep);
    EXPECT_GT(sweep.total(), 0) << call.name << " made no allocation to fail";
}

INSTANTIATE_TEST_SUITE_P(Calls, OutOfMemory, ::testing::ValuesIn(kCalls),
                         [](const ::testing::TestParamInfo<Call>& info) { return std::string(info.param.name); });

}  // namespace
