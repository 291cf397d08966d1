// The diagnostics handler: the error stack in the log, newest entry first, cleared on request.
#include <jolv/jolv_ah_diagnostics.h>

#include <jolv/jolv_guard.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/qdk.h>
#include <velmora/wkf.h>

#include <cstring>

#include "jolv_ah_handler_args.hpp"
#include "jolv_path_rows.hpp"

#undef JOLV_FILE
#define JOLV_FILE "jolv_ah_output_errors"

namespace {

constexpr int kLastTaskAction = 100;  // above it the handler does nothing

// Whether the arguments ask for the stack to be cleared (name "clear_errors", case counts). A failing
// call ends the reading.
bool clear_requested(const WKF_action_message_t& msg) {
    jolv::ah::HandlerArguments arguments;
    bool clear = false;
    jolv::ah::read_each_argument(msg, &arguments, [&clear](const char* name, const char*) {
        if (std::strcmp(name, "clear_errors") == 0) clear = true;
        return 0;
    });
    return clear;
}

void trace_error_stack() {
    int count = 0;
    const int* severities = nullptr;
    const int* codes = nullptr;
    const char** texts = nullptr;
    if (DGN_ask_errors(&count, &severities, &codes, &texts) != 0) return;
    for (int i = count - 1; i >= 0 && severities && codes && texts; --i) {
        if (severities[i] < 1 || severities[i] > 4) continue;
        JOLV_TRACE("%03d. Severity=%d Code=%d Error=%s\n", i, severities[i], codes[i], texts[i] ? texts[i] : "(null)");
    }
}

}  // namespace

int JOLV_AH_outputDiagnostics(WKF_action_message_t msg) JOLV_GUARD {
    JOLV_FUNCTION_TRACE("JOLV_AH_outputDiagnostics");
    if (msg.action > kLastTaskAction) {
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    bool clear = clear_requested(msg);
    trace_error_stack();
    if (clear) DGN_clear_errors();
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_GUARD_STATUS
