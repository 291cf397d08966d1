// KLZ: the attributes of classification objects, their localized values, the attribute formats and
// the keys and values of list-of-values formats. The stand-in keeps them beside the objects.
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/klz.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>

#include <map>
#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Keeps attribute values, localized values, formats and popups in maps beside the object store and
// serves them to callers as copies. The KLZ calls on an object go through ico_or_fail, which wants
// a loadable instance of the class named here, and then look up the attribute by id. The VT
// functions fill the same maps without these checks and create missing entries. An attribute
// therefore has to be given through them before KLZ_ico_set_attributes can change it. A reset
// empties the maps together.
constexpr const char* kClassificationClass = "icm0";

// One attribute of one object. The plain values and those per locale are independent: setting one
// leaves the other alone.
struct Attribute {
    int id = 0;
    std::vector<std::string> values;
    bool localizable = false;
    std::map<std::string, std::vector<std::string>> localized;
};

// Keys and values belong together by position, so both lists should have the same length; the
// count given out is that of the keys.
struct Popup {
    std::vector<std::string> keys;
    std::vector<std::string> values;
};

struct Classification {
    std::map<tag_t, std::vector<Attribute>> attributes;  // in the order they were given
    std::map<int, int> formats;
    std::map<int, Popup> popups;
};

Classification& classification() {
    static Classification* c = [] {
        auto* k = new Classification();
        // The reset empties the contents and keeps the object, so the captured pointer stays good.
        // Pointers and references to entries do not outlive a reset.
        on_reset([k] { *k = Classification{}; });
        return k;
    }();
    return *c;
}

std::vector<std::string> texts(int count, const char* const* values) {
    std::vector<std::string> v;
    // A null array or a negative count gives an empty list, and a null entry becomes an empty
    // string, so the positions of the others stay.
    for (int i = 0; values && i < count; ++i) v.push_back(values[i] ? values[i] : "");
    return v;
}

Attribute* find_attribute(tag_t ico, int id) {
    // The lookup with [] adds an empty list for a tag not seen before, so even a query can grow
    // the map. The result points into the vector and breaks when attribute() appends to the same
    // list.
    for (Attribute& a : classification().attributes[ico])
        if (a.id == id) return &a;
    return nullptr;
}

Attribute& attribute(tag_t ico, int id) {
    if (Attribute* a = find_attribute(ico, id)) return *a;
    std::vector<Attribute>& list = classification().attributes[ico];
    // New attributes go to the end, which keeps the order in which KLZ_ico_ask_all_attributes
    // lists them.
    list.push_back(Attribute{});
    list.back().id = id;
    return list.back();
}

// The classification object of the tag, else null with *rc set (pushed).
Object* ico_or_fail(tag_t ico, int* rc) {
    Object* o = loadable_or_fail(ico, rc);
    // When o is null, loadable_or_fail has already set *rc, so its failure is passed on and not
    // covered by this one.
    if (o && !class_is_a(o->class_name, kClassificationClass)) {
        *rc = fail(KLZ_not_classification_object);
        return nullptr;
    }
    return o;
}

}  // namespace

extern "C" {

int KLZ_ico_ask_all_attributes(tag_t ico, int* count, KLZ_attribute_t** attributes) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !attributes) return fail(kInvalidArgument);
    *count = 0;
    *attributes = nullptr;
    int rc = 0;
    if (!ico_or_fail(ico, &rc)) return rc;
    const std::vector<Attribute>& list = classification().attributes[ico];
    // An object without attributes is a success with count 0 and a null array.
    if (list.empty()) return 0;
    auto* out = static_cast<KLZ_attribute_t*>(result_alloc(sizeof(KLZ_attribute_t) * list.size()));
    if (!out) return fail(kNoMemory);
    for (size_t i = 0; i < list.size(); ++i) {
        out[i].id = list[i].id;
        out[i].value_count = static_cast<int>(list[i].values.size());
        out[i].values = list[i].values.empty() ? nullptr : hpa_packed_strings(list[i].values);
        // Decision D-PF-223: values that cannot be copied are out of memory, not an attribute without them
        if (!list[i].values.empty() && !out[i].values) {
            // Passing i frees the values of entries 0 to i - 1 and then the array. Entry i holds
            // null and the later ones are not filled yet, so a larger count would free garbage.
            KLZ_ico_free_attributes(static_cast<int>(i), out);
            return fail(kNoMemory);
        }
    }
    *count = static_cast<int>(list.size());
    *attributes = out;
    return 0;
} VL_CALL_STATUS

int KLZ_ico_free_attributes(int count, KLZ_attribute_t* attributes) VL_CALL {
    count_call(__func__);  // a release that cannot fail
    // Frees one pointer per attribute and no single strings, as values comes from one
    // hpa_packed_strings call. The array goes last because the loop still reads from it.
    for (int i = 0; attributes && i < count; ++i) HPA_free(attributes[i].values);
    HPA_free(attributes);
    return 0;
} VL_CALL_STATUS

int KLZ_ico_property_isLocalizable(tag_t ico, int attribute_id, logical* localizable) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!localizable) return fail(kInvalidArgument);
    *localizable = false;
    int rc = 0;
    if (!ico_or_fail(ico, &rc)) return rc;
    const Attribute* a = find_attribute(ico, attribute_id);
    if (!a) return fail(KLZ_unknown_attribute);
    *localizable = a->localizable;
    return 0;
} VL_CALL_STATUS

int KLZ_ico_ask_localized_value_strings(tag_t ico, int attribute_id, const char* locale, int* count,
                                        char*** values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !values || !locale) return fail(kInvalidArgument);
    *count = 0;
    *values = nullptr;
    int rc = 0;
    if (!ico_or_fail(ico, &rc)) return rc;
    const Attribute* a = find_attribute(ico, attribute_id);
    if (!a) return fail(KLZ_unknown_attribute);
    auto it = a->localized.find(locale);
    // A known attribute without text for this locale gives count 0 with success; there is no
    // fallback to the plain values.
    if (it == a->localized.end() || it->second.empty()) return 0;
    *values = hpa_packed_strings(it->second);
    if (!*values) return fail(kNoMemory);
    *count = static_cast<int>(it->second.size());
    return 0;
} VL_CALL_STATUS

int KLZ_describe_unct(int attribute_id, int* format) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!format) return fail(kInvalidArgument);
    // An id without a format gives 0 with success.
    auto it = classification().formats.find(attribute_id);
    *format = it == classification().formats.end() ? 0 : it->second;
    return 0;
} VL_CALL_STATUS

int KLZ_get_popup_definition(int format, int* count, char*** keys, char*** values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !keys || !values) return fail(kInvalidArgument);
    *count = 0;
    *keys = *values = nullptr;
    auto it = classification().popups.find(format);
    // An unknown format and one without keys look the same to the caller: success, count 0 and
    // null arrays.
    if (it == classification().popups.end() || it->second.keys.empty()) return 0;
    *keys = hpa_packed_strings(it->second.keys);
    *values = hpa_packed_strings(it->second.values);
    // Both arrays or none: if one copy fails, the other is freed, so the caller has nothing to
    // release.
    if (!*keys || !*values) {
        HPA_free(*keys);
        HPA_free(*values);
        *keys = *values = nullptr;
        return fail(kNoMemory);
    }
    *count = static_cast<int>(it->second.keys.size());
    return 0;
} VL_CALL_STATUS

int KLZ_ico_set_attributes(tag_t ico, int count, const int* attribute_ids, const int* value_counts,
                           const char* const* const* values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (count < 0 || (count > 0 && (!attribute_ids || !value_counts || !values))) return fail(kInvalidArgument);
    int rc = 0;
    if (!ico_or_fail(ico, &rc)) return rc;
    // The ids are all looked up before the first change, so one unknown id leaves the values as
    // they were.
    for (int i = 0; i < count; ++i)
        if (!find_attribute(ico, attribute_ids[i])) return fail(KLZ_unknown_attribute);
    // Replaces the whole list of values. An id given twice ends with the later values, and a count
    // of 0 clears the attribute.
    for (int i = 0; i < count; ++i) find_attribute(ico, attribute_ids[i])->values = texts(value_counts[i], values[i]);
    return 0;
} VL_CALL_STATUS

tag_t VT_create_classification_object(const char* id) {
    tag_t ico = VT_create_object(kClassificationClass, kClassificationClass);
    VT_set_prop_string(ico, "id", id ? id : "");
    return ico;
}

void VT_set_classification_values(tag_t ico, int attribute_id, int count, const char* const* values) {
    attribute(ico, attribute_id).values = texts(count, values);
}

void VT_set_classification_localized(tag_t ico, int attribute_id, const char* locale, int count,
                                     const char* const* values) {
    Attribute& a = attribute(ico, attribute_id);
    // Giving localized values is what makes an attribute localizable, even with a count of 0, and
    // nothing here but a reset takes it back.
    a.localizable = true;
    a.localized[locale ? locale : ""] = texts(count, values);
}

void VT_set_unct_format(int attribute_id, int format) { classification().formats[attribute_id] = format; }

void VT_set_popup_definition(int format, int count, const char* const* keys, const char* const* values) {
    // Replaces an earlier definition of the same format as a whole.
    classification().popups[format] = Popup{texts(count, keys), texts(count, values)};
}

const char* VT_classification_value(tag_t ico, int attribute_id, int index) {
    const Attribute* a = find_attribute(ico, attribute_id);
    if (!a || index < 0 || static_cast<size_t>(index) >= a->values.size()) return nullptr;
    // The text belongs to the store: the pointer is good until the values are set again or a
    // reset, and the caller must not free it.
    return a->values[static_cast<size_t>(index)].c_str();
}

}  // extern "C"
