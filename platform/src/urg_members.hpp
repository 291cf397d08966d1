// The group members URG issues, shared with the test control.
#pragma once
#include "store.hpp"

namespace vstub {
// The user's group member in the group, issued on first use; 0 when the user is no member.
tag_t group_member_of(tag_t user, tag_t group);
// Whether the group is one of the user's groups.
bool is_group_member(const UserDef& user, const GroupDef& group);
// The user of a group member; 0 for a tag that is no group member.
tag_t user_of_group_member(tag_t groupmember);
// Whether the tag is a group member issued so far.
bool is_group_member_tag(tag_t tag);
}  // namespace vstub
