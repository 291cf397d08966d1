// URG: a site by its id, and the list of every group of the site.
#include "object_model.hpp"
#include "store_inl.hpp"

#include <velmora/hpa.h>
#include <velmora/urg.h>

using namespace vstub;

extern "C" {

// Looks a site up by its id and hands out the groups of the store as parallel arrays. Both calls
// pass enter first and then check their output pointers. An id without a site yields NULLTAG with
// status 0, not an error. The group arrays and names are HPA blocks, and the caller gets either
// all of them or none.
int URG_find_site_by_id(int site_id, tag_t* site) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!site) return fail(33080);
    auto it = objects::site_objects().find(site_id);
    *site = it == objects::site_objects().end() ? NULLTAG : it->second;
    return 0;
} VL_CALL_STATUS

int URG_list_h_groups(int* count, tag_t** groups, void** reserved, char*** names) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!count || !groups || !reserved || !names) return fail(33080);
    *count = 0;
    *groups = nullptr;
    *reserved = nullptr;
    *names = nullptr;
    const std::vector<GroupDef>& all = store().groups;
    if (all.empty()) return 0;
    std::vector<tag_t> tags;
    for (const GroupDef& g : all) tags.push_back(g.tag);
    *groups = hpa_array(tags);
    *reserved = hpa_array(std::vector<int>(all.size(), 0));
    *names = hpa_array(std::vector<char*>(all.size(), nullptr));
    bool made = *groups && *reserved && *names;
    // Slots not reached are still null from the fill above: if the second of three names fails,
    // the cleanup meets one copy and two nulls.
    for (size_t i = 0; made && i < all.size(); ++i) made = ((*names)[i] = hpa_strdup(all[i].name)) != nullptr;
    if (!made) {
        for (size_t i = 0; *names && i < all.size(); ++i) HPA_free((*names)[i]);
        HPA_free(*groups);
        HPA_free(*reserved);
        HPA_free(*names);
        *groups = nullptr;
        *reserved = nullptr;
        *names = nullptr;
        return fail(2002);
    }
    *count = static_cast<int>(all.size());
    return 0;
} VL_CALL_STATUS

}  // extern "C"
