// The failure sweep of the mail recipients among reviewers, lists of values,
// keywords, participants and project teams (the harness is in failure_sweep.hpp).
#include <velmora/chv.h>
#include <velmora/knd.h>
#include <velmora/prv.h>
#include <velmora/stu.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_workflow.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>

#include "failure_sweep.hpp"
#include "jolv_mail.hpp"
#include "mail_sweep_helpers.hpp"

namespace {

using namespace sweeptest;

// Like a plain user setup, but the group is chosen by the caller and the user's tag is returned,
// for use as an owner or a project author. The address is the last of nine person attributes: "p1"
// in "Ops" gets "p1@x".
tag_t user_with_mail(const char* id, const char* group) {
    tag_t u = VT_add_user(id, nullptr, nullptr, false, group);
    std::string mail = std::string(id) + "@x";
    const char* attrs[9] = {"", "", "", "", "", "", "", "", mail.c_str()};
    VT_set_person(id, id, 9, attrs);
    return u;
}

// Level L1 with the approving group member r1 and the pool Ops/Design (p1) as reviewers; the task
// (w.task) owned by r1; lists of values "r1" and "team"; w.folder is the pool.
void with_reviewers(World& w) {
    // The role must exist before p1 is given it and before it is looked up for the pool.
    VT_add_role("Design");
    tag_t r1 = user_with_mail("r1", "Eng");
    user_with_mail("p1", "Ops");
    // This makes p1 a member of Ops with the role Design, the very pair the pool is built from
    // below. Without it the pool would have no user who fits both.
    VT_set_user_role("p1", "Design");
    tag_t root = NULLTAG;
    VT_create_job("J", &root);
    tag_t level = VT_create_sub_task(root, "L1");
    VT_set_task_type(level, eWKFReviewTask);
    tag_t team = VT_create_sub_task(level, "select-signoff-team");
    w.task = VT_create_sub_task(level, "perform-signoffs");
    // Makes r1 the owner of w.task itself; the level and the root task are left as they were
    // created. Together with the approval below, r1 is both reviewer and owner.
    VT_set_prop_tag(w.task, "owning_user", r1);
    tag_t s = VT_add_signoff(team, VT_group_member("r1", "Eng"), SIGNOFF_GROUPMEMBER);
    // The decision has to be an approval: the Signoffs row tells approvers from other reviewers,
    // and its reason text speaks of a reviewer who counts as no approver when the user cannot be
    // read.
    VT_set_signoff_decision(s, STU_approve_decision, "", date_s{});
    tag_t ops = NULLTAG, design = NULLTAG;
    URG_find_group("Ops", &ops);
    URG_find_role2("Design", &design);
    w.folder = VT_create_resource_pool(ops, design, false);
    // The pool is kept in w.folder and also signed onto the team. One row hands it over directly,
    // the other passes NULLTAG and has to find it through the review level.
    VT_add_signoff(team, w.folder, SIGNOFF_RESOURCEPOOL);
    const char* one[] = {"one@x"};
    // This list has the same name as the user r1, who approves and owns the task. The list "team"
    // below matches no user and is named outright by the JOLV_process_lov_recipient row.
    VT_create_lov("r1", CHV_string_type, 1, one);
    const char* team_values[] = {"a@x", "b@x"};
    VT_create_lov("team", CHV_string_type, 2, team_values);
}

// A target revision with an Analyst participant u1, in a project whose team holds u1 and u2 and
// whose author is u2; w.task is the root task.
void with_targets(World& w) {
    user_with_mail("u1", "Eng");
    tag_t u2 = user_with_mail("u2", "Eng");
    VT_create_job("J", &w.task);
    // The definitions go from the general to the particular: class, then the type under it, then
    // the type's property and constant. Each step names something the step before has made.
    VT_define_class("Participant", nullptr);
    VT_define_type("Analyst", nullptr, "Participant");
    VT_define_property("Analyst", "assignee", PRV_tag, false);
    // Ties the keyword "ANALYST" to the type "Analyst". The participant row passes the keyword in
    // capitals, not the type name, so both spellings matter.
    VT_set_type_constant("ParticipantHandlerKeyword", "Analyst", "ANALYST");
    // The last argument is true for the two properties that are later filled with
    // VT_set_prop_tags, and false for the single assignee above.
    VT_define_property("ItemRevision", "allowable_participant_types", PRV_tag, true);
    VT_define_property("ItemRevision", "project_list", PRV_tag, true);
    VT_define_class("VL_project", nullptr);
    VT_define_attribute("VL_project", "project_team");
    VT_define_class("ProjectTeam", nullptr);
    VT_define_attribute("ProjectTeam", "project_members");
    tag_t rev = VT_build_item("Item", "T1", "T1", "A").revs[0];
    VT_attach(w.task, rev, WKF_target_attachment);
    tag_t analyst = NULLTAG;
    // The revision's list of allowed participants holds type tags, not names, so the tag of the
    // type defined above is fetched before the list is set.
    KND_find_type("Analyst", "Participant", &analyst);
    VT_set_prop_tags(rev, "allowable_participant_types", 1, &analyst);
    VT_add_participant(rev, "Analyst", VT_group_member("u1", "Eng"));
    tag_t project = VT_create_object("VL_project", "VL_project");
    tag_t team = VT_create_object("ProjectTeam", "ProjectTeam");
    // Participants and team members are group members, that is a user within a group, whereas the
    // project's author below is given as the plain user tag. A recipient call therefore has to get
    // from a member to its user in the first two cases only.
    tag_t members[] = {VT_group_member("u1", "Eng"), VT_group_member("u2", "Eng")};
    VT_set_prop_tags(team, "project_members", 2, members);
    VT_set_prop_tag(project, "project_team", team);
    // Only u2 is an author while u1 and u2 are both in the team, so the $PROJECT_MEMBER and
    // $PROJECT_AUTHOR rows work on different sets: two users for the first, one for the second.
    VT_set_project_authors(project, 1, &u2);
    // The project is reached only through this property of the target revision, so without it both
    // project rows would have no project to work on.
    VT_set_prop_tags(rev, "project_list", 1, &project);
}

std::vector<SweepCase> cases() {
    return {
        {"JOLV_add_reviewers_as_recipients", with_reviewers,
         [](World& w) {
             // into_lists hands the call an address list and a tag list, and what the lambda
             // returns is the status of the tested function. The other rows here follow the same
             // shape.
             return into_lists(
                 [&](RecipientList* a, RecipientTagList* t) { return JOLV_add_reviewers_as_recipients(w.task, a, t); });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_add_reviewers_from_resourcepool (a given pool)", with_reviewers,
         [](World& w) {
             return into_lists([&](RecipientList* a, RecipientTagList* t) {
                 // With a pool given, a failing lookup of the job or the level makes no
                 // difference, which is why this row lists WKF_ask_job and
                 // WKF_ask_review_task_name2 and the NULLTAG row below does not.
                 return JOLV_add_reviewers_from_resourcepool(w.task, w.folder, a, t);
             });
         },
         Rule::Fails,
         "a given pool is processed whatever the job and level lookups answered; additions carry on", 0,
         "WKF_ask_job WKF_ask_review_task_name2 HPA_alloc HPA_realloc "},
        {"JOLV_add_reviewers_from_resourcepool (the pools of the level)", with_reviewers,
         [](World& w) {
             return into_lists([&](RecipientList* a, RecipientTagList* t) {
                 return JOLV_add_reviewers_from_resourcepool(w.task, NULLTAG, a, t);
             });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_process_lov_recipient", with_reviewers,
         [](World&) {
             // The list is found by its name alone, so neither lambda needs the world.
             return into_lists(
                 [](RecipientList* a, RecipientTagList* t) { return JOLV_process_lov_recipient("team", a, t); });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_process_lovkey_recipient (Signoffs)", with_reviewers,
         [](World& w) {
             return into_lists([&](RecipientList* a, RecipientTagList* t) {
                 return JOLV_process_lovkey_recipient(w.task, "Signoffs", a, t);
             });
         },
         Rule::Fails,
         "a reviewer whose user cannot be read is asked its decision with no user and is no approver; "
         "additions carry on",
         0, "URG_ask_groupmember_user HPA_alloc HPA_realloc "},
        {"JOLV_process_lovkey_recipient (Jobowner)", with_reviewers,
         [](World& w) {
             return into_lists([&](RecipientList* a, RecipientTagList* t) {
                 return JOLV_process_lovkey_recipient(w.task, "Jobowner", a, t);
             });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_process_userkey_recipient (Jobowner)", with_reviewers,
         [](World& w) {
             return into_lists([&](RecipientList* a, RecipientTagList* t) {
                 return JOLV_process_userkey_recipient(w.task, "Jobowner", a, t);
             });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_process_participant_recipient", with_targets,
         [](World& w) {
             return into_lists([&](RecipientList* a, RecipientTagList* t) {
                 return JOLV_process_participant_recipient(w.task, "ANALYST", a, t);
             });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_process_project_recipient ($PROJECT_MEMBER)", with_targets,
         [](World& w) {
             return into_lists([&](RecipientList* a, RecipientTagList* t) {
                 return JOLV_process_project_recipient(w.task, "$PROJECT_MEMBER", a, t);
             });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_process_project_recipient ($PROJECT_AUTHOR)", with_targets,
         [](World& w) {
             return into_lists([&](RecipientList* a, RecipientTagList* t) {
                 return JOLV_process_project_recipient(w.task, "$PROJECT_AUTHOR", a, t);
             });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
    };
}

SWEEP_IN_PARTS(FailureSweep, ReviewerAndTeamRecipientCallsFailingInTurn, 2, 1) { sweep(cases()); }

}  // namespace
