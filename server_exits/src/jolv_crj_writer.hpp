// The short-form job-file writer of the client job call: a new job directory under the destination,
// one job file per target revision and matching attached object (or per target and type), and
// "options.txt" beside them.
#pragma once
#include <jolv/jolv_codes.h>
#include <jolv/jolv_whole_file.hpp>

#include <velmora/base.h>

#include <cstddef>

constexpr size_t kJobDirectorySize = 1024;
// Decision D-SE-023: no job directory name: refused, nothing written.
using jolv::code::kRunFolderNotCreated;

// The parameters in the client job call's order; job_directory (kJobDirectorySize + 1 bytes) receives
// the job directory made (empty when none is left). The writer takes the target array over and frees it.
// The job directory shows up with its files whole at the end; when one of them cannot be made or written
// whole (2010), or no directory name can be made (515186), the call leaves nothing.
int JOLV_fct_CRJ_from_vantix(const char* destination_path, const char* type, const char* all_types,
                             const char* target_flag, const tag_t* tpRelationTypes, int iRelationTypeCount,
                             const char* jobtype, const char* options, const char* state_flag,
                             const char* file_flag, const char* user_flag, const char* mail_flag,
                             const char* city_flag, const char* new_status, const char* new_owner,
                             const char* new_group, bool bFileOnlyPid, int target_count, tag_t* of_targetList,
                             char* job_directory);
// The local time "%Y%m%d%H%M%S" and the user id into the buffer (at least 257 bytes); the status of the
// user-id query (the buffer then empty).
int JOLV_buildDirName(char* name);
// The group's name and those of its parents up to the root, joined by "." (buffer of 1024 bytes); the
// status of the first platform call that failed, else 0.
int JOLV_getGroupFullName(tag_t group, char* full_name);
// The "-bom_rev_type" / "-bom_rev_name" lines of the revision's BOM view revisions that have occurrences
// (a failed write is the file's to answer when it is closed).
int JOLV_write_bom_infos(jolv::WholeFile& job_file, tag_t revision);
