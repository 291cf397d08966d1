// PRV: list values as a whole (dates; strings and dates set with a count) and
// single elements of lists (set at an index, appended at the end).
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/prv.h>

#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

// The current value of a property (of the kind) of a loadable object.
int current(tag_t object, const char* prop, Value::Kind kind, Object** o, Value* v) {
    if (!prop) return fail(kInvalidArgument);
    int rc = 0;
    *o = loadable_or_fail(object, &rc);
    if (!*o) return rc;
    std::optional<Value> got = read_value(**o, prop);
    // A missing property is refused, but one that is there without a value goes on as None, so a
    // setter can give it its first value.
    if (!got) return fail(KND_property_not_found);
    if (got->kind != Value::None && got->kind != kind) return fail(PRV_wrong_value_type);
    *v = *got;
    // A None value takes the asked kind here. Without this, a setter that fills its vector would
    // write back a value still marked as having none.
    v->kind = kind;
    return 0;
}

// Replaces the whole list. The current value is read first so that the object, the property and
// its kind are checked before anything changes; then the vector picked by the member pointer is
// swapped and the value written back.
template <class T> int set_list(tag_t object, const char* prop, Value::Kind kind, int count, const T* values,
                                std::vector<T> Value::*elements) {
    if (count < 0 || (count > 0 && !values)) return fail(kInvalidArgument);
    Object* o = nullptr;
    Value v;
    if (int rc = current(object, prop, kind, &o, &v)) return rc;
    // With count 0 and null values both ends of the range are null, which makes an empty vector,
    // so this is the way to clear a list.
    v.*elements = std::vector<T>(values, values + count);
    return write_value(*o, prop, std::move(v));
}

// Changes one element in a copy of the value and writes the whole value back, so a refused index
// leaves the stored list as it was.
template <class T> int set_at(tag_t object, const char* prop, Value::Kind kind, int index, const T& value,
                              std::vector<T> Value::*elements) {
    Object* o = nullptr;
    Value v;
    if (int rc = current(object, prop, kind, &o, &v)) return rc;
    std::vector<T>& list = v.*elements;
    // An index equal to the size is allowed and means append. For a list of 2, indexes 0 and 1
    // replace, 2 appends and 3 is refused, so a list can't get gaps.
    if (index < 0 || static_cast<size_t>(index) > list.size()) return fail(PRV_index_out_of_range);
    if (static_cast<size_t>(index) == list.size()) {
        list.push_back(value);
    } else {
        list[static_cast<size_t>(index)] = value;
    }
    return write_value(*o, prop, std::move(v));
}

}  // namespace

extern "C" {

int PRV_ask_value_dates(tag_t object, const char* property, int* count, date_s** values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !values) return fail(kInvalidArgument);
    *count = 0;
    *values = nullptr;
    Object* o = nullptr;
    Value v;
    if (int rc = current(object, property, Value::Date, &o, &v)) return rc;
    // An empty list is a success with count 0 and a null array. Leaving here means that a null
    // from hpa_array below can be read as a failed allocation.
    if (v.dates.empty()) return 0;
    *values = hpa_array(v.dates);
    if (!*values) return fail(kNoMemory);
    *count = static_cast<int>(v.dates.size());
    return 0;
} VL_CALL_STATUS

int PRV_set_value_strings(tag_t object, const char* property, int count, const char* const* values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    std::vector<std::string> texts;
    // A null element becomes an empty string. A negative count copies nothing in this loop and is
    // then refused by set_list.
    for (int i = 0; values && i < count; ++i) texts.push_back(values[i] ? values[i] : "");
    return set_list(object, property, Value::String, count, texts.data(), &Value::strings);
} VL_CALL_STATUS

int PRV_set_value_dates(tag_t object, const char* property, int count, const date_s* values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return set_list(object, property, Value::Date, count, values, &Value::dates);
} VL_CALL_STATUS

int PRV_set_value_string_at(tag_t object, const char* property, int index, const char* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // Null becomes an empty string, because a std::string must not be built from a null pointer.
    return set_at(object, property, Value::String, index, std::string(value ? value : ""), &Value::strings);
} VL_CALL_STATUS

int PRV_set_value_date_at(tag_t object, const char* property, int index, date_s value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return set_at(object, property, Value::Date, index, value, &Value::dates);
} VL_CALL_STATUS

int PRV_set_value_tag_at(tag_t object, const char* property, int index, tag_t value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return set_at(object, property, Value::Tag, index, value, &Value::tags);
} VL_CALL_STATUS

}  // extern "C"
