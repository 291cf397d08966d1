// The naming exit's first call short of memory: for every N, the N-th allocation of the process's first
// JOLV_new_item_id fails (the stand-in's counted too). The counter it makes is never left locked (decision
// D-NC-563), and the rules per item type that the first call converts are kept whole or not at all
// (D-TK-568, D-BT-567): the call after it, an ordinary one, hands out a counter id as a clean first call
// does. Each N runs in a process of its own (fork), as the exit converts its rules once per process. The
// revision id exit's type handles, looked up at its first call, are kept only when found (D-UE-578).
#include <jolv/jolv_ng.h>
#include <jolv/jolv_ue.h>

#include <velmora/dgn.h>
#include <velmora/knd.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "allocation_sweep.hpp"
#include "failing_allocation.hpp"
#include "forked_run.hpp"
#include "test_env.hpp"

namespace {

using jolvtest::FailingAllocation;

void world() {
    VT_reset();
    VT_define_standard_model();
    VT_add_group("dba");
    VT_add_user("anna", "Anna", "pw", false, "dba");
    VT_login("anna", nullptr);
    const char* rows[] = {"Item=1"};
    VT_set_preference("JOLV_NumberGenerator", 1, rows);
}

// The exit's status and its id ("" for none).
int new_id(std::string* id) {
    bool modifiable = false;
    char* made = nullptr;
    int rc = JOLV_new_item_id(NULLTAG, NULLTAG, &modifiable, &made);
    *id = made ? made : "";
    HPA_free(made);
    return rc;
}

// The counters this session holds locked.
int locked_counters() {
    tag_t counterClass = NULLTAG;
    int count = 0, locked = 0;
    tag_t* counters = nullptr;
    if (KDB_class_id_of_class("RombNextId", &counterClass) != 0) return 0;
    KDB_instances_of_class(counterClass, false, &count, &counters);
    for (int i = 0; i < count; ++i) locked += VT_lock_holder(counters[i]) != 0;
    HPA_free(counters);
    return locked;
}

// What a process makes of the first call with the nth allocation failing (0: none) and the call after it:
// "locked=<counters> second=<status>:<id>".
std::string first_and_second(long nth) {
    world();
    std::string first, second;
    FailingAllocation::arm(nth);
    new_id(&first);
    FailingAllocation::disarm();
    const int locked = locked_counters();
    const int rc = new_id(&second);
    return "locked=" + std::to_string(locked) + " second=" + std::to_string(rc) + ":" + second;
}

long field(const std::string& said, const char* name) {
    size_t at = said.find(std::string(name) + "=");
    return at == std::string::npos ? -1 : std::atol(said.c_str() + at + std::strlen(name) + 1);
}

// The id after "second=<status>:".
std::string second_id(const std::string& said) {
    size_t at = said.find(':');
    return at == std::string::npos ? "" : said.substr(at + 1, said.find(' ', at) - at - 1);
}

bool counter_id(const std::string& id) {
    return id.size() == 6 && id.find_first_not_of("0123456789") == std::string::npos;
}

// The runs whose answer is not right, each in a process of its own (the clean run must be right too).
std::string sweep_faults(bool (*right)(const std::string& said)) {
    return jolvtest::in_own_processes(first_and_second, [right](const std::string& said) {
        return right(said) ? std::string() : said;
    }, 21);
}

TEST(FirstItemId, NoCounterStaysLockedWhicheverAllocationOfTheFirstCallFails) {
    jolvtest::TempDir dir;
    jolvtest::use_own_directories(dir);
    EXPECT_EQ(sweep_faults([](const std::string& said) { return field(said, "locked") == 0; }), "");
}

// A first call whose rules could not be converted whole answered every later call "not handled" (42: the
// platform's id) before.
TEST(FirstItemId, TheCallAfterAFailedFirstCallHandsOutACounterId) {
    jolvtest::TempDir dir;
    jolvtest::use_own_directories(dir);
    EXPECT_EQ(sweep_faults([](const std::string& said) {
                  return field(said, "second") == 0 && counter_id(second_id(said));
              }),
              "");
}

// The first call of the revision id exit with one of its two type lookups answering 2002 (the platform short of
// memory), then an ordinary call: it gives the first revision of a new item the first id, "A".
TEST(FirstRevisionId, ATypeLookupThatFailedIsMadeAgainByTheNextCall) {
    const char* const lookups[] = {"the Item type's", "the ItemRevision type's"};
    for (long nth = 1; nth <= 2; ++nth) {
        SCOPED_TRACE(lookups[nth - 1]);
        const std::string said = jolvtest::forked_run([nth] {
            VT_reset();
            VT_define_standard_model();
            const char* rows[] = {"ItemRevision=1"};
            VT_set_preference("JOLV_NumberGenerator", 1, rows);
            tag_t itemType = NULLTAG;
            KND_find_type("Item", "Item", &itemType);
            bool modifiable = false;
            char* id = nullptr;
            VT_fail_call("KND_find_type", nth, HPA_ERR_NO_MEMORY);
            JOLV_new_revision_id(NULLTAG, itemType, &modifiable, &id);
            HPA_free(id);
            id = nullptr;
            DGN_clear_errors();
            const int rc = JOLV_new_revision_id(NULLTAG, itemType, &modifiable, &id);
            const std::string second = std::to_string(rc) + ":" + (id ? id : "<none>");
            HPA_free(id);
            return second;
        });
        EXPECT_EQ(said, "0:A");
    }
}

}  // namespace
