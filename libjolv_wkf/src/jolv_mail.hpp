// Mail notification: the two parallel recipient lists and the two ways a mail
// leaves the server (the command-line mail program, a platform mail envelope).
#pragma once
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
// case) or there is no address; always 0.
int JOLV_add_to_list(RecipientList* addresses, RecipientTagList* tags, const char* address, tag_t tag);

// Platform status codes of the mail program.
constexpr int kMailProgramFailed = 17029;
constexpr int kNoMailServer = 17032;

// Runs the mail program (preference Mail_program) for one address or, without one,
// for the recipient-list file. 0; 17032 when no server name is known (the mail is
// still handed over); 17029 (stored) when the program cannot run or fails.
int JOLV_mail_send_os_mail(const char* subject, const char* address, const char* sender, const char* body_path,
                           const char* attachment_list_path, const char* recipient_list_path);
// Sends the body as a platform mail envelope to the user of a "ROMBUSER$<id>" address;
// 0 without sending when the user is not found.
int JOLV_mail_send_romb_mail(const char* subject, const char* address, const char* body_path);
