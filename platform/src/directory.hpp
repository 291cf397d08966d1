// Users, groups, roles and group members of the stand-in: store objects of the
// classes below, with their names as properties. The one user table; the
// session and URG, GRD and the seeding all go through these lookups.
#pragma once
#include "store.hpp"

#include <string>
#include <vector>

namespace vstub {
namespace directory {

extern const char* const kUserClass;
extern const char* const kGroupClass;
extern const char* const kRoleClass;
extern const char* const kGroupMemberClass;

// The object when the tag is one of the class, else null.
Object* of_class(tag_t tag, const char* class_name);
// The first string of a property, empty when it has none.
std::string name_of(tag_t tag, const char* prop);

tag_t find_user(const std::string& user_id);    // 0 when there is none
tag_t find_group(const std::string& name);
bool password_matches(tag_t user, const std::string& password);

// Group members of the user (of the group when it is not 0), in seeding order.
std::vector<tag_t> groupmembers_of(tag_t user, tag_t group);
tag_t groupmember_part(tag_t groupmember, const char* part);  // "user", "group" or "role"

tag_t add_user(const std::string& user_id, const std::string& user_name, const std::string& password);
tag_t add_group(const std::string& name);
tag_t add_role(const std::string& name);
tag_t add_groupmember(tag_t user, tag_t group, tag_t role);

}  // namespace directory

// Status of a call with a missing or unusable argument.
constexpr int kInvalidArgument = 33080;

// Pushes the code onto the error stack, as a failing platform call does, and returns it.
int fail(int code);

// The logged-in user and the current group of the session (0 when nobody is logged in).
tag_t session_user();
tag_t session_group();

}  // namespace vstub
