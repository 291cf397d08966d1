/* STU: release statuses. A status object has the properties "name" (the name
 * of its release-status type) and "date_released". */
#ifndef VELMORA_STU_H
#define VELMORA_STU_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN
/* 0 and type 0 when no release-status type has that name. */
VL_API int STU_find_status_type(const char* name, tag_t* status_type);
VL_EXTERN_C_END

/* ---- Signoff decisions ------------------------------------------------------ */
#define STU_no_decision 0
#define STU_approve_decision 89   /* 'Y' */
#define STU_reject_decision 78    /* 'N' */
#define STU_comment_size 240

VL_EXTERN_C_BEGIN
/* The decision, its comment and its date (the null date while undecided). */
VL_API int STU_ask_signoff_decision(tag_t signoff, int* decision, char comments[STU_comment_size + 1], date_s* when);
/* The signoff's group member, or resource pool; 0 when it names none of that kind. */
VL_API int STU_ask_signoff_groupmember(tag_t signoff, tag_t* groupmember);
VL_API int STU_ask_signoff_resource_pool(tag_t signoff, tag_t* pool);
VL_EXTERN_C_END
/* ---- End of signoff decisions ---------------------------------------------- */

VL_EXTERN_C_BEGIN
/* A new, unsaved status object (class ReleaseStatus) with that "name" and no date. */
VL_API int STU_create_release_status(const char* name, tag_t* status);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The decision the user gave in the job's review task of that name, as STU_ask_signoff_decision gives
 * it for the user's signoff there: no decision, an empty comment and the null date when the user
 * has no signoff in it (or there is no such review task). */
VL_API int STU_ask_decision(tag_t job, const char* review_task_name, tag_t user, int* decision,
                            char comments[STU_comment_size + 1], date_s* when);
/* The group members that the signoffs of the job's review task of that name (its "select-signoff-team"
 * subtask) name, in attach order (HPA array; null with count 0, also when the job has no such level). */
VL_API int STU_ask_reviewers(tag_t job, const char* level_name, int* count, tag_t** reviewers);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Re-reads a job from the database (515146 for a tag that is not a job). */
VL_API int STU_refresh_job(tag_t job);
VL_EXTERN_C_END

#endif

VL_EXTERN_C_BEGIN
VL_API int STU_init_module(void);
VL_EXTERN_C_END
