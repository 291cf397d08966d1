// The BOM recount short of memory: for every N, the N-th allocation of JOLV_recount_bom fails (the stand-in's
// counted too). Over views that may be changed, the refusal 1 ("its views may not be changed") is never the
// answer: a want of memory answers 2002 with the failure on the error stack (decision D-WKF-566).
#include <jolv/jolv_bom_handlers.h>

#include <velmora/asb.h>
#include <velmora/dgn.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <string>

#include "../libjolv_wkf/bom_structure_fixture.hpp"
#include "allocation_sweep.hpp"

namespace {

class RecountShortOfMemory : public jolvtest::BomStructureTest {};

TEST_F(RecountShortOfMemory, AWantOfMemoryIsNoRefusal) {
    for (const char* p : {"P1", "P2", "P3"}) add(top, part(p), "10", "2");
    jolvtest::AllocationSweep sweep;
    std::string faults;
    for (long nth; sweep.next(&nth);) {
        tag_t window = NULLTAG;
        tag_t line = open(&window);
        DGN_clear_errors();
        sweep.arm();
        const int rc = JOLV_recount_bom(window, line);
        sweep.disarm();
        const bool answered = rc == 0 || (rc != 1 && VT_error_count() > 0);
        if (!answered) faults += "N=" + std::to_string(nth) + ": " + std::to_string(rc) + "\n";
        ASB_close_window(window);
    }
    EXPECT_GT(sweep.total(), 10) << "the recount made few allocations to fail";
    EXPECT_EQ(faults, "");
}

}  // namespace
