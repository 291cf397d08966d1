// The mail report writer: the body's header on the job and its attachments, the review summaries,
// the comments and the template lines, and the list of the files to attach.
#include "jolv_mail_report.hpp"

#include "jolv_mail_handler.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_dates.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_release_levels.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <cstring>
#include <string>

namespace {

// Passed to the read call as the size of the buffer that receives one template line, so the array
// and the limit given to the platform stay the same.
constexpr size_t kTemplateLineSize = 4100;
using jolv::code::kEndOfFileOther;
// The decision codes that have a text of their own; decision_text answers null for any other code,
// and the summary then ends with kUnknownSignoffDecision.
constexpr int kDecisionNone = 0;
constexpr int kDecisionReject = 78;
constexpr int kDecisionApprove = 89;

// Null becomes an empty text: the names, dates and comments held here stay null when their query
// was skipped, and a null for %s is undefined in fprintf.
std::string text_of(const char* text) { return text ? text : ""; }

// 22301 once a write into the file failed: the mail cannot go out, so the later steps (and the files
// their keywords would export) are skipped; the handler names the file and the reason when it closes it.
int stream_status(std::FILE* out) { return std::ferror(out) ? kMailFileNotOpened : 0; }

// The width counts the "=" signs only, not the tab before them. It must not be negative, as the
// cast to size_t would turn it into an enormous length.
void write_rule(std::FILE* out, int width) { std::fprintf(out, "\t%s\n", std::string(static_cast<size_t>(width), '=').c_str()); }

// Name and type of each attachment, or the line for none; the status of the first failing call.
int write_attachment_rows(std::FILE* out, int count, const tag_t* objects, const char* none) {
    // An empty list is no error: the loop below does not run, the status stays 0 and the caller
    // still closes the block with its rule.
    if (count == 0) std::fprintf(out, "\t\t%s\n", none);
    int status = 0;
    // The first failure ends the loop; rows written before it stay in the file.
    for (int i = 0; i < count && status == 0; ++i) {
        // Decision D-WKF-222: the platform's texts are held, so they are freed also when writing unwinds
        jolv::HpaText name, type;
        JOLV_TRACED_CALL(status, ELM_ask_name2(objects[i], &name.slot()));
        if (status == 0) JOLV_TRACED_CALL(status, ELM_ask_object_type2(objects[i], &type.slot()));
        // The format cuts a name at 22 bytes and pads it to 25, so a name of 30 shows its first 22
        // and three blanks and the type still starts in its column.
        if (status == 0)
            std::fprintf(out, "\t\t%-25.22s%s\n", text_of(name.get()).c_str(), text_of(type.get()).c_str());
    }
    return status;
}

int write_attachment_block(std::FILE* out, const char* title, int count, const tag_t* objects, const char* none) {
    std::fprintf(out, "\t%s\n", title);
    // The same widths as in the rows of write_attachment_rows; change both together or the titles
    // no longer stand over their columns.
    std::fprintf(out, "\t\t%-25.22s%s\n", "name", "type");
    write_rule(out, 49);
    const int status = write_attachment_rows(out, count, objects, none);
    // The closing rule is left out after a failure, so a block without it was broken off.
    if (status == 0) write_rule(out, 49);
    return status;
}

// Null marks a code without a text. write_reviewer_line tells it apart from the empty text it uses
// when there is no name, and only null becomes an error.
const char* decision_text(int decision) {
    switch (decision) {
    case kDecisionNone: return "None";
    case kDecisionReject: return "Reject";
    case kDecisionApprove: return "Approve";
    default: return nullptr;
    }
}

// The reviewer's name (a pool's name, a group member's user id) and, when known, the signoff's
// decision, date and comments, as one summary line.
int write_reviewer_line(std::FILE* out, tag_t member, int kind, tag_t signoff) {
    int status = 0;
    jolv::HpaText name, comments, date;
    // The kind decides what the member tag is: a pool is asked for its own name, while any other
    // kind is taken as a group member and leads through its user to the user id.
    if (kind == SIGNOFF_RESOURCEPOOL) {
        JOLV_TRACED_CALL(status, WKF_get_resource_pool_name(member, &name.slot()));
    } else {
        tag_t user = NULLTAG;
        JOLV_TRACED_CALL(status, URG_ask_groupmember_user(member, &user));
        // A group member without a user leaves the name null with status 0; no decision is asked
        // for then, and the line is written with empty columns.
        if (status == 0 && user) JOLV_TRACED_CALL(status, URG_ask_user_identifier2(user, &name.slot()));
    }
    int decision = kDecisionNone;
    if (status == 0 && name) {
        date_s when{};
        JOLV_TRACED_CALL(status, WKF_ask_signoff_decision(signoff, &decision, &comments.slot(), &when));
        if (status == 0) JOLV_TRACED_CALL(status, JOLV_DateDateToString(when, &date.slot(), "%d.%m.%Y", "-"));
    }
    // Three cases: no name gives an empty column and no error, a known code gives its text, and an
    // unknown code gives null, printed as empty and reported after the line is written.
    const char* decided = name.get() ? decision_text(decision) : "";
    // Written also after a failed call, with what is known by then, so the reader sees at which
    // reviewer the summary stopped.
    std::fprintf(out, "\t%-23.21s%-13.11s%-15.13s%s\n", text_of(name.get()).c_str(), decided ? decided : "",
                 text_of(date.get()).c_str(), text_of(comments.get()).c_str());
    // An earlier failure keeps its own status; the unknown decision is reported only when nothing
    // else went wrong.
    if (status == 0 && !decided) status = kUnknownSignoffDecision;
    return status;
}

// One "<path>=B" line per file, each path kept to one line.
void write_attachment_list(std::FILE* out, const MailAttachmentList& list) {
    for (int i = 0; i < list.iAttachmentCount; ++i) {
        JOLV_TRACE("inx=%d\n", i);
        JOLV_TRACE("attachment=%s\n", list.AttachmentFilesList[i]);
        // A copy, because the line breaks are blanked in place and the list keeps the path as it
        // was collected.
        std::string path = text_of(list.AttachmentFilesList[i]);
        jolv::blank_line_breaks(&path[0]);
        std::fprintf(out, "%s=B\n", path.c_str());
    }
}

// Each template line substituted and written as it comes back; the end of the file ends the reading
// with status 0, any other read failure with its status.
int copy_template_lines(FXR_descriptor_t file, std::FILE* pMailFile, MailReport& mail, MailAttachmentList& list) {
    int status = 0;
    char line[kTemplateLineSize];
    // The end of the file only sets the flag, so the pass that meets it still substitutes and
    // writes what the buffer holds; a last line delivered together with that status is not lost.
    for (bool last = false; !last && status == 0;) {
        // Cleared before each read: if the read at the end of the file leaves the buffer
        // untouched, the line before it would otherwise be written a second time.
        std::memset(line, 0, sizeof line);
        int rc = 0;
        JOLV_TRACED_CALL(rc, FXR_read_file_line(file, static_cast<int>(sizeof line), line));
        if (rc == FXR_end_of_file || rc == kEndOfFileOther) {
            // Reaching the end is the normal way out, so its error is cleared; the result goes to
            // rc, which leaves the status of the copy at 0.
            JOLV_TRACED_CALL(rc, DGN_clear_errors());
            last = true;
        } else if (rc != 0) {
            status = rc;
            break;
        }
        jolv::HpaText substituted;
        // Besides returning the text, this adds the files the line's keywords name to the list,
        // which is why the list can be written only after the whole template was read.
        JOLV_key_substitute(line, substituted.out(), mail, list);
        // No text returned still gives a line feed, so the line keeps its place in the body.
        std::fputs(substituted ? substituted.get() : "\n", pMailFile);
        if (status == 0) status = stream_status(pMailFile);
    }
    return status;
}

// Opens the file of the reference for reading, copies its lines and closes it again.
int copy_template_file(tag_t text_file, std::FILE* pMailFile, MailReport& mail, MailAttachmentList& list) {
    int status = 0;
    FXR_descriptor_t file = nullptr;
    JOLV_TRACED_CALL(status, FXR_ask_file_descriptor(text_file, &file));
    if (status == 0) JOLV_TRACED_CALL(status, FXR_open_file(file, FXR_read_only));
    if (status == 0) {
        int mark = 0;
        // The mark spans the reading, during which DGN_clear_errors is called at the end of the
        // file. It is cleared whatever status the copying gave.
        JOLV_TRACED_CALL(status, DGN_set_protect_mark(&mark));
        if (status == 0) {
            status = copy_template_lines(file, pMailFile, mail, list);
            int rc = 0;
            JOLV_TRACED_CALL(rc, DGN_clear_protect_mark(mark));
        }
    }
    // Closed whenever a descriptor was obtained, also when opening or copying failed; the separate
    // rc keeps a result of closing from replacing that failure.
    if (file) {
        int rc = 0;
        JOLV_TRACED_CALL(rc, FXR_close_file(file));
    }
    return status;
}

}  // namespace

int JOLV_write_header(tag_t tJob, std::FILE* pMailFile) {
    int status = 0;
    jolv::HpaText job_name;
    tag_t root_task = NULLTAG;
    int target_count = 0, reference_count = 0;
    jolv::HpaBlock<tag_t> targets, references;
    // All the queries come before the first write, so a failure in one of them leaves no part of
    // the header in the file.
    JOLV_TRACED_CALL(status, ELM_ask_name2(tJob, &job_name.slot()));
    // The targets and references are read from the job's root task, not from the job itself.
    if (status == 0) JOLV_TRACED_CALL(status, WKF_ask_root_task(tJob, &root_task));
    if (status == 0)
        JOLV_TRACED_CALL(status, WKF_ask_attachments(root_task, WKF_target_attachment, &target_count, &targets.slot()));
    if (status == 0)
        JOLV_TRACED_CALL(
            status, WKF_ask_attachments(root_task, WKF_reference_attachment, &reference_count, &references.slot()));
    if (status == 0) {
        std::fprintf(pMailFile, "\t%-24s%s\n", "job name:", text_of(job_name.get()).c_str());
        status =
            write_attachment_block(pMailFile, "target:", target_count, targets.get(), "no target attachments found");
        if (status == 0)
            status = write_attachment_block(pMailFile, "references:", reference_count, references.get(),
                                            "no reference objects found");
    }
    return status;
}

int JOLV_write_review_summary(tag_t review_task, std::FILE* pMailFile) {
    int status = 0;
    jolv::HpaText task_name;
    JOLV_TRACED_CALL(status, WKF_ask_review_task_name2(review_task, &task_name.slot()));
    // The label begins with a line feed and a tab, which count towards its width: 16 characters
    // padded to 24 leave 8 blanks before the name. The heading is written even if the name could
    // not be read.
    std::fprintf(pMailFile, "\t%-24s%s\n", "\n\tRelease Level:", text_of(task_name.get()).c_str());
    std::fprintf(pMailFile, "\t%-23.21s%-13.11s%-15.13s%s\n", "Reviewer", "Decision", "Date", "Comments");
    write_rule(pMailFile, 67);
    task_name.reset();
    int count = 0;
    jolv::HpaBlock<tag_t> members, signoffs;
    jolv::HpaBlock<int> kinds;
    if (status == 0)
        JOLV_TRACED_CALL(status, JOLV_ask_task_reviewers(review_task, &count, &members.slot(), &kinds.slot(),
                                                         &signoffs.slot(), SIGNOFF_UNDEFINED));
    // The three arrays run in parallel: entry i of each belongs to the same reviewer.
    for (int i = 0; i < count && status == 0; ++i)
        status = write_reviewer_line(pMailFile, members[i], kinds[i], signoffs[i]);
    return status;
}

int JOLV_write_dataset_to_file(tag_t tTemplateDataset, const char* szTemplateDatasetName, std::FILE* pMailFile,
                               std::FILE* pAttachmentsFile, MailReport& mail, bool* p_lAttachedFiles) {
    *p_lAttachedFiles = false;
    // No dataset is logged but counts as success: nothing is written and the flag stays false.
    if (!tTemplateDataset) {
        JOLV_ERROR("Invalid Text Dataset, cannot read\n");
        return 0;
    }
    JOLV_TRACE("Textdatasettag [%d]; Textdatasetname [%s]\n", static_cast<int>(tTemplateDataset),
               text_of(szTemplateDatasetName).c_str());
    int status = 0;
    int ref_type = 0;
    tag_t text_file = NULLTAG;
    JOLV_TRACED_CALL(status, DSK_ask_dataset_named_ref(tTemplateDataset, "Text", &ref_type, &text_file));
    // Leaving here needs no cleanup, as the attachment list does not exist yet.
    if (status != 0) return status;
    MailAttachmentList list;
    status = copy_template_file(text_file, pMailFile, mail, list);
    JOLV_TRACE("iAttachmentsCount=%d\n", list.iAttachmentCount);
    // Files collected before a failed copy are not listed, since the report has failed by then.
    if (status == 0 && list.iAttachmentCount > 0) {
        write_attachment_list(pAttachmentsFile, list);
        *p_lAttachedFiles = true;
        // The flag is already true here even if the write failed, so the status has to be looked
        // at first.
        status = stream_status(pAttachmentsFile);
    }
    // Reached after a failed copy as well, so the paths collected up to then are freed too.
    JOLV_free_mail_attachments(&list);
    return status;
}

int JOLV_write_report(MailReport& mail, std::FILE* pMailFile, std::FILE* pAttachmentsFile,
                      const char* szUserContents, int report_type, tag_t tTemplateDataset,
                      const char* szTemplateDatasetName, bool* p_lAttachedFiles) {
    *p_lAttachedFiles = false;
    JOLV_TRACE("report type=%d (%d=custom,%d=level,%d=rejection,%d=progress,%d=review)\n", report_type, kReportCustom,
               kReportLevel, kReportRejection, kReportProgress, kReportReview);
    int status = 0;
    // A custom report has no header and no summaries: its body is the user's contents and the
    // template lines.
    if (report_type != kReportCustom) status = JOLV_write_header(mail.tJob, pMailFile);
    if (status == 0) status = stream_status(pMailFile);
    // Progress and rejection summarise every review task of the job, level only the handler's own
    // task. The remaining types go straight on to the contents and the template.
    if (status == 0 && (report_type == kReportProgress || report_type == kReportRejection)) {
        int count = 0;
        jolv::HpaBlock<tag_t> tasks;
        JOLV_TRACED_CALL(status, WKF_get_type_tasks(mail.tJob, eWKFReviewTask, &count, &tasks.slot()));
        for (int i = 0; i < count && status == 0; ++i) {
            status = JOLV_write_review_summary(tasks[i], pMailFile);
            // The summary returns only the status of its platform calls, so the stream is checked
            // here before the next task is queried.
            if (status == 0) status = stream_status(pMailFile);
        }
    } else if (status == 0 && report_type == kReportLevel) {
        status = JOLV_write_review_summary(mail.tCurTask, pMailFile);
        if (status == 0) status = stream_status(pMailFile);
    }
    if (status == 0 && szUserContents && *szUserContents) {
        std::fprintf(pMailFile, "\n\t%s\n", szUserContents);
        status = stream_status(pMailFile);
    }
    // Only this step can set the flag to true; without a template no file is attached, whatever
    // the report type.
    if (status == 0 && tTemplateDataset)
        status = JOLV_write_dataset_to_file(tTemplateDataset, szTemplateDatasetName, pMailFile, pAttachmentsFile, mail,
                                            p_lAttachedFiles);
    return status;
}
