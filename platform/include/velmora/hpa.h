/* HPA: the platform allocator. Every block handed across a library boundary comes from here. */
#ifndef VELMORA_HPA_H
#define VELMORA_HPA_H
#include <velmora/base.h>
#include <stddef.h>

/* The status of a call that could not get the memory it needed. */
#define HPA_ERR_NO_MEMORY 2002

VL_EXTERN_C_BEGIN
VL_API void* HPA_alloc(size_t size);
VL_API void* HPA_realloc(void* block, size_t size);
/* Grows or allocates an array of count elements of elemSize bytes each. */
VL_API void* HPA_crealloc(void* block, int count, int elemSize);
VL_API void HPA_free(void* block);
VL_EXTERN_C_END
#endif
