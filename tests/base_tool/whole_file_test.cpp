// Files written whole or not at all: the answer of every write and of the close, and the private name
// that is renamed over the final one only when the file is whole.
#include <jolv/jolv_whole_file.hpp>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "file_tree.hpp"
#include "full_disk.hpp"
#include "test_env.hpp"

using jolvtest::read_file;
using jolvtest::TempDir;

namespace {

using jolvtest::names_in;
using Names = std::vector<std::string>;  // sorted

// A small file is buffered whole: the write answers well, the disk's refusal comes at the close.
TEST(WholeFile, AFileCutAtCloseOrAtAWriteIsAFailureWithItsReason) {
    TempDir dir;
    struct Case {
        const char* what;
        rlim_t limit;
        size_t size;
        // Whether every print succeeds; a refusal that comes only at the close leaves this true.
        bool writes_answer_well;
    };
    const Case cases[] = {
        {"small file, refused at the close", 10, 100, true},
        {"large file, refused at a write", 1000, 20000, false},
        {"room enough", 1 << 20, 20000, true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.file("out.txt");
        jolv::WholeFile file(std::fopen(path.c_str(), "w"));
        ASSERT_TRUE(file.is_open());
        bool writes = true;
        {
            // The limit object lives only for the writes and the close, so the checks after this
            // block run without it.
            jolvtest::FileSizeLimit limit(c.limit);
            // Each print gives ten bytes, nine digits and a newline, so size 100 makes 10 lines
            // and 20000 makes 2000. The print stands left of && so that the loop keeps writing
            // after a refusal, and one failure keeps the result false.
            for (size_t i = 0; i < c.size / 10; ++i) writes = file.print("%09zu\n", i) && writes;
            const bool whole = file.close();
            EXPECT_EQ(whole, c.limit > c.size) << c.what;
            // For the large file the reason of the refused write must still be there after the
            // later writes and the close.
            EXPECT_EQ(file.error(), whole ? 0 : EFBIG) << c.what;
        }
        EXPECT_EQ(writes, c.writes_answer_well) << c.what;
        EXPECT_FALSE(file.is_open()) << c.what;
        EXPECT_FALSE(file.close()) << "a second close is no success: " << c.what;
        EXPECT_FALSE(file.write("x", 1)) << c.what;
    }
}

TEST(WholeFile, AStreamThatCouldNotBeOpenedIsNoSuccess) {
    // The folder does not exist, so fopen gives null and the object has to cope with holding no
    // stream.
    jolv::WholeFile file(std::fopen("/nonexistent/folder/file", "w"));
    EXPECT_FALSE(file.put("text"));
    EXPECT_FALSE(file.close());
    EXPECT_NE(file.error(), 0);
}

TEST(StagedFile, TheFinalNameShowsOnlyAWholeFileAndNothingPrivateIsLeft) {
    TempDir dir;
    const std::string final_path = dir.file("list.txt");
    jolvtest::write_file(final_path, "earlier\n");
    {
        jolv::StagedFile staged;
        ASSERT_TRUE(staged.open(final_path));
        EXPECT_NE(staged.private_path(), final_path);
        // A prefix test: the private file lies in the final name's own folder, since a rename
        // cannot cross file systems.
        EXPECT_EQ(staged.private_path().rfind(dir.path() + "/.list.txt.", 0), 0u) << staged.private_path();
        staged.file().put("new\n");
        EXPECT_EQ(read_file(final_path), "earlier\n") << "nothing shows before the commit";
        // Set after the put, whose four bytes are still buffered, so the refusal at two bytes
        // comes in the commit.
        jolvtest::FileSizeLimit limit(2);
        EXPECT_FALSE(staged.commit());
        EXPECT_EQ(staged.error(), EFBIG);
    }
    EXPECT_EQ(read_file(final_path), "earlier\n") << "a cut file never replaces the earlier one";
    EXPECT_EQ(names_in(dir.path()), Names{"list.txt"});
    {
        // Without a commit, the end of this scope alone has to remove the private file.
        jolv::StagedFile staged;
        ASSERT_TRUE(staged.open(final_path));
        staged.file().put("given up\n");
    }
    EXPECT_EQ(read_file(final_path), "earlier\n") << "an abandoned file leaves the final name alone";
    EXPECT_EQ(names_in(dir.path()), Names{"list.txt"});
    // This object is still alive during the checks below, so the commit itself must make the
    // private name disappear.
    jolv::StagedFile staged;
    ASSERT_TRUE(staged.open(final_path));
    staged.file().put("whole\n");
    EXPECT_TRUE(staged.commit());
    EXPECT_EQ(read_file(final_path), "whole\n");
    EXPECT_EQ(names_in(dir.path()), Names{"list.txt"});
}

// A link planted at the final name is replaced, never written through.
TEST(StagedName, ALinkAtTheFinalNameIsReplacedAndItsTargetLeftAlone) {
    TempDir dir;
    const std::string target = dir.file("elsewhere.txt"), final_path = dir.file("export.xml");
    jolvtest::write_file(target, "keep\n");
    ASSERT_EQ(symlink(target.c_str(), final_path.c_str()), 0);
    jolv::StagedFile staged;
    ASSERT_TRUE(staged.open(final_path));
    staged.file().put("<xml/>\n");
    ASSERT_TRUE(staged.commit());
    struct stat st {};
    // lstat looks at the name itself; stat would follow a link left there and report its target as
    // a regular file.
    ASSERT_EQ(lstat(final_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(read_file(final_path), "<xml/>\n");
    EXPECT_EQ(read_file(target), "keep\n");
}

TEST(StagedName, AFolderThatCannotTakeTheFileIsReportedWithItsReason) {
    jolv::StagedName name;
    EXPECT_FALSE(name.create("/nonexistent/folder/file.txt"));
    // Read directly after create, before another call can change errno.
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(name.taken());
    EXPECT_FALSE(name.commit());
}

// Many processes writing one name at once: every commit leaves a whole file of one writer, none of the
// private files stays.
TEST(StagedFile, ConcurrentWritersOfOneNameLeaveAWholeFileOfOne) {
    TempDir dir;
    const std::string final_path = dir.file("shared.txt");
    for (int round = 0; round < 5; ++round) {
        std::vector<pid_t> children;
        for (int writer = 0; writer < 16; ++writer) {
            pid_t pid = fork();
            // The child leaves by _exit, so no destructor of the objects copied by fork, such as
            // dir, runs in it. Code 2 means the open failed, 1 the commit.
            if (pid == 0) {
                jolv::StagedFile staged;
                if (!staged.open(final_path)) _exit(2);
                const std::string line = "writer " + std::to_string(writer) + "\n";
                // The number of lines depends on the writer, from 200 for writer 0 to 950 for
                // writer 15, so the content can be checked against its own first line.
                for (int i = 0; i < 200 + 50 * writer; ++i) staged.file().put(line);
                _exit(staged.commit() ? 0 : 1);
            }
            children.push_back(pid);
        }
        for (pid_t pid : children) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        const std::string content = read_file(final_path);
        ASSERT_FALSE(content.empty());
        // The newline is kept, so that "writer 1" is not also counted in the lines of "writer 11".
        const std::string first = content.substr(0, content.find('\n') + 1);
        const int writer = std::stoi(first.substr(7));
        EXPECT_EQ(jolvtest::occurrences(content, first), 200 + 50 * writer) << "round " << round;
        // The count alone would miss lines of other writers mixed in. For writer 7, 550 lines of 9
        // bytes must make exactly 4950 bytes.
        EXPECT_EQ(content.size(), first.size() * static_cast<size_t>(200 + 50 * writer)) << "round " << round;
        EXPECT_EQ(names_in(dir.path()), Names{"shared.txt"}) << "round " << round;
    }
}

}  // namespace
