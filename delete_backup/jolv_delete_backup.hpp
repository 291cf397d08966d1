// The delete check with file backup: folders that still have entries and CAD datasets used in a
// structure are refused, and the files of the datasets to be deleted are exported into time-stamped
// folders below the central backup directory, one line each in the deleting user's delete log.
// One unit, built (hidden) into every library that offers the check; each build passes its own
// refusal codes.
#pragma once
#include <jolv/jolv_codes.h>
#include <jolv/jolv_whole_file.hpp>

#include <velmora/base.h>

#include <string>
#include <vector>

// The codes a library's build refuses with (pushed onto the error stack with the object's name).
struct DeleteRefusals {
    int folder_has_entries;    // a folder that still has entries
    int dataset_in_structure;  // a dataset of a checked type whose revision is used in a structure
};

// Status of a backup folder or backup file that cannot be made (its path too long, or refused by the file
// system), and of a backup file name or delete log that cannot be.
using jolv::code::kGeneralError;
constexpr int kBackupFolderRefused = kGeneralError;  // the name the backup's tests use
constexpr int kBackupRefused = 1;

// Checks the objects; when all pass and backups are configured, backs up every dataset among them.
int delete_deluxe_check(int count, const tag_t* objects, const DeleteRefusals& refusals);

// The two calls of the user exits' form: the checks alone (before the deletion may start) or the backups alone
// (before the deletion runs).
enum DelDeluxeMode { DelDeluxeCheck = 0, DelDeluxeBackup = 1 };
// The user exits' form: a relation stands for its secondary object; in check mode folders and the datasets of
// the checked types are checked (a dataset only when it is its own current version), nothing is copied; in
// backup mode every dataset that is its own current version is backed up, nothing is checked.
int delete_deluxe_check(int count, const tag_t* objects, int mode, const DeleteRefusals& refusals);
// 0, refusal (pushed) for a folder with entries, or a platform status.
int check_folder(tag_t folder, int refusal);
// The revisions holding the dataset by ROMB_specification, each through check_revision until one does
// not pass; *revision is the last one examined (0 for none).
int check_dataset(tag_t dataset, tag_t* revision, int refusal);
// 0, refusal (pushed) when the revision is used in a structure, or a platform status.
int check_revision(tag_t revision, tag_t dataset, int refusal);
// How a backup names a dataset's other holder (no item or revision among its holders) whose name is empty:
// the server exits' form by the user id, as when there is no holder; the user exits' form as it is (its log
// lines show the empty name, its folder level is "_").
enum class EmptyHolderName { UserId, AsItIs };
// The dataset's backup folder below backup_dir and its files in it, logged in log (the open delete log; a line it
// could not take ends the backups with kBackupRefused, the caller reports it).
int PerformCentralBackup(tag_t dataset, tag_t revision, const char* backup_dir, jolv::WholeFile* log,
                         EmptyHolderName empty_holder = EmptyHolderName::UserId);
// Makes the folder with all missing parents, each synced into its parent; 0, or 2010 (pushed) when it cannot
// be made or synced. The second form counts the folders it made in *made (the outermost first).
int CreateAndCheckSubDir(const char* path);
int CreateAndCheckSubDir(const char* path, std::vector<std::string>* made);
// Exports the files of the dataset (its current version, no remote copy) into the folder, each whole under its
// own free name, all of them on the disk (the folder synced once, after the last) before the first log line
// names one; or none at all.
int ExportAllNamedRefs(tag_t dataset, const char* folder, jolv::WholeFile* log, const char* user_id,
                       const char* parent, const char* dataset_name, const char* dataset_type);
// One delete-log line; the status of the time conversion (whether the line was written, log->good() says).
int WriteToDeleteLog(jolv::WholeFile* log, const char* user_id, const char* parent, const char* dataset_name,
                     const char* dataset_type, const char* path);

// The file name a backup file gets for an original file name: its last component ("/" or "\"), control
// characters and leading dots made "_"; empty when nothing is left.
std::string backup_file_name(const char* original_name);
