// The failure sweep of the report keywords: tokens, object lists, links and the attachment export
// (the harness is in failure_sweep.hpp).
#include <jolv/jolv_item.h>
#include <jolv/jolv_profile.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_session.h>
#include <velmora/testing_workflow.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <string>

#include "failure_sweep.hpp"
#include "jolv_report_keywords.hpp"
#include "jolv_string_list.hpp"

namespace {

using namespace sweeptest;

// The PDF dataset of with_pdf, the export rows for it (plain and packed) and the mail's folder.
void with_export(World& w) {
    // with_pdf comes first and supplies w.rev and w.dataset, which the rows using this setup work
    // on.
    with_pdf(w);
    // Both rows name the same type and relation, so one dataset matches twice; the third field
    // "7z" sets the packed row apart from the plain one.
    const char* rows[] = {"PDF;PDF_Reference", "PDF;PDF_Reference;7z"};
    VT_set_preference("JOLV_AH_SEND_MAIL_EXPORT", 2, rows);
    mkdir((w.dir + "/mail").c_str(), 0700);
}

// Runs the call with a fresh attachment list and frees the list.
template <class Call> int with_list(World& w, Call call) {
    // The counters and the list live in this function, and AttachmentExport gets only their
    // addresses. Whatever the call appends is therefore seen and freed here, also when the call
    // fails.
    int count = 0, max = 0;
    char** list = nullptr;
    // Both strings must outlive the call, because files keeps pointers into them. The base path
    // ends in a slash so that a file name can be added directly, and the archive lies beside the
    // mail folder, not inside it.
    const std::string base = w.dir + "/mail/", zip = w.dir + "/mail.7z";
    AttachmentExport files{base.c_str(), zip.c_str(), "JOLV_AH_SEND_MAIL_EXPORT", &count, &max, &list};
    int status = call(files);
    JOLV_free_string_list(&max, &count, &list);
    return status;
}

int expand_line(World& w) {
    JOLV_SetDisableLocPrefCache(true);
    return with_list(w, [&](const AttachmentExport& files) {
        const tag_t objects[] = {w.rev, w.dataset};
        // The line is a copy on the heap and not a literal, because expanding the keyword replaces
        // it through the pointer, and it is freed at the end.
        char* line = JOLV_CopyString("O: $REFERENCE{object_name,URL,ATTACH_FILES} end");
        char *token = nullptr, *type = nullptr;
        int count = 0;
        char** names = nullptr;
        // Splits the keyword into its token, type and names; here the braces hold three names,
        // object_name, URL and ATTACH_FILES, one for each kind of value the expansion can produce.
        int status = ParseKeywordToken("$REFERENCE", line, &token, &type, &count, &names, 0, nullptr, false, true);
        // The expansion works with the token and names the parser has just returned, so it is run
        // only after a clean parse. They are freed afterwards in both cases.
        if (status == 0)
            status = ExpandObjectListKeyword(token, "*", 2, objects, &line, count, names, files, 1,
                                             JOLV_web_link_settings(), false);
        JOLV_free_keyword_token(&token, &type, &count, &names);
        HPA_free(line);
        return status;
    });
}

// Users anna (logged in) and bert with persons; a job with two review levels, each with a decided
// group member of one of them and, on the first, a resource pool of Eng::Design.
void with_reviewers(World& w) {
    VT_add_group("Eng");
    tag_t design = VT_add_role("Design");
    // The group and the role exist by now, and each user gets an address made from the id, such as
    // "anna@x".
    for (const char* id : {"anna", "bert"}) {
        VT_add_user(id, nullptr, nullptr, false, "Eng");
        const std::string mail = std::string(id) + "@x";
        const char* attrs[9] = {"", "", "", "", "", "", "", "", mail.c_str()};
        VT_set_person(id, id, 9, attrs);
    }
    VT_login("anna", nullptr);
    // In this world w.rev holds the user anna and w.item the job, not a revision and an item;
    // person_line relies on that.
    URG_find_user("anna", &w.rev);
    tag_t eng = NULLTAG;
    URG_find_group("Eng", &eng);
    tag_t root = NULLTAG;
    w.item = VT_create_job("job", &root);
    for (const char* id : {"anna", "bert"}) {
        tag_t level = VT_create_sub_task(root, id);
        VT_set_task_type(level, eWKFReviewTask);
        tag_t team = VT_create_sub_task(level, "select-signoff-team");
        tag_t s = VT_add_signoff(team, VT_group_member(id, "Eng"), SIGNOFF_GROUPMEMBER);
        VT_set_signoff_decision(s, 1, "ok", date_s{2024, 2, 1, 8, 0, 0});
        // The id is turned into a string for the comparison, as == on two character pointers would
        // compare addresses. Only anna's level gets the pool, so the job has three signoffs in
        // all: two group members and one pool.
        if (std::string(id) == "anna")
            VT_add_signoff(team, VT_create_resource_pool(eng, design, false), SIGNOFF_RESOURCEPOOL);
    }
}

// Collects the reviewers of the whole job, then runs the signoff, sender and recipient keywords
// over one line. A single status goes through all steps by pointer and is returned after
// everything has been freed.
int person_line(World& w) {
    int count = 0;
    tag_t *members = nullptr, *signoffs = nullptr;
    int* kinds = nullptr;
    int status = GetAllReviewersInEntireJob(w.item, &count, &members, &kinds, &signoffs);
    char* line = JOLV_CopyString("$SIGNOFFS{PA0,PA9} | $PERSON.PA0 | $SENDER{PA9} $RECIPIENTS");
    // A copy that could not be made is reported as lack of memory, but only if the reviewer query
    // had succeeded; an earlier failure keeps its own code.
    if (!line && status == 0) status = HPA_ERR_NO_MEMORY;
    // The cache is built from the arrays returned by the query, which this function frees itself
    // at the end, after the last keyword is done.
    ReviewerCache cache{count, members, kinds, signoffs, false};
    // The first recipient tag is NULLTAG on purpose beside the real user anna, so the recipients
    // keyword also meets an entry with no object behind it.
    tag_t tags[] = {NULLTAG, w.rev};
    JOLV_substitute_signoff_keywords(&line, cache, &status);
    JOLV_substitute_sender_keyword(&line, NULLTAG, &status);
    JOLV_substitute_recipients_keyword(&line, RecipientTagList{2, tags}, &status);
    HPA_free(line);
    HPA_free(members);
    HPA_free(kinds);
    HPA_free(signoffs);
    return status;
}

const char kListCarriesOn[] =
    "a path that cannot be copied into the attachment list is logged and left out; the export goes on";

std::vector<SweepCase> cases() {
    return {
        {"ParseKeywordToken", [](World&) {},
         [](World&) {
             char *token = nullptr, *type = nullptr;
             int count = 0;
             char** names = nullptr;
             const char* defaults[] = {"object_name"};
             // The text has all parts of a keyword: a type in round brackets and two names in
             // braces with a blank after the comma. The default "object_name" is handed over as
             // well, although names are given.
             int status = ParseKeywordToken("$T", "x $T(Item){a, b} y", &token, &type, &count, &names, 1, defaults,
                                            true, false);
             JOLV_free_keyword_token(&token, &type, &count, &names);
             return status;
         },
         Rule::Fails},
        {"ExpandObjectListKeyword (with FilterObjList, CreateURL, ExportAndListFiles)", with_export, expand_line,
         Rule::GoesOn, "a failing call empties the keyword's remaining values; the keyword is still replaced"},
        {"FilterObjList (on items)", with_item,
         [](World& w) {
             int count = 0;
             tag_t* list = nullptr;
             int status = FilterObjList("Item", 1, &w.rev, &count, &list, true);
             HPA_free(list);
             return status;
         },
         Rule::Fails},
        {"CreateURL (legacy form)",
         [](World& w) {
             // The item is set up first, then the web server preference that the link is built
             // from; w.rev of that item is the object the link leads to.
             with_item(w);
             const char* server[] = {"srv"};
             VT_set_preference("JOLV_AH_SEND_MAIL_WEBSERVER", 1, server);
         },
         [](World& w) {
             JOLV_SetDisableLocPrefCache(true);
             char* link = nullptr;
             int status = CreateURL(w.rev, 1, JOLV_web_link_settings(), "&x", &link);
             HPA_free(link);
             return status;
         },
         Rule::Fails,
         "a preference that cannot be read takes its default; in the legacy form the status is the uid's, the "
         "platform's own link is not used",
         0,
         "CFG_ask_value_count CFG_ask_char_value VL_tag_to_url HPA_alloc#1 HPA_alloc#2 HPA_alloc#3 HPA_alloc#4 "
         "HPA_alloc#6 "},
        {"GetAllReviewersInEntireJob and the person keywords", with_reviewers, person_line, Rule::Fails,
         "a copy of a line that cannot be made leaves the line as it was", 0, "HPA_realloc "},
        {"ExportAndListFiles", with_export,
         [](World& w) {
             // The helper owns the list and the paths, so this lambda has only the returned value
             // to free.
             return with_list(w, [&](const AttachmentExport& files) {
                 char* value = nullptr;
                 int status = ExportAndListFiles(w.dataset, files, &value);
                 HPA_free(value);
                 return status;
             });
         },
         Rule::Fails, kListCarriesOn, 0, "HPA_alloc HPA_realloc "},
    };
}

SWEEP_IN_PARTS(FailureSweep, ReportKeywordCallsFailingInTurn, 6, 3) { sweep(cases()); }

}  // namespace
