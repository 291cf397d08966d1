/* UNT: units of measure. */
#ifndef VELMORA_UNT_H
#define VELMORA_UNT_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* The unit's symbol (HPA text); 33080 for an object that is no unit. */
VL_API int UNT_ask_symbol(tag_t unit, char** symbol);
VL_EXTERN_C_END
#endif
