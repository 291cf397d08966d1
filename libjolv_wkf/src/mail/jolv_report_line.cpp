// The substitution of one mail line: every report keyword in its fixed order, the older forms
// rewritten first, the mail's lists fetched once for all its lines.
#include "jolv_mail_report.hpp"
#include "jolv_report_keywords.hpp"
#include "jolv_string_list.hpp"

#include <jolv/jolv_dates.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_release_levels.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns one template line into finished mail text by running a series of keyword passes over a
// single heap line that each pass may reallocate. The reviewers, targets and references a line
// needs are fetched before the passes and stay in the MailReport, so later lines of the same mail
// find them there until JOLV_free_mail_caches. One status per line links the steps: after a
// failure the passes here ask the platform for no further job, status or date values, yet still
// take their keywords out. Tests look at the line as the earlier passes left it, so the order of
// the passes is part of the result.
bool holds(const char* line, const char* text) { return line && std::strstr(line, text); }

// Nulls the owner's pointer along with the free, so releasing the same field twice or fetching
// into it again never meets a freed address.
template <class T> void release(T** list) {
    HPA_free(*list);
    *list = nullptr;
}

// The three lists are parallel and share one count, so they go together. The zero count is also
// what lets fetch_reviewers ask again. The flag lNoReviewersInCurrentLevel is left as it is.
void release_reviewers(MailReport& mail) {
    release(&mail.ReviewersList);
    release(&mail.ReviewerTypeList);
    release(&mail.SignoffsList);
    mail.iReviewersCount = 0;
}

// The reviewers of the from-task or, when it has none, of the whole job.
void fetch_reviewers(MailReport& mail, tag_t from_task, int* status) {
    // A count other than 0 means an earlier line already filled the cache. An empty result is not
    // remembered: the next line that needs reviewers asks again.
    if (mail.iReviewersCount != 0 || *status != 0) return;
    release_reviewers(mail);
    // Without a from-task the count stays 0, which leads straight to the whole-job query below.
    if (from_task)
        JOLV_TRACED_CALL(*status, JOLV_ask_task_reviewers(from_task, &mail.iReviewersCount, &mail.ReviewersList,
                                                          &mail.ReviewerTypeList, &mail.SignoffsList,
                                                          SIGNOFF_UNDEFINED));
    // The lists are released before the second query writes to the same fields, since an empty
    // answer may still have left something in them.
    if (*status == 0 && mail.iReviewersCount < 1) {
        release_reviewers(mail);
        mail.lNoReviewersInCurrentLevel = true;
        *status = GetAllReviewersInEntireJob(mail.tJob, &mail.iReviewersCount, &mail.ReviewersList,
                                             &mail.ReviewerTypeList, &mail.SignoffsList);
    }
    // A failed query may leave partial lists; emptying them keeps the loops over iReviewersCount
    // from reading them and lets the next line, which starts with its own status, try again.
    if (*status != 0) release_reviewers(mail);
}

// Serves targets and references alike; the type decides which. As with the reviewers, a count
// other than 0 means the list is already cached.
void fetch_attachments(tag_t root_task, int type, int* count, tag_t** list, int* status) {
    if (*count != 0 || *status != 0) return;
    release(list);
    JOLV_TRACED_CALL(*status, WKF_ask_attachments(root_task, type, count, list));
    if (*status != 0) {
        release(list);
        *count = 0;
    }
}

// The keyword's first occurrence replaced by the job's text that the call hands out while the
// status is 0 (the empty text otherwise).
void replace_by_job_text(char** line, const char* keyword, tag_t job, int* status, int (*ask)(tag_t, char**)) {
    // Holds the text handed out by the call and frees it on return, after the replacement has used
    // it.
    jolv::HpaText value;
    if (*status == 0) JOLV_TRACED_CALL(*status, ask(job, &value.slot()));
    // Runs whatever the status is, so a failed query still removes the keyword from the mail
    // instead of showing it to the reader.
    SubstituteSingleKeyword(keyword, value.c_str(), line, nullptr, nullptr);
}

// Joins the names in the order the platform lists them: "Released" and "Frozen" give "Released,
// Frozen". A failure at any name discards those already joined and gives "-", the same as a job
// without a status.
std::string release_status_names(tag_t job, int* status) {
    int count = 0;
    jolv::HpaBlock<tag_t> statuses;
    JOLV_TRACED_CALL(*status, WKF_ask_release_statuses(job, &count, &statuses.slot()));
    std::string joined;
    for (int i = 0; i < count && *status == 0; ++i) {
        jolv::HpaText name;
        JOLV_TRACED_CALL(*status, PRV_ask_value_string(statuses[i], "name", &name.slot()));
        // The separator depends on the text so far, not on the index, so an empty first name does
        // not leave a leading comma.
        if (*status == 0) joined += (joined.empty() ? "" : ", ") + std::string(name.c_str());
    }
    return *status == 0 && !joined.empty() ? joined : "-";
}

// Puts two queries, job to owner and owner to person name, behind the signature that
// replace_by_job_text expects of its callback.
int owner_person_name(tag_t job, char** name) {
    int status = 0;
    tag_t owner = NULLTAG;
    JOLV_TRACED_CALL(status, PRV_ask_owner(job, &owner));
    if (status == 0) JOLV_TRACED_CALL(status, URG_ask_user_person_name2(owner, name));
    return status;
}

// The decision date of the first reviewer who decided; "-" when none did.
std::string first_decision_date(const MailReport& mail, int* status) {
    // Goes by the order of the reviewer list, not by time: the date returned is that of the first
    // entry with a decision, even if a later entry decided earlier.
    for (int i = 0; i < mail.iReviewersCount && *status == 0; ++i) {
        int decision = 0;
        jolv::HpaText comments;
        date_s when{};
        JOLV_TRACED_CALL(*status, WKF_ask_signoff_decision(mail.SignoffsList[i], &decision, &comments.slot(), &when));
        // Decision 0 means undecided, so the next reviewer is tried. After a failure the loop
        // condition ends the search and "-" is returned.
        if (*status != 0 || decision == 0) continue;
        jolv::HpaText text;
        JOLV_TRACED_CALL(*status, JOLV_DateDateToString(when, &text.slot(), "%d.%m.%Y", "-"));
        std::string date = *status == 0 && text.get() ? text.get() : "-";
        return date;
    }
    return "-";
}

void substitute_simple_keywords(char** line, MailReport& mail, int* status) {
    const tag_t job = mail.tJob;
    if (holds(*line, "$PROCNAME") || holds(*line, "$PROCESS")) {
        JOLV_TRACE("$PROCNAME/$PROCESS found ...\n");
        // $PROCESS takes precedence when the line holds both spellings; only one of them is
        // replaced per line.
        replace_by_job_text(line, holds(*line, "$PROCESS") ? "$PROCESS" : "$PROCNAME", job, status,
                            WKF_ask_procedure_name2);
    }
    if (holds(*line, "$JOBNAME")) {
        JOLV_TRACE("$JOBNAME found ...\n");
        replace_by_job_text(line, "$JOBNAME", job, status, ELM_ask_name2);
    }
    if (holds(*line, "$JOBDESC")) {
        JOLV_TRACE("$JOBDESC found ...\n");
        replace_by_job_text(line, "$JOBDESC", job, status, ELM_ask_description2);
    }
    if (holds(*line, "$STATUS")) {
        JOLV_TRACE("$STATUS found ...\n");
        const std::string names = *status == 0 ? release_status_names(job, status) : "-";
        SubstituteSingleKeyword("$STATUS", names.c_str(), line, nullptr, nullptr);
    }
    if (holds(*line, "$JOBOWNER.PERSON")) {
        JOLV_TRACE("$JOBOWNER.PERSON found ...\n");
        replace_by_job_text(line, "$JOBOWNER.PERSON", job, status, owner_person_name);
    }
    if (holds(*line, "$DATUM") || holds(*line, "$DATE")) {
        JOLV_TRACE("$DATUM/$DATE found ...\n");
        // Relies on the reviewers being in the cache already; JOLV_key_substitute fetches them for
        // any line with "$DAT", the common start of both spellings.
        const std::string date = first_decision_date(mail, status);
        SubstituteSingleKeyword(holds(*line, "$DATUM") ? "$DATUM" : "$DATE", date.c_str(), line, nullptr, nullptr);
    }
}

// How one object keyword is expanded.
struct ObjectRow {
    const char* keyword;
    int count;
    // Borrowed from the MailReport's cached list and holding count entries; the row must not
    // outlive that cache.
    const tag_t* objects;
    const char* type_without_given;  // null: every object
    // Attribute names merged with those given in braces behind the keyword; the two flags below
    // decide their place and whether they give way.
    std::vector<const char*> defaults;
    bool defaults_first;
    bool defaults_dropped;  // when attributes are given
    bool as_items;          // revisions listed as their items
    bool view_suffix;       // "URL_VIEW" links carry the view suffix
};

// Expands the first token of the row's keyword: parses it, has its objects written into the line,
// then frees the parsed parts. The status of the expansion is dropped here, so a failing object
// does not stop the later passes.
void expand_row(char** line, const ObjectRow& row, MailReport& mail, MailAttachmentList& attachments,
                const WebLinkSettings& web) {
    char* token = nullptr;
    char* type = nullptr;
    int attr_count = 0;
    char** names = nullptr;
    // On failure the parser hands nothing out, so there is nothing to free and the line keeps its
    // keyword.
    if (ParseKeywordToken(row.keyword, *line, &token, &type, &attr_count, &names, static_cast<int>(row.defaults.size()),
                          row.defaults.data(), row.defaults_first, row.defaults_dropped) != 0)
        return;
    // The settings are shared by the whole process, so the suffix is cleared in a copy.
    WebLinkSettings links = web;
    if (!row.view_suffix) links.szViewDatasetSuffix.clear();
    // Carries the addresses of the attachment list's fields, so files exported during the
    // expansion are added to the mail's own list.
    const AttachmentExport files{mail.szBaseDir,
                                 mail.szZipFile,
                                 mail.szExportPreference,
                                 &attachments.iAttachmentCount,
                                 &attachments.iAttachmentMax,
                                 &attachments.AttachmentFilesList};
    // A type written in parentheses wins over the row's own: "$TARGET(Document)" filters on
    // Document, plain "$TARGET" on ItemRevision.
    ExpandObjectListKeyword(token, type ? type : row.type_without_given, row.count, row.objects, line, attr_count,
                            names, files, mail.urlType, links, row.as_items);
    JOLV_free_keyword_token(&token, &type, &attr_count, &names);
}

// Every line feed but a last one becomes a blank: all objects on one line.
void join_lines(char* line) {
    // Works on the whole line, including text around the keyword: "A\nB\n" becomes "A B\n".
    // Writing the bound as i + 1 < length keeps an empty line from wrapping the unsigned length
    // below zero.
    const size_t length = std::strlen(line);
    for (size_t i = 0; i + 1 < length; ++i)
        if (line[i] == '\n') line[i] = ' ';
}

// The first occurrence of an older link form: a brace list behind it continues the rewritten list.
void rewrite_link_form(char** line, const char* form, const char* list_start) {
    // With "$I_URL" the result is "$TARGET_I{object_string}"; with "$I_URL{object_name}" the brace
    // is replaced too, giving "$TARGET_I{object_string,object_name}", whose closing brace is the
    // one already in the line.
    const char* at = std::strstr(*line, form);
    if (!at) return;
    const bool continued = at[std::strlen(form)] == '{';
    const std::string keyword = std::string(form) + (continued ? "{" : "");
    const std::string rewritten = std::string(list_start) + (continued ? "," : "}");
    SubstituteSingleKeyword(keyword.c_str(), rewritten.c_str(), line, nullptr, nullptr);
}

// The older target forms, each at its first occurrence, in this order.
void rewrite_older_target_forms(char** line) {
    SubstituteSingleKeyword("$URL", "$TARGET(ItemRevision)", line, nullptr, nullptr);
    // Index 10 is the character right behind "$TARGET_IR", at worst the terminator. A type list
    // there is kept, so "$TARGET_IR(Document)" becomes "$TARGET(Document)"; otherwise ItemRevision
    // is put in.
    const char* ir = std::strstr(*line, "$TARGET_IR");
    if (ir) SubstituteSingleKeyword("$TARGET_IR", ir[10] == '(' ? "$TARGET" : "$TARGET(ItemRevision)", line, nullptr,
                                    nullptr);
    SubstituteSingleKeyword("$TARGETS", "$TARGET", line, nullptr, nullptr);
    rewrite_link_form(line, "$IR_URL", "$TARGET(ItemRevision){object_string");
    rewrite_link_form(line, "$I_URL", "$TARGET_I{object_string");
}

void substitute_target_keywords(char** line, MailReport& mail, MailAttachmentList& attachments,
                                const WebLinkSettings& web) {
    // Valid only until the rewriting below, which may reallocate the line; from there on *line
    // must be read afresh.
    const char* l = *line;
    const bool older_link = holds(l, "$URL") || holds(l, "$I_URL") || holds(l, "$IR_URL");
    // "$TARGETS_URL" also contains "$TARGET", so it is excluded here and left to the second block.
    if (older_link || (holds(l, "$TARGET") && !holds(l, "$TARGETS_URL"))) {
        JOLV_TRACE("$TARGET/$TARGET_I ($TARGET_IR/$URL/$IR_URL/$I_URL/$TARGETS) found ...\n");
        // Both flags are taken before the rewriting, which erases the spellings they depend on.
        // "$TARGET_IR" contains "$TARGET_I" but asks for revisions, hence the extra test.
        const bool items = holds(l, "$I_URL") || (holds(l, "$TARGET_I") && !holds(l, "$TARGET_IR"));
        const bool joined = holds(l, "$TARGETS");
        rewrite_older_target_forms(line);
        ObjectRow row{items ? "$TARGET_I" : "$TARGET", mail.iTargetsCount, mail.TargetsList,
                      items ? "Item" : "ItemRevision", {"object_string"}, true, mail.lSuppressObjString, items, true};
        // The older link forms add the link behind the listed attributes, even though a list is
        // present: "$IR_URL" shows object_string and then the URL for each revision.
        if (older_link) {
            row.defaults = {"URL"};
            row.defaults_first = false;
            row.defaults_dropped = false;
        }
        expand_row(line, row, mail, attachments, web);
        if (joined) join_lines(*line);
    }
    if (holds(*line, "$TARGETS_URL")) {
        JOLV_TRACE("$TARGETS_URL/$TARGETS_URL_VIEW found ...\n");
        // The short keyword is the beginning of the long one, so the long one has to be tested
        // for; otherwise "_VIEW" would stay in the text.
        const bool view = holds(*line, "$TARGETS_URL_VIEW");
        // No type filter applies, so targets of every type are listed, revisions as their items;
        // only the view form keeps the view suffix in its links.
        expand_row(line,
                   ObjectRow{view ? "$TARGETS_URL_VIEW" : "$TARGETS_URL", mail.iTargetsCount, mail.TargetsList, nullptr,
                             {"object_string", "object_type", view ? "URL_VIEW" : "URL"}, true, false, true, view},
                   mail, attachments, web);
    }
}

void substitute_reference_keywords(char** line, MailReport& mail, MailAttachmentList& attachments,
                                   const WebLinkSettings& web) {
    if (holds(*line, "$REFERENCE") && !holds(*line, "$REFERENCES_URL")) {
        // Read before the plural is rewritten to "$REFERENCE", since afterwards the wish for a
        // single line can no longer be seen.
        const bool joined = holds(*line, "$REFERENCES");
        SubstituteSingleKeyword("$REFERENCES", "$REFERENCE", line, nullptr, nullptr);
        // Unlike targets, references have no default type: all are listed unless the keyword names
        // one, and revisions stay revisions.
        expand_row(line,
                   ObjectRow{"$REFERENCE", mail.iReferencesCount, mail.ReferencesList, nullptr, {"object_string"}, true,
                             mail.lSuppressObjString, false, true},
                   mail, attachments, web);
        if (joined) join_lines(*line);
    }
    if (holds(*line, "$REFERENCES_URL")) {
        JOLV_TRACE("$REFERENCES_URL/$REFERENCES_URL_VIEW found ...\n");
        const bool view = holds(*line, "$REFERENCES_URL_VIEW");
        expand_row(line,
                   ObjectRow{view ? "$REFERENCES_URL_VIEW" : "$REFERENCES_URL", mail.iReferencesCount,
                             mail.ReferencesList, nullptr, {"object_string", "object_type", view ? "URL_VIEW" : "URL"},
                             true, false, true, view},
                   mail, attachments, web);
    }
}

// Each keyword here begins with one of the texts for which JOLV_key_substitute fetches reviewers.
// A new one must be covered by that test as well, or it would be expanded from an empty cache.
bool holds_signoff_keyword(const char* line) {
    for (const char* k : {"$SIGNOFFS", "$RECIPIENTS.INFORMATION", "$RECIPIENTS.EMAIL", "$PERSON.PA0", "$PERSON.PA6"})
        if (holds(line, k)) return true;
    return false;
}

// Steps 2 to 5: the root task, the from-task and the site's function; the line to work on (HPA).
char* start_line(const char* text_line, MailReport& mail, tag_t* root_task, tag_t* from_task, int* status) {
    JOLV_TRACED_CALL(*status, WKF_ask_root_task(mail.tJob, root_task));
    *from_task = mail.tCurTask;
    // A named release level takes the place of the current task as the source of reviewers and as
    // the task given to the site's function.
    if (*status == 0 && mail.szFromLevel && *mail.szFromLevel)
        JOLV_TRACED_CALL(*status, JOLV_find_release_level(mail.tJob, mail.szFromLevel, from_task));
    char* line = nullptr;
    if (mail.pCustomFunction) {
        JOLV_TRACE(">>>START CUSTOM FUNCTION: We have a custom function to substitute keywords: CALLED AS-IS "
                   "without responsibility\n");
        // Skipped after a failure, in which case the unchanged template line is used below.
        if (*status == 0)
            *status = mail.pCustomFunction(text_line, &line, mail.tJob, *from_task, mail.recipients,
                                           mail.recipientTags, mail.tSender);
        JOLV_recipient_list_changed(mail.recipients);  // the site's function may have changed the entries
        JOLV_TRACE("<<<END CUSTOM FUNCTION: CALLED AS-IS without responsibility\n");
    }
    // Also covers a site's function that handed back no line. A line it did hand back is used even
    // if its status is an error, and is freed as HPA memory later. A null template becomes a bare
    // line feed.
    if (!line) line = JOLV_CopyString(text_line ? text_line : "\n");
    return line;
}

}  // namespace

// Needed before the same MailReport serves another job, since counts other than 0 would keep the
// old lists in use. The collected attachment files are separate and survive this call.
void JOLV_free_mail_caches(MailReport* mail) {
    release(&mail->TargetsList);
    release(&mail->ReferencesList);
    mail->iTargetsCount = 0;
    mail->iReferencesCount = 0;
    release_reviewers(*mail);
    mail->lNoReviewersInCurrentLevel = false;
}

void JOLV_free_mail_attachments(MailAttachmentList* list) {
    JOLV_free_string_list(&list->iAttachmentMax, &list->iAttachmentCount, &list->AttachmentFilesList);
}

// Returns 0 on every path; platform failures stay inside and show only as empty or "-" values.
// Lack of memory for the line is seen by a null *p_szReturnLine. Otherwise the caller owns the
// returned HPA text.
int JOLV_key_substitute(const char* text_line, char** p_szReturnLine, MailReport& mail,
                        MailAttachmentList& attachments) {
    JOLV_FUNCTION_TRACE("JOLV_key_substitute");
    *p_szReturnLine = nullptr;
    const WebLinkSettings& web = JOLV_web_link_settings();
    int status = 0;
    tag_t root_task = NULLTAG, from_task = NULLTAG;
    // Decision D-WKF-222: the line is held while it is substituted, so it is freed also when that unwinds
    jolv::HpaText line(start_line(text_line, mail, &root_task, &from_task, &status));
    if (!line.get()) {
        JOLV_ERROR("No memory to substitute the line\n");
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    // The tests read the line after the site's function, so keywords it introduced are served too.
    // Short beginnings such as "$DAT" cover several keywords at once.
    if (holds(line.get(), "$SIGNOFFS") || holds(line.get(), "$RECIPIENTS.") || holds(line.get(), "$DAT") ||
        holds(line.get(), "$PERSON."))
        fetch_reviewers(mail, from_task, &status);
    // Uses the root task, not the from-task: attachments belong to the whole job here, while
    // reviewers depend on the level.
    if (holds(line.get(), "$TARGET") || holds(line.get(), "$URL") || holds(line.get(), "$I_URL") ||
        holds(line.get(), "$IR_URL"))
        fetch_attachments(root_task, WKF_target_attachment, &mail.iTargetsCount, &mail.TargetsList, &status);
    if (holds(line.get(), "$REFERENCE"))
        fetch_attachments(root_task, WKF_reference_attachment, &mail.iReferencesCount, &mail.ReferencesList, &status);

    if (holds(line.get(), "$RECIPIENTS") && !holds(line.get(), "$RECIPIENTS.")) JOLV_TRACE("$RECIPIENTS found ...\n");
    JOLV_substitute_recipients_keyword(&line.slot(), mail.recipientTags, &status);
    if (holds(line.get(), "$SENDER") || holds(line.get(), "$USER")) JOLV_TRACE("$SENDER/$USER found ...\n");
    JOLV_substitute_sender_keyword(&line.slot(), mail.tSender, &status);
    substitute_simple_keywords(&line.slot(), mail, &status);
    // Takes no status: after a failed fetch the count is 0, and the expansion then just removes
    // the token.
    substitute_target_keywords(&line.slot(), mail, attachments, web);
    substitute_reference_keywords(&line.slot(), mail, attachments, web);
    if (holds_signoff_keyword(line.get())) {
        JOLV_TRACE("$RECIPIENTS.*/$PERSON.*/$SIGNOFFS* found ...\n");
        // Only borrows the cached lists, which remain with the MailReport for the next line.
        const ReviewerCache reviewers{mail.iReviewersCount, mail.ReviewersList, mail.ReviewerTypeList,
                                      mail.SignoffsList, mail.lNoReviewersInCurrentLevel};
        JOLV_substitute_signoff_keywords(&line.slot(), reviewers, &status);
    }
    *p_szReturnLine = line.release();
    JOLV_FUNCTION_EXIT();
    return 0;
}
