// KDB: the session's current group member.
#include "object_model.hpp"
#include "urg_members.hpp"

#include <velmora/kdb.h>
#include <velmora/urg.h>

using namespace vstub;
using namespace vstub::objects;

// Finds the membership that joins the session's user and current group; a missing login is
// reported first, and a pair without membership leaves the null tag and fails.
extern "C" int KDB_ask_member(tag_t* member) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!member) return fail(kInvalidArgument);
    *member = NULLTAG;
    if (!logged_in_user()) return fail(URG_not_logged_in);
    *member = group_member_of(store().session.user, store().session.group);
    return *member ? 0 : fail(URG_no_current_groupmember);
} VL_CALL_STATUS
