// Test control of the session area (velmora/testing_session.h).
#include "session.hpp"

#include <velmora/testing_session.h>

using namespace vstub;

namespace {
std::string str(const char* s) { return s ? std::string(s) : std::string(); }

// The caller does the lookup and passes the match, or null to add an entry. The tag is returned
// instead of a pointer because a growing vector may move its elements.
template <class Def> tag_t add_named(std::vector<Def>& list, Def* existing, const char* name) {
    if (existing) return existing->tag;
    Def d;
    d.tag = new_tag();
    d.name = str(name);
    list.push_back(d);
    return d.tag;
}
// Users and groups are objects too, of the classes and types "User" and "Group", under their own tags.
void as_object(tag_t tag, const char* class_name, std::map<std::string, Value> props) {
    Object& o = create_object_at(tag, class_name);
    o.saved = true;
    o.props = std::move(props);
    o.saved_props = o.props;
}
}  // namespace

extern "C" {

tag_t VT_add_group(const char* name) {
    if (GroupDef* known = find_group_by_name(str(name))) return known->tag;
    // The lookup above already failed, so null is passed, with a cast because the template can't
    // deduce Def from a bare nullptr. The early return also keeps a known group from getting its
    // object created twice.
    tag_t tag = add_named(store().groups, static_cast<GroupDef*>(nullptr), name);
    as_object(tag, "Group", {{"name", Value::of_string(str(name))}});
    return tag;
}
tag_t VT_add_role(const char* name) { return add_named(store().roles, find_role_by_name(str(name)), name); }

// A missing name falls back to the id, and a null password leaves the digest unset. The group is
// created on demand.
tag_t VT_add_user(const char* id, const char* name, const char* password, bool sa, const char* group) {
    UserDef u;
    u.tag = new_tag();
    u.id = str(id);
    u.name = name ? str(name) : u.id;
    if (password) u.password_digest = password_digest(u.id, password);
    u.sa = sa;
    if (group && *group) {
        VT_add_group(group);
        u.groups.push_back(group);
    }
    store().users.push_back(u);
    as_object(u.tag, "User", {{"user_id", Value::of_string(u.id)}, {"user_name", Value::of_string(u.name)}});
    return u.tag;
}

void VT_add_user_to_group(const char* user_id, const char* group) {
    UserDef* u = find_user_by_id(str(user_id));
    if (!u || !group) return;
    // Adding a group grows the group list and not the user list, so the pointer u stays valid.
    VT_add_group(group);
    u->groups.push_back(group);
}

// A null role empties the user's role and creates none; a named role is added if it is new.
void VT_set_user_role(const char* user_id, const char* role) {
    if (UserDef* u = find_user_by_id(str(user_id))) {
        if (role) VT_add_role(role);
        u->role = str(role);
    }
}

// No password is asked for. An unknown user gives false, and a null group is passed on as an empty
// name.
bool VT_login(const char* user_id, const char* group) {
    UserDef* u = find_user_by_id(str(user_id));
    return u && log_in(*u, str(group)) == 0;
}

void VT_logout(void) { log_out(); }
void VT_set_auto_login_user(const char* user_id) { store().auto_login_user = str(user_id); }

const char* VT_session_user(void) {
    UserDef* u = logged_in_user();
    return u ? u->id.c_str() : nullptr;
}
const char* VT_session_group(void) {
    // The group is looked up only while a user is logged in, so a group left in the session is not
    // reported after logout.
    GroupDef* g = logged_in_user() ? find_group(store().session.group) : nullptr;
    return g ? g->name.c_str() : nullptr;
}
bool VT_session_bypass(void) { return store().session.bypass; }
bool VT_session_journalling(void) { return store().session.journalling; }
bool VT_session_text_services(void) { return store().session.text_services; }
bool VT_session_bypass_attr_update(void) { return store().session.bypass_attr_update; }

// Replaces the whole command line; a null array leaves it empty.
void VT_set_command_line(int count, const char* const* args) {
    auto& line = store().command_line;
    line.clear();
    for (int i = 0; args && i < count; ++i) line.push_back(str(args[i]));
}

void VT_set_platform_version(const char* version) { store().platform_version = str(version); }
void VT_set_syslog_path(const char* path) { store().syslog_path = str(path); }
const char* VT_syslog_path(void) { return syslog_file().c_str(); }
void VT_set_text(const char* key, const char* value) { set_text(str(key), str(value)); }

}  // extern "C"
