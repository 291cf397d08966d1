// The users, groups, roles and group members of the stand-in.
#include "directory.hpp"

#include <velmora/dgn.h>

#include <map>

namespace vstub {
namespace directory {

// Stores users, groups, roles and group members as ordinary store objects told apart by these
// class names, with passwords in a table beside the store. The add functions create objects
// already marked as saved; the lookups scan the store and read names and links from the
// properties. A group member ties a user, a group and a role together by tag. Tag 0 stands for
// "none" throughout.
const char* const kUserClass = "User";
const char* const kGroupClass = "Group";
const char* const kRoleClass = "Role";
const char* const kGroupMemberClass = "GroupMember";

namespace {

// Created at first use, when it also registers a reset hook that empties it. Without the hook,
// passwords would outlast the users they belong to. The table itself is not destroyed, so the
// pointer held by the hook stays good.
std::map<tag_t, std::string>& passwords() {
    static std::map<tag_t, std::string>* table = [] {
        auto* t = new std::map<tag_t, std::string>();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

// Returns the first match in store order, or 0. An object that lacks the property reads as having
// an empty name.
tag_t find_by_name(const char* class_name, const char* prop, const std::string& name) {
    for (const auto& entry : store().objects) {
        const Object& o = entry.second;
        if (!o.deleted && o.class_name == class_name && name_of(o.tag, prop) == name) return o.tag;
    }
    return 0;
}

tag_t add_named(const char* class_name, const char* prop, const std::string& name) {
    Object& o = create_object(class_name, class_name);
    o.saved = true;
    o.props[prop] = Value::of_string(name);
    // Current and saved values start out equal, so the new object does not look changed.
    o.saved_props = o.props;
    return o.tag;
}

}  // namespace

Object* of_class(tag_t tag, const char* class_name) {
    Object* o = find_object(tag);
    return o && o->class_name == class_name ? o : nullptr;
}

std::string name_of(tag_t tag, const char* prop) {
    Object* o = find_object(tag);
    if (!o) return std::string();
    auto it = o->props.find(prop);
    if (it == o->props.end() || it->second.kind != Value::String || it->second.strings.empty()) return std::string();
    return it->second.strings[0];
}

tag_t find_user(const std::string& user_id) { return find_by_name(kUserClass, "user_id", user_id); }
tag_t find_group(const std::string& name) { return find_by_name(kGroupClass, "name", name); }

bool password_matches(tag_t user, const std::string& password) {
    auto it = passwords().find(user);
    // Needs both a live user object and a table entry: a tag of another class fails even if the
    // password is equal.
    return of_class(user, kUserClass) && it != passwords().end() && it->second == password;
}

tag_t groupmember_part(tag_t groupmember, const char* part) {
    Object* o = of_class(groupmember, kGroupMemberClass);
    if (!o) return 0;
    auto it = o->props.find(part);
    return it == o->props.end() || it->second.tags.empty() ? 0 : it->second.tags[0];
}

std::vector<tag_t> groupmembers_of(tag_t user, tag_t group) {
    std::vector<tag_t> found;
    for (const auto& entry : store().objects) {  // tags grow with seeding, so this is seeding order
        const Object& o = entry.second;
        if (o.deleted || o.class_name != kGroupMemberClass) continue;
        if (groupmember_part(o.tag, "user") != user) continue;
        // Group 0 switches this filter off, giving the user's memberships in whatever group.
        if (group != 0 && groupmember_part(o.tag, "group") != group) continue;
        found.push_back(o.tag);
    }
    return found;
}

tag_t add_user(const std::string& user_id, const std::string& user_name, const std::string& password) {
    tag_t user = add_named(kUserClass, "user_id", user_id);
    Object& o = *find_object(user);
    o.props["user_name"] = Value::of_string(user_name);
    // Taken again because add_named made its copy before user_name was set.
    o.saved_props = o.props;
    passwords()[user] = password;
    return user;
}

tag_t add_group(const std::string& name) { return add_named(kGroupClass, "name", name); }
tag_t add_role(const std::string& name) { return add_named(kRoleClass, "role_name", name); }

tag_t add_groupmember(tag_t user, tag_t group, tag_t role) {
    Object& o = create_object(kGroupMemberClass, kGroupMemberClass);
    o.saved = true;
    o.props["user"] = Value::of_tag(user);
    o.props["group"] = Value::of_tag(group);
    o.props["role"] = Value::of_tag(role);
    o.saved_props = o.props;
    return o.tag;
}

}  // namespace directory

// Returns the code it pushed, so that a caller can report and leave in one step with "return
// fail(code)".
int fail(int code) {
    push_error(DGN_severity_error, code);
    return code;
}

}  // namespace vstub
