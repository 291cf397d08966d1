// XTN: user exits bound by name, recorded in call order.
#include "registry_records.hpp"

#include <velmora/testing_registry.h>
#include <velmora/xtn.h>

namespace {

struct ExitRecord {
    using View = VT_exit_record;
    std::string library, exit_name;
    XTN_exit_function_t function;
    View view;
    // The view points into this record's own strings, so it has to be filled again once the record
    // has moved or a text has changed.
    void fill_view() { view = {library.c_str(), exit_name.c_str(), function}; }
    // Nothing to do: the strings free themselves, and the function pointer is not owned.
    void release() {}
};

vstub::RecordList<ExitRecord>& exits() {
    static auto* list = new vstub::RecordList<ExitRecord>();
    return *list;
}

}  // namespace

extern "C" {

int XTN_register_exit(const char* library, const char* exit_name, XTN_exit_function_t function) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    exits().add({vstub::text_of(library), vstub::text_of(exit_name), function, {}});
    return 0;
} VL_CALL_STATUS

int VT_exit_count(void) { return exits().count(); }
const VT_exit_record* VT_exit(int index) { return exits().view(index); }

XTN_exit_function_t VT_find_exit(const char* exit_name) {
    auto& rows = exits().rows();
    // The search runs from the newest record back, so the last registration of a name wins: "x"
    // from library A and then from B finds B's function. The library is not compared.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->exit_name == vstub::text_of(exit_name)) return it->function;
    return nullptr;
}

}  // extern "C"
