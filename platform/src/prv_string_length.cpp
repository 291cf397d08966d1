// PRV: the longest text a property of an object's type takes.
#include "object_model.hpp"
#include "store_inl.hpp"

#include <velmora/knd.h>
#include <velmora/prv.h>
#include <velmora/testing_objects.h>

#include <map>
#include <string>
#include <utility>

using namespace vstub;
using namespace vstub::objects;

namespace {

constexpr int kDefaultMaxLength = 128;

// Needs no definition: it only serves as the type that picks this table in side_table.
struct MaxLengthTable;
std::map<std::pair<std::string, std::string>, int>& max_lengths() {
    return side_table<MaxLengthTable, std::map<std::pair<std::string, std::string>, int>>();
}

// The length set for the type or its nearest ancestor type, else the default.
int max_length_of(const std::string& type_name, const std::string& prop) {
    // Climbs from the type through its parents and stops at the first entry for the property, so a
    // type's own length wins over an inherited one. With 32 set on the parent and nothing on the
    // child, the child answers 32; with no entry on the way up, the answer is 128.
    for (std::string type = type_name; !type.empty();) {
        auto it = max_lengths().find({type, prop});
        if (it != max_lengths().end()) return it->second;
        auto t = store().types.find(type);
        // An unknown type is treated like one without a parent: the empty name ends the loop and
        // the default applies.
        type = t == store().types.end() ? std::string() : t->second.parent;
    }
    return kDefaultMaxLength;
}

}  // namespace

extern "C" {

int PRV_ask_max_string_length(tag_t object, const char* property, int* max_length) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!property || !max_length) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    // The value is read only to learn whether the object has the property; its content and kind
    // play no part.
    if (!read_value(*o, property)) return fail(KND_property_not_found);
    *max_length = max_length_of(o->type_name, property);
    return 0;
} VL_CALL_STATUS

void VT_set_max_string_length(const char* type_name, const char* property, int max_length) {
    max_lengths()[{type_name ? type_name : "", property ? property : ""}] = max_length;
}

}  // extern "C"
