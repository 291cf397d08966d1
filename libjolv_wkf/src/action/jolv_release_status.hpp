// The release of chosen revisions: one new release status on each revision, on its related workspace
// objects and on its BOM view revisions, and a new process for them when asked for.
#pragma once
#include <velmora/base.h>

#include <string>
#include <vector>

// The settings of the new process, one record per handler run (the counter carries over from call to call).
struct ReleaseJobInfo {
    std::string szProcName;            // the process template
    std::string szJobName = "job";     // fixed part of the name (mode 0)
    std::string szNewJobDesc = "job";  // the description
    bool lStartProcess = false;
    bool lSubProcess = false;
    bool lSingleProcess = false;
    int iJobNameMode = 0;  // 0: szJobName and the time; 1: the current job's name, "_" and the counter;
                           // 2: the object string of the first revision
    int iJobCounter = 1;
};

// The status name that sets no status.
constexpr const char* kNoReleaseStatus = "$NONE";

// Releases each revision (afresh) with the status ("$NONE": none) over the relations and starts the new
// process when asked; the first failure of any revision is returned, and then no process is started.
int JOLV_ReleaseItemRevisionWithStatus(int count, const tag_t* revisions, const char* statusName,
                                       const std::vector<std::string>& relations, ReleaseJobInfo& info, tag_t job,
                                       tag_t rootTask);
// The status on the revision, the workspace objects of its relations and its BOM view revisions.
int JOLV_SetStatusToAllItemRevAtt(tag_t revision, const char* statusName, const std::vector<std::string>& relations);
// One new release status, appended to every object of the list with the same release date, written under the
// application bypass (set back as found); the first failure is returned and an unattached status deleted.
int JOLV_create_status_for_list(const tag_t* objects, int count, const char* statusName);
// The new process with the revisions as targets, named by the mode, tied to the parent job and task as a
// sub-process on request; the first failure is returned.
int JOLV_start_new_job_for_itemrevision(int count, const tag_t* revisions, ReleaseJobInfo& info, tag_t parentJob,
                                        tag_t parentTask);
