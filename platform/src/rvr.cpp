// RVR: revision rules configuring the latest working or the latest released revision of an item.
#include "structure.hpp"

#include <velmora/dgn.h>
#include <velmora/rvr.h>

using namespace vstub;
using namespace vstub::structure;

extern "C" {

// Looks up a revision rule by name and asks which revision of an item it selects. RVR_find takes
// the first undeleted rule of that name in store order and returns 0 with a null tag when there is
// none; RVR_item_ask_configured checks rule and item, then leaves the choice to configure.
int RVR_find(const char* name, tag_t* rule) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !rule) return fail(33080);
    *rule = 0;
    for (const auto& entry : store().objects) {
        const Object& o = entry.second;
        if (!o.deleted && o.class_name == kRuleClass && string_prop(o, "object_name") == name) {
            *rule = o.tag;
            break;
        }
    }
    return 0;
} VL_CALL_STATUS

int RVR_item_ask_configured(tag_t rule, tag_t item, tag_t* revision, char** reason) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!revision) return fail(33080);
    *revision = 0;
    if (reason) *reason = nullptr;
    if (!object_of_class(rule, kRuleClass)) return fail(RVR_not_a_rule);
    if (!is_item(item)) return fail(RVR_not_an_item);
    std::string why;
    *revision = configure(rule, item, &why);
    // The reason is optional; its text is copied to HPA memory only when asked for.
    if (reason) {
        *reason = hpa_strdup(why);
        if (!*reason) return fail(2002);
    }
    return 0;
} VL_CALL_STATUS

}  // extern "C"
