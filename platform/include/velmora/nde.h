/* NDE: the node's settings of the publication service. */
#ifndef VELMORA_NDE_H
#define VELMORA_NDE_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* The id of the default publication site (0 when the node has none). */
VL_API int NDE_ask_default_pbx(int* site_id);
VL_EXTERN_C_END
#endif
