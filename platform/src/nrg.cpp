// NRG: the item-id registry as a set of (item id, site id); tests make it unavailable by failing its
// calls with 100309.
#include "object_model.hpp"

#include <velmora/nrg.h>

#include <set>
#include <string>
#include <utility>

using namespace vstub;
using namespace vstub::objects;

namespace {

// The key is the pair, so the same item id can be registered once for each site: ("A", 1) and
// ("A", 2) are two entries.
std::set<std::pair<std::string, int>>& registry() {
    static auto* table = [] {
        auto* fresh = new std::set<std::pair<std::string, int>>();
        // Goes through registry() when the reset runs, after the table pointer has been set, so
        // nothing has to be captured.
        on_reset([] { registry().clear(); });
        return fresh;
    }();
    return *table;
}

}  // namespace

extern "C" {

int NRG_is_item_id_registered(const char* item_id, int* registered, int site_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!item_id || !registered) return fail(kInvalidArgument);
    *registered = registry().count({item_id, site_id}) ? 1 : 0;
    return 0;
} VL_CALL_STATUS

int NRG_register_item_id(const char* item_id, int site_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!item_id || !*item_id) return fail(kInvalidArgument);
    // insert reports false for a pair already present, which makes the test and the registration
    // one step.
    if (!registry().insert({item_id, site_id}).second) return fail(NRG_id_registered);
    return 0;
} VL_CALL_STATUS

int NRG_unregister_item_id(const char* item_id, int site_id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!item_id) return fail(kInvalidArgument);
    // Removing a pair that is not registered changes nothing and still succeeds.
    registry().erase({item_id, site_id});
    return 0;
} VL_CALL_STATUS

}  // extern "C"
