// KDB: enquiries on a string attribute and the reads of list attributes by
// attribute id.
#include "object_model.hpp"
#include "store_inl.hpp"

#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <map>
#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Stores named string comparisons and runs them over saved objects, and reads slices of an
// object's attribute values by attribute id. An enquiry is checked when it is created and kept in
// a table by its id; executing it searches the objects afresh each time. The attribute reads share
// one path: find the object and its value, check the kind, check the range, then hand out the flag
// arrays and the values.
struct Enquiry {
    std::string class_name;
    std::string attr_name;
    int op = 0;
    std::string value;
};

std::map<std::string, Enquiry>& enquiries() {
    // The table is made once and not deleted, so the pointer held by the reset callback stays
    // valid.
    static std::map<std::string, Enquiry>* table = [] {
        auto* t = new std::map<std::string, Enquiry>();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

const AttrDef* attribute_by_id(tag_t attr_id) {
    for (const AttrDef& a : attributes())
        if (a.id == attr_id) return &a;
    return nullptr;
}

// The object's value of the attribute; null (with *rc) when the object or the attribute is unknown.
std::optional<Value> attr_value(tag_t object, tag_t attr_id, int* rc) {
    Object* o = loadable_or_fail(object, rc);
    if (!o) return std::nullopt;
    const AttrDef* a = attribute_by_id(attr_id);
    // An attribute belongs to its defining class and the classes below it; an id that exists but
    // belongs elsewhere fails just like an unknown one.
    if (!a || !class_is_a(o->class_name, a->class_name)) {
        *rc = fail(KDB_attr_not_found);
        return std::nullopt;
    }
    std::optional<Value> v = read_value(*o, a->name);
    // An attribute without a value yields an empty Value, so that nullopt is left to mean failure
    // with *rc set.
    return v ? v : Value{};
}

// The object's value of the attribute when it holds the kind asked for (or nothing yet); null with *rc
// otherwise.
std::optional<Value> attr_value_of_kind(tag_t object, tag_t attr_id, Value::Kind kind, int* rc) {
    std::optional<Value> v = attr_value(object, attr_id, rc);
    // An unset value passes whatever kind is asked for; its lists are empty, so only index 0 with
    // count 0 then fits the range.
    if (v && v->kind != kind && v->kind != Value::None) {
        *rc = fail(PRV_wrong_value_type);
        return std::nullopt;
    }
    return v;
}

bool range_fits(int index, int count, size_t size) {
    // The sign tests must come before the casts, which would turn a negative number into a huge
    // one. Adding as size_t keeps two large ints from overflowing. With size 3, index 1 and count
    // 2 fit, index 2 and count 2 do not, and index 3 with count 0 does.
    return index >= 0 && count >= 0 && static_cast<size_t>(index) + static_cast<size_t>(count) <= size;
}

logical* flag_array(const std::vector<bool>& flags) {
    // Room for at least one flag is requested even for an empty list, so that a null result means
    // only that memory ran out.
    auto* out = static_cast<logical*>(result_alloc(sizeof(logical) * (flags.empty() ? 1 : flags.size())));
    for (size_t i = 0; out && i < flags.size(); ++i) out[i] = flags[i];
    return out;
}

// Frees the flag arrays handed out and fails for want of memory.
int drop_flags_and_fail(logical** is_null, logical** is_empty) {
    // Either pointer may be null here, when just one of the two allocations failed.
    HPA_free(*is_null);
    HPA_free(*is_empty);
    *is_null = *is_empty = nullptr;
    return fail(kNoMemory);
}

// The two flag arrays of count entries (HPA); 0, or the failure with neither handed out.
int hand_out_flags(const std::vector<bool>& nulls, const std::vector<bool>& empties, logical** is_null,
                   logical** is_empty) {
    *is_null = flag_array(nulls);
    *is_empty = flag_array(empties);
    return *is_null && *is_empty ? 0 : drop_flags_and_fail(is_null, is_empty);
}

}  // namespace

extern "C" {

int KDB_create_enquiry_on_string(const char* enquiry_id, tag_t class_id, tag_t attr_id, int op, const char* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!enquiry_id || !value) return fail(kInvalidArgument);
    if (op != KDB_is_equal_to) return fail(KDB_unknown_operator);
    if (enquiries().count(enquiry_id)) return fail(KDB_enquiry_exists);
    auto cls = store().class_of_tag.find(class_id);
    if (cls == store().class_of_tag.end()) return fail(KDB_class_not_found);
    const AttrDef* a = attribute_by_id(attr_id);
    if (!a || !class_is_a(cls->second, a->class_name)) return fail(KDB_attr_not_found);
    // The class asked for is stored, not the one that defines the attribute, so the search stays
    // within the narrower class.
    enquiries()[enquiry_id] = {cls->second, a->name, op, value};
    return 0;
} VL_CALL_STATUS

int KDB_execute_enquiry(const char* enquiry_id, int* count, tag_t** objects) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!enquiry_id || !count || !objects) return fail(kInvalidArgument);
    *count = 0;
    *objects = nullptr;
    auto it = enquiries().find(enquiry_id);
    if (it == enquiries().end()) return fail(KDB_enquiry_not_found);
    std::vector<tag_t> hits;
    // Objects not yet saved are left out even when their text matches.
    for (Object* o : objects_of_class(it->second.class_name))
        if (o->saved && first_string(*o, it->second.attr_name) == it->second.value) hits.push_back(o->tag);
    return hand_out_tags(hits, count, objects) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int KDB_delete_enquiries(void) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // Drops the enquiries of all callers at once; their ids can then be created again.
    enquiries().clear();
    return 0;
} VL_CALL_STATUS

int KDB_length_of_attr(tag_t object, tag_t attr_id, int* length) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!length) return fail(kInvalidArgument);
    *length = 0;
    int rc = 0;
    std::optional<Value> v = attr_value(object, attr_id, &rc);
    if (!v) return rc;
    *length = static_cast<int>(v->size());
    return 0;
} VL_CALL_STATUS

int KDB_ask_attr_strings(tag_t object, tag_t attr_id, int index, int count, char*** values, logical** is_null,
                         logical** is_empty) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!values || !is_null || !is_empty) return fail(kInvalidArgument);
    *values = nullptr;
    *is_null = *is_empty = nullptr;
    int rc = 0;
    std::optional<Value> v = attr_value_of_kind(object, attr_id, Value::String, &rc);
    if (!v) return rc;
    if (!range_fits(index, count, v->strings.size())) return fail(kInvalidArgument);
    // The range check above keeps both iterators inside the list: index 1 and count 2 of three
    // texts copy the second and third.
    std::vector<std::string> texts(v->strings.begin() + index, v->strings.begin() + index + count);
    std::vector<bool> nulls(texts.size(), false), empties;
    for (const auto& t : texts) empties.push_back(t.empty());
    // The flags go out before the values, so a failure of the later allocation must take them back
    // through drop_flags_and_fail.
    if (int rc = hand_out_flags(nulls, empties, is_null, is_empty)) return rc;
    *values = hpa_packed_strings(texts);
    return *values ? 0 : drop_flags_and_fail(is_null, is_empty);
} VL_CALL_STATUS

int KDB_ask_attr_tags(tag_t object, tag_t attr_id, int index, int count, tag_t** values, logical** is_null,
                      logical** is_empty) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!values || !is_null || !is_empty) return fail(kInvalidArgument);
    *values = nullptr;
    *is_null = *is_empty = nullptr;
    int rc = 0;
    std::optional<Value> v = attr_value_of_kind(object, attr_id, Value::Tag, &rc);
    if (!v) return rc;
    if (!range_fits(index, count, v->tags.size())) return fail(kInvalidArgument);
    std::vector<tag_t> tags(v->tags.begin() + index, v->tags.begin() + index + count);
    std::vector<bool> nulls, empties(tags.size(), false);
    // For tags the null flag carries the information and the empty flag stays false, the reverse
    // of the string read.
    for (tag_t t : tags) nulls.push_back(t == NULLTAG);
    if (int rc = hand_out_flags(nulls, empties, is_null, is_empty)) return rc;
    *values = hpa_array(tags);
    return *values ? 0 : drop_flags_and_fail(is_null, is_empty);
} VL_CALL_STATUS

int KDB_ask_attr_tag(tag_t instance, tag_t attr_id, tag_t* value, logical* is_null, logical* is_empty) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value || !is_null || !is_empty) return fail(kInvalidArgument);
    *value = NULLTAG;
    *is_null = true;
    *is_empty = false;
    int rc = 0;
    std::optional<Value> v = attr_value_of_kind(instance, attr_id, Value::Tag, &rc);
    if (!v) return rc;
    // Only the first entry is reported; an empty list and a stored NULLTAG both end as null.
    if (!v->tags.empty()) *value = v->tags[0];
    *is_null = *value == NULLTAG;
    return 0;
} VL_CALL_STATUS

}  // extern "C"
