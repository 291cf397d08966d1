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

#endif
