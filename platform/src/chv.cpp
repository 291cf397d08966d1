// CHV: lists of values of a name and a value type, made by the test control.
#include "object_model.hpp"
#include "store_inl.hpp"

#include <velmora/chv.h>
#include <velmora/testing_objects.h>

#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

struct ListOfValues {
    tag_t tag = 0;
    std::string name;
    int value_type = 0;
    std::vector<std::string> values;
};

std::vector<ListOfValues>& lists() { return side_table<ListOfValues, std::vector<ListOfValues>>(); }

const ListOfValues* find_list(tag_t tag) {
    for (const ListOfValues& l : lists())
        if (l.tag == tag) return &l;
    return nullptr;
}

}  // namespace

extern "C" {

int CHV_find(const char* name, int* count, tag_t** found) {
    if (int rc = enter(__func__)) return rc;
    if (!name || !count || !found) return fail(kInvalidArgument);
    std::vector<tag_t> hits;
    for (const ListOfValues& l : lists())
        if (l.name == name) hits.push_back(l.tag);
    *count = 0;
    *found = nullptr;
    return hand_out_tags(hits, count, found) ? 0 : fail(kNoMemory);
}

int CHV_ask_value_type(tag_t list, int* value_type) {
    if (int rc = enter(__func__)) return rc;
    if (!value_type) return fail(kInvalidArgument);
    const ListOfValues* l = find_list(list);
    if (!l) return fail(CHV_invalid_list);
    *value_type = l->value_type;
    return 0;
}

int CHV_ask_values_string(tag_t list, int* count, char*** values) {
    if (int rc = enter(__func__)) return rc;
    if (!count || !values) return fail(kInvalidArgument);
    *count = 0;
    *values = nullptr;
    const ListOfValues* l = find_list(list);
    if (!l) return fail(CHV_invalid_list);
    if (l->value_type != CHV_string_type) return fail(CHV_wrong_type);
    if (l->values.empty()) return 0;
    *values = hpa_packed_strings(l->values);
    if (!*values) return fail(kNoMemory);
    *count = static_cast<int>(l->values.size());
    return 0;
}

tag_t VT_create_lov(const char* name, int value_type, int count, const char* const* values) {
    ListOfValues l{new_tag(), name ? name : "", value_type, {}};
    for (int i = 0; i < count; ++i) l.values.emplace_back(values[i] ? values[i] : "");
    lists().push_back(l);
    return l.tag;
}

}  // extern "C"
