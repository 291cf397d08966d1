// The delete backup where a copy's first name is taken already (an earlier backup's copy, or a peer's):
// the new copy never replaces it, on every kind of mount, and a backup whose own naming fails gives up only
// the names its copies took, never the earlier copy's. For both builds (the user exits' pre-action, the
// server exits' service).
#pragma once
#include <jolv/jolv_item.h>
#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "call_probe.hpp"
#include "delete_objects.hpp"
#include "durable_steps.hpp"
#include "file_tree.hpp"
#include "test_env.hpp"

namespace jolvtest {

// An X dataset "Model" holding one file "a.prt" of the content.
inline tag_t model_dataset(const char* content) {
    tag_t ds = VT_create_workspace_object("X", "Model");
    VT_add_dataset_ref(ds, "file", DSK_PART_OF, VT_create_file_object("a.prt", content, FXR_binary_file));
    return ds;
}

// The files below backup but the log.
inline std::vector<std::string> copies_below(const std::string& backup, const std::string& log_name) {
    std::vector<std::string> files = files_below(backup);
    files.erase(std::remove(files.begin(), files.end(), log_name), files.end());
    return files;
}

// The earlier copy "a.prt" of a clean backup of one "Model" in backup (the held time's folder); its path
// below backup, "" when the backup failed.
inline std::string earlier_copy(const std::string& backup, const std::string& log_name,
                                const std::function<int(tag_t)>& remove) {
    const tag_t earlier = model_dataset("earlier copy\n");
    EXPECT_EQ(remove(earlier), 0);
    const std::vector<std::string> copies = copies_below(backup, log_name);
    if (copies.size() != 1u || copies[0].substr(copies[0].rfind('/') + 1) != "a.prt") {
        ADD_FAILURE() << "the earlier copy: " << ::testing::PrintToString(copies);
        return "";
    }
    return copies[0];
}

// Mounts whose renameat2 cannot refuse a taken name (EINVAL, ENOSYS), with hard links or without (EPERM):
// a second "Model" backed up into the folder of an earlier one's a.prt leaves a.prt as it was and takes
// a.prt_1, which its log line names.
inline void expect_a_taken_name_kept_without_rename_flags(const std::string& root, const std::string& log_name,
                                                          const std::function<void(const std::string&)>& set_backup,
                                                          const std::function<int(tag_t)>& remove) {
    struct Mount {
        const char* label;
        int rename_flags;  // renameat2's errno
        bool links;
    };
    jolv::item::set_time_source(held_delete_time);  // one time-stamp folder for both backups
    int n = 0;
    for (const Mount& m : {Mount{"renameat2 EINVAL, links", EINVAL, true}, Mount{"renameat2 ENOSYS, links", ENOSYS, true},
                           Mount{"renameat2 EINVAL, no links", EINVAL, false}}) {
        SCOPED_TRACE(m.label);
        const std::string backup = root + "/T" + std::to_string(++n);
        set_backup(backup);
        const std::string earlier = earlier_copy(backup, log_name, remove);
        ASSERT_NE(earlier, "");
        const tag_t ds = model_dataset("new copy\n");
        {
            FailingCall no_flags("renameat2", m.rename_flags, backup);
            FailingCall no_links("link", EPERM, m.links ? backup + "/none" : backup);
            EXPECT_EQ(remove(ds), 0);
            EXPECT_GT(no_flags.failed(), 0);
            EXPECT_EQ(no_links.failed() > 0, !m.links);
        }
        EXPECT_FALSE(VT_is_saved(ds));
        EXPECT_EQ(read_file(backup + earlier), "earlier copy\n") << "the taken name is not replaced";
        EXPECT_EQ(read_file(backup + earlier + "_1"), "new copy\n") << "the new copy takes the next number";
        EXPECT_EQ(copies_below(backup, log_name), (std::vector<std::string>{earlier, earlier + "_1"}));
        EXPECT_NE(read_file(backup + log_name).find(";" + backup + earlier + "_1\n"), std::string::npos);
    }
}

// The naming of the call's own copy fails (EIO) where an earlier copy holds its first name: the backup is
// refused, the dataset stays, and the earlier a.prt stays whole with its log line; nothing of the refused
// backup is left.
inline void expect_a_failed_naming_gives_up_no_earlier_copy(const std::string& root, const std::string& log_name,
                                                            const std::function<void(const std::string&)>& set_backup,
                                                            const std::function<int(tag_t)>& remove) {
    jolv::item::set_time_source(held_delete_time);
    const std::string backup = root + "/P";
    set_backup(backup);
    const std::string earlier = earlier_copy(backup, log_name, remove);
    ASSERT_NE(earlier, "");
    const std::string log = read_file(backup + log_name);
    const tag_t ds = model_dataset("new copy\n");
    {
        FailingCall naming("renameat2", EIO, backup + earlier);  // a.prt, and every next number
        EXPECT_NE(remove(ds), 0);
        EXPECT_GT(naming.failed(), 0);
    }
    EXPECT_TRUE(VT_is_saved(ds)) << "no delete";
    EXPECT_EQ(read_file(backup + earlier), "earlier copy\n") << "the earlier copy is not given up";
    EXPECT_EQ(copies_below(backup, log_name), std::vector<std::string>{earlier});
    EXPECT_EQ(read_file(backup + log_name), log) << "no line of the refused backup";
    EXPECT_EQ(hidden_entries_below(backup), std::vector<std::string>{}) << "nothing private left";
}

}  // namespace jolvtest
