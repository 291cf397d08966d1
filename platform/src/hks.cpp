// HKS: methods of types and properties, their actions, and canned methods.
// A method exists once per type, property and message: the platform's own
// (seeded by tests) or one registered here.
#include "registry_records.hpp"

#include <velmora/dgn.h>
#include <velmora/hks.h>
#include <velmora/hpa.h>
#include <velmora/testing_registry.h>

namespace {

// One registered method. The view holds c_str() pointers into this record's own strings, so it
// holds good only while the record stays in place with its strings unchanged; after a copy or
// move, fill_view must run again.
struct MethodRecord {
    using View = VT_method_record;
    HKS_method_t id;
    std::string type_name, prop_name, message_name;
    HKS_function_t function;
    VL_argument_list_s* arguments;
    View view;
    bool owns_arguments = true;  // false when an earlier method was handed the same list
    void fill_view() {
        view = {id, type_name.c_str(), prop_name.c_str(), message_name.c_str(), function, arguments};
    }
    // The argument list, its array and its string values are HPA blocks handed over;
    // a list handed over with several methods is released once.
    void release() {
        // Decision D-HOST-005: a list shared by several methods is released once, by its first.
        if (!arguments || !owns_arguments) return;
        // The string values go first, then the array, then the list, because each is reached
        // through the next. A list without an entries array skips the loop, and HPA_free ignores
        // the null array.
        for (int i = 0; arguments->entries && i < arguments->count; ++i)
            if (arguments->entries[i].type == KDB_string) HPA_free(arguments->entries[i].val_union.str_value);
        HPA_free(arguments->entries);
        HPA_free(arguments);
    }
};

// The view is the whole record: two plain values and a function pointer. With no strings or blocks
// behind it, there is nothing to fill in or release.
struct ActionRecord {
    using View = VT_action_record;
    View view;
    void fill_view() {}
    void release() {}
};

struct CannedFunctionRecord {
    using View = VT_canned_function_record;
    char* name;  // handed over by the caller, freed at reset
    HKS_function_t function;
    View view;
    // The view shares the name pointer with the record, so it must not be read once release has
    // freed the name.
    void fill_view() { view = {name, function}; }
    void release() { HPA_free(name); }  // the name is an HPA block handed over
};

// Unlike CannedFunctionRecord, this record copies its texts into strings, so the caller keeps its
// own buffers and release has nothing to free.
struct CannedMethodRecord {
    using View = VT_canned_method_record;
    std::string type_name, message_name;
    int kind;
    std::string function_name, user_data_template, mandatory_template, query_detail;
    View view;
    void fill_view() {
        // These pointers lead into the strings above and go stale if the record is copied
        // elsewhere or a string is changed.
        view = {type_name.c_str(), message_name.c_str(), kind, function_name.c_str(),
                user_data_template.c_str(), mandatory_template.c_str(), query_detail.c_str()};
    }
    void release() {}
};

vstub::RecordList<MethodRecord>& methods() {
    static auto* list = new vstub::RecordList<MethodRecord>();
    return *list;
}
vstub::RecordList<ActionRecord>& actions() {
    static auto* list = new vstub::RecordList<ActionRecord>();
    return *list;
}
vstub::RecordList<CannedMethodRecord>& canned_methods() {
    static auto* list = new vstub::RecordList<CannedMethodRecord>();
    return *list;
}

vstub::RecordList<CannedFunctionRecord>& canned_functions() {
    static auto* list = new vstub::RecordList<CannedFunctionRecord>();
    return *list;
}

// All three names must match exactly. The type's ancestors are not searched, so a method
// registered on a parent type is not found through its child.
MethodRecord* lookup(const std::string& type, const std::string& prop, const std::string& message) {
    for (auto& m : methods().rows())
        if (m.type_name == type && m.prop_name == prop && m.message_name == message) return &m;
    return nullptr;
}

// A method that does not exist is no error: the call returns 0 and leaves HKS_NULL_METHOD in the
// output. Callers must therefore test the id as well as the return code. An unknown type does
// fail, also with the output already set to HKS_NULL_METHOD.
int find(const char* type, const char* prop, const char* message, HKS_method_t* method) {
    if (!type || !message || !method) return vstub::fail(HKS_ERR_BAD_ARGUMENT);
    *method = HKS_NULL_METHOD;
    if (vstub::type_tag(type) == 0) return vstub::fail(HKS_ERR_UNKNOWN_TYPE);
    // The property goes through text_of here and in add_method alike, so a null one gives the same
    // key when registering and when searching.
    if (MethodRecord* m = lookup(type, vstub::text_of(prop), message)) *method = m->id;
    return 0;
}

// Shared by the register calls and VT_define_method. Every check comes before the record is added,
// so a refused call stores nothing and the argument list stays with the caller. Once the record is
// added, the list belongs to the registry.
int add_method(const char* type, const char* prop, const char* message, HKS_function_t function,
               VL_argument_list_s* arguments, HKS_method_t* method) {
    if (!type || !message) return vstub::fail(HKS_ERR_BAD_ARGUMENT);
    if (vstub::type_tag(type) == 0) return vstub::fail(HKS_ERR_UNKNOWN_TYPE);
    if (lookup(type, vstub::text_of(prop), message)) return vstub::fail(HKS_ERR_METHOD_EXISTS);
    // Ids follow the order of registration, starting at 1: with three methods present the new one
    // gets 4. HKS_add_action relies on this when it compares an id with the count.
    HKS_method_t id = static_cast<HKS_method_t>(methods().count() + 1);
    // The record starts out owning its list. The loop below then looks for another record with the
    // same pointer; the new record is already among the rows, so it is passed over by address. If
    // A and B are registered with one list, A keeps the ownership and B gives it up, which
    // prevents a double free.
    MethodRecord& added = methods().add({id, type, vstub::text_of(prop), message, function, arguments, {}});
    // Decision D-HOST-005: a later method handed the same list does not own it.
    for (const auto& m : methods().rows())
        if (&m != &added && arguments && m.arguments == arguments) added.owns_arguments = false;
    if (method) *method = id;
    return 0;
}

// HKS_CM_add_method builds a std::string from the function name once this check has passed, so a
// null name must not get through here. Registered names cannot be empty, as
// HKS_CM_register_function refuses those.
bool is_canned_function(const char* name) {
    for (const auto& f : canned_functions().rows())
        if (vstub::text_of(f.name) == vstub::text_of(name)) return true;
    return false;
}

}  // namespace

extern "C" {

int HKS_find_method(const char* type_name, const char* message_name, HKS_method_t* method) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    // The null property selects the method of the type itself.
    return find(type_name, nullptr, message_name, method);
} VL_CALL_STATUS

int HKS_find_prop_method(const char* type_name, const char* prop_name, const char* message_name,
                         HKS_method_t* method) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!prop_name || !*prop_name) return vstub::fail(HKS_ERR_BAD_ARGUMENT);
    return find(type_name, prop_name, message_name, method);
} VL_CALL_STATUS

int HKS_add_action(HKS_method_t method, int kind, HKS_function_t function, void* /*user_data*/) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    // Valid ids run from 1 to the count, so with two methods registered 2 is accepted and 3 is
    // refused.
    if (method == HKS_NULL_METHOD || static_cast<int>(method) > methods().count()) return vstub::fail(HKS_ERR_UNKNOWN_METHOD);
    if ((kind != HKS_pre_action && kind != HKS_post_action) || !function) return vstub::fail(HKS_ERR_BAD_ARGUMENT);
    ActionRecord r;
    // The action refers to its method by id, not by pointer. The user data argument is not
    // recorded.
    r.view = {method, kind, function};
    actions().add(r);
    return 0;
} VL_CALL_STATUS

int HKS_register_method(const char* type_name, const char* message_name, HKS_function_t function,
                        VL_argument_list_s* arguments, HKS_method_t* method) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    // The function is checked here and not in add_method, because VT_define_method passes none for
    // the methods it defines.
    if (!function) return vstub::fail(HKS_ERR_BAD_ARGUMENT);
    return add_method(type_name, nullptr, message_name, function, arguments, method);
} VL_CALL_STATUS

int HKS_register_prop_method(const char* type_name, const char* prop_name, const char* message_name,
                             HKS_function_t function, VL_argument_list_s* arguments, HKS_method_t* method) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!function || !prop_name || !*prop_name) return vstub::fail(HKS_ERR_BAD_ARGUMENT);
    return add_method(type_name, prop_name, message_name, function, arguments, method);
} VL_CALL_STATUS

int HKS_CM_register_function(char* name, HKS_function_t function) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!name || !*name || !function) return vstub::fail(HKS_ERR_BAD_ARGUMENT);
    // The pointer itself is stored, not a copy. From here on the name belongs to the record, so
    // the caller must neither free nor reuse it; on the refusals above it remains the caller's.
    canned_functions().add({name, function, {}});
    return 0;
} VL_CALL_STATUS

int HKS_CM_add_method(const char* type_name, const char* message_name, int kind, const char* function_name,
                      const char* user_data_template, const char* mandatory_template,
                      const char* user_data_query_detail) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!type_name || !message_name) return vstub::fail(HKS_ERR_BAD_ARGUMENT);
    if (kind != HKS_CM_pre_condition && kind != HKS_CM_pre_action && kind != HKS_CM_post_action)
        return vstub::fail(HKS_ERR_BAD_ARGUMENT);
    if (vstub::type_tag(type_name) == 0) return vstub::fail(HKS_ERR_UNKNOWN_TYPE);
    // The function must have been registered with HKS_CM_register_function before a canned method
    // can name it.
    if (!is_canned_function(function_name)) return vstub::fail(HKS_ERR_UNKNOWN_FUNCTION);
    // The two templates and the query detail are not checked above and go through text_of, unlike
    // the names, which are known to be present by now.
    canned_methods().add({type_name, message_name, kind, function_name, vstub::text_of(user_data_template),
                          vstub::text_of(mandatory_template), vstub::text_of(user_data_query_detail), {}});
    return 0;
} VL_CALL_STATUS

HKS_method_t VT_define_method(const char* type_name, const char* prop_name, const char* message_name) {
    // add_method writes the id only on success, so an unknown type or a method that already exists
    // comes back as HKS_NULL_METHOD.
    HKS_method_t id = HKS_NULL_METHOD;
    add_method(type_name, prop_name, message_name, nullptr, nullptr, &id);
    return id;
}

int VT_method_count(void) { return methods().count(); }
const VT_method_record* VT_method(int index) { return methods().view(index); }
const VT_method_record* VT_find_method(const char* type_name, const char* prop_name, const char* message_name) {
    // The names go through text_of, so null arguments can be compared too. The result points into
    // the stored record; the caller does not own it.
    MethodRecord* m = lookup(vstub::text_of(type_name), vstub::text_of(prop_name), vstub::text_of(message_name));
    return m ? &m->view : nullptr;
}
int VT_action_count(void) { return actions().count(); }
const VT_action_record* VT_action(int index) { return actions().view(index); }
// Indexes run from 0 to the count less one, as VT_find_canned_function walks them.
int VT_canned_function_count(void) { return canned_functions().count(); }
const VT_canned_function_record* VT_canned_function(int index) { return canned_functions().view(index); }
int VT_canned_method_count(void) { return canned_methods().count(); }
const VT_canned_method_record* VT_canned_method(int index) { return canned_methods().view(index); }

}  // extern "C"
