// One mail's report: the substitution of a subject or template line and the writer of the mail body
// and its attachment list.
#pragma once
#include <jolv/jolv_codes.h>
#include "jolv_mail.hpp"

#include <cstdio>

// The state of one mail, kept by the mail handler from its first line to its last: who it concerns,
// the export and link settings, and the lists the lines fetch once (each filled only while its count
// is 0; JOLV_free_mail_caches releases them).
struct MailReport {
    tag_t tJob = 0;
    tag_t tCurTask = 0;  // the handler's task: the from-task of every line
    RecipientList recipients{0, nullptr};
    RecipientTagList recipientTags{0, nullptr};
    tag_t tSender = 0;  // 0 when none was given
    // "ATTACH_FILES": export folder (ends with "/"), archive path and export preference.
    const char* szBaseDir = nullptr;
    const char* szZipFile = nullptr;
    const char* szExportPreference = nullptr;
    int urlType = 1;  // 0 rich client, 1 web client, 3 newest web client
    JOLV_custom_keywords_t pCustomFunction = nullptr;
    bool lSuppressObjString = false;   // given attributes replace "object_string" instead of following it
    const char* szFromLevel = nullptr; // a review task whose reviewers are meant instead of the task's
    // The caches.
    int iTargetsCount = 0;
    tag_t* TargetsList = nullptr;
    int iReferencesCount = 0;
    tag_t* ReferencesList = nullptr;
    int iReviewersCount = 0;
    tag_t* ReviewersList = nullptr;
    int* ReviewerTypeList = nullptr;
    tag_t* SignoffsList = nullptr;
    bool lNoReviewersInCurrentLevel = false;
};
void JOLV_free_mail_caches(MailReport* mail);

// The files to attach to a mail: sorted, without duplicates (HPA texts in an HPA array).
struct MailAttachmentList {
    int iAttachmentCount = 0;
    int iAttachmentMax = 0;
    char** AttachmentFilesList = nullptr;
};
void JOLV_free_mail_attachments(MailAttachmentList* list);

// The line (null: a line holding only a line feed) with every report keyword replaced, in a new HPA
// text; fills the mail's caches and the attachment list as the line needs them. Always 0.
int JOLV_key_substitute(const char* text_line, char** p_szReturnLine, MailReport& mail,
                        MailAttachmentList& attachments);

// Mail report types (the handler's -report argument); any other value is written like review.
enum MailReportType { kReportProgress = 0, kReportRejection = 1, kReportReview = 2, kReportLevel = 3, kReportCustom = 4 };
// A signoff decision that is none of none, reject and approve.
using jolv::code::kUnknownSignoffDecision;

// Writes the body (header, review summaries, comments, the substituted template lines) and one
// "<path>=B" line per attached file; *p_lAttachedFiles tells whether the list received a line.
// A write that fails on either stream ends the report with 22301 (the mail cannot go out).
int JOLV_write_report(MailReport& mail, std::FILE* pMailFile, std::FILE* pAttachmentsFile,
                      const char* szUserContents, int report_type, tag_t tTemplateDataset,
                      const char* szTemplateDatasetName, bool* p_lAttachedFiles);
int JOLV_write_header(tag_t tJob, std::FILE* pMailFile);
int JOLV_write_review_summary(tag_t review_task, std::FILE* pMailFile);
int JOLV_write_dataset_to_file(tag_t tTemplateDataset, const char* szTemplateDatasetName, std::FILE* pMailFile,
                               std::FILE* pAttachmentsFile, MailReport& mail, bool* p_lAttachedFiles);
