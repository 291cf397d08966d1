// The delete backup as a power cut or a kill finds it, for both builds (the user exits' pre-action through
// the host's delete, the server exits' service before the client's delete): every copy, every folder made
// for it and the delete-log line are on the disk before the dataset goes; a backup killed at any step
// leaves no empty or cut file under a final name, and the next backup removes what it left.
#pragma once
#include <jolv/jolv_item.h>
#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_registry.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "call_probe.hpp"
#include "delete_objects.hpp"
#include "durable_steps.hpp"
#include "file_tree.hpp"
#include "test_env.hpp"

namespace jolvtest {

// The two files of the dataset the tests back up: one original name twice, so the second copy is numbered.
inline const std::vector<std::string>& backed_up_contents() {
    static const std::vector<std::string> contents = {"first copy\n", "second copy\n"};
    return contents;
}

// An X dataset "Drawing 1" with the two files, each "part.prt".
inline tag_t two_file_dataset() {
    tag_t ds = VT_create_workspace_object("X", "Drawing 1");
    for (const std::string& content : backed_up_contents())
        VT_add_dataset_ref(ds, "file", DSK_PART_OF, VT_create_file_object("part.prt", content.c_str(), FXR_binary_file));
    return ds;
}

// Notes the platform's delete among the recorded steps.
inline void note_delete(void*) { CallProbe::note("delete"); }

// Runs remove (the backup and the delete of the dataset, 0 when both were done) under a probe of folder
// and expects every file below backup (the copies and the delete log), and every folder made above them,
// on the disk before the platform's delete.
inline void expect_backup_on_the_disk_before_the_delete(const std::string& folder, const std::string& backup,
                                                        const std::function<int()>& remove) {
    CallProbe probe(folder);
    VT_before_call("PRV_delete", 1, note_delete, nullptr);
    ASSERT_EQ(remove(), 0);
    const std::vector<std::string> steps = probe.steps();
    const int deleted = step_index(steps, "delete");
    ASSERT_GE(deleted, 0) << ::testing::PrintToString(steps);
    const std::vector<std::string> files = files_below(backup);
    ASSERT_EQ(files.size(), 3u) << "two copies and the log";
    for (const std::string& file : files)
        EXPECT_EQ(not_durable(steps, static_cast<size_t>(deleted), backup + file, backup), "")
            << ::testing::PrintToString(steps);
}

// The delete-log lines of the file.
inline std::vector<std::string> log_lines(const std::string& text, bool* whole) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; from = end + 1, end = text.find('\n', from))
        lines.push_back(text.substr(from, end - from));
    *whole = from == text.size();
    return lines;
}

// What a backup directory holds after kills and a clean backup: every copy whole (one of the dataset's
// files, never empty or cut), each log line whole and naming a copy there, nothing hidden left.
inline void expect_only_whole_backups(const std::string& backup, const std::string& log_name) {
    const std::set<std::string> contents(backed_up_contents().begin(), backed_up_contents().end());
    std::set<std::string> found;
    for (const std::string& file : files_below(backup)) {
        if (file == log_name) continue;
        const std::string content = read_file(backup + file);
        EXPECT_EQ(contents.count(content), 1u) << file << " holds [" << content << "]";
        found.insert(content);
    }
    EXPECT_EQ(found, contents) << "both files of the clean backup";
    bool whole = false;
    for (const std::string& line : log_lines(read_file(backup + log_name), &whole)) {
        const std::string copy = line.substr(line.rfind(';') + 1);
        EXPECT_EQ(contents.count(read_file(copy)), 1u) << "the line names a whole copy: " << line;
    }
    EXPECT_TRUE(whole) << "no cut line";
    EXPECT_EQ(hidden_entries_below(backup), std::vector<std::string>{}) << "nothing of the dead processes left";
}

// A kill point of a backup: the nth call of that kind below the backup directory; must_kill says that the
// backup makes that call (the others are kill points of earlier ways of writing the copy).
struct BackupKill {
    const char* call;
    int nth;
    bool must_kill;
};

inline std::vector<BackupKill> backup_kills() {
    // mkdir 7 and fsync 9 were kill points while each copy had a private folder of its own and its
    // time-stamp folder synced after it; fsync 6 is now the time-stamp folder's one sync (both copies named,
    // neither logged), fsync 8 the log's folder
    return {{"mkdir", 1, true},  {"mkdir", 4, true},  {"mkdir", 5, true},     {"mkdir", 7, false},
            {"fsync", 1, true},  {"fsync", 3, true},  {"fsync", 5, true},     {"fsync", 6, true},
            {"fsync", 7, true},  {"fsync", 8, true},  {"fsync", 9, false},    {"renameat2", 1, true},
            {"renameat2", 2, true}, {"rename", 1, false}, {"link", 1, false}};
}

// For each kill point, a backup directory of its own below root: the backup of a new two-file dataset is
// killed there in a forked child (set_backup names the directory; remove backs up and deletes, 0 when both
// were done), what it left is aged, and one clean backup follows in this process.
inline void expect_killed_backups_leave_no_cut_copy(const std::string& root, const std::string& log_name,
                                                    const std::function<void(const std::string&)>& set_backup,
                                                    const std::function<int(tag_t)>& remove) {
    int n = 0;
    for (const BackupKill& k : backup_kills()) {
        SCOPED_TRACE(std::string("killed before ") + k.call + " " + std::to_string(k.nth));
        const std::string backup = root + "/K" + std::to_string(++n) + "B";
        set_backup(backup);
        const tag_t ds = two_file_dataset();
        const bool killed = run_killed(backup, k.call, k.nth, [&] { (void)remove(ds); });
        if (k.must_kill) {
            EXPECT_TRUE(killed) << "the backup makes that call";
        }
        age_entries_below(backup);
        EXPECT_EQ(remove(ds), 0) << "the clean backup and delete";
        EXPECT_FALSE(VT_is_saved(ds));
        expect_only_whole_backups(backup, log_name);
    }
}

// The folders below root (and with it) that hold nothing: what a refused backup must not leave.
inline std::vector<std::string> empty_folders_below(const std::string& root) {
    std::vector<std::string> empty;
    for (const std::string& entry : entries_below(root)) {
        struct stat st;
        if (lstat((root + entry).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && names_in(root + entry).empty())
            empty.push_back(entry);
    }
    return empty;
}

// What a refused backup leaves below backup: nothing hidden, no empty folder, only whole copies, and
// (unless the delete log itself failed, logged_failure false) each copy named by a line of the log.
inline void expect_nothing_of_a_refused_backup(const std::string& backup, const std::string& log_name,
                                               bool log_failed) {
    EXPECT_EQ(hidden_entries_below(backup), std::vector<std::string>{}) << "nothing private left";
    EXPECT_EQ(empty_folders_below(backup), std::vector<std::string>{}) << "no folder of the refused call";
    const std::set<std::string> contents(backed_up_contents().begin(), backed_up_contents().end());
    const std::string log = read_file(backup + log_name);
    for (const std::string& file : files_below(backup)) {
        if (file == log_name) continue;
        EXPECT_EQ(contents.count(read_file(backup + file)), 1u) << file << ": a whole copy";
        if (!log_failed) {
            EXPECT_NE(log.find(";" + backup + file + "\n"), std::string::npos)
                << file << " stays only as a copy the log names (a name given up otherwise): [" << log << "]";
        }
    }
    bool whole = false;
    for (const std::string& line : log_lines(log, &whole))
        EXPECT_EQ(contents.count(read_file(line.substr(line.rfind(';') + 1))), 1u)
            << "a line names only a copy that stays: " << line;
}

// Whether the path is a time-stamp folder of a backup (its last part 14 digits).
inline bool is_time_stamp_folder(const std::string& path) {
    const std::string name = path.substr(path.rfind('/') + 1);
    return name.size() == 14 && name.find_first_not_of("0123456789") == std::string::npos;
}

// For each sync below a folder of its own (the backup directory's parent among them) in turn, the nth
// fails with EIO: the call (remove: the backup and the delete of a new two-file dataset, 0 when both were
// done) answers a failure, the dataset stays, and nothing of the refused backup is left. Rows until the
// backup makes no nth sync (it then answers 0).
// The time-stamp folder's sync is one of these rows, once: its copies are named before it, logged after it.
inline void expect_failed_syncs_refuse_the_backup(const std::string& root, const std::string& log_name,
                                                  const std::function<void(const std::string&)>& set_backup,
                                                  const std::function<int(tag_t)>& remove) {
    int time_stamp_folder_rows = 0;
    for (int nth = 1; nth < 40; ++nth) {
        SCOPED_TRACE("the sync " + std::to_string(nth) + " fails");
        const std::string top = root + "/S" + std::to_string(nth), backup = top + "/B";
        ASSERT_EQ(mkdir(top.c_str(), 0777), 0);
        set_backup(backup);
        const tag_t ds = two_file_dataset();
        FailingCall sync("fsync", EIO, top, nth);
        const int status = remove(ds);
        if (sync.failed() == 0) {
            EXPECT_EQ(status, 0) << "no sync failed";
            EXPECT_GE(nth, 6) << "a backup syncs its folders, copies and log";
            EXPECT_EQ(time_stamp_folder_rows, 1) << "the time-stamp folder synced once for both copies";
            return;
        }
        SCOPED_TRACE("failed: fsync " + sync.failed_path());
        if (is_time_stamp_folder(sync.failed_path())) ++time_stamp_folder_rows;
        EXPECT_NE(status, 0);
        EXPECT_TRUE(VT_is_saved(ds)) << "no delete";
        const std::string failed = sync.failed_path();
        const bool log_failed = failed == backup || failed.rfind(backup + "/.delete_", 0) == 0;
        expect_nothing_of_a_refused_backup(backup, log_name, log_failed);
    }
    ADD_FAILURE() << "the backup never ran without a failed sync";
}

// The files of a dataset of many copies, three of one name.
inline const std::vector<std::string>& many_file_names() {
    static const std::vector<std::string> names = {"a.prt", "a.prt", "a.prt", "b.prt", "c.prt", "d.prt"};
    return names;
}

// Why the recorded steps of a backup of copies into one time-stamp folder are not the careful writer's, or
// "": every copy's write-back started before the first copy's fsync, each copy synced before it got its
// name, and the folder synced once, after the last name.
inline std::string not_one_folder_sync(const std::vector<std::string>& steps, const std::string& backup,
                                       const std::vector<std::string>& copies) {
    const std::string folder = parent_of(backup + copies.front());
    int folder_syncs = 0, synced_at = -1, first_copy_sync = static_cast<int>(steps.size()), last_start = -1;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i] == "fsync " + folder) {
            ++folder_syncs;
            synced_at = static_cast<int>(i);
        }
        if (steps[i].rfind("sync_file_range ", 0) == 0) last_start = static_cast<int>(i);
    }
    if (folder_syncs != 1) return std::to_string(folder_syncs) + " syncs of " + folder + ", not one";
    for (const std::string& copy : copies) {
        std::string from;
        const int named = naming_step(steps, backup + copy, steps.size(), &from);
        if (named < 0 || named > synced_at) return backup + copy + " named after the folder's sync";
        const int synced = exact_step(steps, "fsync " + from, 0, static_cast<size_t>(named));
        if (synced < 0) return backup + copy + " not synced before its name";
        if (exact_step(steps, "sync_file_range " + from, 0, static_cast<size_t>(synced)) < 0)
            return "no write-back of " + from + " started before its fsync";
        first_copy_sync = std::min(first_copy_sync, synced);
    }
    if (last_start > first_copy_sync) return "a write-back started after the first copy's fsync";
    return "";
}

// The backup of a dataset of many copies (several of one name), also on mounts without rename flags or hard
// links: one sync of its time-stamp folder, not one a copy, after the last copy got its name, the copies'
// write-back started together; then the delete.
inline void expect_one_folder_sync_for_the_copies(const std::string& root, const std::string& log_name,
                                                  const std::function<void(const std::string&)>& set_backup,
                                                  const std::function<int(tag_t)>& remove) {
    struct Mount {
        const char* label;
        int rename_flags;  // renameat2's errno (0: it refuses a taken name)
        bool links;
    };
    int n = 0;
    for (const Mount& m : {Mount{"rename flags", 0, true}, Mount{"renameat2 EINVAL, links", EINVAL, true},
                           Mount{"renameat2 EINVAL, no links", EINVAL, false}}) {
        SCOPED_TRACE(m.label);
        const std::string backup = root + "/O" + std::to_string(++n);
        set_backup(backup);
        const tag_t ds = VT_create_workspace_object("X", "Many");
        for (const std::string& name : many_file_names())
            VT_add_dataset_ref(ds, "file", DSK_PART_OF, VT_create_file_object(name.c_str(), name.c_str(), FXR_binary_file));
        FailingCall no_flags("renameat2", m.rename_flags == 0 ? EINVAL : m.rename_flags,
                             m.rename_flags == 0 ? backup + "/none" : backup);
        FailingCall no_links("link", EPERM, m.links ? backup + "/none" : backup);
        CallProbe probe(backup);
        ASSERT_EQ(remove(ds), 0);
        EXPECT_FALSE(VT_is_saved(ds));
        std::vector<std::string> copies = files_below(backup);
        copies.erase(std::remove(copies.begin(), copies.end(), log_name), copies.end());
        ASSERT_EQ(copies.size(), many_file_names().size()) << ::testing::PrintToString(copies);
        EXPECT_EQ(not_one_folder_sync(probe.steps(), backup, copies), "") << ::testing::PrintToString(probe.steps());
    }
}

// A mount whose renameat2 cannot refuse a taken name (EINVAL, or ENOSYS from the kernel), with hard links
// refused too (EPERM) or not: the backup backs up and deletes, and the second copy of one name never
// replaces the first (both whole, nothing private left).
inline void expect_backups_without_rename_flags(const std::string& root, const std::string& log_name,
                                                const std::function<void(const std::string&)>& set_backup,
                                                const std::function<int(tag_t)>& remove) {
    struct Mount {
        const char* label;
        int rename_flags;
        bool links;
    };
    int n = 0;
    for (const Mount& m : {Mount{"renameat2 EINVAL, links", EINVAL, true}, Mount{"renameat2 ENOSYS, links", ENOSYS, true},
                           Mount{"renameat2 EINVAL, no links", EINVAL, false}}) {
        SCOPED_TRACE(m.label);
        const std::string backup = root + "/M" + std::to_string(++n);
        set_backup(backup);
        const tag_t ds = two_file_dataset();
        FailingCall no_flags("renameat2", m.rename_flags, backup);
        FailingCall no_links("link", EPERM, m.links ? backup + "/none" : backup);
        EXPECT_EQ(remove(ds), 0);
        EXPECT_FALSE(VT_is_saved(ds));
        EXPECT_GT(no_flags.failed(), 0);
        expect_only_whole_backups(backup, log_name);
    }
}

// The delete time two hours after held_delete_time.
inline void two_hours_after_held_delete_time(date_s* now) { *now = date_s{2026, 11, 15, 12, 30, 5}; }

// A backup killed with its copy in its private folder (before the first and before the second naming
// step), and the backup of the same dataset run again two hours later (a new time-stamp folder): no
// private folder is left anywhere below the backup directory.
inline void expect_a_killed_backup_run_again_later_leaves_nothing_private(
    const std::string& root, const std::string& log_name, const std::function<void(const std::string&)>& set_backup,
    const std::function<int(tag_t)>& remove) {
    for (int nth : {1, 2}) {
        SCOPED_TRACE("killed before renameat2 " + std::to_string(nth));
        const std::string backup = root + "/L" + std::to_string(nth);
        set_backup(backup);
        const tag_t ds = two_file_dataset();
        jolv::item::set_time_source(held_delete_time);
        EXPECT_TRUE(run_killed(backup, "renameat2", nth, [&] { (void)remove(ds); }));
        EXPECT_FALSE(hidden_entries_below(backup).empty()) << "the killed backup's private folder";
        age_entries_below(backup);
        jolv::item::set_time_source(two_hours_after_held_delete_time);
        EXPECT_EQ(remove(ds), 0);
        jolv::item::set_time_source(held_delete_time);
        expect_only_whole_backups(backup, log_name);  // nothing private left among them
    }
}

}  // namespace jolvtest
