// Find numbers for new occurrences: numbering defaults and the existing numbers under a parent.
#pragma once
#include <velmora/base.h>

// First number and increment texts (HPA, the caller's): the general preferences, replaced by the
// parent view type's own when set.
int get_seqno_defaults(tag_t parent, char** first, char** increment);
// The children's items and find numbers under the parent (HPA arrays; texts may be null) and the next
// number to give, the first multiple of the increment above the highest number.
int ask_existing_seq_numbers(tag_t parent, const char* increment, int* count, tag_t** items, char*** numbers,
                             int* next);
// The worker behind JOLV_ask_for_new_sequence_no with the status of the listing: *number null when
// the occurrences cannot be listed.
int next_free_seqno(tag_t parent, char** number);
