// Recipients from the organisation (users, groups, roles, resource pools,
// platform users) and from lists (alias lists, distribution lists, a task's
// stored recipients). A list that contains itself, directly or through other
// lists, is expanded once per resolution.
#include "jolv_mail.hpp"

#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/pst.h>
#include <velmora/urg.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

namespace {

// Characters of the id alone: the buffer in JOLV_process_rombuser_recipient adds room for the
// prefix and the terminating null.
constexpr size_t kMaxPlatformUserId = 1024;

// The lists expanded in one resolution, from the outermost expansion to its end.
class ListExpansion {
public:
    // Guards nest, since lists are expanded by recursion. A task holding distribution list A,
    // which holds B, takes the depth to 1, 2 and 3, and all three guards work on the same set of
    // visited lists.
    ListExpansion() { ++depth(); }
    ~ListExpansion() {
        // Only the outermost guard empties the set. Clearing it when an inner list ends would let
        // a list that leads back to an outer one be expanded again without end. Early returns and
        // failures pass here too, so the next resolution starts with an empty set.
        if (--depth() == 0) expanded().clear();
    }
    // False (and a trace line) for a list this resolution expanded already.
    bool first_visit(tag_t list) {
        // The list is entered before its members are read, so a list that contains itself finds
        // its own tag on the way down. A list reached by two separate branches is likewise
        // expanded on the first one only.
        if (expanded().insert(list).second) return true;
        JOLV_TRACE("List %u already expanded - skipping\n", list);
        return false;
    }
    // A copy would lower the depth in its destructor without having raised it, and the set would
    // be cleared while an outer expansion still runs.
    ListExpansion(const ListExpansion&) = delete;
    ListExpansion& operator=(const ListExpansion&) = delete;

private:
    static int& depth() {
        static int d = 0;
        return d;
    }
    static std::set<tag_t>& expanded() {
        static std::set<tag_t> lists;
        return lists;
    }
};

// A class id kept for the process; a failed lookup is tried again on the next call.
int class_id(const char* name, tag_t* id) {
    int status = 0;
    // A nonzero id is taken as the answer without looking at the name, so each slot must belong to
    // one class only.
    if (!*id) JOLV_TRACED_CALL(status, KDB_class_id_of_class(name, id));
    return status;
}

// The same caching as class_id, for an attribute: a slot must be kept for one pair of class and
// attribute, because a filled slot is returned whatever names are passed.
int attr_id(const char* class_name, const char* attr, tag_t* id) {
    int status = 0;
    if (!*id) JOLV_TRACED_CALL(status, KDB_attr_id_of_attr(class_name, attr, id));
    return status;
}

// Adds the users of the members, in order, up to the first failure; frees the members.
int walk_members(int count, jolv::HpaBlock<tag_t> members, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    // A failure stops the walk but takes nothing back: recipients added for earlier members stay
    // in the lists.
    for (int i = 0; i < count && status == 0; ++i) {
        tag_t user = NULLTAG;
        JOLV_TRACED_CALL(status, URG_ask_groupmember_user(members[i], &user));
        if (status == 0) JOLV_TRACED_CALL(status, JOLV_get_user_email_addr(user, recipients, recipientTags));
    }
    return status;
}

// Class ids to compare a member's class with; NULLTAG means not looked up. Such a slot matches no
// member, because add_list_member returns before the comparisons when a member has no class.
struct MemberClasses {
    tag_t user = NULLTAG, group = NULLTAG, dlist = NULLTAG, alias = NULLTAG;
};

// One member of a distribution list or of a task's recipients by its class.
int add_list_member(tag_t member, const MemberClasses& classes, bool alias_lists_too, RecipientList* recipients,
                    RecipientTagList* recipientTags) {
    int status = 0;
    tag_t cls = NULLTAG;
    JOLV_TRACED_CALL(status, KDB_class_of_instance(member, &cls));
    // A member without a class is passed over with status 0, so the caller goes on with the next
    // one.
    if (status || !cls) return status;
    if (cls == classes.user) {
        JOLV_TRACED_CALL(status, JOLV_process_user_recipient(member, recipients, recipientTags));
    } else if (cls == classes.group) {
        JOLV_TRACED_CALL(status, JOLV_process_group_recipient(member, recipients, recipientTags));
    } else if (cls == classes.dlist) {
        // Recursion into a nested list: the call opens its own ListExpansion on the shared set,
        // which is what ends a cycle between lists.
        JOLV_TRACED_CALL(status, JOLV_process_dlist_recipient(member, recipients, recipientTags));
    } else if (alias_lists_too && cls == classes.alias) {
        JOLV_TRACED_CALL(status, JOLV_process_alias_recipient(member, recipients, recipientTags));
    } else {
        // Unlike a member without a class, one of another class is reported through the status. An
        // alias list ends here too when alias_lists_too is false.
        status = kUnhandledMemberClass;
    }
    return status;
}

// One member text of an alias list: user, group, alias list, distribution list or external address.
int add_alias_member(int i, const char* member, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    tag_t found = NULLTAG;
    // The lookups run in a fixed order and the first hit wins: a text that is both a user id and a
    // group name gives the user only. Each lookup runs only if those before it returned 0 and
    // found nothing.
    JOLV_TRACED_CALL(status, URG_find_user(member, &found));
    if (status == 0 && found) {
        JOLV_TRACE("member_list[%d]=%s => this is an romb userid\n", i, member);
        JOLV_TRACED_CALL(status, JOLV_process_user_recipient(found, recipients, recipientTags));
        return status;
    }
    if (status == 0) JOLV_TRACED_CALL(status, URG_find_group(member, &found));
    if (status == 0 && found) {
        JOLV_TRACE("member_list[%d]=%s => this is an romb groupname\n", i, member);
        JOLV_TRACED_CALL(status, JOLV_process_group_recipient(found, recipients, recipientTags));
        return status;
    }
    if (status == 0) JOLV_TRACED_CALL(status, GetAliasList(member, &found));
    if (status == 0 && found) {
        JOLV_TRACED_CALL(status, JOLV_process_alias_recipient(found, recipients, recipientTags));
        return status;
    }
    if (status == 0) JOLV_TRACED_CALL(status, PST_find_distribution_list(member, &found));
    if (status == 0 && found) {
        JOLV_TRACED_CALL(status, JOLV_process_dlist_recipient(found, recipients, recipientTags));
        return status;
    }
    // The text counts as an external address only after all four lookups succeeded without a hit.
    // A failed lookup must not turn a group or list name into a mail address.
    if (status) return status;
    JOLV_TRACE("member_list[%d]=%s => this is an external email address\n", i, member);
    JOLV_TRACED_CALL(status, JOLV_add_to_list(recipients, recipientTags, member, NULLTAG));
    return status;
}

// These ids are filled on first use and then kept for the life of the process.
tag_t g_alias_class = NULLTAG;
tag_t g_alias_name_attr = NULLTAG;
tag_t g_alias_members_attr = NULLTAG;
// Kept apart from the task's set because distribution lists never fill the alias slot, while
// JOLV_process_task_recipient fills all four.
MemberClasses g_dlist_classes;
MemberClasses g_task_classes;
tag_t g_task_recipients_attr = NULLTAG;

}  // namespace

int JOLV_process_user_recipient(tag_t user, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_get_user_email_addr(user, recipients, recipientTags));
    return status;
}

int JOLV_process_group_recipient(tag_t group, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> members;
    JOLV_TRACED_CALL(status, URG_find_groupmembers_by_group(group, &count, &members.slot()));
    if (status) return status;
    // The move hands the block to walk_members, so members must not be used here afterwards.
    return walk_members(count, std::move(members), recipients, recipientTags);
}

int JOLV_process_role_recipient(const char* role, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> members;
    JOLV_TRACED_CALL(status, URG_find_groupmember_by_rolename(role, nullptr, nullptr, &count, &members.slot()));
    if (status) return status;
    return walk_members(count, std::move(members), recipients, recipientTags);
}

int JOLV_process_resource_pool_recipient(const char* pool, RecipientList* recipients,
                                         RecipientTagList* recipientTags) {
    std::string value = pool ? pool : "";
    // The value splits at the first "::": "Design::Checker" gives group "Design" and role
    // "Checker", "::Checker" a role only, and "A::B::C" group "A" and role "B::C".
    size_t split = value.find("::");
    std::string group = value.substr(0, split);
    // Without a separator the role must be set apart: npos + 2 wraps round to 1, so "Design" would
    // otherwise yield the role "esign".
    std::string role = split == std::string::npos ? std::string() : value.substr(split + 2);
    // An empty part is passed as null, not as an empty name. The pointers refer into group and
    // role, which must stay unchanged until the lookup and the trace are done.
    const char* group_name = group.empty() ? nullptr : group.c_str();
    const char* role_name = role.empty() ? nullptr : role.c_str();
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> members;
    // The role comes before the group here, the reverse of their order in the value.
    JOLV_TRACED_CALL(status, URG_find_groupmember_by_rolename(role_name, group_name, nullptr, &count, &members.slot()));
    JOLV_TRACE("For %s::%s num_of_groupmembers = %d\n", group_name ? group_name : "", role_name ? role_name : "",
               status ? 0 : count);
    if (status) return status;
    return walk_members(count, std::move(members), recipients, recipientTags);
}

int JOLV_process_rombuser_recipient(const char* user_id, RecipientList* recipients, RecipientTagList* recipientTags) {
    const char* id = user_id ? user_id : "";
    // Decision D-WKF-052: a user id over 1024 characters is refused with 1 before its fixed buffer.
    if (std::strlen(id) > kMaxPlatformUserId) {
        JOLV_ERROR("The platform user id %s is longer than %zu characters\n", id, kMaxPlatformUserId);
        return 1;
    }
    // Nine characters of prefix, up to 1024 of id and the terminating null make 1034, so the
    // longest accepted id still fits uncut. The id "u17" becomes "ROMBUSER$u17"; a null id leaves
    // the bare prefix.
    char address[kMaxPlatformUserId + 10];
    std::snprintf(address, sizeof address, "ROMBUSER$%s", id);
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_add_to_list(recipients, recipientTags, address, NULLTAG));
    return status;
}

int GetAliasList(const char* name, tag_t* alias_list) {
    *alias_list = NULLTAG;
    int status = class_id("RombAliasList", &g_alias_class);
    if (status == 0) status = attr_id("RombAliasList", "alName", &g_alias_name_attr);
    if (status) return status;
    static const char kEnquiry[] = "jolv_alias_list_by_name";
    JOLV_TRACED_CALL(status, KDB_create_enquiry_on_string(kEnquiry, g_alias_class, g_alias_name_attr,
                                                          KDB_is_equal_to, name ? name : ""));
    if (status) return status;
    int count = 0;
    jolv::HpaBlock<tag_t> hits;
    JOLV_TRACED_CALL(status, KDB_execute_enquiry(kEnquiry, &count, &hits.slot()));
    int deleted = 0;
    // Runs after a failed execution as well, so the enquiry with its fixed name does not outlive
    // the call. The separate variable keeps this result from overwriting the execution's status.
    JOLV_TRACED_CALL(deleted, KDB_delete_enquiries());
    // Of several lists with the same name the first hit is taken. No hit leaves NULLTAG with
    // status 0, which add_alias_member needs to go on to the distribution lists.
    if (status == 0 && count > 0) *alias_list = hits[0];
    return status ? status : deleted;
}

int GetAliasListMembers(tag_t alias_list, int* count, char*** members) {
    *count = 0;
    *members = nullptr;
    int status = attr_id("RombAliasList", "listOfMembers", &g_alias_members_attr);
    int loaded_count = 0;
    jolv::HpaBlock<tag_t> loaded;
    jolv::HpaBlock<logical> is_null;
    jolv::HpaBlock<logical> is_empty;
    if (status == 0)
        JOLV_TRACED_CALL(status, KDB_load_instances_possible(1, &alias_list, &loaded_count, &loaded.slot()));
    // A load can succeed and yet deliver no instance, so the count is checked as well as the
    // status.
    if (status == 0 && loaded_count == 0) {
        JOLV_TRACE("ERROR: Unable to load instance\n");
        return kUnableToLoadInstance;
    }
    if (status == 0) JOLV_TRACED_CALL(status, KDB_length_of_attr(alias_list, g_alias_members_attr, count));
    JOLV_TRACE("member_count=%d\n", *count);
    if (*count > 0 && status == 0)
        JOLV_TRACED_CALL(status, KDB_ask_attr_strings(alias_list, g_alias_members_attr, 0, *count, members,
                                                      &is_null.slot(), &is_empty.slot()));
    // Keeps count and array consistent: if the length was read as 3 but no strings came back, the
    // caller gets 0 and does not index a null array.
    if (*count > 0 && !*members) *count = 0;
    return status;
}

int JOLV_process_alias_recipient(tag_t alias_list, RecipientList* recipients, RecipientTagList* recipientTags) {
    ListExpansion expansion;
    // A repeated list counts as success, so the list that contains it continues with its next
    // member.
    if (!expansion.first_visit(alias_list)) return 0;
    int status = 0;
    int count = 0;
    jolv::HpaBlock<char*> members;
    JOLV_TRACED_CALL(status, GetAliasListMembers(alias_list, &count, &members.slot()));
    if (status) return status;
    for (int i = 0; i < count && status == 0; ++i) {
        JOLV_TRACE("member_list[%d]=%s\n", i, members[i]);
        status = add_alias_member(i, members[i], recipients, recipientTags);
    }
    return status;
}

int JOLV_process_dlist_recipient(tag_t dlist, RecipientList* recipients, RecipientTagList* recipientTags) {
    ListExpansion expansion;
    if (!expansion.first_visit(dlist)) return 0;
    // A failed class lookup skips the ones after it and is not kept: the members are read all the same.
    if (class_id("User", &g_dlist_classes.user) == 0 && class_id("Group", &g_dlist_classes.group) == 0)
        class_id("DistributionList", &g_dlist_classes.dlist);
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> members;
    JOLV_TRACED_CALL(status, PST_ask_dist_list_members(dlist, &count, &members.slot()));
    if (status) return status;
    // The false argument keeps alias lists out: such a member yields kUnhandledMemberClass. So
    // does a member whose class id could not be looked up above.
    for (int i = 0; i < count && status == 0; ++i)
        status = add_list_member(members[i], g_dlist_classes, false, recipients, recipientTags);
    return status;
}

int JOLV_process_task_recipient(tag_t task, const char* /*value*/, RecipientList* recipients,
                                RecipientTagList* recipientTags) {
    // The task itself is not entered as a list; the guard only holds the depth above 0 across all
    // entries. Without it the set would be cleared after each entry, and a list reached from two
    // entries would be expanded twice.
    ListExpansion expansion;
    MemberClasses& classes = g_task_classes;
    // Here, unlike for distribution lists, a failed class lookup ends the resolution: each later
    // step runs only while the status is 0.
    int status = class_id("User", &classes.user);
    JOLV_TRACE("user_class_id=%d\n", static_cast<int>(classes.user));
    if (status == 0) {
        status = class_id("Group", &classes.group);
        JOLV_TRACE("group_class_id=%d\n", static_cast<int>(classes.group));
    }
    if (status == 0) {
        status = class_id("DistributionList", &classes.dlist);
        JOLV_TRACE("dlist_class_id=%d\n", static_cast<int>(classes.dlist));
    }
    if (status == 0) {
        status = class_id("RombAliasList", &classes.alias);
        JOLV_TRACE("alias_class_id=%d\n", static_cast<int>(classes.alias));
    }
    if (status == 0) status = attr_id("WKFTask", "recipients", &g_task_recipients_attr);
    int loaded_count = 0;
    if (status == 0) {
        jolv::HpaBlock<tag_t> loaded;
        JOLV_TRACED_CALL(status, KDB_load_instances_possible(1, &task, &loaded_count, &loaded.slot()));
        if (loaded_count == 0) {
            JOLV_TRACE("ERROR: Unable to load instance\n");
            status = kUnableToLoadInstance;
        }
    }
    int count = 0;
    jolv::HpaBlock<tag_t> entries;
    jolv::HpaBlock<logical> is_null;
    jolv::HpaBlock<logical> is_empty;
    if (status == 0 && g_task_recipients_attr)
        JOLV_TRACED_CALL(status, KDB_length_of_attr(task, g_task_recipients_attr, &count));
    if (status == 0 && count > 0)
        JOLV_TRACED_CALL(status, KDB_ask_attr_tags(task, g_task_recipients_attr, 0, count, &entries.slot(),
                                                   &is_null.slot(), &is_empty.slot()));
    // A task without stored recipients also comes this way: the count is 0, the loop does not run
    // and the status stays 0.
    if (status == 0) {
        JOLV_TRACE("members_count=%d\n", count);
        for (int i = 0; i < count && status == 0; ++i)
            status = add_list_member(entries[i], classes, true, recipients, recipientTags);
    } else {
        JOLV_TRACE("members_count=0\n");
    }
    return status;
}
