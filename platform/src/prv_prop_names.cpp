// PRV: the names of an object's properties.
#include "object_model.hpp"

#include <velmora/hpa.h>
#include <velmora/prv.h>

#include <algorithm>

using namespace vstub;
using namespace vstub::objects;

extern "C" int PRV_ask_prop_names(tag_t object, int* count, char*** names) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !names) return fail(kInvalidArgument);
    *count = 0;
    *names = nullptr;
    int rc = 0;
    Object* o = loadable_or_fail(object, &rc);
    if (!o) return rc;
    std::vector<std::string> all = property_names_of_type(o->type_name);
    // Skips a name that is already listed, so a property both declared by the type and held by the
    // object appears once. The linear search keeps the order: the type's names first, then the
    // held ones.
    auto add = [&all](const std::string& name) {
        if (std::find(all.begin(), all.end(), name) == all.end()) all.push_back(name);
    };
    for (const auto& held : o->props) add(held.first);
    add("object_type");  // every object answers its type's name
    *names = hpa_packed_strings(all);
    // The count is set only after this test, so a failed allocation leaves count 0 beside the null
    // array.
    if (!*names) return fail(kNoMemory);
    *count = static_cast<int>(all.size());
    return 0;
} VL_CALL_STATUS
