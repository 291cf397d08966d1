// The failure sweep of the user services (the harness is in failure_sweep.hpp).
#include <jolv/jolv_se.h>

#include <velmora/testing_services.h>

#include <vector>

#include "failure_sweep.hpp"
#include "service_fixture.hpp"

namespace {

using namespace sweeptest;

void no_world(World&) {}

// Clients may read the variable the sweep sets.
void allow_sweep_variable(World&) {
    const char* allowed[] = {"JOLV_SWEEP_LONG"};
    VT_set_preference("JOLV_SRV_ENV_ALLOWED", 1, allowed);
}

// Runs the service with the arguments; a text result is freed.
int run_service(RSV_service_function_t service, const std::vector<jolvtest::ServiceArgument>& arguments) {
    return jolvtest::call_service_function(service, UAX_STRING_TYPE, arguments).status;
}

const char kReadsIgnored[] =
    "the arguments' reads are not looked at: what cannot be read counts as 0 or the empty text";

std::vector<SweepCase> srv_call_cases() {
    using jolvtest::int_arg;
    using jolvtest::text_arg;
    return {
        {"JOLV_SrvCall (log level)", no_world,
         [](World&) { return run_service(JOLV_SrvCall, {int_arg(3), int_arg(0), text_arg("")}); }, Rule::Fails,
         kReadsIgnored, 0, "UAX_get_int_argument UAX_get_string_argument "},
        {"JOLV_SrvCall (environment)", allow_sweep_variable,
         [](World&) { return run_service(JOLV_SrvCall, {int_arg(10), int_arg(0), text_arg("JOLV_SWEEP_LONG")}); },
         Rule::Fails, kReadsIgnored, 0, "UAX_get_int_argument UAX_get_string_argument "},
        {"JOLV_SrvCallGetEnv", allow_sweep_variable,
         [](World&) { return run_service(JOLV_SrvCallGetEnv, {text_arg("JOLV_SWEEP_LONG")}); }, Rule::Fails},
    };
}

TEST_F(FailureSweep, UserServicesWithTheirCallsFailingInTurn) { sweep(srv_call_cases()); }

}  // namespace
