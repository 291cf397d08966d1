// Workflow handlers and module init and exit functions from numbered sections of libuxhooks.ini.
#include "dynreg.hpp"

#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>

#include <velmora/wkf.h>

#include <cstdio>

namespace {

const unsigned kHandlerBuffer = 100;
const unsigned kDescriptionBuffer = 255;
const unsigned kModuleEndTestBuffer = 1024;

struct HandlerList {
    const char* section_prefix;
    const char* caller;  // names the list in its error line
    int (*register_bound)(const char* name, const char* description, DynRegFunction function);
};

int register_rule(const char* name, const char* description, DynRegFunction function) {
    return WKF_register_rule_handler(name, description, reinterpret_cast<WKF_rule_handler_t>(function));
}

int register_action(const char* name, const char* description, DynRegFunction function) {
    return WKF_register_action_handler(name, description, reinterpret_cast<WKF_action_handler_t>(function));
}

int register_handlers(const HandlerList& list) {
    const char* ini = DynRegUserExitsIniPath();
    for (int n = 1;; ++n) {
        std::string section, handler;
        // A section that cannot be read (memory running out) ends the list; one that cannot be bound or
        // registered is logged by the guard, and the next section follows.
        const bool read = jolv::guard::run_step(list.caller, [&] {
            section = DynRegNumbered(list.section_prefix, n);
            // settings: WKF_register_rule_handler_<n> WKF_register_action_handler_<n> Handler
            handler = DynRegIniValue(section.c_str(), "Handler", kHandlerBuffer, ini);
        });
        if (!read || handler.empty()) break;
        jolv::guard::run_step(list.caller, [&] {
            DynRegFunction function = DynRegFindFunction(section.c_str(), ini);
            if (!function) return;
            // settings: WKF_register_rule_handler_<n> WKF_register_action_handler_<n> Description
            std::string description = DynRegIniValue(section.c_str(), "Description", kDescriptionBuffer, ini);
            int rc = list.register_bound(handler.c_str(), description.c_str(), function);
            if (rc != 0) JOLV_ERROR("%s: Register Handler %s return %d\n", list.caller, handler.c_str(), rc);
        });
    }
    return 0;
}

// Runs the functions of the list up to the first empty Module or a function that cannot be bound.
int run_module_functions(const char* section_prefix, const char* caller) {
    const char* ini = DynRegUserExitsIniPath();
    for (int n = 1;; ++n) {
        std::string section = DynRegNumbered(section_prefix, n);
        // settings: UX_init_module_<n> UX_exit_module_<n> Module
        if (DynRegIniValue(section.c_str(), "Module", kModuleEndTestBuffer, ini).empty()) break;
        DynRegFunction function = DynRegFindFunction(section.c_str(), ini);
        if (!function) break;
        int rc = reinterpret_cast<int (*)(void)>(function)();
        if (rc != 0) {
            std::printf("%s: Function return %d\n", caller, rc);
            std::fflush(stdout);
        }
    }
    return 0;
}

}  // namespace

int DynRegRegisterRuleHandler() {
    return register_handlers({"WKF_register_rule_handler_", "DynRegRegisterRuleHandler", register_rule});
}

int DynRegRegisterActionHandler() {
    return register_handlers({"WKF_register_action_handler_", "DynRegRegisterActionHandler", register_action});
}

int DynRegInitModule() { return run_module_functions("UX_init_module_", "DynRegInitModule"); }

int DynRegExitModule() { return run_module_functions("UX_exit_module_", "DynRegExitModule"); }
