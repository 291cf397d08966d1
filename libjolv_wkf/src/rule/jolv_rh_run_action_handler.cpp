// The action handler as a rule: the task's own argument records, less the module arguments, go to the
// named module's action handler in an action message of this handler's making.
#include <jolv/jolv_doors.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_rh_run_action_handler.h>

#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_handler_args.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/qdk.h>
#include <velmora/vl.h>

#include <cstring>

#include "jolv_ah_handler_args.hpp"
#include "jolv_load_named_module.hpp"

namespace {

using jolv::code::kMissingArgument;
using jolv::code::kHandlerMessage;

// Also decides which records are held back from the called handler. The three names must match
// those read_arguments picks up, or a module argument would be passed on.
bool is_module_argument(const char* name) {
    return name && (jolv::iequals(name, "handler_fct") || jolv::iequals(name, "handler_module") ||
                    jolv::iequals(name, "module_location"));
}

// The name of an argument record ("-name=value"), as the platform's split gives it; "" without one.
bool record_is_module_argument(const VL_argument_t& record) {
    // Integer records and records without text cannot name a module argument, so they are passed
    // on.
    if (record.type == KDB_int || !record.val_union.str_value) return false;
    jolv::HpaText name;
    jolv::HpaText value;
    // A record that cannot be split counts as no module argument and is passed on too.
    bool module = QDK_ask_argument_named_value(record.val_union.str_value, &name.slot(), &value.slot()) == 0 &&
                  is_module_argument(name.get());
    return module;
}

struct RunCall {
    // The array is owned here, but its entries are plain copies of the message's records. Their
    // texts still belong to the message, so the destructor frees only the array.
    VL_argument_list_s passed{0, 0, nullptr};
    char *function = nullptr, *module = nullptr, *location = nullptr;
    jolv::ah::HandlerArguments arguments;
    RunCall() = default;
    RunCall(const RunCall&) = delete;
    RunCall& operator=(const RunCall&) = delete;
    ~RunCall() {
        HPA_free(passed.entries);
        HPA_free(function);
        HPA_free(module);
        HPA_free(location);
    }
};

// Frees the earlier copy first, so when an argument is repeated the last value wins and nothing
// leaks.
void keep(char** slot, const char* value) {
    HPA_free(*slot);
    *slot = JOLV_CopyString(value);
}

int read_arguments(RunCall& c, WKF_rule_message_t msg) {
    int status = jolv::ah::read_arguments(msg, &c.arguments);
    JOLV_TRACE("called with %d number of arguments\n", c.arguments.count);
    // Sized for all records of the message, so the copying below cannot overrun it however few are
    // left out. Example: five records, two of them module arguments, give room for five and a
    // passed.count of 3. Without arguments the list stays empty with a null array.
    if (c.arguments.count > 0 && msg.arguments && msg.arguments->count > 0)
        c.passed.entries = static_cast<VL_argument_t*>(
            HPA_alloc(sizeof(VL_argument_t) * static_cast<size_t>(msg.arguments->count)));
    // Substitution is off, so the module arguments are used as written. Names without a value
    // leave their slot as it was.
    if (status == 0)
        status = jolv::ah::split_each_argument(c.arguments, false, [&c](const char* name, const char* value,
                                                                        const char*) {
            JOLV_TRACE("Argument = [%s]\tValue = [%s]\n", name ? name : "", value ? value : "");
            if (value && name && jolv::iequals(name, "handler_fct")) keep(&c.function, value);
            if (value && name && jolv::iequals(name, "handler_module")) keep(&c.module, value);
            if (value && name && jolv::iequals(name, "module_location")) keep(&c.location, value);
            return 0;
        });
    // The task's own records, in their order, less the module arguments.
    for (int i = 0; c.passed.entries && msg.arguments && i < msg.arguments->count; ++i)
        if (!record_is_module_argument(msg.arguments->entries[i]))
            c.passed.entries[c.passed.count++] = msg.arguments->entries[i];
    return status;
}

// Only logs; the error stack is not touched, so a caller with an error of its own stores it first.
WKF_decision_t no_go(int status) {
    JOLV_ERROR("WKF_nogo: iRetcode = %d\n", status);
    return WKF_nogo;
}

}  // namespace

// The decision is collected in a variable so that each branch reaches JOLV_FUNCTION_EXIT at the
// end.
JOLV_RULE_HANDLER_OWN_TRACE(JOLV_RH_runActionHandler, msg) {
    JOLV_FUNCTION_TRACE("JOLV_RH_runActionHandler");
    RunCall c;
    read_arguments(c, msg);
    WKF_decision_t decision = WKF_go;
    // Also reached when the arguments could not be read, because both names are then still null.
    // The location is optional.
    if (!c.function || !c.module) {
        JOLV_ERROR("Need both -handler_fct and -handler_module\n");
        DGN_store_error(DGN_severity_error, kMissingArgument);
        decision = no_go(kMissingArgument);
    } else {
        void* library = LoadNamedModule(c.module, c.location);
        auto handler = reinterpret_cast<WKF_action_handler_t>(JOLV_named_module_function(library, c.function));
        // Only the function pointer is tested, which is why the message names both the function
        // and the module as possible causes.
        if (!handler) {
            DGN_store_error_s1(DGN_severity_error, kHandlerMessage, "Could not find given function and/or module\n");
            decision = no_go(kHandlerMessage);
        } else {
            JOLV_TRACE("Calling %s.%s() as action handler\n", c.module, c.function);
            // Task, proposed action and object come from the rule message; only the argument list
            // is replaced. It points into c, which must therefore outlive the handler call.
            WKF_action_message_t action(msg.task, msg.proposed_action, 1, &c.passed, msg.object);
            int status = handler(action);
            JOLV_TRACE("Action Handler %s.%s() returned %d\n", c.module, c.function, status);
            // Any non-zero status refuses the step: 0 keeps WKF_go, 5 gives WKF_nogo.
            if (status != 0) decision = no_go(status);
        }
    }
    JOLV_FUNCTION_EXIT();
    return decision;
}
