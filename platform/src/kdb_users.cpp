// KDB: the user id of a user.
#include "store.hpp"

#include <velmora/kdb.h>

using namespace vstub;

extern "C" {

int KDB_ask_user_id(tag_t user, char** id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!id) return fail(33080);
    *id = nullptr;
    UserDef* u = find_user(user);
    if (!u) return fail(515146);
    *id = hpa_strdup(u->id);
    return *id ? 0 : fail(2002);
} VL_CALL_STATUS

}  // extern "C"
