// URG: users, groups, roles and group members; the current group member and role.
#include "directory.hpp"

#include <velmora/testing.h>
#include <velmora/urg.h>

#include <cstring>

using namespace vstub;
namespace dir = vstub::directory;

namespace {

// Copies at most size characters and the terminator into the caller's buffer.
void copy_bounded(char* out, const std::string& text, size_t size) {
    size_t n = text.size() < size ? text.size() : size;
    std::memcpy(out, text.c_str(), n);
    out[n] = '\0';
}

int ask_name(tag_t tag, const char* class_name, const char* prop, int invalid_code, char* out, size_t size) {
    if (!out) return fail(kInvalidArgument);
    out[0] = '\0';
    if (!dir::of_class(tag, class_name)) return fail(invalid_code);
    copy_bounded(out, dir::name_of(tag, prop), size);
    return 0;
}

int ask_groupmember_part(tag_t groupmember, const char* part, tag_t* out) {
    if (!out) return fail(kInvalidArgument);
    *out = 0;
    if (!dir::of_class(groupmember, dir::kGroupMemberClass)) return fail(URG_invalid_groupmember);
    *out = dir::groupmember_part(groupmember, part);
    return 0;
}

tag_t current_groupmember() {
    tag_t user = session_user();
    if (user == 0) return 0;
    std::vector<tag_t> members = dir::groupmembers_of(user, session_group());
    return members.empty() ? 0 : members.front();
}

std::string text(const char* s) { return s ? std::string(s) : std::string(); }

bool fits(const char* s, size_t size) { return s && *s && std::strlen(s) <= size; }

}  // namespace

extern "C" {

int URG_init_module(void) {
    if (int rc = enter(__func__)) return rc;
    return 0;
}

int URG_find_user(const char* user_id, tag_t* user) {
    if (int rc = enter(__func__)) return rc;
    if (!user || !user_id) return fail(kInvalidArgument);
    *user = dir::find_user(user_id);
    return 0;
}

int URG_find_group(const char* name, tag_t* group) {
    if (int rc = enter(__func__)) return rc;
    if (!group || !name) return fail(kInvalidArgument);
    *group = dir::find_group(name);
    return 0;
}

int URG_ask_user_identifier(tag_t user, char id[URG_user_id_size_c + 1]) {
    if (int rc = enter(__func__)) return rc;
    return ask_name(user, dir::kUserClass, "user_id", URG_invalid_user, id, URG_user_id_size_c);
}

int URG_ask_group_name(tag_t group, char name[URG_group_name_size_c + 1]) {
    if (int rc = enter(__func__)) return rc;
    return ask_name(group, dir::kGroupClass, "name", URG_invalid_group, name, URG_group_name_size_c);
}

int URG_ask_role_name(tag_t role, char name[URG_role_name_size_c + 1]) {
    if (int rc = enter(__func__)) return rc;
    return ask_name(role, dir::kRoleClass, "role_name", URG_invalid_role, name, URG_role_name_size_c);
}

int URG_ask_current_groupmember(tag_t* groupmember) {
    if (int rc = enter(__func__)) return rc;
    if (!groupmember) return fail(kInvalidArgument);
    *groupmember = current_groupmember();
    return *groupmember ? 0 : fail(URG_no_current_groupmember);
}

int URG_ask_current_role(tag_t* role) {
    if (int rc = enter(__func__)) return rc;
    if (!role) return fail(kInvalidArgument);
    tag_t member = current_groupmember();
    *role = dir::groupmember_part(member, "role");
    return *role ? 0 : fail(URG_no_current_groupmember);
}

int URG_ask_groupmember_user(tag_t groupmember, tag_t* user) {
    if (int rc = enter(__func__)) return rc;
    return ask_groupmember_part(groupmember, "user", user);
}

int URG_ask_groupmember_group(tag_t groupmember, tag_t* group) {
    if (int rc = enter(__func__)) return rc;
    return ask_groupmember_part(groupmember, "group", group);
}

int URG_ask_groupmember_role(tag_t groupmember, tag_t* role) {
    if (int rc = enter(__func__)) return rc;
    return ask_groupmember_part(groupmember, "role", role);
}

// Seeding: ids and names longer than the platform allows are refused (tag 0).
tag_t VT_add_user(const char* user_id, const char* user_name, const char* password) {
    if (!fits(user_id, URG_user_id_size_c) || dir::find_user(user_id)) return 0;
    return dir::add_user(user_id, text(user_name), text(password));
}

tag_t VT_add_group(const char* name) {
    if (!fits(name, URG_group_name_size_c) || dir::find_group(name)) return 0;
    return dir::add_group(name);
}

tag_t VT_add_role(const char* name) {
    if (!fits(name, URG_role_name_size_c)) return 0;
    return dir::add_role(name);
}

tag_t VT_add_group_member(tag_t user, tag_t group, tag_t role) {
    if (!dir::of_class(user, dir::kUserClass) || !dir::of_class(group, dir::kGroupClass) ||
        !dir::of_class(role, dir::kRoleClass))
        return 0;
    return dir::add_groupmember(user, group, role);
}

}  // extern "C"
