// One call with every allocation of it failing in turn (failing_allocation.hpp, which the binary links), and
// what the call kept each time: the clean run counts the allocations the call makes (A), then the call is
// made once per N from 1 to A with the Nth failing, the world built anew before each run. After each run the
// check names what is wrong (empty: nothing); the answer lists the runs where it did not hold, one
// "N=n: what" line each ("" when every run held).
//
//   const std::string faults = jolvtest::platform_blocks_kept(
//       [&] { build_relations(); },                                    // before each run (may be empty)
//       [&] { run_action(JOLV_AH_CutRelation, {"-relation=R"}); });   // frees what the call hands out
//   EXPECT_EQ(faults, "");
//
// A std::bad_alloc out of the call is caught (as the guard of a door would catch it) and counts as a run.
#pragma once
#include <velmora/testing.h>

#include <functional>
#include <new>
#include <string>

#include "failing_allocation.hpp"

namespace jolvtest {

inline std::string at_every_allocation(const std::function<void()>& prepare, const std::function<void()>& call,
                                       const std::function<std::string()>& check) {
    auto run = [&](long nth) {
        if (prepare) prepare();
        FailingAllocation::arm(nth);
        try {
            call();
        } catch (const std::bad_alloc&) {
        }
        FailingAllocation::disarm();
        return check();
    };
    run(0);  // what a process does once (caches, the log's opening) is done before the count
    if (prepare) prepare();
    FailingAllocation::arm(0);
    call();
    const long total = FailingAllocation::disarm();
    if (total == 0) return "the call allocates nothing\n";
    std::string faults;
    const std::string clean = check();
    if (!clean.empty()) faults += "the clean run: " + clean + "\n";
    for (long nth = 1; nth <= total; ++nth) {
        const std::string fault = run(nth);
        if (!fault.empty()) faults += "N=" + std::to_string(nth) + " of " + std::to_string(total) + ": " + fault + "\n";
    }
    return faults;
}

// The runs of the call, each allocation failing in turn, after which more platform blocks are live than
// before it.
inline std::string platform_blocks_kept(const std::function<void()>& prepare, const std::function<void()>& call) {
    long live = 0;
    return at_every_allocation(
        [&] {
            if (prepare) prepare();
            live = VT_live_hpa_blocks();
        },
        call,
        [&]() -> std::string {
            const long kept = VT_live_hpa_blocks() - live;
            return kept > 0 ? std::to_string(kept) + " platform blocks kept" : "";
        });
}

}  // namespace jolvtest
