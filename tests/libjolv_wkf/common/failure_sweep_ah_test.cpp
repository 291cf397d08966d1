// The failure sweep of the action-handler argument helpers (the harness is
// tests/support/failure_sweep.hpp).
#include <jolv/jolv_ah_arguments.h>
#include <jolv/jolv_ah_job_item.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_arg_list.hpp>
#include <velmora/wkf.h>

#include <vector>

#include "failure_sweep.hpp"
#include "jolv_job_item.h"

namespace {

using namespace sweeptest;

// A job with the revision w.rev as target; w.task is its root task.
void with_target(World& w) {
    // Has to come first: w.rev, attached below, is not set in this function.
    with_login(w);
    VT_create_job("job", &w.task);
    VT_attach(w.task, w.rev, WKF_target_attachment);
}

// Reads -type through either reader. It stands second in the list, so the search has to pass over
// -a first. The limit of 10 leaves room for the four characters of "Part", so the length is no
// reason to fail and a failure comes from the sweep.
int argument(World& w, bool second) {
    vtest::ArgList list({"-a=1", "-type=Part"});
    WKF_action_message_t msg{w.task, 4, list.get()};
    // 256 characters, the longest value the reader without a limit argument accepts, and the
    // terminator.
    char value[257] = "";
    return second ? JOLV_getAHHandlerArgument2(&msg, "type", value, true, 10)
                  : JOLV_getAHHandlerArgument(&msg, "type", value, true);
}

// The job-item type with its master form's twelve fields, and the target job of with_target.
void with_job_item_type(World& w) {
    with_target(w);
    VT_define_type("ROMB_specification", "RombRelation", "RombRelation");
    VT_define_item_type("QUAVJob", nullptr, "QUAVJob Revision", "QUAVJob Master", "QUAVJob Revision Master");
    // The order matters, because the types below are given by position: indexes 0 to 8 are the
    // strings, 9 and 10 the logicals, 11 the integer. A field inserted here moves those bounds and
    // the count of 12.
    const char* fields[] = {"quav_m_job_s_01", "quav_m_job_s_02", "quav_m_job_s_03", "quav_m_job_s_04",
                            "quav_m_job_s_05", "quav_m_job_s_06", "quav_m_job_s_07", "quav_m_job_s_08",
                            "quav_m_job_s_09", "quav_m_job_l_01", "quav_m_job_l_02", "quav_m_job_i_01"};
    int types[12];
    for (int i = 0; i < 12; ++i) types[i] = i < 9 ? PRV_string : i < 11 ? PRV_logical : PRV_int;
    VT_define_form_type("QUAVJob Master", 12, fields, types);
}

// The job-item type of with_job_item_type where the platform knows no master-form relation type.
void with_job_item_type_without_master_form(World& w) {
    // The full set-up runs first and one type is then taken away, so the missing relation type is
    // the only difference from the rows that use with_job_item_type.
    with_job_item_type(w);
    VT_remove_type("ROMB_master_form");
}

class AhArgumentsSweep : public FailureSweep {};

SWEEP_IN_PARTS(AhArgumentsSweep, ArgumentsAndTargets, 2, 1) {
    // Each row holds a name, a set-up, the call and the rule. Where some failures may pass, a note
    // gives the reason and the last string names those calls, separated by spaces.
    std::vector<SweepCase> table = {
        {"JOLV_getAHHandlerArgument", with_target, [](World& w) { return argument(w, false); }, Rule::Fails},
        {"JOLV_getAHHandlerArgument2", with_target, [](World& w) { return argument(w, true); }, Rule::Fails},
        {"JOLV_getAHTargetObjects", with_target,
         [](World& w) {
             // The list may be empty, since the targets come from the task in the message.
             // with_target has attached one, without which the function would fail by itself.
             vtest::ArgList list({});
             WKF_action_message_t msg{w.task, 4, list.get()};
             tag_t job = NULLTAG;
             int count = 0;
             tag_t* targets = nullptr;
             int status = JOLV_getAHTargetObjects(&msg, &job, &count, &targets);
             // The array goes through free_tags whatever the status, so that a swept run does not
             // leave it behind.
             return free_tags(status, targets);
         },
         Rule::Fails},
        {"JOLV_createJobItem", with_job_item_type,
         [](World& w) {
             // The exception PRV_refresh#6 picks out one refresh by its place in the order of
             // calls, the closing one. Another refresh added before it in the function moves that
             // number; the other refreshes still have to fail the call.
             return JOLV_createJobItem(1, &w.item, NULLTAG, "Q", "T", true, false, "R", "J", "O", "U", "S", "OW", "G");
         },
         Rule::Fails, "the revision's closing refresh only gives its lock up", 0, "PRV_refresh#6 "},
        {"JOLV_AH_createJobItem", with_job_item_type,
         [](World& w) {
             // -queue_name is given so that the sweep also reaches its preference read. Through
             // the handler the closing refresh is the seventh, one later than in the direct call
             // above, so the two rows have to be kept in step separately.
             vtest::ArgList list({"-type=A", "-queue_name=Q"});
             return JOLV_AH_createJobItem({w.task, 4, list.get()});
         },
         Rule::Fails,
         "a failing parser set-up, split or substitution ends the reading and the job item is made with what was "
         "read (as the handler is specified), also after a failed preference read for -queue_name (whose value then "
         "is the argument's); the revision's closing refresh only gives its lock up",
         0,
         "WKF_setup_parser VL_ask_next_argument QDK_ask_argument_named_value WKF_substitute_keyword CFG_initialize "
         "CFG_ask_char_value HPA_alloc#7 PRV_refresh#7 "},

        // ---- Reaching the failures the rows above cannot ----
        {"JOLV_createJobItem without the master-form relation type", with_job_item_type_without_master_form,
         [](World& w) {
             return JOLV_createJobItem(1, &w.rev, NULLTAG, "Q", "T", true, false, "R", "J", "O", "U", "S", "OW", "G");
         },
         Rule::Fails, "", 2010},
    };
    // Nothing has run until here: the rows only store their set-ups and calls.
    sweep(table);
}

}  // namespace
