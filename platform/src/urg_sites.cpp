// URG, sites: a site by name and its name and id (the sites of VT_define_site).
#include "object_model.hpp"

#include <velmora/urg.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Translates between a site's name and its tag; both info calls share one routine. The site list
// decides which tags count as sites: a name is searched by walking it and comparing object_name,
// and a tag must occur in it before its properties are read. No match by name is a normal result
// with NULLTAG, an unknown tag is an error.
constexpr int kTagInvalidCode = 515146;

const Object* site_or_null(tag_t site) {
    // The tag of another existing object still gives null, since it is compared with listed sites
    // alone.
    for (const auto& [id, tag] : site_objects())
        if (tag == site) return find_object(tag);
    return nullptr;
}

int site_info(tag_t site, char** name, int* site_id) {
    if (!name || !site_id) return fail(kInvalidArgument);
    *name = nullptr;
    *site_id = 0;
    const Object* o = site_or_null(site);
    if (!o) return fail(kTagInvalidCode);
    *name = hpa_strdup(first_string(*o, "object_name"));
    if (!*name) return fail(kNoMemory);
    // A missing or empty site_id reads as 0; a list of 7 and 9 gives 7.
    auto it = o->props.find("site_id");
    *site_id = it != o->props.end() && !it->second.ints.empty() ? it->second.ints[0] : 0;
    return 0;
}

}  // namespace

extern "C" {

int URG_find_site(const char* name, tag_t* site) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !site) return fail(kInvalidArgument);
    *site = NULLTAG;
    for (const auto& [id, tag] : site_objects()) {
        const Object* o = find_object(tag);
        if (o && first_string(*o, "object_name") == name) {
            *site = tag;
            // If two sites share a name, the first in list order wins.
            break;
        }
    }
    return 0;
} VL_CALL_STATUS

int URG_ask_site_info(tag_t site, char** name, int* site_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return site_info(site, name, site_id);
} VL_CALL_STATUS

int URG_ask_site_info2(tag_t site, char** name, int* site_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return site_info(site, name, site_id);
} VL_CALL_STATUS

}  // extern "C"
