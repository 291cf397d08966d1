// The failure sweep of the action-handler argument helpers (the harness is
// tests/support/failure_sweep.hpp).
#include <jolv/jolv_ah_arguments.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_arg_list.hpp>
#include <velmora/wkf.h>

#include <vector>

#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;

// A job with the revision w.rev as target; w.task is its root task.
void with_target(World& w) {
    // Nothing here sets w.rev, so with_login has to run before VT_attach reads it; likewise the
    // job has to exist before w.task can take an attachment.
    with_login(w);
    VT_create_job("job", &w.task);
    VT_attach(w.task, w.rev, WKF_target_attachment);
}

// The flag picks the helper. "-a=1" stands before "-type=Part", so a lookup of "type" has to get
// past an argument of another name. The caller gets the status alone; the text read into value is
// not compared with "Part".
int argument(World& w, bool second) {
    vtest::ArgList list({"-a=1", "-type=Part"});
    WKF_action_message_t msg{w.task, 4, list.get()};
    char value[257] = "";
    return second ? JOLV_getAHHandlerArgument2(&msg, "type", value, true, 10)
                  : JOLV_getAHHandlerArgument(&msg, "type", value, true);
}

class AhArgumentsSweep : public FailureSweep {};

TEST_F(AhArgumentsSweep, ArgumentsAndTargets) {
    std::vector<SweepCase> table = {
        {"JOLV_getAHHandlerArgument", with_target, [](World& w) { return argument(w, false); }, Rule::Fails},
        {"JOLV_getAHHandlerArgument2", with_target, [](World& w) { return argument(w, true); }, Rule::Fails},
        {"JOLV_getAHTargetObjects", with_target,
         [](World& w) {
             // The list is empty because the objects asked for hang on w.task, not on the
             // arguments.
             vtest::ArgList list({});
             WKF_action_message_t msg{w.task, 4, list.get()};
             tag_t job = NULLTAG;
             int count = 0;
             tag_t* targets = nullptr;
             int status = JOLV_getAHTargetObjects(&msg, &job, &count, &targets);
             return free_tags(status, targets);
         },
         Rule::Fails},
    };
    sweep(table);
}

}  // namespace
