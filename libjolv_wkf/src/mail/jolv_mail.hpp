// Mail notification: the two parallel recipient lists and the two ways a mail
// leaves the server (the command-line mail program, a platform mail envelope).
#pragma once
#include <jolv/jolv_codes.h>
#include <velmora/base.h>

// The addresses of a mail, in the order they were added; each one a copy of its own (HPA).
struct RecipientList {
    int count;
    char** list;
};

// Entry i is the platform user behind address i (0 for an address that came in as text).
struct RecipientTagList {
    int count;
    tag_t* list;
};

// Room the owner gives both lists before the first addition.
constexpr int kRecipientListInitialRoom = 16;

// Makes both lists empty with their initial room; HPA_ERR_NO_MEMORY (nothing kept) when
// the room cannot be had.
int JOLV_create_recipient_lists(RecipientList* addresses, RecipientTagList* tags);
// Frees every address and both arrays and leaves both lists empty.
void JOLV_free_recipient_lists(RecipientList* addresses, RecipientTagList* tags);

// Appends the address and its tag unless the list holds the address already (any letter
// case) or there is no address; 0, or HPA_ERR_NO_MEMORY (both lists as they were) when the
// address cannot be copied or a list cannot grow.
// Decision D-WKF-053: 2002 when the list cannot grow: a failure is not reported as success.
int JOLV_add_to_list(RecipientList* addresses, RecipientTagList* tags, const char* address, tag_t tag);
// Tells the lists' index that the addresses (its array) may have been changed by other means, as a
// site's keyword function can: the next addition indexes the list anew.
void JOLV_recipient_list_changed(const RecipientList& addresses);

// Platform status codes of the mail program.
using jolv::code::kMailProgramFailed;
using jolv::code::kNoMailServer;

// Runs the mail program (preference Mail_program) for one address or, without one,
// for the recipient-list file. 0; 17032 when no server name is known (the mail is
// still handed over); 17029 (stored) when the program cannot run or fails.
int JOLV_mail_send_os_mail(const char* subject, const char* address, const char* sender, const char* body_path,
                           const char* attachment_list_path, const char* recipient_list_path);
// Sends the body as a platform mail envelope to the user of a "ROMBUSER$<id>" address;
// 0 without sending when the user is not found.
int JOLV_mail_send_romb_mail(const char* subject, const char* address, const char* body_path);

// ---- Users' addresses, the mail template, the custom keyword function ----

// A custom keyword function: may hand back a new text (HPA) through p_szReturnLine.
typedef int (*JOLV_custom_keywords_t)(const char* text_line, char** p_szReturnLine, tag_t tJob, tag_t tFromTask,
                                      RecipientList recipients, RecipientTagList recipientTags, tag_t tSender);

// Appends the user's address (person, else operating-system name, plus the suffix) with the
// user as tag, or the members of the alias list the address names (alias switch on).
int JOLV_get_user_email_addr(tag_t user, RecipientList* recipients, RecipientTagList* recipientTags);
// The logged-in user and its address as sender (a copy, HPA; null when none), cached per process.
int JOLV_current_user_email_addr(tag_t* user, char** address);
// Appends JOLV_MAIL_SUFFIX (read once per process) to the address in place.
void AppendMailSuffix(char** address);
// The "Text" dataset of the name in the template folder: 0 and the dataset, 1 when none, or a failure.
int JOLV_find_dataset(const char* name, tag_t* dataset);
// The function that "[location;]module;function" names; null when it cannot be bound.
JOLV_custom_keywords_t GetCustomKeywordFunction(const char* value);

// ---- Organisation and list recipients ----

int JOLV_process_user_recipient(tag_t user, RecipientList* recipients, RecipientTagList* recipientTags);
int JOLV_process_group_recipient(tag_t group, RecipientList* recipients, RecipientTagList* recipientTags);
int JOLV_process_role_recipient(const char* role, RecipientList* recipients, RecipientTagList* recipientTags);
// "group::role", "::role", "group::" or "group".
int JOLV_process_resource_pool_recipient(const char* pool, RecipientList* recipients,
                                         RecipientTagList* recipientTags);
// "ROMBUSER$<id>" with tag 0; 1 (logged, nothing added) for an id beyond 1024 characters.
int JOLV_process_rombuser_recipient(const char* user_id, RecipientList* recipients, RecipientTagList* recipientTags);

// The alias list of the name (0 when none) and its member texts (one HPA block).
int GetAliasList(const char* name, tag_t* alias_list);
int GetAliasListMembers(tag_t alias_list, int* count, char*** members);
int JOLV_process_alias_recipient(tag_t alias_list, RecipientList* recipients, RecipientTagList* recipientTags);
int JOLV_process_dlist_recipient(tag_t dlist, RecipientList* recipients, RecipientTagList* recipientTags);
// The recipients stored on the task; the value plays no part.
int JOLV_process_task_recipient(tag_t task, const char* value, RecipientList* recipients,
                                RecipientTagList* recipientTags);

// Platform codes of the list functions.
using jolv::code::kUnableToLoadInstance;
using jolv::code::kUnhandledMemberClass;

// ---- Reviewers, lists of values, keywords, participants, project teams ----

// The users of the group members chosen as reviewers of the task's release level.
int JOLV_add_reviewers_as_recipients(tag_t task, RecipientList* recipients, RecipientTagList* recipientTags);
// The active members of the pool or, for pool 0, of every pool chosen as reviewer of the level;
// the status of the last pool.
int JOLV_add_reviewers_from_resourcepool(tag_t task, tag_t pool, RecipientList* recipients,
                                         RecipientTagList* recipientTags);
// The values of the string lists of values of the name, with tag 0; 1 for a list of another type.
int JOLV_process_lov_recipient(const char* name, RecipientList* recipients, RecipientTagList* recipientTags);
// "Jobowner" / "Signoffs": the lists of values named after the owner's, or the approvers', user ids.
int JOLV_process_lovkey_recipient(tag_t task, const char* keyword, RecipientList* recipients,
                                  RecipientTagList* recipientTags);
// "Jobowner", "Signoffs" / "Signoff" as users; 10568 for any other word.
int JOLV_process_userkey_recipient(tag_t task, const char* keyword, RecipientList* recipients,
                                   RecipientTagList* recipientTags);
// The users assigned on the target revisions as participants of the type whose handler keyword
// is the value.
int JOLV_process_participant_recipient(tag_t task, const char* keyword, RecipientList* recipients,
                                       RecipientTagList* recipientTags);
// "$PROJECT_ADMINISTRATOR", "$PROJECT_TEAM_ADMINISTRATOR", "$PROJECT_MEMBER", "$PROJECT_AUTHOR" of the
// targets' projects (any letter case).
int JOLV_process_project_recipient(tag_t task, const char* keyword, RecipientList* recipients,
                                   RecipientTagList* recipientTags);

// Platform status of a word that is no user keyword.
using jolv::code::kNoUserKeyword;

// ---- Recipient dispatch, input forms, recipient forms ----

// Resolves one recipient value ("<data type>:<value>", or the value whole under a given data type)
// into the recipient function of its data type, after the task's keyword substitution.
int JOLV_ask_os_address(const char* normal_value, tag_t task, RecipientList* recipients,
                        RecipientTagList* recipientTags, const char* data_type = nullptr);
// The first attachment of the kind (1 targets, 3 references) of the job's root task whose type is the
// form type or a subtype; 0 when none.
int GetInputForm(tag_t job, int attachment_type, const char* form_type, tag_t* form);
// The fields of the form of the name (or of each current reviewer's form for "signoff"), each
// resolved whole as a recipient value.
int JOLV_process_form_recipient(tag_t task, const char* value, RecipientList* recipients,
                                RecipientTagList* recipientTags);
