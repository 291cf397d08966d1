// The diagnostics handler: the error stack in the log, newest entry first, cleared on request.
#include <jolv/jolv_ah_diagnostics.h>

#include <jolv/jolv_doors.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_error_stack.h>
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
    // the trace shows each value as written, before its keywords are substituted
    jolv::ah::read_each_argument(
        msg, &arguments,
        [&clear](const char* name, const char*) {
            if (std::strcmp(name, "clear_errors") == 0) clear = true;
            return 0;
        },
        jolv::ah::TracedValue::AsGiven);
    return clear;
}

void trace_error_stack() {
    std::vector<jolv::ErrorStackEntry> entries;
    jolv::read_error_stack(&entries);
    for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i) {
        const jolv::ErrorStackEntry& e = entries[static_cast<size_t>(i)];
        if (e.severity < 1 || e.severity > 4) continue;
        JOLV_TRACE("%03d. Severity=%d Code=%d Error=%s\n", i, e.severity, e.code,
                   e.has_text ? e.text.c_str() : "(null)");
    }
}

}  // namespace

JOLV_ACTION_HANDLER_OWN_TRACE(JOLV_AH_outputDiagnostics, msg) {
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
}
