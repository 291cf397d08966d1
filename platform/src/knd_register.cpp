// KND property registration: the types whose property callbacks the platform
// calls during its property registration, in call order.
#include "registry_records.hpp"

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/testing_registry.h>

#include <utility>
#include <vector>

namespace {

// One registered type with its callback. The view points into type_name, so it has to be filled
// again after the record has moved.
struct PropertyTypeRecord {
    using View = VT_property_type_record;
    std::string type_name;
    HKS_function_t callback;
    View view;
    void fill_view() { view = {type_name.c_str(), callback, 0}; }
    void release() {}
};

// Allocated once and not destroyed, so it stays usable during program exit.
vstub::RecordList<PropertyTypeRecord>& property_types() {
    static auto* list = new vstub::RecordList<PropertyTypeRecord>();
    return *list;
}

// The entry arrays handed over: the platform keeps them, and their type names, until reset.
std::vector<std::pair<KND_property_registration_t*, int>>& kept_arrays() {
    // The reset handler is added inside the one-time initialisation, so it is registered once
    // however often the arrays are asked for.
    static auto* arrays = [] {
        auto* a = new std::vector<std::pair<KND_property_registration_t*, int>>();
        vstub::on_reset([a] {
            for (auto& kept : *a) {
                // Names go before the array that holds their pointers.
                for (int i = 0; i < kept.second; ++i) HPA_free(kept.first[i].type_name);
                HPA_free(kept.first);
            }
            a->clear();
        });
        return a;
    }();
    return *arrays;
}

}  // namespace

extern "C" {

// On success the platform owns the entries and their names, which must be HPA blocks; the caller
// must not free them. After a failure they are still the caller's.
int KND_register_properties(KND_property_registration_t* entries, int count) VL_CALL {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!entries || count < 0) return vstub::fail(HKS_ERR_BAD_ARGUMENT);
    // The first null type name ends the list early: with a count of 5 and a null name at index 2,
    // two types are registered.
    for (int i = 0; i < count && entries[i].type_name; ++i)
        property_types().add({entries[i].type_name, entries[i].callback, {}});
    kept_arrays().push_back({entries, count});
    return 0;
} VL_CALL_STATUS

int VT_property_type_count(void) { return property_types().count(); }

const VT_property_type_record* VT_property_type(int index) {
    const VT_property_type_record* view = property_types().view(index);
    if (!view) return nullptr;
    auto& row = property_types().rows()[static_cast<size_t>(index)];
    // The type tag is looked up at each read, so a type defined after its registration is still
    // found.
    row.view.type = vstub::type_tag(row.type_name);
    return &row.view;
}

}  // extern "C"
