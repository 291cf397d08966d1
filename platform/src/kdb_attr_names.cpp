// KDB: the names of attribute ids.
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/kdb.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Turns attribute ids into names by scanning the attribute table once per id; an unknown id fails
// the whole call, with no partial list handed out.
const AttrDef* attribute_of_id(tag_t id) {
    for (const AttrDef& a : attributes())
        if (a.id == id) return &a;
    return nullptr;
}

}  // namespace

extern "C" int KDB_describe_attrs(int count, const tag_t* attr_ids, char*** names) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!names || count < 0 || (count > 0 && !attr_ids)) return fail(kInvalidArgument);
    *names = nullptr;
    std::vector<std::string> found;
    for (int i = 0; i < count; ++i) {
        const AttrDef* a = attribute_of_id(attr_ids[i]);
        if (!a) return fail(KDB_attr_not_found);
        found.push_back(a->name);
    }
    // A count of zero succeeds with a null list, so a null from hpa_packed_strings below can only
    // mean lack of memory.
    if (found.empty()) return 0;
    *names = hpa_packed_strings(found);
    return *names ? 0 : fail(kNoMemory);
} VL_CALL_STATUS
