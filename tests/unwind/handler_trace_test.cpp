// The trace after a door's guard caught: an allocation failing anywhere under the nested wrapped calls of a
// rule handler (JOLV_GetPreferenceValue under ProcessTargetObject among them) leaves the trace's
// indentation where it was when the handler was entered, so that the next call's lines stand where the
// first call's did.
#include <jolv/jolv_log.h>
#include <jolv/jolv_rh_check_form.h>

#include <velmora/testing.h>
#include <velmora/testing_arg_list.hpp>
#include <velmora/testing_datasets.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>

#include "allocation_sweep.hpp"
#include "failing_allocation.hpp"
#include "log_capture.hpp"

using jolvtest::FailingAllocation;

namespace {

// The indentation of the nth line (0-based) holding the text, -1 when there is none.
int indentation_of(const std::string& log, const std::string& text, int nth) {
    size_t at = std::string::npos;
    for (int i = 0; i <= nth; ++i) {
        at = log.find(text, at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos) return -1;
    }
    const size_t start = log.rfind('\n', at) + 1;  // npos + 1 is 0
    return static_cast<int>(log.find_first_not_of(' ', start) - start);
}

// A revision with a form whose fields are checked, as the target of a job; the field lists of the aliases.
tag_t job_with_checked_revision() {
    VT_define_standard_model();
    VT_add_group("dba");
    VT_add_user("anna", "Anna", nullptr, false, "dba");
    VT_login("anna", nullptr);
    VT_item_t built = VT_build_item(nullptr, "4711", "4711", "01");
    const char* fields[] = {"drawing_no"};
    VT_define_form_type("CheckForm", 1, fields, nullptr);
    VT_seed_text_dataset_type();
    const char* entry = "item_revision_id";  // no pattern: the C library's regcomp leaks when memory runs out
    VT_set_preference("JOLV_check_object_O", 1, &entry);
    tag_t root = NULLTAG;
    VT_create_job("job", &root);
    VT_attach(root, built.revs[0], WKF_target_attachment);
    return root;
}

// The check with the nth allocation of the call failing (0: none), the arguments built before.
WKF_decision_t check_object(tag_t root, long nth = 0) {
    vtest::ArgList list({"-obj_type=ItemRevision", "-alias=O", "-output=error"});
    FailingAllocation::arm(nth);
    WKF_decision_t decision = JOLV_RH_check_object({root, list.get()});
    FailingAllocation::disarm();
    return decision;
}

}  // namespace

// Decision D-TK-620: the wrapped calls an exception unwinds give back their indentation.
TEST(HandlerTrace, AnAllocationFailingUnderNestedCallsLeavesTheIndentationOfTheEntry) {
    jolvtest::LogCapture capture(JOLV_LEVEL_TRACE, JOLV_LEVEL_ERROR + 10, JOLV_LEVEL_ERROR + 10);
    const tag_t root = job_with_checked_revision();
    const int depth = JOLV_GetTraceSpaces();
    jolvtest::AllocationSweep sweep;
    std::string first, deeper;  // the clean call's lines; the points that left the indentation deeper
    for (long nth; sweep.next(&nth);) {
        vtest::ArgList list({"-obj_type=ItemRevision", "-alias=O", "-output=error"});
        sweep.arm();
        JOLV_RH_check_object({root, list.get()});
        sweep.disarm();
        if (JOLV_GetTraceSpaces() != depth) deeper += " N=" + std::to_string(nth);
        JOLV_SetTraceSpaces(depth);
        if (nth == 0) first = capture.log();
    }
    const long total = sweep.total();
    ASSERT_GT(total, 0);
    EXPECT_EQ(deeper, "") << "the indentation left deeper after the failing allocations";
    const std::string swept = jolvtest::read_file(JOLV_GetLogFilePath());  // stamps unmasked: counted only
    auto count = [&](const std::string& text) {
        int n = 0;
        for (size_t at = swept.find(text); at != std::string::npos; at = swept.find(text, at + 1)) ++n;
        return n;
    };
    EXPECT_GT(count("ERROR: not enough memory available"), 0) << "some failures reach a guard";
    EXPECT_EQ(count(" <-JOLV_RH_check_fields_internal "), count(" ->JOLV_RH_check_fields_internal "))
        << "the handler's own exit line is written after its guard caught";
    JOLV_SetLogLevel(JOLV_LEVEL_ERROR);  // the next failure writes no trace lines

    // one failure more, then a traced call whose lines stand where the first call's did
    check_object(root, total / 2);
    JOLV_SetLogLevel(JOLV_LEVEL_TRACE);
    check_object(root);
    const std::string log = jolvtest::read_file(JOLV_GetLogFilePath());
    const size_t entered = log.rfind(" ->JOLV_RH_check_fields_internal ");
    ASSERT_NE(entered, std::string::npos);
    const std::string last = log.substr(log.rfind('\n', entered) + 1);  // the call after the sweep
    for (const char* entry : {" ->JOLV_RH_check_fields_internal ", " ->ProcessTargetObject ", " ->JOLV_GetPreferenceValue "}) {
        SCOPED_TRACE(entry);
        ASSERT_GE(indentation_of(last, entry, 0), 0) << last;
        for (int i = 0; indentation_of(last, entry, i) >= 0; ++i)
            EXPECT_EQ(indentation_of(last, entry, i), indentation_of(first, entry, i)) << "the first call's line " << i;
    }
}
