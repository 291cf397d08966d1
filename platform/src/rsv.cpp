// RSV: user services by name with their argument and result types, in call order.
#include "registry_records.hpp"

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/rsv.h>
#include <velmora/testing_registry.h>

namespace {

// Registers user services by unique name and lets tests look them up by index or name.
// RSV_register_method adds a record to a RecordList, which fills the view once the record is in
// place and, on a reset, calls release to free the caller's argument types.
struct ServiceRecord {
    using View = VT_service_record;
    std::string name;
    RSV_service_function_t function;
    int argument_count;
    int* argument_types;  // HPA block handed over by the caller
    int return_type;
    View view;
    void fill_view() { view = {name.c_str(), function, argument_count, argument_types, return_type}; }
    void release() { HPA_free(argument_types); }
};

vstub::RecordList<ServiceRecord>& services() {
    static auto* list = new vstub::RecordList<ServiceRecord>();
    return *list;
}

// A null name is searched as empty text and finds nothing, since registration refuses empty names.
ServiceRecord* find(const char* name) {
    for (auto& s : services().rows())
        if (s.name == vstub::text_of(name)) return &s;
    return nullptr;
}

}  // namespace

extern "C" {

int RSV_register_method(const char* name, RSV_service_function_t function, int argument_count, int* argument_types,
                        int return_type) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!name || !*name || !function || argument_count < 0 || (argument_count > 0 && !argument_types))
        return vstub::fail(RSV_ERR_BAD_ARGUMENTS);
    // Comes before add, so a refused duplicate leaves the first registration as it was and does
    // not take over argument_types.
    if (find(name)) return vstub::fail(RSV_ERR_SERVICE_EXISTS);
    services().add({name, function, argument_count, argument_types, return_type, {}});
    return 0;
} VL_CALL_STATUS

int VT_service_count(void) { return services().count(); }
const VT_service_record* VT_service(int index) { return services().view(index); }
const VT_service_record* VT_find_service(const char* name) {
    ServiceRecord* s = find(name);
    return s ? &s->view : nullptr;
}

}  // extern "C"
