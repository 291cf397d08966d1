/* CKO: check-out state of objects and whether they may be modified. */
#ifndef VELMORA_CKO_H
#define VELMORA_CKO_H
#include <velmora/base.h>

#define CKO_invalid_object 32001
#define CKO_object_not_modifiable 32011

VL_EXTERN_C_BEGIN
VL_API int CKO_init_module(void);
/* 0 when the object may be modified; CKO_object_not_modifiable otherwise. */
VL_API int CKO_assert_object_modifiable(tag_t object);
VL_API int CKO_is_checked_out(tag_t object, logical* checked_out);
VL_EXTERN_C_END
#endif
