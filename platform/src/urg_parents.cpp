// URG, group hierarchy: the parent group of a group (none above the top).
#include "store.hpp"

#include <velmora/testing.h>
#include <velmora/urg.h>

#include <map>

using namespace vstub;

namespace {

// Keeps the parent of each group by tag, in a table that a reset empties. A known group without an
// entry is a top group, and asking for its parent succeeds with NULLTAG.
std::map<tag_t, tag_t>& parents() {
    static std::map<tag_t, tag_t>* table = [] {
        auto* fresh = new std::map<tag_t, tag_t>();
        // Calls parents() only when a reset runs; by then the table is set, whereas a call during
        // this initialisation would enter it again.
        on_reset([] { parents().clear(); });
        return fresh;
    }();
    return *table;
}

}  // namespace

extern "C" {

int URG_ask_group_parent(tag_t group, tag_t* parent) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!parent) return fail(33080);
    *parent = NULLTAG;
    if (!find_group(group)) return fail(URG_invalid_group);
    auto it = parents().find(group);
    if (it != parents().end()) *parent = it->second;
    return 0;
} VL_CALL_STATUS

void VT_set_group_parent(const char* group, const char* parent) {
    tag_t g = VT_add_group(group);
    // A null or empty parent turns the group into a top group by dropping its entry.
    if (parent && *parent) parents()[g] = VT_add_group(parent);
    else parents().erase(g);
}

}  // extern "C"
