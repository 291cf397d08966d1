// URG: users, groups and roles of the site, their group members, and the
// current group member and role of the session.
#include "object_model.hpp"
#include "store.hpp"
#include "urg_members.hpp"
#include "store_inl.hpp"

#include <velmora/urg.h>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <unordered_map>
#include <vector>

using namespace vstub;

namespace {

// A user's membership in one of its groups, with the user's role. Issued the first time it is asked
// for, so its tag stays the same until the next reset.
struct GroupMember {
    // Drawn from new_tag when the entry is added; the key under which MemberPlaces::by_tag finds
    // it.
    tag_t tag;
    tag_t user;
    tag_t group;
};

// The entries move when the vector grows, so a pointer to a GroupMember must not be used after
// member_of may have added one.
std::vector<GroupMember>& members() {
    static std::vector<GroupMember>* table = [] {
        auto* t = new std::vector<GroupMember>();
        on_reset([t] { t->clear(); });
        return t;
    }();
    return *table;
}

// Where each group member stands in the table, by its tag and by its user and group: member_of notes
// every member it adds (the only place the table grows), and a reset empties both.
struct MemberPlaces {
    std::unordered_map<tag_t, size_t> by_tag;
    std::unordered_map<uint64_t, size_t> by_pair;
    // Puts the user in the upper 32 bits and the group in the lower: user 2 and group 5 give 2 *
    // 4294967296 + 5 = 8589934597. Keys stay distinct as long as a tag fits into 32 bits.
    static uint64_t pair(tag_t user, tag_t group) { return (static_cast<uint64_t>(user) << 32) | group; }
};

MemberPlaces& member_places() {
    static MemberPlaces* places = [] {
        auto* p = new MemberPlaces();
        on_reset([p] { *p = MemberPlaces(); });
        return p;
    }();
    return *places;
}

// Works for both maps. A place past the end of the table counts as not found, and callers also
// compare the entry itself, so a stale place cannot yield a wrong member.
template <class Map, class Key> const GroupMember* noted_member(const Map& places, Key key) {
    auto at = places.find(key);
    return at != places.end() && at->second < members().size() ? &members()[at->second] : nullptr;
}

// Membership goes by the group's name, as a user lists its groups by name and not by tag.
bool is_member(const UserDef& user, const GroupDef& group) {
    for (const auto& name : user.groups)
        if (name == group.name) return true;
    return false;
}

tag_t member_of(tag_t user, tag_t group) {
    UserDef* u = find_user(user);
    GroupDef* g = find_group(group);
    // Checked before the table, so a user no longer in the group gets 0 even if a tag was issued
    // earlier.
    if (!u || !g || !is_member(*u, *g)) return 0;
    const GroupMember* known = noted_member(member_places().by_pair, MemberPlaces::pair(user, group));
    if (known && known->user == user && known->group == group) return known->tag;
    // From here on known must not be used, as the table may have moved. The entry goes in first,
    // so that its index is size() - 1, which is 0 for the first member; both maps must then note
    // it.
    members().push_back({new_tag(), user, group});
    member_places().by_tag[members().back().tag] = members().size() - 1;
    member_places().by_pair[MemberPlaces::pair(user, group)] = members().size() - 1;
    return members().back().tag;
}

// Does not check that the user is still in the group: a tag once issued is found until the next
// reset.
const GroupMember* find_member(tag_t tag) {
    const GroupMember* known = noted_member(member_places().by_tag, tag);
    return known && known->tag == tag ? known : nullptr;
}

// The role belongs to the user and not to the membership, so it is the same in all of the user's
// groups. Gives 0 when the user has no role or its name matches no defined role.
tag_t role_of_user(tag_t user) {
    UserDef* u = find_user(user);
    RoleDef* r = u && !u->role.empty() ? find_role_by_name(u->role) : nullptr;
    return r ? r->tag : 0;
}

// Copies at most size characters and the terminator into the caller's buffer.
int copy_name(const std::string* name, int invalid_code, char* out, size_t size) {
    if (!out) return fail(33080);
    // Emptied before the name is checked, so that a failed call leaves an empty string.
    out[0] = '\0';
    if (!name) return fail(invalid_code);
    // size leaves out the terminator, so the buffer needs size + 1 characters. With size 32 a name
    // of 40 is cut to 32 and the terminator goes to out[32].
    size_t n = name->size() < size ? name->size() : size;
    std::memcpy(out, name->c_str(), n);
    out[n] = '\0';
    return 0;
}

enum class Part { User, Group, Role };

// The role is looked up at the time of the call, so a later change of the user's role shows for
// member tags issued before.
int ask_member_part(tag_t groupmember, Part part, tag_t* out) {
    if (!out) return fail(33080);
    *out = 0;
    const GroupMember* m = find_member(groupmember);
    if (!m) return fail(URG_invalid_groupmember);
    *out = part == Part::User ? m->user : part == Part::Group ? m->group : role_of_user(m->user);
    return 0;
}

// The group members of the users of the group, in user order, filtered by role name and user id
// (empty: any).
std::vector<tag_t> members_of_group(const GroupDef& group, const std::string& role, const std::string& user_id) {
    std::vector<tag_t> out;
    for (const UserDef& u : store().users) {
        // The filters add up: a user must be in the group and match each filter that is not empty.
        if (!is_member(u, group) || (!role.empty() && u.role != role) || (!user_id.empty() && u.id != user_id))
            continue;
        // Issues the tag when it was not asked for before, so a mere query can add entries to the
        // table.
        out.push_back(member_of(u.tag, group.tag));
    }
    return out;
}

int hand_out_members(const std::vector<tag_t>& found, int* count, tag_t** members) {
    // The outputs are checked only here, after the caller has done its search.
    if (!count || !members) return fail(33080);
    *count = 0;
    *members = nullptr;
    // Finding nobody is a success with count 0 and a null list. It must return before the
    // allocation, whose null result means lack of memory.
    if (found.empty()) return 0;
    *members = hpa_array(found);
    if (!*members) return fail(2002);
    *count = static_cast<int>(found.size());
    return 0;
}

int need_session() { return logged_in_user() ? 0 : fail(URG_not_logged_in); }

}  // namespace

tag_t vstub::group_member_of(tag_t user, tag_t group) { return member_of(user, group); }
bool vstub::is_group_member(const UserDef& user, const GroupDef& group) { return is_member(user, group); }
tag_t vstub::user_of_group_member(tag_t groupmember) {
    const GroupMember* m = find_member(groupmember);
    return m ? m->user : 0;
}
bool vstub::is_group_member_tag(tag_t tag) {
    for (const auto& m : members())
        if (m.tag == tag) return true;
    return false;
}

extern "C" {

int URG_init_module(void) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return 0;
} VL_CALL_STATUS

int URG_find_user(const char* user_id, tag_t* user) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!user || !user_id) return fail(33080);
    // An unknown id is no error: the status is 0 and the user is 0.
    UserDef* u = find_user_by_id(user_id);
    *user = u ? u->tag : 0;
    return 0;
} VL_CALL_STATUS

int URG_find_group(const char* name, tag_t* group) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!group || !name) return fail(33080);
    GroupDef* g = find_group_by_name(name);
    *group = g ? g->tag : 0;
    return 0;
} VL_CALL_STATUS

int URG_ask_user_identifier(tag_t user, char id[URG_user_id_size_c + 1]) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    UserDef* u = find_user(user);
    // A null name tells copy_name that there is no such user, which then fails with the given
    // code.
    return copy_name(u ? &u->id : nullptr, URG_invalid_user, id, URG_user_id_size_c);
} VL_CALL_STATUS

int URG_ask_group_name(tag_t group, char name[URG_group_name_size_c + 1]) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    GroupDef* g = find_group(group);
    return copy_name(g ? &g->name : nullptr, URG_invalid_group, name, URG_group_name_size_c);
} VL_CALL_STATUS

int URG_ask_role_name(tag_t role, char name[URG_role_name_size_c + 1]) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    RoleDef* r = find_role(role);
    return copy_name(r ? &r->name : nullptr, URG_invalid_role, name, URG_role_name_size_c);
} VL_CALL_STATUS

int URG_ask_current_groupmember(tag_t* groupmember) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!groupmember) return fail(33080);
    *groupmember = 0;
    if (int rc = need_session()) return rc;
    *groupmember = member_of(store().session.user, store().session.group);
    // Fails when the session's user is not in the session's group, for which member_of gives 0.
    return *groupmember ? 0 : fail(URG_no_current_groupmember);
} VL_CALL_STATUS

int URG_ask_current_role(tag_t* role) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!role) return fail(33080);
    *role = 0;
    if (int rc = need_session()) return rc;
    *role = store().session.role;
    // This is the role set in the session, which need not be the one role_of_user finds.
    return *role ? 0 : fail(URG_no_current_role);
} VL_CALL_STATUS

int URG_ask_groupmember_user(tag_t groupmember, tag_t* user) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return ask_member_part(groupmember, Part::User, user);
} VL_CALL_STATUS

int URG_ask_groupmember_group(tag_t groupmember, tag_t* group) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return ask_member_part(groupmember, Part::Group, group);
} VL_CALL_STATUS

int URG_ask_groupmember_role(tag_t groupmember, tag_t* role) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return ask_member_part(groupmember, Part::Role, role);
} VL_CALL_STATUS

int URG_find_groupmembers_by_group(tag_t group, int* count, tag_t** members) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    GroupDef* g = find_group(group);
    // Groups come first; only a tag that is no group is tried as a project team.
    if (g) return hand_out_members(members_of_group(*g, "", ""), count, members);
    // A project team is a group too: its members are its "project_members".
    const Object* team = find_object(group);
    if (!team || !class_is_a(team->class_name, "ProjectTeam")) return fail(URG_invalid_group);
    // The team's list goes out as it is stored, without member_of issuing anything.
    return hand_out_members(objects::tag_list(*team, "project_members"), count, members);
} VL_CALL_STATUS

int URG_find_groupmember_by_rolename(const char* role_name, const char* group_name, const char* user_id,
                                     int* count, tag_t** members) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    std::string role = role_name ? role_name : "";
    std::vector<tag_t> found;
    // An unknown role name finds nobody, and that is a success. Without this check it could match
    // users whose role text names no defined role. An empty name means any role.
    if (role.empty() || find_role_by_name(role)) {
        for (const GroupDef& g : store().groups) {
            // A null or empty group name takes in all groups. A user in two of them is then found
            // twice, with a different member tag for each.
            if (group_name && *group_name && g.name != group_name) continue;
            for (tag_t m : members_of_group(g, role, user_id ? user_id : "")) found.push_back(m);
        }
    }
    return hand_out_members(found, count, members);
} VL_CALL_STATUS

}  // extern "C"
