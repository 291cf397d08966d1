// URG: the operating-system account names of the site's users.
#include "store.hpp"

#include <velmora/testing.h>
#include <velmora/urg.h>

#include <map>
#include <string>

using namespace vstub;

namespace {

// Keeps operating-system account names by user id, in a table that a reset empties. Both query
// functions share one lookup, which takes the user's tag to its id and falls back to that id when
// no account name was set. VT_set_os_user_name fills the table.
std::map<std::string, std::string>& os_names() {  // user id -> account name
    static auto* table = [] {
        auto* t = new std::map<std::string, std::string>();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

int ask_os_user_name(tag_t user, char** os_user_name) {
    if (!os_user_name) return fail(33080);
    *os_user_name = nullptr;
    const UserDef* u = find_user(user);
    if (!u) return fail(URG_invalid_user);
    // Only a missing entry falls back to the id; an account name set to an empty text is handed
    // out empty.
    auto it = os_names().find(u->id);
    *os_user_name = hpa_strdup(it == os_names().end() ? u->id : it->second);
    return *os_user_name ? 0 : fail(2002);
}

}  // namespace

extern "C" {

int URG_ask_os_user_name(tag_t user, char** os_user_name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return ask_os_user_name(user, os_user_name);
} VL_CALL_STATUS

int URG_ask_os_user_name2(tag_t user, char** os_user_name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return ask_os_user_name(user, os_user_name);
} VL_CALL_STATUS

void VT_set_os_user_name(const char* user_id, const char* os_user_name) {
    if (!user_id) return;
    // The id is not compared with the known users, so a name can be set before its user exists.
    // Null removes the entry and brings the fallback back.
    if (os_user_name) os_names()[user_id] = os_user_name;
    else os_names().erase(user_id);
}

}  // extern "C"
