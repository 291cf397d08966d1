// The stand-in server process: loading the site library and calling back
// what it registered through variadic trampolines.
#include <velmora/testing_services.h>
#include <velmora/vlhost.h>
#include <velmora/vlhost_doors.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace {

// Both stay null until VLH_watch_doors sets them, and each is tested on its own, so a watcher may
// supply just one of the two. They are plain globals without a lock, read once on entry and again
// on leaving: a change while a door is open would give one watcher the entry and another the
// leaving.
VLH_door_enter_t door_enter = nullptr;
VLH_door_leave_t door_leave = nullptr;

// One call into the site library as the watcher sees it (velmora/vlhost_doors.h): told on entry, and
// on leaving through pass(); an exception leaving the library is not the host's to catch.
class Door {
public:
    // The two strings are kept as pointers, not copied, so they must outlive the door. A name
    // built on the fly needs a named string in the caller, as in VLH_call_method.
    Door(const char* kind, const char* name) : kind_(kind), name_(name) {
        if (door_enter) door_enter(kind_, name_);
    }
    // Hands the status back unchanged, so a call can be written as pass(function(...)): the
    // argument is evaluated first, which puts the leaving report after the function has returned.
    // There is no destructor, so an exception produces an entry without a leaving.
    int pass(int status) const {
        if (door_leave) door_leave(kind_, name_, status);
        return status;
    }

private:
    const char* kind_;
    const char* name_;
};

// "TYPE[.PROP] MESSAGE" of a method door.
std::string method_door(const char* type_name, const char* prop_name, const char* message_name) {
    // Type "Item", property "name" and message "ask" give "Item.name ask"; a null or empty
    // property gives "Item ask".
    std::string name = type_name ? type_name : "";
    if (prop_name && *prop_name) name += std::string(".") + prop_name;
    return name + " " + (message_name ? message_name : "");
}

int call_exit_function(const char* kind, const char* exit_name, XTN_exit_function_t function, int* decision,
                       va_list args) {
    Door door(kind, exit_name);
    return door.pass(function(decision, args));
}

// Variadic although its caller passes nothing after the decision: an exit function takes a
// va_list, and only a variadic function can start one.
int call_registration_exit(const char* exit_name, int* decision, ...) {
    XTN_exit_function_t function = VT_find_exit(exit_name);
    // Looked up before a door is opened, so an exit that is not bound is never reported to the
    // watcher.
    if (!function) return VLH_NOT_REGISTERED;
    va_list args;
    va_start(args, decision);
    int rc = call_exit_function("registration exit", exit_name, function, decision, args);
    va_end(args);
    return rc;
}

std::string library_file(const char* name) {
    std::string file(name ? name : "");
    // "site" becomes "site.so", while "site.so" and "./site" stay as they are. A null name is
    // treated as empty and ends up as ".so".
    bool has_extension = file.size() >= 3 && file.compare(file.size() - 3, 3, ".so") == 0;
    if (!has_extension && file.find('/') == std::string::npos) file += ".so";
    return file;
}

int call_function(HKS_function_t function, HKS_message_t* message, va_list args) {
    va_list copy;
    // One message may run several functions over the same arguments. Once a callee has read from a
    // va_list its position is no longer usable by the caller, so each function gets a fresh copy
    // that starts at the first argument.
    va_copy(copy, args);
    int rc = function(message, copy);
    va_end(copy);
    return rc;
}

// The actions of one kind on the method, in the order they were added.
int run_actions(HKS_method_t method, int kind, HKS_message_t* message, va_list args) {
    for (int i = 0; i < VT_action_count(); ++i) {
        const VT_action_record* a = VT_action(i);
        if (a->method != method || a->kind != kind) continue;
        if (int rc = call_function(a->function, message, args)) return rc;
    }
    return 0;
}

// The type's tag reaches the callback twice: in the message and as the one variable argument,
// which the caller must pass after the message.
int callback_with_tag(HKS_function_t callback, HKS_message_t* message, ...) {
    va_list args;
    va_start(args, message);
    int rc = callback(message, args);
    va_end(args);
    return rc;
}

int call_property_callbacks() {
    for (int i = 0; i < VT_property_type_count(); ++i) {
        const VT_property_type_record* t = VT_property_type(i);
        HKS_message_t message = {t->type, t->type_name, nullptr, "register_properties", nullptr};
        if (int rc = callback_with_tag(t->callback, &message, t->type)) return rc;
    }
    return 0;
}

// For strings that go on to strcmp or to a "%s", where a null pointer is undefined behaviour.
const char* or_empty(const char* s) { return s ? s : ""; }

constexpr const char* kDeleteMessage = "delete";

// The canned methods of one kind bound to the message of the type (or of one of its ancestor types), by
// the names their functions were registered under, in the order they were added.
int run_canned(const char* type_name, const char* message_name, int kind, HKS_message_t* message, va_list args) {
    for (int i = 0; i < VT_canned_method_count(); ++i) {
        const VT_canned_method_record* c = VT_canned_method(i);
        if (c->kind != kind || std::strcmp(c->message_name, message_name) != 0 ||
            !VT_type_is_a(type_name, c->type_name))
            continue;
        HKS_function_t function = VT_find_canned_function(c->function_name);
        // A canned method whose function name is not registered is passed over and does not fail
        // the message.
        if (!function) continue;
        if (int rc = call_function(function, message, args)) return rc;
    }
    return 0;
}

// Unlike run_canned it ignores the kind: one canned method, be it pre-condition, pre action or
// post action, is enough for VLH_call_method to accept a message without a method record.
bool has_canned(const char* type_name, const char* message_name) {
    for (int i = 0; i < VT_canned_method_count(); ++i) {
        const VT_canned_method_record* c = VT_canned_method(i);
        if (std::strcmp(c->message_name, message_name) == 0 && VT_type_is_a(type_name, c->type_name)) return true;
    }
    return false;
}

}  // namespace

extern "C" {

// dlmopen in the base namespace is dlopen, with this library as the caller
// whose RUNPATH the search uses even when a sanitizer runtime wraps dlopen.
void* VLH_load_library(const char* name) {
    // RTLD_NOW makes an unresolved function fail here, as a null result, and not at its first
    // call. RTLD_LOCAL keeps the library's symbols out of the global scope, so the entry point has
    // to be looked up through this handle.
    return dlmopen(LM_ID_BASE, library_file(name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

int VLH_register_callbacks(void* library) {
    if (!library) return VLH_NOT_REGISTERED;
    void* entry = dlsym(library, "libjolv_register_callbacks");
    if (!entry) return VLH_NOT_REGISTERED;
    Door door("register", "libjolv_register_callbacks");
    return door.pass(reinterpret_cast<int (*)(void)>(entry)());
}

int VLH_call_exit(const char* exit_name, int* decision, ...) {
    XTN_exit_function_t function = VT_find_exit(exit_name);
    if (!function) return VLH_NOT_REGISTERED;
    va_list args;
    va_start(args, decision);
    int rc = call_exit_function("exit", exit_name, function, decision, args);
    va_end(args);
    return rc;
}

int VLH_run_registration_exits(void) {
    const char* const exits[] = {"UX_preinit_module", "UX_init_module", "UX_register_properties",
                                 "UX_add_canned_methods", "RSV_register_methods"};
    for (const char* exit : exits) {
        // Each exit starts from a decision of 0, and what it writes there is dropped; just the
        // returned status counts.
        int decision = 0;
        int rc = call_registration_exit(exit, &decision);
        if (rc == VLH_NOT_REGISTERED) continue;
        // This compares pointers, which works because exit is a copy of an array element; the
        // index 2 must follow "UX_register_properties" if the list is reordered. The callbacks run
        // only after that exit has succeeded, and are passed over along with it when it is not
        // bound.
        if (rc == 0 && exit == exits[2]) rc = VLH_call_property_callbacks();
        if (rc != 0) return rc;
    }
    return 0;
}

int VLH_call_action_handler(const char* name, WKF_action_message_t message) {
    WKF_action_handler_t handler = VT_find_action_handler(name);
    if (!handler) return VLH_NOT_REGISTERED;
    Door door("action", name);
    return door.pass(handler(message));
}

WKF_decision_t VLH_call_rule_handler(const char* name, WKF_rule_message_t message, int* status) {
    WKF_rule_handler_t handler = VT_find_rule_handler(name);
    // The status may be null. It is what tells a missing handler from one that itself answers
    // WKF_nogo.
    if (status) *status = handler ? 0 : VLH_NOT_REGISTERED;
    if (!handler) return WKF_nogo;
    Door door("rule", name);
    return static_cast<WKF_decision_t>(door.pass(handler(message)));
}

int VLH_call_method(const char* type_name, const char* prop_name, const char* message_name, tag_t object, ...) {
    const VT_method_record* method = VT_find_method(type_name, prop_name, message_name);
    // True for a plain "delete" on a type without a method record. The platform's delete then
    // takes the place of the method's function, between the canned pre and post steps.
    const bool own_delete =
        !method && !(prop_name && *prop_name) && or_empty(message_name) == std::string(kDeleteMessage);
    const bool canned = !(prop_name && *prop_name) && has_canned(or_empty(type_name), or_empty(message_name));
    if (!method && !own_delete && !canned) return VLH_NOT_REGISTERED;
    // Held in a local because the door keeps only the pointer until pass() at the end.
    const std::string door_name = method_door(type_name, prop_name, message_name);
    Door door("method", door_name.c_str());
    // With a method record the message carries the record's names and argument list; without one,
    // the caller's names and no list.
    HKS_message_t message = {object, method ? method->type_name : type_name,
                             method && prop_name && *prop_name ? method->prop_name : nullptr,
                             method ? method->message_name : message_name,
                             method ? const_cast<VL_argument_list_s*>(method->arguments) : nullptr};
    va_list args;
    va_start(args, object);
    // Each step runs only while rc is 0. If a pre-condition returns 5, for example, neither the
    // method nor a post action runs, yet va_end is still reached and the watcher is told 5.
    int rc = run_canned(or_empty(type_name), or_empty(message_name), HKS_CM_pre_condition, &message, args);
    if (rc == 0) rc = run_canned(or_empty(type_name), or_empty(message_name), HKS_CM_pre_action, &message, args);
    if (rc == 0 && method) rc = run_actions(method->id, HKS_pre_action, &message, args);
    // A record may have no function; its pre and post actions run all the same.
    if (rc == 0 && method && method->function) rc = call_function(method->function, &message, args);
    if (rc == 0 && own_delete) rc = VT_delete_method(object);
    if (rc == 0 && method) rc = run_actions(method->id, HKS_post_action, &message, args);
    if (rc == 0) rc = run_canned(or_empty(type_name), or_empty(message_name), HKS_CM_post_action, &message, args);
    va_end(args);
    return door.pass(rc);
}

int VLH_call_property_callbacks(void) {
    // One door spans the whole loop, so the watcher sees a single call however many callbacks run,
    // with the first failing status or 0.
    Door door("property callbacks", "register_properties");
    return door.pass(call_property_callbacks());
}

int VLH_call_service(const char* name, void* return_value) {
    const VT_service_record* service = VT_find_service(name);
    int rc = VLH_NOT_REGISTERED;
    if (service) {
        Door door("service", name);
        rc = door.pass(service->function(return_value));
    }
    // Reached for an unknown service too, so arguments queued for it cannot be read by the next
    // service called.
    VT_clear_service_arguments();  // the arguments belonged to this call
    return rc;
}

void VLH_watch_doors(VLH_door_enter_t enter, VLH_door_leave_t leave) {
    door_enter = enter;
    door_leave = leave;
}

void VLH_list_registrations(FILE* out) {
    for (int i = 0; i < VT_exit_count(); ++i)
        std::fprintf(out, "exit     %s %s\n", VT_exit(i)->library, VT_exit(i)->exit_name);
    for (int i = 0; i < VT_handler_count(); ++i) {
        const VT_handler_record* h = VT_handler(i);
        std::fprintf(out, "%s %s \"%s\"\n", h->rule ? "rule     " : "action   ", h->name, h->description);
    }
    for (int i = 0; i < VT_method_count(); ++i) {
        const VT_method_record* m = VT_method(i);
        if (!m->function) continue;  // the platform's own
        // The property name is dereferenced, so a record of a type-level method must hold an empty
        // string there, not null.
        std::fprintf(out, "method   %s%s%s %s\n", m->type_name, *m->prop_name ? "." : "", m->prop_name,
                     m->message_name);
    }
    for (int i = 0; i < VT_action_count(); ++i) {
        const VT_action_record* a = VT_action(i);
        // Method ids count from 1 and table positions from 0: id 1 is entry 0. This relies on the
        // ids following the order of the table.
        const VT_method_record* m = VT_method(static_cast<int>(a->method) - 1);
        std::fprintf(out, "%s %s%s%s %s\n", a->kind == HKS_post_action ? "post     " : "pre      ", m->type_name,
                     *m->prop_name ? "." : "", m->prop_name, m->message_name);
    }
    for (int i = 0; i < VT_canned_method_count(); ++i) {
        const VT_canned_method_record* c = VT_canned_method(i);
        std::fprintf(out, "canned   %s %s %s (kind %d)\n", c->type_name, c->message_name, c->function_name, c->kind);
    }
    for (int i = 0; i < VT_service_count(); ++i) {
        const VT_service_record* s = VT_service(i);
        std::fprintf(out, "service  %s (%d arguments)\n", s->name, s->argument_count);
    }
    for (int i = 0; i < VT_property_type_count(); ++i)
        std::fprintf(out, "property %s\n", or_empty(VT_property_type(i)->type_name));
}

}  // extern "C"
