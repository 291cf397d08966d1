// Job files for an outside job processor: one text file of -key=value lines per job in a new run
// folder, with "jobtag.txt" and "options.txt" beside them.
#pragma once
#include <jolv/jolv_codes.h>
#include <jolv/jolv_whole_file.hpp>

#include <velmora/base.h>

#include <string>
#include <vector>

// Stored with the text "JOLV_createJobFile" when the run folder cannot be made (or exists already).
using jolv::code::kRunFolderNotCreated;
// Stored when a job file, "jobtag.txt" or "options.txt" cannot be created or written whole.
using jolv::code::kJobFileNotCreated;

// What one run writes. The long form reads the targets, the job's owner, group and status from the
// workflow of the task; the short form takes the targets given and writes no workflow lines.
struct JobFileRequest {
    tag_t task = 0;
    std::string server;           // accepted, not written
    std::string destination;      // the folder the run folder is made in
    std::vector<std::string> types;  // job types: "Item..." for the item, else attachment types ("all": Dataset)
    bool all_types = false;       // more types after an item-type job of a target
    bool targets_only = true;     // attachments must be workflow targets themselves
    std::vector<tag_t> relation_types;  // 0 stands for every relation
    std::string job_type_name;
    std::string options;
    bool state = false;           // the job's newest release status as -state= / -jobstatus=
    bool append = false;          // one file per job type for all matching attachments
    std::string user_choice;      // "JOBOWNER", "SIGNOFF", "true", "currentUserId", "currentUserName"
    bool mail = false;
    bool city = false;
    std::string status_text, owner_text, group_text;
    bool file_only_pid = false;   // file names without the item part
    std::string job_status_text;  // the short form's -state=
    bool long_form = true;
    std::vector<tag_t> targets;   // the short form's targets
};

// Writes the run's files; the run folder's path goes to *run_folder when it is given ("" when none is left).
// The run folder shows up with its files whole at the end; when one of them cannot be made or written
// whole, the run leaves nothing (no folder, no file).
int JOLV_createJobFileExt(const JobFileRequest& request, std::string* run_folder);

// The run folder's name: the local time as 14 digits and the current user's id (HPA); the status of
// the user id call.
int JOLV_buildDirName(char** name);
// The group's name followed by ".<parent>" for every parent up to the top (HPA).
int JOLV_getGroupFullName(tag_t group, char** name);
// The reviewer who approved at the task's release level (else the last one asked, without a group),
// else the last approver of the job's levels walked from the last; always 0.
int JOLV_cjfGetJobInfo(tag_t job, tag_t task, char** user_id, date_s* signoff_date, tag_t* user, tag_t* group);
// "-bom_rev_type=" and "-bom_rev_name=" of every BOM view revision of the revision with occurrences;
// always 0 (a failed write is the file's to answer when it is closed).
int JOLV_write_bom_infos(jolv::WholeFile& file, tag_t revision);
