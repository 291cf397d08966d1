/* PST: the platform's own mail. An envelope is a folder-like object with a subject,
 * a text, its receivers (users) and its contents (objects put in with FLD_insert). */
#ifndef VELMORA_PST_H
#define VELMORA_PST_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* A new envelope with the subject and the text (null counts as empty). */
VL_API int PST_create_envelope(const char* subject, const char* text, tag_t* envelope);
/* Adds a user as receiver; a user already listed is not added twice. */
VL_API int PST_add_envelope_receiver(tag_t envelope, tag_t receiver);
/* Delivers the envelope to its receivers; an envelope without receivers cannot be sent. */
VL_API int PST_send_envelope(tag_t envelope);
VL_EXTERN_C_END

#define PST_no_receivers 26001
#define PST_invalid_envelope 26002

/* Distribution lists: named lists of users, groups and other distribution lists
 * (objects of the class "DistributionList"). */
VL_EXTERN_C_BEGIN
/* The list of the name; the null tag and 0 when there is none. */
VL_API int PST_find_distribution_list(const char* name, tag_t* list);
/* Its members in order (HPA, null when none). */
VL_API int PST_ask_dist_list_members(tag_t list, int* count, tag_t** members);
VL_EXTERN_C_END

#endif
