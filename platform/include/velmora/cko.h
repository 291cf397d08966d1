/* CKO: check-out, check-in and the reservation module. */
#ifndef VELMORA_CKO_H
#define VELMORA_CKO_H
#include <velmora/base.h>

/* ---- Module start ---------------------------------------------------------- */
VL_EXTERN_C_BEGIN
/* Starts the reservation module; a second start is harmless. */
VL_API int CKO_init_module(void);
VL_EXTERN_C_END
/* ---- End of module start --------------------------------------------------- */

/* ---- Check-out state and modifiability --------------------------------------- */
#define CKO_invalid_object 32001
#define CKO_object_not_modifiable 32011

VL_EXTERN_C_BEGIN
/* 0 when the object may be modified; CKO_object_not_modifiable otherwise. */
VL_API int CKO_assert_object_modifiable(tag_t object);
VL_API int CKO_is_checked_out(tag_t object, logical* checked_out);
VL_EXTERN_C_END
/* ---- End of check-out state ------------------------------------------------- */

#endif
