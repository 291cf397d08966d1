// The failure sweep of the recipient dispatch, the input form and recipient forms
// (the harness is in failure_sweep.hpp).
#include <velmora/prv.h>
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

// Adds the user to the group Eng and gives it a person of the same name. The address goes into the
// last of the nine person attributes, index 8, with the eight before it left empty, so "r1" gets
// "r1@x". The string mail must stay alive until VT_set_person has returned, as attrs only points
// into it.
void user_with_mail(const char* id) {
    VT_add_user(id, nullptr, nullptr, false, "Eng");
    std::string mail = std::string(id) + "@x";
    const char* attrs[9] = {"", "", "", "", "", "", "", "", mail.c_str()};
    VT_set_person(id, id, 9, attrs);
}

// The user r1 as reviewer of the started level L1 with the form "r1" [to: "User:r1"] of type
// RecipientForm in the folder "Recipients"; the same form as a reference of the job (w.item);
// w.task is the level's task, w.folder the job.
void with_forms(World& w) {
    user_with_mail("r1");
    tag_t root = NULLTAG;
    w.folder = VT_create_job("J", &root);
    tag_t level = VT_create_sub_task(root, "L1");
    // The level is made a started review task before its sub tasks are added, so the job looks
    // like one whose review is under way.
    VT_set_task_type(level, eWKFReviewTask);
    VT_set_task_state(level, WKF_started);
    tag_t team = VT_create_sub_task(level, "select-signoff-team");
    w.task = VT_create_sub_task(level, "perform-signoffs");
    // The signoff sits on the team task, not on w.task. Code that starts from w.task has to go by
    // way of their common parent L1 to reach the reviewer.
    VT_add_signoff(team, VT_group_member("r1", "Eng"), SIGNOFF_GROUPMEMBER);
    const char* fields[] = {"to"};
    // The type with its one field "to" must exist before the form is created and the field is set.
    VT_define_form_type("RecipientForm", 1, fields, nullptr);
    tag_t form = VT_create_workspace_object("RecipientForm", "r1");
    VT_set_prop_string(form, "to", "User:r1");
    tag_t folder = VT_create_workspace_object("Folder", "Recipients");
    VT_set_prop_tags(folder, "contents", 1, &form);
    const char* type[] = {"RecipientForm"};
    VT_set_preference("JOLV_AH_SEND_MAIL_FORMTYPE", 1, type);
    const char* folder_name[] = {"Recipients"};
    // The two preferences repeat the literals "RecipientForm" and "Recipients" used above. If a
    // name changes in one place only, the configured type or folder no longer matches the objects
    // made here.
    VT_set_preference("JOLV_AH_SEND_MAIL_FORMFOLDER", 1, folder_name);
    // The same form can be reached in two ways: through the folder's contents, and as a reference
    // of the root task, which is the attachment kind GetInputForm is asked for below.
    VT_attach(root, form, WKF_reference_attachment);
    w.item = form;
}

std::vector<SweepCase> cases() {
    // Builds the call for one recipient argument, so that the three dispatch rows differ only in
    // their text. The inner lambda copies the pointer, not the characters, and outlives this call
    // inside the returned row; value therefore has to be a string literal or something that lives
    // as long.
    auto dispatch = [](const char* value) {
        return [value](World& w) {
            return into_lists([&](RecipientList* a, RecipientTagList* t) {
                return JOLV_ask_os_address(value, w.task, a, t, nullptr);
            });
        };
    };
    const char kLookupsOnlySkip[] =
        "a folder or form lookup that fails only skips that name (\"Unable to identify %s form\"); additions "
        "carry on";
    return {
        {"JOLV_ask_os_address (User)", with_forms, dispatch("User:r1"), Rule::Fails, kAdditionsCarryOn, 0,
         "HPA_alloc HPA_realloc "},
        {"JOLV_ask_os_address (Role $REVIEWERS)", with_forms, dispatch("Role:$REVIEWERS"), Rule::Fails,
         kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_ask_os_address (OS)", with_forms, dispatch("OS:a@x"), Rule::Fails, kAdditionsCarryOn, 0,
         "HPA_alloc HPA_realloc "},
        {"GetInputForm", with_forms,
         [](World& w) {
             // w.folder holds the job here, not a folder.
             tag_t form = NULLTAG;
             return GetInputForm(w.folder, WKF_reference_attachment, "RecipientForm", &form);
         },
         Rule::Fails},
        {"JOLV_process_form_recipient (signoff)", with_forms,
         [](World& w) {
             return into_lists([&](RecipientList* a, RecipientTagList* t) {
                 return JOLV_process_form_recipient(w.task, "signoff", a, t);
             });
         },
         Rule::GoesOn, kLookupsOnlySkip},
    };
}

TEST_F(FailureSweep, RecipientDispatchCallsFailingInTurn) { sweep(cases()); }

}  // namespace
