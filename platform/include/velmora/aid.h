/* AID: new alternate ids of an identifier context. */
#ifndef VELMORA_AID_H
#define VELMORA_AID_H
#include <velmora/base.h>

#define AID_no_id_generator 72001

VL_EXTERN_C_BEGIN
/* The next alternate id of the context for the identifier type (HPA; the generator of the context and
 * that type, else the context's generator for any type); the new revision id is null (the stand-in's
 * contexts generate no revision ids). The identifier type name may be null. A context without a
 * generator fails with 72001. */
VL_API int AID_new_alt_ids(tag_t context, const char* identifier_type, char** new_alt_id, char** new_rev_id);
VL_EXTERN_C_END

#endif
