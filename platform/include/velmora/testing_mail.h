/* Test control of the stand-in: the platform mail envelopes made since the last reset. */
#ifndef VELMORA_TESTING_MAIL_H
#define VELMORA_TESTING_MAIL_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* Envelopes in creation order (index 0 the first made). */
VL_API int VT_envelope_count(void);
VL_API tag_t VT_envelope(int index);
/* Subject and text of an envelope (null for an unknown one); the texts belong to the stand-in. */
VL_API const char* VT_envelope_subject(tag_t envelope);
VL_API const char* VT_envelope_text(tag_t envelope);
VL_API int VT_envelope_receiver_count(tag_t envelope);
VL_API tag_t VT_envelope_receiver(tag_t envelope, int index);
/* The objects put into the envelope, in their positions ("contents"). */
VL_API int VT_envelope_contents(tag_t envelope, const tag_t** objects);
VL_API bool VT_envelope_sent(tag_t envelope);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* A saved distribution list of the name with its members (any objects, users and groups). */
VL_API tag_t VT_create_distribution_list(const char* name, int count, const tag_t* members);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The path the next UX_new_file_name hands out, whether or not it exists (once; a reset drops it). */
VL_API void VT_set_new_file_name(const char* path);
VL_EXTERN_C_END

#endif
