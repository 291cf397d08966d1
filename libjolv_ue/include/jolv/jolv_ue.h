// The user-exits library: naming rules, object and revision exits.
#pragma once
#include <jolv/jolv_export.h>

// Logs the library's version block at level 7 on the first call of the process;
// later calls do nothing. Found by name by the custom entry library.
JOLV_C_API void JOLV_Version(void);

#include <velmora/base.h>

// The function of the exit UX_new_revision_id: the item (0 while it is created), its type or the new
// revision's type (or 0), out whether the user may change the id, out the new revision id (HPA, the
// caller's; after a counting mode's failure the empty text). 0 when answered, 42 for the platform's own
// id, else the failing status (919311 to 919314 or the platform's).
JOLV_C_API int JOLV_new_revision_id(tag_t item, tag_t type, bool* modifiable, char** newRevId);

// The functions of the exits UX_ask_new_seqno (parent view revision, child item or revision, out the
// find number) and UX_ask_seq_numbers (parent, count, children, out the array of find numbers), and the
// next free find number under a parent (null when its occurrences cannot be listed). Texts and arrays
// are HPA, the caller's.
JOLV_C_API int JOLV_ask_new_seqno(tag_t parent, tag_t child, char** seqNo);
JOLV_C_API int JOLV_ask_seq_numbers(tag_t parent, int count, tag_t* children, char*** seqNumbers);
JOLV_C_API char* JOLV_ask_for_new_sequence_no(tag_t parent);
