// The failure sweep of the naming rules: the new-item-id exit in counter and append
// mode (the harness is in failure_sweep.hpp).
#include <jolv/jolv_ng.h>

#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <vector>

#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;

tag_t g_design_type = NULLTAG;

// One set of rows for every case: the exit converts them once in the process.
void with_rules(World& w) {
    with_login(w);
    const char* rows[] = {"Item=1", "Design=2", "Design.Pattern1=^[0-9]+-", "Design.Format1=%s%02d"};
    VT_set_preference("JOLV_NumberGenerator", 4, rows);
    VT_define_item_type("Design", "Item", "Design Revision", "Design Master", "Design Revision Master");
    KND_find_type("Design", nullptr, &g_design_type);
    w.rev = VT_build_item("Design", "4711-03", "old", "A").item;
}

int new_id(tag_t old_item, tag_t type) {
    bool modifiable = false;
    char* id = nullptr;
    int rc = JOLV_new_item_id(old_item, type, &modifiable, &id);
    bool made = id != nullptr;
    HPA_free(id);
    return rc != 0 ? rc : (made ? 0 : 1);
}

// The creation's own unlock (2nd refresh) is not checked; the first locking attempt (3rd) is
// tried again at once.
constexpr const char* kCounterRefreshes = "KDB_refresh_instances_any_class#2 KDB_refresh_instances_any_class#3 ";

std::vector<SweepCase> cases() {
    return {
        {"JOLV_new_item_id (counter mode)", with_rules, [](World&) { return new_id(0, 0); }, Rule::Fails,
         "the unlock after the creation is not checked; a locking refresh is tried again", 0, kCounterRefreshes},
        {"JOLV_new_item_id (the old item's type)", with_rules, [](World& w) { return new_id(w.item, 0); },
         Rule::Fails, "as in counter mode", 0, kCounterRefreshes},
        {"JOLV_new_item_id (append mode)", with_rules, [](World& w) { return new_id(w.rev, g_design_type); },
         Rule::Fails},
    };
}

TEST_F(FailureSweep, NamingExitCallsFailingInTurn) { sweep(cases()); }

}  // namespace
