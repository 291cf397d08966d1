// What the delete-check tests of the server exits and the user exits delete: datasets with files under the
// reference "file", a revision used in a structure, and the world of their failure sweeps; the clock they
// hold, the backup directory they set and the errors they read.
#pragma once
#include <jolv/jolv_profile.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

namespace jolvtest {

// The clock the backup tests hold (15 December 2026 10:30:05) and the time stamp of the folders it gives.
inline void held_delete_time(date_s* now) { *now = date_s{2026, 11, 15, 10, 30, 5}; }
constexpr const char* kHeldDeleteStamp = "20261215103005";

// Sets the central backup directory; null removes the setting.
inline void set_delete_backup_directory(const char* folder) {
    if (!folder) return VT_remove_preference("JOLV_DELBackupTopDirCentral");
    const char* values[] = {folder};
    VT_set_preference("JOLV_DELBackupTopDirCentral", 1, values);
}

// The error codes on the stack with their texts ("code:text"), oldest first.
inline std::vector<std::string> error_stack() {
    std::vector<std::string> errors;
    for (int i = 0; i < VT_error_count(); ++i)
        errors.push_back(std::to_string(VT_error_code(i)) + ":" + (VT_error_text(i) ? VT_error_text(i) : ""));
    return errors;
}

// A dataset of the type with one file per original name, held by the holder through the relation.
inline tag_t delete_test_dataset(const char* type, const char* name, tag_t holder,
                                 const std::vector<std::string>& files = {"a.prt"},
                                 const char* relation = "ROMB_specification") {
    tag_t ds = VT_create_workspace_object(type, name);
    for (const std::string& f : files)
        VT_add_dataset_ref(ds, "file", DSK_PART_OF, VT_create_file_object(f.c_str(), f.c_str(), FXR_binary_file));
    if (holder) VT_relate(holder, ds, relation);
    return ds;
}

// Names with a control character and the folder level each gives in a backup folder.
struct ControlCharacterName {
    const char* name;
    const char* level;
};
constexpr ControlCharacterName kControlCharacterNames[] = {
    {"line\nfeed", "line_feed"}, {"tab\there", "tab_here"}, {"cr\rx", "cr_x"}};

// Whether the path holds a control character (a byte below 0x20, or 0x7f).
inline bool holds_control_character(const std::string& path) {
    return std::any_of(path.begin(), path.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The revision 4711/A used in the assembly ASM/A.
inline tag_t used_revision() {
    const VT_StructureNode nodes[] = {{1, "ASM", "A", nullptr}, {2, "4711", "A", nullptr}};
    tag_t revisions[2] = {};
    VT_build_structure(nodes, 2, true, revisions);
    return revisions[1];
}

// The sweep's objects (the caller has logged in): the settings read at every call; a backup directory of its
// own for every run (*dir, "<temp>/<prefix><n>"); a folder with one entry (*folder); the CATPart dataset
// "Model 1" (*dataset) with one file, held through the specification relation by 4711/A (*revision), which the
// assembly ASM/A uses.
inline void delete_sweep_objects(const char* prefix, std::string* dir, tag_t* folder, tag_t* dataset,
                                 tag_t* revision) {
    static int run = 0;
    JOLV_SetDisableLocPrefCache(true);
    const char* tmp = std::getenv("VL_TMP_DIR");
    *dir = std::string(tmp ? tmp : "/tmp") + "/" + prefix + std::to_string(++run);
    *folder = VT_create_workspace_object("Folder", "Full");
    tag_t entry = VT_create_workspace_object("Folder", "inside");
    VT_set_prop_tags(*folder, "contents", 1, &entry);
    const char* refs[] = {"file"};
    VT_define_dataset_type("CATPart", nullptr, 0, 1, refs);
    *revision = used_revision();
    *dataset = delete_test_dataset("CATPart", "Model 1", *revision);
}

// The limit on the size of a file in the tests below a file-size limit: far above the test's own log.
constexpr rlim_t kBackupFileSizeLimit = 1 << 20;

// The platform's text for a file its export could not write (515183), which the copy's error line names.
constexpr const char* kPlatformNotWritten = "The file could not be written.";

// A backup below the file-size limit that cannot be written whole: a copy beyond the limit, or a line the
// delete log (already at the limit) cannot take.
struct BackupOverTheLimit {
    const char* label;
    size_t file_size;       // of the dataset's file
    bool full_log;          // the delete log already at the limit
    int status;
    std::string unwritten;  // the file the error line names, below the backup directory
    const char* reason;     // the reason it gives: the platform's text for the copy, the system's for the log
    bool copy_kept;         // the whole copy stays (its line could not be written)
};
// The cases for the copy's path and the delete log's name below the backup directory.
inline std::vector<BackupOverTheLimit> backups_over_the_limit(const std::string& copy, const std::string& log) {
    return {{"a copy beyond the limit", 2 * kBackupFileSizeLimit, false, 515183, copy, kPlatformNotWritten, false},
            {"a delete log at the limit", 10, true, 1, log, "File too large", true}};
}

// A backup on a full disk: a copy that finds no room, or the line of an empty copy that finds none.
struct BackupOnAFullDisk {
    const char* label;
    const char* content;    // of the dataset's file
    int status;
    std::string unwritten;  // the file the error line names, below the backup directory
    const char* reason;     // the reason it gives: the platform's text for the copy, the system's for the log
    bool copy_kept;         // the whole (empty) copy stays: only its log line found no room
};
// The cases for the copy's path and the delete log's name below the backup directory.
inline std::vector<BackupOnAFullDisk> backups_on_a_full_disk(const std::string& copy, const std::string& log) {
    return {{"a copy that finds no room", "some text", 515183, copy, kPlatformNotWritten, false},
            {"an empty copy whose log line finds no room when it is flushed", "", 1, log, "No space left on device", true}};
}

}  // namespace jolvtest
