/* Test control of the stand-in: the dispatcher requests made since the last reset. */
#ifndef VELMORA_TESTING_REQUESTS_H
#define VELMORA_TESTING_REQUESTS_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* One request as it was given; texts and lists belong to the stand-in until the next reset. */
typedef struct VT_request_s {
    tag_t tag;
    const char* provider;
    const char* service;
    const char* request_type; /* null when none was given */
    int priority;
    long long start_time, end_time;
    int interval;
    int object_count;
    const tag_t* primary_objects;
    const tag_t* secondary_objects;
    int argument_count;
    const char* const* arguments;
    int datafile_count;
    const char* const* datafile_keys;
    const char* const* datafiles;
} VT_request_t;

/* Requests in creation order (index 0 the first made); null for an index out of range. */
VL_API int VT_request_count(void);
VL_API const VT_request_t* VT_request(int index);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The class and type "DispatcherRequest" with its properties and attributes "currentState" (a new request
 * holds "INITIAL"), "argumentKeys" and "argumentData" (each argument split at its first "="),
 * "primaryObjects" and "secondaryObjects"; part of the standard model. */
VL_API void VT_define_request_class(void);
VL_EXTERN_C_END

#endif
