// The failure sweep of the mail report: one line's substitution and the report writer (the harness
// is in failure_sweep.hpp).
#include <jolv/jolv_item.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_session.h>
#include <velmora/testing_workflow.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "failure_sweep.hpp"
#include "jolv_mail_report.hpp"

namespace {

using namespace sweeptest;

// A job (w.task) with a target revision and a reference, a review level (w.folder) with a decided
// group member and a resource pool, and a template dataset of two lines.
void with_mail(World& w) {
    // with_job supplies w.task, w.rev and w.item, which are used below without being set here.
    with_job(w);
    tag_t root = NULLTAG;
    // w.task need not be the root task, so the root is asked for; the target and the reference are
    // attached there.
    WKF_ask_root_task(w.task, &root);
    VT_attach(root, w.rev, WKF_target_attachment);
    VT_attach(root, w.item, WKF_reference_attachment);
    int count = 0;
    tag_t* levels = nullptr;
    WKF_get_type_tasks(w.task, eWKFReviewTask, &count, &levels);
    // w.folder holds a review level in this file. The job of with_job must contain a review task,
    // because the first entry is taken. The array is only a carrier of tags and can be freed once
    // that tag is copied.
    w.folder = levels[0];
    HPA_free(levels);
    tag_t member = VT_group_member("anna", "dba");
    VT_set_signoff_decision(VT_add_signoff(w.folder, member, SIGNOFF_GROUPMEMBER), 89, "ok",
                            date_s{2024, 2, 1, 8, 0, 0});
    tag_t group = NULLTAG;
    URG_find_group("dba", &group);
    // Unlike the group member above, the pool gets no decision, so the review summary meets both a
    // decided and an open signoff.
    VT_add_signoff(w.folder, VT_create_resource_pool(group, NULLTAG, false), SIGNOFF_RESOURCEPOOL);
    // The dataset type has to be there before a dataset of type "Text" is created in the next
    // step.
    VT_seed_text_dataset_type();
    w.dataset = VT_create_workspace_object("Text", "tpl");
    // The text "a\nb" has no line break at its end, so the second line is ended by the end of the
    // file and not by a newline.
    VT_add_dataset_ref(w.dataset, "Text", DSK_PART_OF, VT_create_file_object("t.txt", "a\nb", FXR_text_file));
}

// Fills in just the two tags the calls below start from and leaves the other members as MailReport
// sets them. The field tJob gets w.task, and the current task is the review level kept in
// w.folder.
MailReport mail_of(const World& w) {
    MailReport mail;
    mail.tJob = w.task;
    mail.tCurTask = w.folder;
    return mail;
}

// Puts keywords for the job, a status, the date, a target property, links, signoffs and the owner
// into one line, so one run goes through many substitutions. The status is saved before the line,
// the caches and the attachments are released, and is returned unchanged.
int substitute_line(World& w) {
    MailReport mail = mail_of(w);
    MailAttachmentList attachments;
    char* line = nullptr;
    int status = JOLV_key_substitute("$JOBNAME $STATUS $DATE $TARGET{object_name} $REFERENCES_URL $SIGNOFFS "
                                     "$JOBOWNER.PERSON $PROCESS",
                                     &line, mail, attachments);
    HPA_free(line);
    JOLV_free_mail_caches(&mail);
    JOLV_free_mail_attachments(&attachments);
    return status;
}

// The report of the type into scratch files, without or with the template.
int write_report(World& w, int type, bool with_template) {
    MailReport mail = mail_of(w);
    const std::string body_path = w.dir + "/body.txt", list_path = w.dir + "/list.txt";
    std::FILE* body = std::fopen(body_path.c_str(), "w");
    std::FILE* list = std::fopen(list_path.c_str(), "w");
    bool attached = false;
    // The dataset tag decides between the two uses: w.dataset for the template row, NULLTAG for
    // the row without one. The name "tpl" is passed in both cases.
    int status = JOLV_write_report(mail, body, list, "comments", type, with_template ? w.dataset : NULLTAG, "tpl",
                                   &attached);
    // Both streams are closed before the status is returned, also when the writer failed; a sweep
    // runs this many times, and streams left open would pile up.
    std::fclose(body);
    std::fclose(list);
    JOLV_free_mail_caches(&mail);
    return status;
}

std::vector<SweepCase> cases() {
    return {
        {"JOLV_key_substitute", with_mail, substitute_line, Rule::GoesOn,
         "failures are logged and the line is still returned, with the values that could be had"},
        {"JOLV_write_report (header and review summaries)", with_mail,
         [](World& w) { return write_report(w, kReportProgress, false); }, Rule::Fails},
        {"JOLV_write_dataset_to_file (template lines)", with_mail,
         [](World& w) { return write_report(w, kReportCustom, true); }, Rule::Fails,
         "the lines are substituted as far as their calls go; the protect mark, the error stack and the file "
         "are released whatever their calls answer; the text of the end-of-file status is only logged",
         0,
         "WKF_ask_root_task DGN_clear_errors DGN_clear_protect_mark FXR_close_file CFG_ask_value_count "
         "CFG_ask_char_value DGN_ask_error_text HPA_alloc "},
    };
}

TEST_F(FailureSweep, MailReportCallsFailingInTurn) { sweep(cases()); }

}  // namespace
