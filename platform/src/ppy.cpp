// PPY: one property tag per object and property name, issued on first use, and its owner.
#include "object_model.hpp"

#include <velmora/ppy.h>
#include <velmora/testing.h>

#include <map>
#include <string>
#include <utility>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Two maps that must be filled together: by_object finds the tag already issued for an object and
// name, owner leads from that tag back to the object.
struct PropertyTags {
    std::map<std::pair<tag_t, std::string>, tag_t> by_object;
    std::map<tag_t, tag_t> owner;
};

PropertyTags& property_tags() {
    static PropertyTags* t = [] {
        auto* p = new PropertyTags();
        // A reset empties the maps in place, so the pointer kept in the static stays valid.
        on_reset([p] { *p = PropertyTags(); });
        return p;
    }();
    return *t;
}

}  // namespace

extern "C" {

int PPY_ask_owning_object(tag_t property, tag_t* owner) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!owner) return fail(kInvalidArgument);
    *owner = NULLTAG;
    auto it = property_tags().owner.find(property);
    // A tag never issued and a tag whose object is gone get the same answer.
    if (it == property_tags().owner.end() || !find_object(it->second)) return fail(515146);
    *owner = it->second;
    return 0;
} VL_CALL_STATUS

tag_t VT_property_tag(tag_t object, const char* prop) {
    if (!find_object(object) || !prop) return NULLTAG;
    // The lookup inserts a zero tag for a new pair, and zero means not issued yet. As t is a
    // reference, the assignment below fills the map entry itself, and later calls return the same
    // tag.
    tag_t& t = property_tags().by_object[{object, prop}];
    if (!t) {
        t = new_tag();
        property_tags().owner[t] = object;
    }
    return t;
}

}  // extern "C"
