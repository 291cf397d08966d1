/* Test control of the stand-in: the arguments a client sends with a user-service
 * call. They are queued before the call, the service's UAX reads take them in
 * order, and the host's service call empties the queue when the call is over. */
#ifndef VELMORA_TESTING_SERVICES_H
#define VELMORA_TESTING_SERVICES_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
VL_API void VT_queue_int_argument(int value);
/* A null text is sent as the empty text. */
VL_API void VT_queue_string_argument(const char* text);
VL_API void VT_queue_tag_argument(tag_t tag);
VL_API void VT_queue_tag_array_argument(int count, const tag_t* tags);
/* Queued arguments that no read has taken yet. */
VL_API int VT_service_arguments_left(void);
VL_API void VT_clear_service_arguments(void);
VL_EXTERN_C_END

#endif
