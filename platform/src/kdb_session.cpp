// KDB, session part: the logged-in user and group, the administrator flag,
// environment settings, dates and persistent ids of tags.
#include "session.hpp"

#include <velmora/kdb.h>

#include <cstdint>
#include <tuple>

namespace vstub {

std::string password_digest(const std::string& user_id, const std::string& password) {
    // FNV-1a over a salt made of the user id: enough to keep clear passwords out of the store.
    std::uint64_t h = 1469598103934665603ull;
    for (const std::string& part : {std::string("velmora-user:"), user_id, std::string(":"), password}) {
        for (unsigned char c : part) {
            h ^= c;
            h *= 1099511628211ull;
        }
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

bool password_matches(const UserDef& user, const char* password) {
    if (!password) return false;
    const std::string given = password_digest(user.id, password);
    if (given.size() != user.password_digest.size()) return false;
    unsigned diff = 0;
    // Decision D-PF-006: only the salted digest is compared, in the same time for every text.
    for (size_t i = 0; i < given.size(); ++i) diff |= static_cast<unsigned>(given[i] ^ user.password_digest[i]);
    return diff == 0;
}

int log_in(UserDef& user, const std::string& group) {
    std::string wanted = group.empty() ? (user.groups.empty() ? std::string() : user.groups.front()) : group;
    GroupDef* g = nullptr;
    if (!wanted.empty()) {
        g = find_group_by_name(wanted);
        bool member = false;
        for (const auto& name : user.groups) member = member || name == wanted;
        if (!g || !member) return 515141;
    }
    Session& s = store().session;
    s = Session();
    s.user = user.tag;
    s.group = g ? g->tag : 0;
    RoleDef* r = user.role.empty() ? nullptr : find_role_by_name(user.role);
    s.role = r ? r->tag : 0;
    return 0;
}

void log_out() { store().session = Session(); }

constexpr size_t kUidLength = 14;
const char kUidDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";

// The tag written in 64 digits, most significant first: the null tag is all "A".
std::string uid_of(tag_t tag) {
    std::string uid(kUidLength, 'A');
    for (size_t i = kUidLength; i-- > 0 && tag;) {
        uid[i] = kUidDigits[tag % 64];
        tag /= 64;
    }
    return uid;
}

namespace {

auto date_key(const date_s& d) { return std::make_tuple(d.year, d.month, d.day, d.hour, d.minute, d.second); }

// Logged-in user, or the failure "nobody logged in".
int session_user(UserDef** user) {
    *user = logged_in_user();
    return *user ? 0 : fail(515142);
}
}  // namespace

}  // namespace vstub

using namespace vstub;

extern "C" {

int KDB_get_user(char** name, tag_t* user) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !user) return fail(33080);
    UserDef* u = nullptr;
    if (int rc = session_user(&u)) return rc;
    *name = hpa_strdup(u->name);
    *user = u->tag;
    // Decision D-PF-221: a name that cannot be copied is out of memory, not a success without name
    return *name ? 0 : fail(2002);
} VL_CALL_STATUS

int KDB_get_user_id(char** id) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!id) return fail(33080);
    UserDef* u = nullptr;
    if (int rc = session_user(&u)) return rc;
    *id = hpa_strdup(u->id);
    // Decision D-PF-170: an id that cannot be copied is out of memory, not a success without id
    return *id ? 0 : fail(2002);
} VL_CALL_STATUS

int KDB_ask_group(char** name, tag_t* group) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !group) return fail(33080);
    UserDef* u = nullptr;
    if (int rc = session_user(&u)) return rc;
    GroupDef* g = find_group(store().session.group);
    *name = hpa_strdup(g ? g->name : std::string());
    *group = g ? g->tag : 0;
    // Decision D-PF-221: a name that cannot be copied is out of memory, not a success without name
    return *name ? 0 : fail(2002);
} VL_CALL_STATUS

int KDB_is_user_sa(logical* answer) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!answer) return fail(33080);
    UserDef* u = nullptr;
    if (int rc = session_user(&u)) return rc;
    *answer = u->sa;
    return 0;
} VL_CALL_STATUS

int KDB_set_env_info(int setting, logical flag, int number, double real, tag_t tag, const char* text) VL_CALL {
    (void)flag; (void)number; (void)real; (void)tag; (void)text;
    if (int rc = enter(__func__)) return rc;
    if (setting != KDB_bypass_attr_update) return fail(33080);
    UserDef* u = nullptr;
    if (int rc = session_user(&u)) return rc;
    if (!u->sa || !store().session.bypass) return fail(515144);
    store().session.bypass_attr_update = true;
    return 0;
} VL_CALL_STATUS

int KDB_compare_dates(date_s a, date_s b, int* answer) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!answer) return fail(33080);
    auto ka = date_key(a), kb = date_key(b);
    *answer = ka > kb ? 1 : (ka < kb ? -1 : 0);
    return 0;
} VL_CALL_STATUS

date_s KDB_null_date(void) {
    count_call(__func__);
    return date_s{};
}

int KDB_tag_to_uid(tag_t tag, char** uid) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!uid) return fail(33080);
    *uid = nullptr;
    if (tag > store().next_tag) return fail(515146);
    *uid = hpa_strdup(uid_of(tag));
    return *uid ? 0 : fail(2002);
} VL_CALL_STATUS

}  // extern "C"
