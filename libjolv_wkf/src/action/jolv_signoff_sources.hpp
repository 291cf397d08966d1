// The sources of signoff data: who decided, owned or changed something, and when.
// Each source is one element of the parallel lists (user, group, role, signoff, date);
// the lists come from the platform allocator and the caller frees them
// (FreeSignoffSources). Each list holds at least one element once a mode was given.
#pragma once
#include <velmora/base.h>

// The job-based modes "signoff", "jobowner", "parentjobowner" and "performer" (case counts),
// collected from the current task and the job; any other mode yields no source, no mode
// returns 0 at once and allocates nothing.
int GetSourceObjectsAndDate(const char* mode, tag_t currentTask, tag_t job, const char* parentJobTemplate,
                            int* iSourceCount, tag_t** SourceUserList, tag_t** SourceGroupList,
                            tag_t** SourceRoleList, tag_t** SourceSignoffList, date_s** SourceDateList);

// The target-based modes "owner", "ownerfirstrev", "modifier", "delete" and "delete_all"
// (any case), collected from one target; the job-based modes yield no source.
int GetSourceObjectsAndDate(const char* mode, tag_t target, bool targetIsRevision, bool targetIsListedDataset,
                            int* iSourceCount, tag_t** SourceUserList, tag_t** SourceGroupList,
                            tag_t** SourceRoleList, date_s** SourceDateList);

// The parent job of the job (started it), the first whose process template is named so
// (any case), or the first at all for an empty name; none when there is no such parent.
int getParentJob(tag_t job, const char* templateName, tag_t* parentJob);

// Frees the lists (each may be null) and sets them to null and the count to 0.
void FreeSignoffSources(int* iSourceCount, tag_t** SourceUserList, tag_t** SourceGroupList, tag_t** SourceRoleList,
                        tag_t** SourceSignoffList, date_s** SourceDateList);
