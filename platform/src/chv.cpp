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

// Keeps lists of values in one side table and answers queries on them by tag or by name. The test
// control fills the table through VT_create_lov and may add descriptions afterwards with
// VT_set_lov_descriptions; the CHV calls read it and copy results into blocks handed to the
// caller. Values and descriptions are separate vectors with counts of their own, so a list may
// have values and no descriptions.
struct ListOfValues {
    tag_t tag = 0;
    std::string name;
    int value_type = 0;
    std::vector<std::string> values;
    std::vector<std::string> descriptions;  // as many as the test control gave
};

std::vector<ListOfValues>& lists() { return side_table<ListOfValues, std::vector<ListOfValues>>(); }

// The pointer goes into the vector behind lists(), so it must not be kept across VT_create_lov,
// whose push_back may move the elements.
const ListOfValues* find_list(tag_t tag) {
    for (const ListOfValues& l : lists())
        if (l.tag == tag) return &l;
    return nullptr;
}

}  // namespace

extern "C" {

int CHV_find(const char* name, int* count, tag_t** found) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !count || !found) return fail(kInvalidArgument);
    std::vector<tag_t> hits;
    // Names need not be unique: two lists made as "Colour" give two hits, in the order they were
    // created.
    for (const ListOfValues& l : lists())
        if (l.name == name) hits.push_back(l.tag);
    *count = 0;
    *found = nullptr;
    return hand_out_tags(hits, count, found) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int CHV_ask_value_type(tag_t list, int* value_type) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value_type) return fail(kInvalidArgument);
    const ListOfValues* l = find_list(list);
    if (!l) return fail(CHV_invalid_list);
    *value_type = l->value_type;
    return 0;
} VL_CALL_STATUS

int CHV_ask_values_string(tag_t list, int* count, char*** values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !values) return fail(kInvalidArgument);
    *count = 0;
    *values = nullptr;
    const ListOfValues* l = find_list(list);
    if (!l) return fail(CHV_invalid_list);
    // Values are stored as text whatever the type, so this check is what keeps a list of another
    // type from being read as strings.
    if (l->value_type != CHV_string_type) return fail(CHV_wrong_type);
    // An empty list is a success with count 0 and a null array, as set above.
    if (l->values.empty()) return 0;
    *values = hpa_packed_strings(l->values);
    if (!*values) return fail(kNoMemory);
    *count = static_cast<int>(l->values.size());
    return 0;
} VL_CALL_STATUS

int CHV_ask_value_descriptions(tag_t list, int* count, char*** descriptions, int* usage, logical** is_null,
                               logical** is_empty) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !descriptions || !usage || !is_null || !is_empty) return fail(kInvalidArgument);
    *count = 0;
    *descriptions = nullptr;
    *usage = CHV_usage_exhaustive;
    *is_null = *is_empty = nullptr;
    const ListOfValues* l = find_list(list);
    if (!l) return fail(CHV_invalid_list);
    // A list without descriptions succeeds with the defaults set above: count 0, exhaustive usage
    // and null arrays.
    if (l->descriptions.empty()) return 0;
    const size_t n = l->descriptions.size();
    *descriptions = hpa_packed_strings(l->descriptions);
    *is_null = static_cast<logical*>(result_alloc(sizeof(logical) * n));
    *is_empty = static_cast<logical*>(result_alloc(sizeof(logical) * n));
    // Runs once both flag arrays exist. Descriptions {"Red", ""} give is_empty {false, true},
    // while is_null stays false because a null description was stored as an empty text.
    for (size_t i = 0; *is_null && *is_empty && i < n; ++i) {
        (*is_null)[i] = false;
        (*is_empty)[i] = l->descriptions[i].empty();
    }
    // All three blocks are handed out or none: if one is lacking, the others are released and the
    // pointers reset, and count is still 0.
    if (!*descriptions || !*is_null || !*is_empty) {
        HPA_free(*descriptions);
        HPA_free(*is_null);
        HPA_free(*is_empty);
        *descriptions = nullptr;
        *is_null = *is_empty = nullptr;
        return fail(kNoMemory);
    }
    *count = static_cast<int>(l->descriptions.size());
    return 0;
} VL_CALL_STATUS

void VT_set_lov_descriptions(tag_t list, int count, const char* const* descriptions) {
    for (ListOfValues& l : lists())
        if (l.tag == list) {
            // A second call replaces the earlier descriptions instead of adding to them. A tag
            // that matches no list changes nothing.
            l.descriptions.clear();
            for (int i = 0; i < count; ++i) l.descriptions.emplace_back(descriptions[i] ? descriptions[i] : "");
        }
}

tag_t VT_create_lov(const char* name, int value_type, int count, const char* const* values) {
    ListOfValues l{new_tag(), name ? name : "", value_type, {}, {}};
    // A null entry becomes an empty string, since std::string cannot be built from null; the
    // positions of the other values stay as given.
    for (int i = 0; i < count; ++i) l.values.emplace_back(values[i] ? values[i] : "");
    lists().push_back(l);
    return l.tag;
}

}  // extern "C"
