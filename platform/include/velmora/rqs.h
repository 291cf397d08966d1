/* RQS: dispatcher requests for outside job processors. A request names a provider and a
 * service, carries a priority (1 low, 2 medium, 3 high), a schedule (start and end time as
 * seconds since the epoch and an interval; all 0 for none), its primary and secondary
 * objects (pairs; a secondary may be 0), argument texts, a request type and data files. */
#ifndef VELMORA_RQS_H
#define VELMORA_RQS_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* A new request object with every field given (the texts are copied). Provider, service,
 * at least one primary object and the place for the request are required; a null type
 * means none; argument and data-file lists may be null when their count is 0. */
VL_API int RQS_create_request(const char* provider, const char* service, int priority, long long start_time,
                              long long end_time, int interval, int object_count, const tag_t* primary_objects,
                              const tag_t* secondary_objects, int argument_count, const char** arguments,
                              const char* request_type, int datafile_count, const char** datafile_keys,
                              const char** datafiles, tag_t* request);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Everything a request holds, in HPA: its number among the requests (task id), provider, service,
 * priority, current state, type ("" for none), objects (parallel lists, null for none) and arguments
 * (parallel names and values, each text in HPA; null for none). 33080 for a tag that is no request. */
VL_API int RQS_find_request_by_tag(tag_t request, int* task_id, char** provider, char** service, int* priority,
                                   char** state, char** request_type, int* object_count, tag_t** primary_objects,
                                   tag_t** secondary_objects, int* argument_count, char*** argument_keys,
                                   char*** argument_values);
VL_EXTERN_C_END

#endif
