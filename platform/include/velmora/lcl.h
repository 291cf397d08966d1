/* LCL: the program's arguments in UTF-8. */
#ifndef VELMORA_LCL_H
#define VELMORA_LCL_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* A copy of the argument vector in UTF-8 (argc texts and a null), released with
 * Velmora::free_unpacked_SM_string_array. */
VL_API int LCL_init_utf8(int argc, char** argv, char*** converted);
VL_EXTERN_C_END

#ifdef __cplusplus
namespace Velmora {
/* Releases a vector that LCL_init_utf8 handed out (null allowed). */
VL_API void free_unpacked_SM_string_array(char** array);
}  // namespace Velmora
#endif

#endif
