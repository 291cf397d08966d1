/* Test control of the platform stand-in: reset, seeding, failure injection,
 * call counts, live HPA blocks and the clock. Tests and the host use it; the
 * suite's libraries never do. */
#ifndef VELMORA_TESTING_H
#define VELMORA_TESTING_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN

/* Clears every instance (objects, preferences, users and the session, errors,
 * failures, call counts, the HPA blocks counted) but keeps the classes (with their
 * attribute ids) and types with their tags; no tag is handed out twice in a process. */
VL_API void VT_reset(void);

/* Failure injection: the nth call (1-based, counted from now on) of the named
 * platform function fails with status. VT_fail_from fails that call and every
 * later one. A failing call pushes its status onto the error stack. */
VL_API void VT_fail_call(const char* function, long nth, int status);
VL_API void VT_fail_from(const char* function, long nth, int status);
VL_API void VT_clear_failures(void);
/* The nth call (1-based, counted from now on) that failure injection reaches, of
 * any function, fails with status; VT_failable_call_count counts those calls
 * since the last reset or count reset. Not among them: calls that cannot fail
 * (HPA_free) and the allocations a call makes for the results it hands out (the
 * caller does not make those). Together they step a failure through every call. */
VL_API void VT_fail_nth_call(long nth, int status);
/* The function whose call VT_fail_nth_call failed; null while no call failed (the
 * text stays valid until the next VT_fail_nth_call or reset). */
VL_API const char* VT_nth_call_failed(void);
/* Which call of its function (1-based, counted like VT_call_count) that call was; 0 while none failed. */
VL_API long VT_nth_call_failed_occurrence(void);
VL_API long VT_failable_call_count(void);

/* Calls of the named platform function since the last reset or count reset. */
VL_API long VT_call_count(const char* function);
VL_API void VT_reset_call_counts(void);

/* Number of HPA blocks handed out since the last reset and not yet freed. */
VL_API long VT_live_hpa_blocks(void);
/* Number of objects (not deleted) that this session holds locked. */
VL_API int VT_session_lock_count(void);

/* Fake clock in milliseconds since the epoch (UTC); VT_advance_clock moves it. */
VL_API void VT_set_clock(long long epoch_ms);
VL_API void VT_advance_clock(long long ms);
VL_API void VT_use_real_clock(void);

/* Preferences: a preference with count 0 is defined but holds no value; a null value stays null. */
VL_API void VT_set_preference(const char* name, int count, const char* const* values);
VL_API void VT_remove_preference(const char* name);

/* Error stack as the tests see it. */
VL_API int VT_error_count(void);
VL_API int VT_error_code(int index);           /* 0 is the oldest entry */
VL_API const char* VT_error_text(int index);
VL_API int VT_error_severity(int index);

/* Classes and types: the parent is null or empty for a root. */
VL_API tag_t VT_define_class(const char* name, const char* parent);
VL_API tag_t VT_define_type(const char* name, const char* parent, const char* class_name);

/* Objects with typed properties. A created object is saved and loaded. */
VL_API tag_t VT_create_object(const char* class_name, const char* type_name);
VL_API void VT_set_prop_string(tag_t obj, const char* prop, const char* value);
VL_API void VT_set_prop_strings(tag_t obj, const char* prop, int count, const char* const* values);
VL_API void VT_set_prop_int(tag_t obj, const char* prop, int value);
VL_API void VT_set_prop_double(tag_t obj, const char* prop, double value);
VL_API void VT_set_prop_logical(tag_t obj, const char* prop, bool value);
VL_API void VT_set_prop_date(tag_t obj, const char* prop, date_s value);
VL_API void VT_set_prop_tag(tag_t obj, const char* prop, tag_t value);
VL_API void VT_set_prop_tags(tag_t obj, const char* prop, int count, const tag_t* values);
/* Reads back a string property (or null); the text belongs to the stand-in. */
VL_API const char* VT_get_prop_string(tag_t obj, const char* prop);
VL_API int VT_get_prop_tags(tag_t obj, const char* prop, const tag_t** values);
VL_API bool VT_object_exists(tag_t obj);

VL_EXTERN_C_END

/* Seeding and inspection of each area of the stand-in, one header per area. */
#include <velmora/testing_session.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_registry.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_workflow.h>
#include <velmora/testing_structure.h>

/* Runs hook(data) once, just before the nth call (1-based, counted from now on) of the named
 * platform function does its work: a test's stand-in for another session acting at that moment.
 * A reset or a count reset drops the hooks not yet run. What the hook throws leaves the call as thrown
 * (a test's own failure, which the call's guard does not answer). */
VL_EXTERN_C_BEGIN
typedef void (*VT_call_hook_t)(void* data);
VL_API void VT_before_call(const char* function, long nth, VT_call_hook_t hook, void* data);
VL_EXTERN_C_END

/* The nth request (1-based, counted from now on) that the allocator makes of the system for a new or
 * a grown block is refused as when memory runs out: HPA_alloc, HPA_realloc and HPA_crealloc then answer
 * null, and a block to be grown stays valid and recorded. 0 ends it, as does a reset. */
VL_EXTERN_C_BEGIN
VL_API void VT_fail_system_allocation(long nth);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The record of platform calls: on starts it empty, off stops it (a reset too). The calls since, in
 * order, as "NAME NAME(ARG) ...": GRD__set_application_bypass and PRV_refresh carry their logical
 * argument as 1 or 0 (the text stays valid until the next call). */
VL_API void VT_record_calls(bool on);
VL_API const char* VT_recorded_calls(void);
VL_EXTERN_C_END

#endif
