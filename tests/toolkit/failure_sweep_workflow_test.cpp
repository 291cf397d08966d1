// The failure sweep of the workflow helpers: handler utilities, job attachments,
// release levels and reviewers, condition tasks and the job refresh, text datasets
// and status conditions (the harness is in failure_sweep.hpp).
#include <jolv/jolv_condition_tasks.h>
#include <jolv/jolv_handler_utils.h>
#include <jolv/jolv_job_attachments.h>
#include <jolv/jolv_release_levels.h>
#include <jolv/jolv_status_conditions.h>
#include <jolv/jolv_text_datasets.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/stu.h>
#include <velmora/testing.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <cstdio>
#include <string>
#include <vector>

#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;

// A job of the logged-in user "anna" (w.task); gives its root task.
tag_t new_job(World& w) {
    with_login(w);
    tag_t root = NULLTAG;
    w.task = VT_create_job("job", &root);
    return root;
}

// Type and state are set after the creation because both calls need the tag of the new task. The
// set-ups below use this for review levels, condition tasks and plain tasks alike.
tag_t sub_task(tag_t parent, const char* name, int type, int state) {
    tag_t task = VT_create_sub_task(parent, name);
    VT_set_task_type(task, type);
    VT_set_task_state(task, state);
    return task;
}

// Works only once somebody is logged in, so a set-up has to call new_job before it. The status is
// not looked at; if the query gives nothing, the null tag goes on to the signoff.
tag_t logged_in_member() {
    tag_t member = NULLTAG;
    URG_ask_current_groupmember(&member);
    return member;
}

// A resource pool of the group "dba" and a role of its own.
tag_t pool_with_group_and_role() {
    // The group "dba" is looked up and not created, so it has to exist already. Both users of this
    // function call it after new_job, whose login step comes first.
    tag_t group = NULLTAG;
    URG_find_group("dba", &group);
    return VT_create_resource_pool(group, VT_add_role("checker"), false);
}

// The started review level "L1" (w.folder) whose select-signoff-team subtask holds a
// signoff without member, one of a resource pool and one of the logged-in user.
void with_reviewers(World& w) {
    tag_t root = new_job(w);
    w.folder = sub_task(root, "L1", eWKFReviewTask, WKF_started);
    tag_t team = sub_task(w.folder, "select-signoff-team", eWKFTask, WKF_started);
    // The three signoffs differ in what a reader must cope with: no member at all, a pool and a
    // person. The first has the type of a group member although its member is null, so the type
    // alone does not tell whether there is somebody to list.
    VT_add_signoff(team, NULLTAG, SIGNOFF_GROUPMEMBER);
    VT_add_signoff(team, pool_with_group_and_role(), SIGNOFF_RESOURCEPOOL);
    VT_add_signoff(team, logged_in_member(), SIGNOFF_GROUPMEMBER);
}

// A job whose review level has a running task "do" (w.folder) with one signoff of
// the member, decided so.
void with_signoff_of(World& w, tag_t (*member)(), int member_type, int decision) {
    // The member comes in as a function and not as a tag because it can be asked for only after
    // this login. A tag worked out by the caller would be fetched too early, before new_job has
    // run.
    tag_t root = new_job(w);
    sub_task(root, "L1", eWKFReviewTask, WKF_started);
    w.folder = sub_task(root, "do", eWKFTask, WKF_started);
    tag_t signoff = VT_add_signoff(w.folder, member(), member_type);
    VT_set_signoff_decision(signoff, decision, "ok", date_s{2024, 2, 11, 8, 0, 0});
}

// Builds the action message around w.folder, so every set-up paired with it has to leave the
// running task there and not in w.task, which is the job. The user name has room for the longest
// id and its terminating zero; the name, date and tag are not compared.
int job_info(World& w) {
    WKF_action_message_t msg{w.folder, 0, nullptr};
    char user[URG_user_id_size_c + 1] = "";
    date_s when{};
    tag_t user_tag = NULLTAG;
    return JOLV_getJobInfo(msg, user, &when, &user_tag);
}

// A job with a folder and the revision of with_item as targets and a running task
// "do" (w.folder).
void with_running_task(World& w) {
    // Has to come before w.rev is used below: the login step inside new_job is the only one in
    // this set-up that can fill that field.
    tag_t root = new_job(w);
    VT_attach(root, VT_create_workspace_object("Folder", "a"), WKF_target_attachment);
    VT_attach(root, w.rev, WKF_target_attachment);
    w.folder = sub_task(root, "do", eWKFTask, WKF_started);
}

// A job with the revision of with_item as target, related to a "Text" dataset.
void with_target_revision(World& w) {
    tag_t root = new_job(w);
    w.dataset = VT_create_workspace_object("Text", "d1");
    // The dataset is related to the revision and is not attached to the job itself. The report can
    // therefore reach it only by way of the target.
    VT_relate(w.rev, w.dataset, "ROMB_reference");
    VT_attach(root, w.rev, WKF_target_attachment);
}

int drawing_report(World& w) {
    FILE* file = std::fopen((w.dir + "/report.txt").c_str(), "w");
    // Without a file there is nothing to write the report to, so the call is left out and -1
    // returned, which cannot be taken for the success value 0.
    if (!file) return -1;
    int rc = JOLV_HasTargetADrawing(w.task, &file);
    std::fclose(file);
    return rc;
}

// A job (w.task) with a folder "a" as target, a revision as reference, a release
// status attachment, a started level with a signoff, a finished level and a
// condition task (w.folder).
void with_full_job(World& w) {
    tag_t root = new_job(w);
    VT_attach(root, VT_create_workspace_object("Folder", "a"), WKF_target_attachment);
    VT_attach(root, w.rev, WKF_reference_attachment);
    // The release status is put on the item, and the tag of the status itself is then attached to
    // the root. The job thus carries three kinds of attachment: a target, a reference and a
    // status.
    VT_attach(root, VT_add_release_status(w.item, "Released", date_s{2016, 6, 3, 9, 5, 0}),
              WKF_release_status_attachment);
    tag_t level = sub_task(root, "L1", eWKFReviewTask, WKF_started);
    VT_add_signoff(level, logged_in_member(), SIGNOFF_GROUPMEMBER);
    // A second review level that is already completed stands beside the started "L1". The query
    // for the current level has to go by the state, as both have the same type.
    sub_task(root, "L0", eWKFReviewTask, WKF_completed);
    w.folder = sub_task(root, "C", eWKFConditionTask, WKF_started);
}

std::string report_file(const World& w) { return w.dir + "/report.txt"; }

void with_report_file(World& w) { jolvtest::write_file(report_file(w), "3 errors\n"); }

// The root task (w.task) of a job and a report file.
void with_job_and_report(World& w) {
    with_report_file(w);
    // Here w.task receives the root task through the out parameter. In new_job the same field
    // takes the returned job and the root is a separate tag, so the two kinds of set-up cannot be
    // swapped without a look at what the call expects.
    VT_create_job("job", &w.task);
}

// As with_job_and_report, and a "Text" dataset "rh-check" attached as reference
// that holds an old file.
void with_attached_report(World& w) {
    with_job_and_report(w);
    // The name differs from the "RH-check" of add_report_to_job only in upper and lower case. The
    // entry for the replaced file thus rests on a comparison of names that passes over case.
    w.dataset = VT_create_workspace_object("Text", "rh-check");
    VT_add_dataset_ref(w.dataset, "Text", DSK_PART_OF, VT_create_file_object("old.txt", "old", FXR_text_file));
    VT_attach(w.task, w.dataset, WKF_reference_attachment);
}

// Serves two entries with the same arguments. What the call does is decided by the set-up alone:
// with no dataset on the job a new one is made, and with one attached its file is replaced.
int add_report_to_job(World& w) {
    return JOLV_AddDatasetToJob(w.task, report_file(w).c_str(), NULLTAG, "RH-check", "desc", "Text", "Text",
                                WKF_reference_attachment, true);
}

// The queries for group members and for resource pools have the same signature, so the one wanted
// is passed in. The level "L1" is fixed here and has to match the one built by with_reviewers.
int ask_reviewers(World& w, int (*ask)(tag_t, const char*, int*, tag_t**)) {
    int count = 0;
    tag_t* list = nullptr;
    int rc = ask(w.task, "L1", &count, &list);
    return free_tags(rc, list);
}

// The report-line queries, and the class tests of the attached objects (the target's own is the first).
const std::string kReportLineCalls =
    "ELM_ask_object_id_string ELM_ask_name ELM_ask_object_type KDB_class_id_of_class#2 KDB_class_of_instance#2 "
    "KDB_is_descendant#2 KDB_class_id_of_class#3 KDB_class_of_instance#3 KDB_is_descendant#3 ";

// In the lists of calls a number after "#" picks one call by its place in the run, counted from 1:
// "#2" and "#3" leave the first to the rule. A new call of the same function in a helper shifts
// these numbers. The table keeps only the pointer from kReportLineCalls.c_str(), so that string
// has to outlive it, which a constant at namespace level does.
std::vector<SweepCase> cases() {
    return {
        {"JOLV_getRHTargetObjects", with_running_task,
         [](World& w) {
             WKF_rule_message_t msg{w.folder, nullptr};
             tag_t job = NULLTAG;
             int count = 0;
             tag_t* targets = nullptr;
             int rc = JOLV_getRHTargetObjects(msg, &job, &count, &targets);
             return free_tags(rc, targets);
         },
         Rule::Fails},
        {"JOLV_HasTargetADrawing (a folder as target)", with_job, drawing_report, Rule::Fails},
        {"JOLV_HasTargetADrawing (a revision as target)", with_target_revision, drawing_report, Rule::Fails,
         "the id string, name and type of a report line are not examined and an attached object whose class "
         "test fails is passed over; the target's class test fails the run above",
         0, kReportLineCalls.c_str()},
        {"JOLV_addReleaseStatusWithTmpJob",
         [](World& w) {
             with_item(w);
             VT_define_process_template("Release", "Released");
         },
         [](World& w) {
             // The name is a writable buffer with room far beyond the four characters of "TMP_",
             // as the parameter is not const. The template name "Release" has to be the one the
             // set-up defines.
             char name[64] = "TMP_";
             tag_t objects[] = {w.rev};
             return JOLV_addReleaseStatusWithTmpJob(1, objects, name, "Release");
         },
         Rule::Fails},
        {"JOLV_deleteJob", with_job, [](World& w) { return JOLV_deleteJob(w.task); }, Rule::Fails},
        {"JOLV_getJobInfo (no review level: the creator)",
         [](World& w) {
             tag_t root = new_job(w);
             w.folder = sub_task(root, "do", eWKFTask, WKF_started);
         },
         job_info, Rule::Fails},
        {"JOLV_getJobInfo (a resource pool approved)",
         [](World& w) {
             with_signoff_of(w, pool_with_group_and_role, SIGNOFF_RESOURCEPOOL, STU_approve_decision);
         },
         job_info, Rule::Fails,
         "the decision read and the query of the approving user are only logged; without an approver found "
         "the logged-in user is asked again",
         0, "STU_ask_signoff_decision URG_ask_current_groupmember#1 URG_ask_groupmember_user#1 "},
        {"JOLV_getJobInfo (a group member rejected)",
         [](World& w) { with_signoff_of(w, logged_in_member, SIGNOFF_GROUPMEMBER, STU_reject_decision); }, job_info,
         Rule::Fails, "the decision read is only logged", 0, "STU_ask_signoff_decision "},
        {"JOLV_moveTargetToFolder (into a folder found)",
         [](World& w) {
             // An object of type "Text" with the same name is created before the folder. A search
             // by the name "box" can meet both, so the call must go by the type as well to find
             // the folder.
             with_job(w);
             VT_create_workspace_object("Text", "box");
             VT_create_workspace_object("Folder", "box");
         },
         [](World& w) { return JOLV_moveTargetToFolder(w.task, "box", "for the targets"); }, Rule::Fails},
        {"JOLV_moveTargetToFolder (a new folder)", with_job,
         [](World& w) { return JOLV_moveTargetToFolder(w.task, "box", "for the targets"); }, Rule::Fails},
        {"JOLV_add_attachments", with_job,
         [](World& w) {
             tag_t objects[] = {w.rev, w.item};
             return JOLV_add_attachments(w.task, WKF_reference_attachment, 2, objects);
         },
         Rule::Fails},
        {"JOLV_ask_reference_objects", with_full_job,
         [](World& w) {
             int count = 0;
             tag_t* objects = nullptr;
             int rc = JOLV_ask_reference_objects(w.task, &count, &objects);
             return free_tags(rc, objects);
         },
         Rule::Fails},
        {"JOLV_ask_current_release_level_name", with_full_job,
         [](World& w) {
             char name[WKF_name_size + 1];
             return JOLV_ask_current_release_level_name(w.task, name);
         },
         Rule::Fails},
        {"JOLV_ask_task_reviewers", with_reviewers,
         [](World& w) {
             // Members, types and signoffs are parallel arrays under one count, each released on
             // its own. The members go last, together with rc, because that release gives the
             // result.
             int count = 0;
             tag_t *members = nullptr, *signoffs = nullptr;
             int* types = nullptr;
             int rc = JOLV_ask_task_reviewers(w.folder, &count, &members, &types, &signoffs, SIGNOFF_UNDEFINED);
             HPA_free(types);
             HPA_free(signoffs);
             return free_tags(rc, members);
         },
         Rule::Fails},
        {"JOLV_ask_reviewers_by_type", with_reviewers,
         [](World& w) {
             int count = 0;
             tag_t* list = nullptr;
             int rc = JOLV_ask_reviewers_by_type(w.task, "L1", SIGNOFF_UNDEFINED, &count, &list);
             return free_tags(rc, list);
         },
         Rule::Fails},
        {"JOLV_ask_reviewers_groupmembers", with_reviewers,
         [](World& w) { return ask_reviewers(w, JOLV_ask_reviewers_groupmembers); }, Rule::Fails},
        {"JOLV_ask_reviewers_resourcepools", with_reviewers,
         [](World& w) { return ask_reviewers(w, JOLV_ask_reviewers_resourcepools); }, Rule::Fails},
        {"JOLV_refresh_entire_job", with_full_job, [](World& w) { return JOLV_refresh_entire_job(w.task); },
         Rule::Fails, "an attachment whose load fails is re-read, and the re-read's status counts", 0, "PRV_load "},
        {"JOLV_set_condition_task_result", with_full_job,
         [](World& w) { return JOLV_set_condition_task_result(w.folder, JOLV_QDKWKF_CONDITION_RESULT_FALSE); },
         Rule::Fails},
        {"JOLV_ImportFileToNewDataset", with_report_file,
         [](World& w) {
             tag_t dataset = NULLTAG;
             return JOLV_ImportFileToNewDataset("Text", "R", "desc", "Text", nullptr, report_file(w).c_str(), NULLTAG,
                                                &dataset);
         },
         Rule::Fails},
        {"JOLV_AddDatasetToJob (a new dataset)", with_job_and_report, add_report_to_job, Rule::Fails,
         "the closing unlock of the dataset goes without the wrapper and its status is not looked at", 0,
         "PRV_refresh#3 "},
        {"JOLV_AddDatasetToJob (the attached dataset's file replaced)", with_attached_report, add_report_to_job,
         Rule::Fails, "the closing unlock of the dataset goes without the wrapper and its status is not looked at",
         0, "PRV_refresh#3 "},
        {"JOLV_fct_import_text_dataset_desc",
         [](World& w) {
             with_item(w);
             with_report_file(w);
         },
         [](World& w) {
             return JOLV_fct_import_text_dataset_desc(w.item, "Errors", "check", report_file(w).c_str(), "report.txt");
         },
         Rule::Fails},
        {"JOLV_fct_import_text_dataset",
         [](World& w) {
             with_item(w);
             with_report_file(w);
         },
         [](World& w) { return JOLV_fct_import_text_dataset(w.item, "Errors", report_file(w).c_str(), "report.txt"); },
         Rule::Fails},
        {"JOLV_importTextDataset", with_report_file,
         [](World& w) {
             tag_t dataset = NULLTAG;
             return JOLV_importTextDataset(NULLTAG, "Mail", report_file(w).c_str(), &dataset);
         },
         Rule::Fails,
         "the save, lock and unlock of the file object are only logged (the dataset's unlock gives 1); in "
         "JOLV_attachNamedReference the state and lock check only logs, and a reference that cannot be asked "
         "for is added, its error text asked for the log",
         0, "PRV_save#1 PRV_lock#1 PRV_refresh#3 KDB_ask_instance_state KDB_who_locked_instance DSK_ask_dataset_named_ref "
            "DGN_ask_error_text "},
        {"ValidateSingleStatus", [](World&) { VT_define_status_type("Released"); },
         [](World&) {
             // The text is the status name defined in the set-up with a sign in front. All five
             // outputs are locals, and bare is a pointer to const text that is not released here.
             const char* bare = nullptr;
             bool positive = true, valid = false, any = false, none = false;
             return ValidateSingleStatus("-Released", &bare, &positive, &valid, &any, &none);
         },
         Rule::Fails},
    };
}

SWEEP_IN_PARTS(FailureSweep, WorkflowCallsFailingInTurn, 3, 1) { sweep(cases()); }

}  // namespace
