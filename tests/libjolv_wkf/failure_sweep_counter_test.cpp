// The failure sweep of the named counters, with the rename handler's and the naming
// rules' rules (the harness is in failure_sweep.hpp).
#include "jolv_named_counter.hpp"

#include <velmora/kdb.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "named_counters.hpp"

namespace {

using jolvtest::counters_named;
using jolvtest::make_counter;
using jolvtest::next_id_of;

using namespace sweeptest;
using jolv::counter::Counter;
using jolv::counter::Rules;

Counter g_counter;  // the counter a draw case works on, found by its setup

void with_other_counter(World&) { make_counter("Other", 1); }

void with_part_counter(World& w) {
    make_counter("Other", 1);
    w.item = make_counter("PartNo", 4);
    g_counter.instance = w.item;
    KDB_attr_id_of_attr("RombNextId", "next_id", &g_counter.next_id_attr);
}

int find(const Rules& rules) {
    Counter c;
    int rc = jolv::counter::find_or_create(rules, "PartNo", &c);
    return rc != 0 ? rc : (c.instance != NULLTAG ? 0 : 1);
}

int draw(const Rules& rules) {
    int number = -1;
    int rc = jolv::counter::draw(rules, g_counter, &number);
    return rc != 0 ? rc : (number == 4 ? 0 : 1);
}

// The walks refresh "Other" (1), then in the second search "Other" and the new counter (2, 3);
// the fourth refresh gives up the new counter's lock, its status ignored by design.
constexpr const char* kCreationUnlock = "KDB_refresh_instances_any_class#4 ";
constexpr const char* kWhyUnlock = "the unlocking refresh after the creation is not checked";

std::vector<SweepCase> cases() {
    const Rules handler = jolv::counter::kHandlerRules;
    const Rules naming = jolv::counter::kNamingRules;
    return {
        {"find_or_create (handler rules, existing counter)", with_part_counter, [=](World&) { return find(handler); },
         Rule::Fails},
        {"find_or_create (handler rules, new counter)", with_other_counter, [=](World&) { return find(handler); },
         Rule::Fails, kWhyUnlock, 0, kCreationUnlock},
        {"find_or_create (naming rules, existing counter)", with_part_counter, [=](World&) { return find(naming); },
         Rule::Fails},
        {"find_or_create (naming rules, new counter)", with_other_counter, [=](World&) { return find(naming); },
         Rule::Fails, kWhyUnlock, 0, kCreationUnlock},
        {"draw (handler rules)", with_part_counter, [=](World&) { return draw(handler); }, Rule::Fails,
         "the unlocking refresh of the rename handler's draw is not checked", 0, "KDB_refresh_instances_any_class#2 "},
        {"draw (naming rules)", with_part_counter, [=](World&) { return draw(naming); }, Rule::Fails,
         "a failing locking refresh is tried again at once", 0, "KDB_refresh_instances_any_class#1 "},
    };
}

TEST_F(FailureSweep, NamedCounterCallsFailingInTurn) { sweep(cases()); }

}  // namespace
