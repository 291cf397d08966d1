// GRD: privileges granted to accessors (users, groups, roles) on objects.
#include "grd_access.hpp"
#include "object_model.hpp"

#include <velmora/grd.h>
#include <velmora/testing.h>

#include <map>
#include <set>
#include <string>
#include <utility>

using namespace vstub;

namespace {

using Grants = std::map<std::pair<tag_t, tag_t>, std::set<std::string>>;  // (object, accessor) -> privileges

// The table is made on first use, and its reset hook is registered in the same step, so a reset
// empties it. It is never deleted, which keeps the pointer held by the hook valid.
Grants& grants() {
    static Grants* table = [] {
        auto* t = new Grants();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

// Looks up with find rather than operator[], so that asking about an unknown pair adds no entry to
// the table.
bool granted(tag_t object, tag_t accessor, const std::string& privilege) {
    auto it = grants().find({object, accessor});
    return it != grants().end() && it->second.count(privilege) > 0;
}

// The verdict is cleared before the object is looked up, so an unknown object leaves it false
// beside the error code. The scan skips zero tags and stops at the first accessor holding the
// privilege; with n = 0 the answer is success and false.
int check(int n, const tag_t* accessors, tag_t object, const char* privilege, logical* verdict) {
    if (!verdict || !privilege || !*privilege || n < 0 || (n > 0 && !accessors)) return fail(33080);
    *verdict = false;
    if (!find_object(object)) return fail(GRD_invalid_object);
    for (int i = 0; i < n && !*verdict; ++i) *verdict = accessors[i] != 0 && granted(object, accessors[i], privilege);
    return 0;
}

}  // namespace

bool vstub::may_write(const Object& o) {
    const Session& s = store().session;
    if (!o.saved || s.bypass || application_bypass_on()) return true;
    std::vector<tag_t> owner = objects::tag_list(o, "owning_user");
    if (owner.empty() || owner[0] == NULLTAG || owner[0] == s.user) return true;
    // Grants are read last, after the cases that need none.
    for (tag_t accessor : {s.user, s.group, s.role})
        if (accessor != 0 && granted(o.tag, accessor, "WRITE")) return true;
    return false;
}

extern "C" {

int GRD_check_accessors_privilege(int n_accessors, const tag_t* accessors, tag_t object, const char* privilege,
                                  logical* verdict) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return check(n_accessors, accessors, object, privilege, verdict);
} VL_CALL_STATUS

int GRD_check_privilege(tag_t object, const char* privilege, logical* verdict) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!logged_in_user()) return fail(GRD_not_logged_in);
    const Session& s = store().session;
    const tag_t accessors[] = {s.user, s.group, s.role};
    // A session without a group or role may pass 0 here, since check skips zero tags.
    return check(3, accessors, object, privilege, verdict);
} VL_CALL_STATUS

void VT_grant_privilege(tag_t object, tag_t accessor, const char* privilege) {
    if (privilege) grants()[{object, accessor}].insert(privilege);
}

void VT_revoke_privilege(tag_t object, tag_t accessor, const char* privilege) {
    // Revoking from an unknown pair leaves an empty set behind, which granted reads as no
    // privilege.
    if (privilege) grants()[{object, accessor}].erase(privilege);
}

}  // extern "C"
