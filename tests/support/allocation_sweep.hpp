// Every allocation of one call failing in turn (failing_allocation.hpp): the one loop of every test that
// meets a call short of memory. A sweep hands out its points in order: 0 first, the clean run, which
// counts the call's allocations, then each allocation from the first to that count, and on past it for as
// long as the failure still comes (a call that allocates more in a later run, a cache made anew); or, with
// a most number of points, the first quarter of them and the rest spread evenly up to the count.
//
//   jolvtest::AllocationSweep sweep;            // every allocation; AllocationSweep sweep(8): 8 points
//   for (long nth; sweep.next(&nth);) {
//       World w = make_world();                 // not counted
//       sweep.arm();                            // or FailingAllocation::arm(nth) at the moment it counts from
//       int rc = call(w);
//       sweep.disarm();                         // the allocations counted, and whether the failure came
//       ... check w, naming nth ...
//   }
//
// A sweep whose runs are made elsewhere (a forked child), or whose call arms and disarms the failure itself,
// tells each run's outcome with ran() instead of arm() and disarm(). at_every_allocation() is the loop for a call that needs nothing built before it, or
// whose world a step builds anew before each run; platform_blocks_kept() the one that counts the platform
// blocks each run kept; in_own_processes() the one whose runs are each made in a process of their own.
#pragma once
#include <velmora/testing.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "failing_allocation.hpp"
#include "forked_run.hpp"

namespace jolvtest {

class AllocationSweep {
public:
    // most 0: every allocation of the call; else at most that many points.
    explicit AllocationSweep(long most = 0) : most_(most) {}

    // The next point (0: the clean run); false once the sweep is done.
    bool next(long* nth) {
        if (!started_) {
            started_ = true;
            current_ = 0;
        } else if (!advance()) {
            return false;
        }
        *nth = current_;
        return true;
    }

    // The failing allocator armed for the current point, counting from here.
    void arm() const { FailingAllocation::arm(current_); }
    // Disarmed; the current point's run told. The allocations counted.
    long disarm() {
        const long counted = FailingAllocation::disarm();
        ran(counted, FailingAllocation::failed());
        return counted;
    }
    // What the current point's run did: the allocations it counted and whether its failure came.
    void ran(long counted, bool failed) {
        if (current_ == 0) {
            total_ = counted;
            points_ = points(total_, most_);
        }
        failed_ = failed;
    }

    // The clean run's allocations (after it).
    long total() const { return total_; }
    // Whether the current point's failure came (false for the clean run).
    bool failed() const { return failed_; }
    long nth() const { return current_; }

    // The points of a call of total allocations: 1 to total, or at most `most` of them (most > 0): the
    // first quarter of them, then the rest spread evenly up to total, the last one included.
    static std::vector<long> points(long total, long most) {
        std::vector<long> chosen;
        if (most <= 0 || total <= most) {
            for (long n = 1; n <= total; ++n) chosen.push_back(n);
            return chosen;
        }
        const long head = std::max(1L, most / 4);
        for (long n = 1; n <= head; ++n) chosen.push_back(n);
        const long rest = most - head;
        for (long i = 1; i <= rest; ++i) {
            const long n = head + (total - head) * i / rest;
            if (n > chosen.back()) chosen.push_back(n);
        }
        return chosen;
    }

private:
    bool advance() {
        if (next_index_ < points_.size()) {
            current_ = points_[next_index_++];
            return true;
        }
        // Decision D-TST-602: past the clean run's count, a sweep of every allocation goes on while the failure
        // still comes
        if (most_ > 0 || current_ == 0 || !failed_) return false;
        ++current_;
        return true;
    }

    long most_;
    bool started_ = false;
    long current_ = 0;
    long total_ = 0;
    bool failed_ = false;
    std::vector<long> points_;
    size_t next_index_ = 0;
};

// Runs the call with each of its allocations failing in turn (the clean run counts them), its
// std::bad_alloc caught here as a guard at a door catches it; after each run, the check names what did
// not hold ("" when all did). The text names the runs where it did not: "the clean run: ..." and
// "N=n: ...", one a line; "the call allocates nothing" when the clean run made no allocation.
inline std::string at_every_allocation(const std::function<void()>& call, const std::function<std::string()>& check,
                                       long most = 0) {
    AllocationSweep sweep(most);
    std::string faults;
    for (long nth; sweep.next(&nth);) {
        sweep.arm();
        try {
            call();
        } catch (const std::bad_alloc&) {
        }
        sweep.disarm();
        const std::string fault = check();
        const std::string point = nth == 0 ? std::string("the clean run") : "N=" + std::to_string(nth);
        if (!fault.empty()) faults += point + ": " + fault + "\n";
        if (nth == 0 && sweep.total() == 0) return faults + "the call allocates nothing\n";
    }
    return faults;
}

// The same with the world built anew before each run (prepare, not counted), once first unswept: what a process
// does once (caches, the log's opening) is done before the count. The answer's lines read "N=n of total: ...".
inline std::string at_every_allocation(const std::function<void()>& prepare, const std::function<void()>& call,
                                       const std::function<std::string()>& check) {
    if (prepare) prepare();
    try {
        call();
    } catch (const std::bad_alloc&) {
    }
    AllocationSweep sweep;
    std::string faults;
    for (long nth; sweep.next(&nth);) {
        if (prepare) prepare();
        sweep.arm();
        try {
            call();
        } catch (const std::bad_alloc&) {
        }
        sweep.disarm();
        if (nth == 0 && sweep.total() == 0) return "the call allocates nothing\n";
        const std::string fault = check();
        if (fault.empty()) continue;
        if (nth == 0) faults += "the clean run: " + fault + "\n";
        else faults += "N=" + std::to_string(nth) + " of " + std::to_string(sweep.total()) + ": " + fault + "\n";
    }
    return faults;
}

// The runs of the call, each allocation failing in turn, after which more platform blocks are live than
// before it:
//   EXPECT_EQ(jolvtest::platform_blocks_kept([&] { build_relations(); },
//                                            [&] { run_action(JOLV_AH_CutRelation, {"-relation=R"}); }), "");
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

// Each run in a process of its own (forked_run.hpp), for what a process does once (a cache filled by its first
// call): run(nth) is made in the child, from the state of the process before its first call; it arms the
// failure where the call counts from (FailingAllocation::arm(nth)), disarms it after the call and answers
// what check(said) reads ("" when all held). The lines name the runs that did not hold as at_every_allocation
// does, a child that ended abnormally among them; "the call allocates nothing" when the clean run made no
// allocation, "the call makes only N allocations" when it made fewer than `fewest`.
//
//   EXPECT_EQ(jolvtest::in_own_processes([](long nth) { FailingAllocation::arm(nth); first_call();
//                                                      FailingAllocation::disarm(); return second_call(); },
//                                        [](const std::string& said) { return said == "0:A" ? "" : said; }), "");
inline std::string in_own_processes(const std::function<std::string(long nth)>& run,
                                    const std::function<std::string(const std::string& said)>& check, long fewest = 1) {
    AllocationSweep sweep;
    std::string faults;
    for (long nth; sweep.next(&nth);) {
        // Decision D-TST-613: the child's first line tells the sweep "<allocations counted> <0|1: the failure came>"
        std::string said = forked_run([&] {
            const std::string answer = run(nth);
            const long counted = FailingAllocation::disarm();
            return std::to_string(counted) + " " + (FailingAllocation::failed() ? "1" : "0") + "\n" + answer;
        });
        const size_t line = said.find('\n');
        const long counted = line == std::string::npos ? 0 : std::atol(said.c_str());
        sweep.ran(counted, line != std::string::npos && said[line - 1] == '1');
        said.erase(0, line == std::string::npos ? 0 : line + 1);
        const std::string point = nth == 0 ? std::string("the clean run") : "N=" + std::to_string(nth);
        std::string fault = check(said);
        if (fault.empty() && said.find(" (ended abnormally)") != std::string::npos) fault = said;
        if (!fault.empty()) faults += point + ": " + fault + "\n";
        if (nth == 0 && sweep.total() == 0) return faults + "the call allocates nothing\n";
        if (nth == 0 && sweep.total() < fewest)
            faults += "the call makes only " + std::to_string(sweep.total()) + " allocations\n";
    }
    return faults;
}

}  // namespace jolvtest
