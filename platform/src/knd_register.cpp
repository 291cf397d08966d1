// KND property registration: the types whose property callbacks the platform
// calls during its property registration, in call order.
#include "registry_records.hpp"

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/testing_registry.h>

#include <map>
#include <utility>
#include <vector>

namespace {

struct PropertyTypeRecord {
    using View = VT_property_type_record;
    std::string type_name;
    HKS_function_t callback;
    View view;
    void fill_view() { view = {type_name.c_str(), callback, 0}; }
    void release() {}
};

vstub::RecordList<PropertyTypeRecord>& property_types() {
    static auto* list = new vstub::RecordList<PropertyTypeRecord>();
    return *list;
}

// The entry arrays handed over: the platform keeps them, and their type names, until reset.
std::vector<std::pair<KND_property_registration_t*, int>>& kept_arrays() {
    static auto* arrays = [] {
        auto* a = new std::vector<std::pair<KND_property_registration_t*, int>>();
        vstub::on_reset([a] {
            for (auto& kept : *a) {
                for (int i = 0; i < kept.second; ++i) HPA_free(kept.first[i].type_name);
                HPA_free(kept.first);
            }
            a->clear();
        });
        return a;
    }();
    return *arrays;
}

// The properties the types have, by type name and property name.
std::map<std::pair<std::string, std::string>, tag_t>& type_properties() {
    static auto* table = [] {
        auto* t = new std::map<std::pair<std::string, std::string>, tag_t>();
        vstub::on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

const std::string* type_name_of(tag_t type) {
    const auto& names = vstub::store().type_of_tag;
    auto it = names.find(type);
    return it == names.end() ? nullptr : &it->second;
}

}  // namespace

extern "C" {

int KND_ask_property_by_name(tag_t type, const char* prop_name, tag_t* property) {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!prop_name || !property) return vstub::fail(33080);
    *property = 0;
    const std::string* type_name = type_name_of(type);
    if (!type_name) return vstub::fail(515146);
    auto it = type_properties().find({*type_name, prop_name});
    if (it == type_properties().end()) return vstub::fail(KND_ERR_PROPERTY_NOT_FOUND);
    *property = it->second;
    return 0;
}

int KND_ask_name2(tag_t type, char** name) {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!name) return vstub::fail(33080);
    *name = nullptr;
    const std::string* type_name = type_name_of(type);
    if (!type_name) return vstub::fail(515146);
    *name = vstub::hpa_strdup(*type_name);
    return *name ? 0 : vstub::fail(2002);
}

tag_t VT_define_property(const char* type_name, const char* prop_name) {
    tag_t type = vstub::type_tag(vstub::text_of(type_name));
    if (type == 0) return 0;
    tag_t& property = type_properties()[{vstub::text_of(type_name), vstub::text_of(prop_name)}];
    if (property == 0) property = vstub::new_tag();
    return property;
}

int KND_register_properties(KND_property_registration_t* entries, int count) {
    if (int rc = vstub::enter(__func__)) return rc;
    if (!entries || count < 0) return vstub::fail(HKS_ERR_BAD_ARGUMENT);
    for (int i = 0; i < count && entries[i].type_name; ++i)
        property_types().add({entries[i].type_name, entries[i].callback, {}});
    kept_arrays().push_back({entries, count});
    return 0;
}

int VT_property_type_count(void) { return property_types().count(); }

const VT_property_type_record* VT_property_type(int index) {
    const VT_property_type_record* view = property_types().view(index);
    if (!view) return nullptr;
    auto& row = property_types().rows()[static_cast<size_t>(index)];
    row.view.type = vstub::type_tag(row.type_name);
    return &row.view;
}

}  // extern "C"
