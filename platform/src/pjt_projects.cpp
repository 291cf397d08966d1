// PJT: projects found and created by id, activated, given a team, and assigned objects. A project is
// an object of class VL_Project with "project_id", "object_name", "object_desc" and "is_active"; its
// team is a ProjectTeam object ("project_team") with "project_members", "privileged_members" and
// "team_administrators". Changing a saved project needs this session's modify lock.
#include "object_model.hpp"
#include "store_inl.hpp"
#include "urg_members.hpp"

#include <velmora/kdb.h>
#include <velmora/pjt.h>
#include <velmora/testing.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

constexpr const char* kProjectClass = "VL_Project";
constexpr const char* kTeamClass = "ProjectTeam";

// Returns null with *rc set both for a tag that is no object and for an object of another class,
// so callers test the pointer and return rc.
Object* project_of(tag_t project, int* rc) {
    Object* o = object_or_fail(project, rc);
    if (o && !class_is_a(o->class_name, kProjectClass)) {
        *rc = fail(PJT_invalid_project);
        return nullptr;
    }
    return o;
}

tag_t find_by_id(const std::string& id) {
    // Unsaved projects are passed over, so an id counts as taken, and can be found, once its
    // project is saved.
    for (Object* o : objects_of_class(kProjectClass))
        if (o->saved && first_string(*o, "project_id") == id) return o->tag;
    return NULLTAG;
}

// A null array or a count of zero gives an empty list, which lets PJT_assign_team clear a role.
std::vector<tag_t> list_of(int count, const tag_t* tags) {
    return count > 0 && tags ? std::vector<tag_t>(tags, tags + count) : std::vector<tag_t>();
}

}  // namespace

extern "C" {

int PJT_find(const char* project_id, tag_t* project) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!project_id || !project) return fail(kInvalidArgument);
    *project = find_by_id(project_id);
    // An unknown id is a success with NULLTAG, so callers must test the tag and not just the
    // status.
    return 0;
} VL_CALL_STATUS

int PJT_create_project(const char* project_id, const char* name, const char* description, tag_t* project) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!project) return fail(kInvalidArgument);
    *project = NULLTAG;
    // The id must have text and the name must be given, though it may be empty. A null description
    // is accepted and stored as empty text.
    if (!project_id || !*project_id || !name) return fail(kInvalidArgument);
    // Checked before the object is created, so a refused id leaves nothing behind in the store.
    if (find_by_id(project_id) != NULLTAG) return fail(PJT_duplicate_id);
    Object& o = create_object(kProjectClass, kProjectClass);
    o.props["project_id"] = Value::of_string(project_id);
    o.props["object_name"] = Value::of_string(name);
    o.props["object_desc"] = Value::of_string(description ? description : "");
    o.props["is_active"] = Value::of_logical(false);
    o.props["project_team"] = Value::of_tag(NULLTAG);
    // The project is born saved. find_by_id needs the saved flag to see it, and a refresh puts
    // saved_props back, so without this copy the first refresh would wipe the id and name.
    o.saved_props = o.props;
    o.saved = true;
    *project = o.tag;
    return 0;
} VL_CALL_STATUS

int PJT_activate_project(tag_t project, logical active) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    Object* o = project_of(project, &rc);
    if (!o) return rc;
    return write_value(*o, "is_active", Value::of_logical(active));
} VL_CALL_STATUS

int PJT_assign_team(tag_t project, int member_count, const tag_t* members, tag_t privileged_member,
                    int administrator_count, const tag_t* administrators) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (member_count < 0 || administrator_count < 0) return fail(kInvalidArgument);
    int rc = 0;
    Object* o = project_of(project, &rc);
    if (!o) return rc;
    // The team's lists are written straight into props below, not through write_value, so
    // permission to change the project is checked here, before anything is touched.
    if (int denied = check_change_allowed(*o)) return denied;
    if (privileged_member != NULLTAG && !is_group_member_tag(privileged_member)) return fail(KDB_invalid_tag);
    tag_t team_tag = tag_list(*o, "project_team").empty() ? NULLTAG : tag_list(*o, "project_team")[0];
    Object* team = find_object(team_tag);
    // A new team is made both for a project that has none and for one whose team tag no longer
    // leads to an object.
    if (!team) {
        VT_define_class(kTeamClass, nullptr);
        team = &create_object(kTeamClass, kTeamClass);
        team->saved = true;
        if (int failed = write_value(*o, "project_team", Value::of_tag(team->tag))) return failed;
    }
    // The three lists are replaced, not merged. A call with two members on a team of five leaves
    // two, and a null privileged member empties that list.
    team->props["project_members"] = Value::of_tags(list_of(member_count, members));
    team->props["privileged_members"] =
        Value::of_tags(privileged_member ? std::vector<tag_t>{privileged_member} : std::vector<tag_t>());
    team->props["team_administrators"] = Value::of_tags(list_of(administrator_count, administrators));
    for (const char* p : {"project_members", "privileged_members", "team_administrators"}) {
        // The flag is set before the copy so that current and saved values agree. Without it
        // PRV_ask_max_num_elements would answer 1 for a value not marked as a list.
        team->props[p].is_list = true;
        team->saved_props[p] = team->props[p];
    }
    return 0;
} VL_CALL_STATUS

int PJT_assign_objects(int project_count, const tag_t* projects, int object_count, const tag_t* objects) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (project_count < 0 || object_count < 0 || (project_count && !projects) || (object_count && !objects))
        return fail(kInvalidArgument);
    int rc = 0;
    // Projects and objects are all checked before the first write, so one bad tag at the end of
    // either array leaves no object half assigned.
    for (int p = 0; p < project_count; ++p)
        if (!project_of(projects[p], &rc)) return rc;
    for (int i = 0; i < object_count; ++i)
        if (!object_or_fail(objects[i], &rc)) return rc;
    // The platform records the assignment itself: no lock on the objects is needed.
    for (int i = 0; i < object_count; ++i) {
        Object* o = find_object(objects[i]);
        std::vector<tag_t> list = tag_list(*o, "project_list");
        // Adds just what is not there yet and keeps the order. An object already in P2, assigned
        // to P1, P2 and P1 again, ends with P2, P1.
        for (int p = 0; p < project_count; ++p)
            if (std::find(list.begin(), list.end(), projects[p]) == list.end()) list.push_back(projects[p]);
        Value v = Value::of_tags(list);
        v.is_list = true;
        // Writing both current and saved values makes the assignment outlast a refresh or unload,
        // which restore saved_props.
        o->props["project_list"] = v;
        o->saved_props["project_list"] = v;
    }
    return 0;
} VL_CALL_STATUS

tag_t VT_project_team(tag_t project) {
    const Object* o = find_object(project);
    if (!o) return NULLTAG;
    std::vector<tag_t> team = tag_list(*o, "project_team");
    // Covers a project whose property holds no element; a project created without a team stores
    // NULLTAG there, which leads to the same answer.
    return team.empty() ? NULLTAG : team[0];
}

bool VT_project_is_active(tag_t project) {
    const Object* o = find_object(project);
    if (!o) return false;
    auto it = o->props.find("is_active");
    // The tests run from left to right: the property must exist and hold an element before its
    // first one is read. An object lacking either counts as not active.
    return it != o->props.end() && !it->second.logicals.empty() && it->second.logicals[0];
}

}  // extern "C"
