// Report keywords of mail subjects and template lines: the keyword token, the single replacement, the
// values of one keyword written in its place, object lists with web links, and the export of attached
// dataset files.
#pragma once
#include "jolv_mail.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_export.h>

#include <string>

// Longest path the attachment export builds (its buffers hold 1024 characters with the terminator).
constexpr size_t kExportPathLimit = 1023;
// Stored with the texts "Error during export folder creation ( %s )" and "Error (%d) during export
// compression: ...".
constexpr int kExportFailed = jolv::code::kGeneralError;  // an attachment export that failed

// Replaces the first occurrence of the keyword by prefix, value and suffix (null counts as empty),
// reallocating the line (HPA) to its new length; nothing happens for a null or empty line or
// keyword, or a keyword not in the line.
JOLV_C_API void SubstituteSingleKeyword(const char* keyword, const char* value, char** line, const char* prefix,
                                        const char* suffix);
// The values of one keyword written into the line where its token stood: the first replaces the
// token's first occurrence, each further one follows the one before. The place of the next value is
// kept as an offset into the line, never marked in it, so no bytes of the line or of a value can draw
// a value elsewhere. Each value is traced like SubstituteSingleKeyword's replacement, those behind the
// first under the placeholder name "$XXXX". Nothing is written when the token is not in the line or
// the line is empty; a value that cannot be written for lack of memory is left out, and when that is
// the first, the token stays and nothing more is written.
class KeywordValues {
public:
    KeywordValues(const char* token, char** line) : token_(token), line_(line) {}
    // The prefix and the value (null counts as empty).
    void add(const char* prefix, const char* value);
    // Ends the keyword: its token goes when no value was written.
    void finish();

private:
    const char* token_;
    char** line_;
    bool started_ = false;
    // Decision D-WKF-023: an offset beside the line, never a placeholder in it that the line's own bytes could form.
    size_t next_ = std::string::npos;  // where the next value goes; npos while the token is not replaced
};

// The form of a custom keyword function: the line with its first "BOB" turned into "JIM".
JOLV_C_API int JOLV_CustomKeywordExample(const char* text_line, char** p_szReturnLine, tag_t tJob, tag_t tFromTask,
                                         RecipientList recipients, RecipientTagList recipientTags, tag_t tSender);

// The keyword's token in the line (through the closing ")" or "}" of its type and attribute list),
// its type (null without parentheses) and its attributes with the defaults merged in; every output
// HPA, freed by the caller (JOLV_free_keyword_token). 0, or HPA_ERR_NO_MEMORY with nothing handed out.
int ParseKeywordToken(const char* keyword, const char* line, char** token, char** type, int* attr_count,
                      char*** attr_names, int default_count, const char* const* default_names, bool defaults_first,
                      bool defaults_only_without_given);
void JOLV_free_keyword_token(char** token, char** type, int* attr_count, char*** attr_names);
// A copy (HPA) of the line's text in front of the keyword's first occurrence; null when it does not occur.
int GetMultiLinePrefix(const char* keyword, const char* line, char** prefix);

// The web-link settings, read from the preferences on the first call of the process and again on
// every call while the local preference cache is disabled; they live for the process.
struct WebLinkSettings {
    bool lUseLegacyUrl = false;
    bool lUseSSL = false;
    bool lPrefDiffAppN = false;
    std::string szDeployedApplicationName;
    std::string szWebServer;
    std::string szViewDatasetSuffix;
};
const WebLinkSettings& JOLV_web_link_settings();

// The platform's link of the object for the kind, or the legacy form; the link (HPA) is handed back
// in either case; the status of the last platform call.
int CreateURL(tag_t object, int kind, const WebLinkSettings& web, const char* suffix, char** link);

// One mail's attachment export: its folders (szBaseDir ends with "/"), the archive, the export
// preference and the mail's attachment list (sorted, without duplicates).
struct AttachmentExport {
    const char* szBaseDir;
    const char* szZipFile;
    const char* szExportPreference;
    int* p_iAttachmentCount;
    int* p_iAttachmentMax;
    char*** p_AttachmentFilesList;
};

// The inputs of the type (all for null or "*"), revisions replaced by their items when lFilterOnItem;
// the list (HPA, room for every input) is the caller's.
int FilterObjList(const char* szFilterType, int iInputsCount, const tag_t* InputsList, int* count, tag_t** list,
                  bool lFilterOnItem);
// Writes the objects' attribute values into the line in place of the token, one object per line.
int ExpandObjectListKeyword(const char* token, const char* szFilterType, int iInputsCount, const tag_t* InputsList,
                            char** line, int attr_count, char* const* AttrNames, const AttachmentExport& files,
                            int urlType, const WebLinkSettings& web, bool lFilterOnItem);

// Exports the dataset's files that the export preference names into the mail's folders (or its
// archive), lists them for the mail and hands back the names shown in the line (HPA; null when none).
int ExportAndListFiles(tag_t dataset, const AttachmentExport& files, char** value);
// Exports every file of the dataset's references of that name into the folder; hands back each path
// exported, in order (one HPA array of HPA texts, freed with JOLV_free_string_list's rules: each text,
// then the array).
int ExportSingleNamedRef(tag_t dataset, const char* folder, const char* ref_name, int* count, char*** paths);
// Makes sure the folder exists (with its parents): 0, or 2010 stored with its text.
int CreateAndCheckSubDir(const char* path);

// ---- Person keywords ----

// The reviewers fetched for a line: members with their kinds (0 group member, 1 resource pool) and
// signoffs, parallel; no_reviewers_in_current_level when they are the whole job's instead.
struct ReviewerCache {
    int count;
    const tag_t* members;
    const int* kinds;
    const tag_t* signoffs;
    bool no_reviewers_in_current_level;
};

// One person, group member or resource pool as text (HPA; null when there is nothing to show):
// a pool as "<line prefix><pool prefix><group>::<role>" ("*" for a missing part); a group member
// or a user (kind SIGNOFF_UNDEFINED) as the line prefix, its person's attributes joined by the
// separator ("PA0" any case: the person name) and the line suffix.
int GetSingleReviewerDetails(tag_t member, int kind, char** text, int attr_count, char* const* attr_names,
                             const char* separator, const char* line_prefix, const char* line_suffix,
                             const char* pool_prefix);
// The reviewers of every review task of the job, the last reviewer of the last task first (HPA lists).
int GetAllReviewersInEntireJob(tag_t tJob, int* p_iReviewersCount, tag_t** p_ReviewersList,
                               int** p_ReviewerTypeList, tag_t** p_SignoffsList);

// The person keywords of one line; a failing platform call sets *status, and while it is set no
// further value is asked for (those values are empty; the keywords are still removed).
// "$RECIPIENTS" (left alone in a line holding "$RECIPIENTS."): one line per user of the recipients.
void JOLV_substitute_recipients_keyword(char** line, RecipientTagList recipientTags, int* status);
// "$USER" (the logged-in user) or else "$SENDER" (the sender, or the logged-in user without one).
void JOLV_substitute_sender_keyword(char** line, tag_t tSender, int* status);
// "$SIGNOFFS" with its type selector and its older forms, at most 100 per line.
void JOLV_substitute_signoff_keywords(char** line, const ReviewerCache& reviewers, int* status);
