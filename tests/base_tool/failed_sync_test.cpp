// A failed sync is a failed write in every durable writer of the base library: a staged file's commit and
// a staged folder's publish answer false with the system's reason, and what a peer reads is never a file
// or folder the writer was told failed (the earlier file stays where the failing sync came before the
// rename; a published folder gives its name up again).
#include <jolv/jolv_staged_folder.hpp>
#include <jolv/jolv_whole_file.hpp>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "call_probe.hpp"
#include "file_tree.hpp"
#include "test_env.hpp"

namespace {

using jolvtest::names_in;
using jolvtest::read_file;
using jolvtest::TempDir;
using Names = std::vector<std::string>;

// The private file's sync (first) and the folder's after the rename (second), each failing with EIO.
TEST(FailedSync, AStagedFileWhoseSyncFailsIsAFailedWrite) {
    struct Row {
        const char* label;
        int nth;
        const char* left;  // what the final name holds afterwards
    };
    for (const Row& row : {Row{"the file's sync", 1, "old\n"}, Row{"the folder's sync after the rename", 2, "new\n"}}) {
        SCOPED_TRACE(row.label);
        TempDir dir;
        jolvtest::write_file(dir.file("list.txt"), "old\n");
        jolv::StagedFile file;
        ASSERT_TRUE(file.open(dir.file("list.txt")));
        ASSERT_TRUE(file.file().put("new\n"));
        jolvtest::FailingCall sync("fsync", EIO, dir.path(), row.nth);
        EXPECT_FALSE(file.commit());
        EXPECT_EQ(file.error(), EIO);
        EXPECT_EQ(sync.failed(), 1);
        EXPECT_EQ(read_file(dir.file("list.txt")), row.left);
        EXPECT_EQ(names_in(dir.path()), Names{"list.txt"}) << "no private file left";
    }
}

// A failing sync of a file, of the private folder or of the parent after the publishing rename: publish
// (or the file's close) fails with EIO and nothing is left, no folder under the final name.
TEST(FailedSync, AStagedFolderWhoseSyncFailsLeavesNothingUnderItsName) {
    for (int nth = 1; nth <= 5; ++nth) {
        SCOPED_TRACE("the sync " + std::to_string(nth) + " fails");
        TempDir dir;
        const std::string run = dir.file("run");
        jolvtest::FailingCall sync("fsync", EIO, dir.path(), nth);
        int reason = 0;  // of the first step that failed
        {
            jolv::StagedFolder folder;
            ASSERT_TRUE(folder.create(run, 0755));
            for (const char* name : {"a.job", "b.job"}) {
                jolv::WholeFile file;
                ASSERT_TRUE(folder.open(run + "/" + name, &file));
                if (!(file.put("-typ=A\n") && file.close()) && reason == 0) reason = file.error();
            }
            if (reason == 0 && !folder.publish()) reason = errno;
        }
        if (sync.failed() == 0) {
            EXPECT_EQ(reason, 0);
            EXPECT_EQ(names_in(run), (Names{"a.job", "b.job"}));
            EXPECT_EQ(nth, 5) << "two files, the folder, the parent";
            break;
        }
        EXPECT_EQ(reason, EIO);
        EXPECT_EQ(names_in(dir.path()), Names{}) << "nothing under the final name, nothing private";
    }
}

}  // namespace
