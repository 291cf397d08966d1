// KND: the subtypes of a type.
#include "object_model.hpp"

#include <velmora/knd.h>

#include <algorithm>

using namespace vstub;
using namespace vstub::objects;

extern "C" {

int KND_ask_subtypes(tag_t type, logical direct_only, int* count, tag_t** subtypes) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    // An unknown type fails below, whereas a type without subtypes succeeds with count 0 and a
    // null array.
    if (!count || !subtypes) return fail(kInvalidArgument);
    *count = 0;
    *subtypes = nullptr;
    auto named = store().type_of_tag.find(type);
    if (named == store().type_of_tag.end()) return fail(KND_type_not_found);
    std::vector<tag_t> tags;
    for (const auto& t : store().types) {
        const TypeDef& d = t.second;
        // The type itself is left out, so the answer holds descendants alone.
        if (d.name == named->second) continue;
        // For A with child B and grandchild C, direct_only gives B, by comparing parent names;
        // otherwise B and C both pass the ancestry test.
        if (direct_only ? d.parent == named->second : type_is_a(d.name, named->second)) tags.push_back(d.tag);
    }
    std::sort(tags.begin(), tags.end());  // tags grow with each definition
    return hand_out_tags(tags, count, subtypes) ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

}  // extern "C"
