// Recipients found through the targets of the job: the participants of a type on
// the target revisions, and the administrators, authors or members of the
// targets' projects. Each user is collected once, then given its address.
#include "jolv_mail.hpp"
#include "jolv_tag_list.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/cns.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/knd.h>
#include <velmora/pjt.h>
#include <velmora/prv.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

namespace {

// A growable list of distinct tags, freed with the object.
using TagList = HeldTagList;

// Adds the tag once; traces "<what> added to list" or "<what> already in list".
int collect(tag_t tag, const char* traceLine, TagList* into) {
    int status = 0;
    bool added = false;
    JOLV_TRACED_CALL(status, into->add(tag, &added));
    if (status == 0) JOLV_TRACE(traceLine, added ? "added to" : "already in");
    return status;
}

int collect_user(tag_t user, TagList* users) { return collect(user, "User %s list\n", users); }

// The user of the group member into the user list.
int collect_member_user(tag_t member, TagList* users) {
    int status = 0;
    tag_t user = NULLTAG;
    JOLV_TRACED_CALL(status, URG_ask_groupmember_user(member, &user));
    if (status == 0) status = collect_user(user, users);
    return status;
}

// The addresses of the collected users, in list order, up to the first failure.
int add_addresses(const TagList& users, RecipientList* recipients, RecipientTagList* recipientTags) {
    int status = 0;
    for (int i = 0; status == 0 && i < users.count; ++i)
        JOLV_TRACED_CALL(status, JOLV_get_user_email_addr(users.list[i], recipients, recipientTags));
    return status;
}

int ask_targets(tag_t task, int* count, tag_t** targets) {
    int status = 0;
    tag_t root = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_root_task(task, &root));
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_attachments(root, WKF_target_attachment, count, targets));
    return status;
}

// ---- Participants ----

// Whether the handler keyword of the participant type is the value (any letter case).
int has_handler_keyword(tag_t type, const char* value, bool* same) {
    int status = 0;
    jolv::HpaText name;
    jolv::HpaText keyword;
    *same = false;
    JOLV_TRACED_CALL(status, KND_ask_name2(type, &name.slot()));
    if (status == 0)
        JOLV_TRACED_CALL(status, CNS_get_type_constant_value("ParticipantHandlerKeyword", name.get(), &keyword.slot()));
    if (status == 0) {
        JOLV_TRACE("ParticipantType=%s; Keyword=%s\n", name.c_str(), keyword.c_str());
        *same = keyword.get() && value && jolv::iequals(keyword.get(), value);
    }
    return status;
}

// Sets *matched to the first allowable participant type of the revision whose keyword is the
// value (any letter case); leaves it as it was when none is.
int match_participant_type(tag_t revision, const char* value, tag_t* matched) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> types;
    JOLV_TRACED_CALL(status, PRV_ask_value_tags(revision, "allowable_participant_types", &count, &types.slot()));
    if (status == 0) {
        JOLV_TRACE("Revision has %d allowable Participant Types\n", count);
        JOLV_TRACE("Looking for keyword %s\n", value ? value : "");
    }
    for (int i = 0; status == 0 && i < count; ++i) {
        bool same = false;
        status = has_handler_keyword(types[i], value, &same);
        if (same) {
            JOLV_TRACE("Matched participant\n");
            *matched = types[i];
            break;
        }
    }
    return status;
}

// The users of the revision's participants of the type.
int collect_participants(tag_t revision, tag_t type, TagList* users) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> participants;
    JOLV_TRACED_CALL(status, ART_rev_ask_participants(revision, type, &count, &participants.slot()));
    for (int i = 0; status == 0 && i < count; ++i) {
        tag_t member = NULLTAG;
        JOLV_TRACED_CALL(status, PRV_ask_value_tag(participants[i], "assignee", &member));
        if (status == 0) status = collect_member_user(member, users);
    }
    return status;
}

// ---- Projects ----

enum class ProjectKind { None, Administrator, TeamAdministrator, Member, Author };

ProjectKind project_kind(const char* keyword) {
    if (!keyword) return ProjectKind::None;
    if (jolv::iequals(keyword, "$PROJECT_ADMINISTRATOR")) return ProjectKind::Administrator;
    if (jolv::iequals(keyword, "$PROJECT_TEAM_ADMINISTRATOR")) return ProjectKind::TeamAdministrator;
    if (jolv::iequals(keyword, "$PROJECT_MEMBER")) return ProjectKind::Member;
    if (jolv::iequals(keyword, "$PROJECT_AUTHOR")) return ProjectKind::Author;
    return ProjectKind::None;
}

// The attribute ids of a project's team and of a team's members, kept for the process once both are known.
struct ProjectAttributes {
    tag_t team = NULLTAG;
    tag_t members = NULLTAG;
};

int project_attributes(const ProjectAttributes** out) {
    static ProjectAttributes known;
    *out = &known;
    if (known.team && known.members) return 0;
    int status = 0;
    ProjectAttributes found;
    JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("VL_project", "project_team", &found.team));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_attr_id_of_attr("ProjectTeam", "project_members", &found.members));
    if (status == 0 && found.team && found.members) known = found;
    return status;
}

int collect_projects(int count, const tag_t* targets, TagList* projects) {
    int status = 0;
    for (int i = 0; status == 0 && i < count; ++i) {
        int n = 0;
        jolv::HpaBlock<tag_t> list;
        JOLV_TRACED_CALL(status, PRV_ask_value_tags(targets[i], "project_list", &n, &list.slot()));
        for (int j = 0; status == 0 && j < n; ++j) status = collect(list[j], "Project %s list\n", projects);
    }
    return status;
}

// The role an administrator keyword filters by (none for the other keywords, or when it does not exist).
int filter_role(ProjectKind kind, tag_t* role) {
    int status = 0;
    *role = NULLTAG;
    if (kind == ProjectKind::Administrator) JOLV_TRACED_CALL(status, URG_find_role2("Project Administrator", role));
    if (kind == ProjectKind::TeamAdministrator)
        JOLV_TRACED_CALL(status, URG_find_role2("Project Team Administrator", role));
    return status;
}

// The group members of the project's team: its "project_members" for members, the team as a
// group for administrators (HPA).
int team_members(ProjectKind kind, tag_t team, const ProjectAttributes& ids, int* count, tag_t** members) {
    int status = 0;
    *count = 0;
    *members = nullptr;
    if (kind != ProjectKind::Member) {
        JOLV_TRACED_CALL(status, URG_find_groupmembers_by_group(team, count, members));
        return status;
    }
    int length = 0;
    jolv::HpaBlock<logical> isNull;
    jolv::HpaBlock<logical> isEmpty;
    JOLV_TRACED_CALL(status, KDB_length_of_attr(team, ids.members, &length));
    if (status == 0)
        JOLV_TRACED_CALL(status,
                         KDB_ask_attr_tags(team, ids.members, 0, length, members, &isNull.slot(), &isEmpty.slot()));
    if (status == 0) *count = length;
    return status;
}

// The users of the team members that hold the role (every member without a role).
int collect_team_users(ProjectKind kind, tag_t project, tag_t role, const ProjectAttributes& ids, TagList* users) {
    int status = 0;
    tag_t team = NULLTAG;
    logical isNull = false, isEmpty = false;
    JOLV_TRACED_CALL(status, KDB_ask_attr_tag(project, ids.team, &team, &isNull, &isEmpty));
    if (status != 0 || team == NULLTAG) return status;
    int count = 0;
    jolv::HpaBlock<tag_t> members;
    status = team_members(kind, team, ids, &count, &members.slot());
    for (int i = 0; status == 0 && i < count; ++i) {
        if (role != NULLTAG) {
            tag_t held = NULLTAG;
            JOLV_TRACED_CALL(status, URG_ask_groupmember_role(members[i], &held));
            if (status != 0 || held != role) continue;
        }
        status = collect_member_user(members[i], users);
    }
    return status;
}

int collect_authors(tag_t project, TagList* users) {
    int status = 0;
    int count = 0;
    jolv::HpaBlock<tag_t> authors;
    JOLV_TRACED_CALL(status, PJT_ask_author_members(project, &count, &authors.slot()));
    for (int i = 0; status == 0 && i < count; ++i) status = collect_user(authors[i], users);
    return status;
}

int collect_project_users(ProjectKind kind, const TagList& projects, const ProjectAttributes& ids, TagList* users) {
    tag_t role = NULLTAG;
    int status = filter_role(kind, &role);
    for (int i = 0; status == 0 && i < projects.count; ++i) {
        if (kind == ProjectKind::Author)
            status = collect_authors(projects.list[i], users);
        else if (kind != ProjectKind::None)
            status = collect_team_users(kind, projects.list[i], role, ids, users);
    }
    return status;
}

}  // namespace

int JOLV_process_participant_recipient(tag_t task, const char* keyword, RecipientList* recipients,
                                       RecipientTagList* recipientTags) {
    int count = 0;
    jolv::HpaBlock<tag_t> targets;
    TagList users;
    tag_t type = NULLTAG;
    int status = ask_targets(task, &count, &targets.slot());
    for (int i = 0; status == 0 && i < count; ++i) {
        bool revision = false;
        JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(targets[i], "ItemRevision", &revision, true));
        if (status != 0 || !revision) continue;
        status = match_participant_type(targets[i], keyword, &type);
        if (status == 0) status = collect_participants(targets[i], type, &users);
    }
    if (status != 0) return status;
    JOLV_TRACE("JOLV_process_participant_recipient() will now add %d e-mail addresses\n", users.count);
    return add_addresses(users, recipients, recipientTags);
}

int JOLV_process_project_recipient(tag_t task, const char* keyword, RecipientList* recipients,
                                   RecipientTagList* recipientTags) {
    const ProjectAttributes* ids = nullptr;
    int count = 0;
    jolv::HpaBlock<tag_t> targets;
    TagList projects, users;
    int status = project_attributes(&ids);
    if (status == 0) status = ask_targets(task, &count, &targets.slot());
    if (status == 0) status = collect_projects(count, targets.get(), &projects);
    if (status == 0) status = collect_project_users(project_kind(keyword), projects, *ids, &users);
    if (status != 0) return status;
    JOLV_TRACE("JOLV_process_project_recipient() will now add %d e-mail addresses\n", users.count);
    return add_addresses(users, recipients, recipientTags);
}
