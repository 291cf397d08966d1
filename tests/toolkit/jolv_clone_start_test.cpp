// The start batch file of the CAD clone program for each configured version.
#include <jolv/jolv_clone_start.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <velmora/testing.h>

#include <cstdio>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "full_disk.hpp"
#include "log_capture.hpp"

using jolvtest::read_file;
using jolvtest::write_file;

namespace {

// The version 15 form names both items and ends without a line end; the version 16 form names none
// and ends with one. The expected texts below join them exactly so.
const char* const kV15Line =
    "clone.exe -pim=yes -i=@DB/P-1/A -o=@DB/N-1/B -l=/logs/clone.log -missing_comps=true -out_of_sync=true";
const char* const kV16Line = "clone.exe -pim=yes -o=CLONE -l=/logs/clone.log 1>clone.out 2>clone.log\n";

// Gives each test a filled record and the preferences the writer reads. The two action files are
// named but not created, so a test that uses the version 16 form has to write them first.
class StartBatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_pref("JOLV_nqclone_prg", "clone.exe");
        set_pref("JOLV_clonelogfile", "/logs/clone.log");
        set_pref("JOLV_precloneactionfile", pre_path());
        set_pref("JOLV_postcloneactionsfile", post_path());
        std::strcpy(record.item_id, "P-1");
        std::strcpy(record.item_rev, "A");
        std::strcpy(record.new_id, "N-1");
        std::strcpy(record.new_rev, "B");
    }
    static void set_pref(const char* name, const std::string& value) {
        const char* values[] = {value.c_str()};
        VT_set_preference(name, 1, values);
    }
    std::string pre_path() const { return capture.dir().file("pre.txt"); }
    std::string post_path() const { return capture.dir().file("post.txt"); }
    std::string batch_path() const { return capture.dir().file("start.bat"); }
    bool batch_exists() const { return access(batch_path().c_str(), F_OK) == 0; }

    // Sets the version, runs the writer and catches what it prints. The capture is ended before
    // the return, whatever the status, so the next call can start its own.
    int write_batch(const std::string& version, std::string* console = nullptr) {
        set_pref("JOLV_nqversion", version);
        testing::internal::CaptureStdout();
        int status = JOLV_write_startbat(batch_path().c_str(), &record);
        std::string out = testing::internal::GetCapturedStdout();
        if (console) *console = out;
        return status;
    }

    jolvtest::LogCapture capture{1, 5, 5};
    // Zeroed at the start; SetUp fills only the four texts that go into the command line.
    JOLV_assylist_entry record{};
};

TEST_F(StartBatchTest, VersionChoosesTheForm) {
    // Empty action files leave just the clone command in the batch file.
    write_file(pre_path(), "");
    write_file(post_path(), "");
    struct Case {
        const char* version;
        std::string expected;
    };
    // The version is searched for anywhere in the preference, in upper or lower case. A text that
    // names both gets both forms, 15 first; one that names neither gives status 0 and an empty
    // file.
    const std::vector<Case> cases = {
        {"NX V16", kV16Line},
        {"v16.1", kV16Line},
        {"v15", kV15Line},
        {"V15 and v16", std::string(kV15Line) + kV16Line},
        {"V14", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(write_batch(c.version), 0) << c.version;
        EXPECT_EQ(read_file(batch_path()), c.expected) << c.version;
    }
}

TEST_F(StartBatchTest, Version15OpensNoActionFileAndPrintsBothPaths) {
    std::string console;
    ASSERT_EQ(write_batch("V15", &console), 0) << "the action files do not exist";
    EXPECT_EQ(read_file(batch_path()), kV15Line);
    // The paths are printed with the post-action file first, although in the batch file its
    // content comes last.
    EXPECT_EQ(console, "post-action-file:" + post_path() + "\npre-action-file:" + pre_path() + "\n");
}

TEST_F(StartBatchTest, ActionFilesFrameTheCloneCommandUnchanged) {
    // A "\r\n", a line of 700 characters and a last line without an end show that the files are
    // copied unchanged. No line end is added, so the clone command follows "no end" directly.
    std::string long_line = std::string(700, 'p') + "\n";
    write_file(pre_path(), "set A=1\r\n" + long_line + "no end");
    write_file(post_path(), "copy clone.log done\n");
    ASSERT_EQ(write_batch("V15 V16"), 0);
    EXPECT_EQ(read_file(batch_path()),
              std::string(kV15Line) + "set A=1\r\n" + long_line + "no end" + kV16Line + "copy clone.log done\n");
}

TEST_F(StartBatchTest, MissingActionFileEndsWithOne) {
    write_file(pre_path(), "pre\n");
    ASSERT_EQ(write_batch("V15 V16"), 1);
    // The pre-action file exists, yet its text is missing here: both action files must be open
    // before any of their content is copied.
    EXPECT_EQ(read_file(batch_path()), kV15Line) << "what was written before stays";
    std::string log = capture.log();
    EXPECT_NE(log.find("Error from open postcloneactionsfile:<" + post_path() + ">! Program will be terminated now.\n"),
              std::string::npos);
    EXPECT_NE(log.find("Error from open postcloneactionsfile:<" + post_path() + ">! File:"), std::string::npos);
    EXPECT_NE(log.find(" <-JOLV_write_startbat "), std::string::npos);

    // Now both files are missing, and the log names the pre-action file. The batch file has been
    // created by then and stays empty.
    unlink(pre_path().c_str());
    ASSERT_EQ(write_batch("V16"), 1);
    EXPECT_EQ(read_file(batch_path()), "");
    EXPECT_NE(capture.log().find("Error from open precloneactionsfile:<" + pre_path() + ">! Program will be terminated now.\n"),
              std::string::npos);
}

// A batch file the disk cannot take whole is never left to be run cut: 1, the error line with the file and
// the reason, and no batch file.
TEST_F(StartBatchTest, BatchFileThatCannotBeWrittenWholeIsRemoved) {
    JOLV_SetLogLevel(4);  // the limit holds for the log too: only its error lines
    // The first 6001 bytes fit into the limit of 8192, the second 6001 do not, so the failure
    // comes when part of the batch file may already be written.
    write_file(pre_path(), std::string(6000, 'p') + "\n");
    write_file(post_path(), std::string(6000, 'q') + "\n");
    int status = 0;
    {
        // Ends with the block, so the second write_batch below has room again.
        jolvtest::FileSizeLimit limit(8192);
        status = write_batch("V16");
    }
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(batch_exists());
    ASSERT_NE(JOLV_GetLogFilePath(), nullptr);
    const std::string log = read_file(JOLV_GetLogFilePath());  // whole: the log was opened inside the call
    EXPECT_NE(log.find("ERROR: The file " + batch_path() + " could not be written: File too large\n"), std::string::npos)
        << log;
    EXPECT_EQ(write_batch("V16"), 0) << "with room it is written";
    // 12002 is twice 6000 characters and a line end; the clone command is added to it.
    EXPECT_EQ(read_file(batch_path()).size(), 12002u + std::strlen(kV16Line));
}

// The batch file's name is the caller's: a device, a named pipe or a link there is written where it stands
// and is still what it was; a device that takes nothing fails the call (1) and is not removed.
TEST_F(StartBatchTest, ADevicePipeOrLinkAtTheNameStaysWhatItIs) {
    write_file(pre_path(), "pre\n");
    write_file(post_path(), "post\n");
    const std::string expected = "pre\n" + std::string(kV16Line) + "post\n";
    // lstat looks at the name itself; stat would follow the link and report its target. A missing
    // name gives 0, which matches none of the kinds compared below.
    auto kind = [](const std::string& path) {
        struct stat st {};
        return lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0u;
    };
    // a link into a folder of the caller's own: followed, the link stays, its target whole
    const std::string target = capture.dir().file("elsewhere.bat");
    write_file(target, "earlier\n");
    ASSERT_EQ(symlink(target.c_str(), batch_path().c_str()), 0);
    EXPECT_EQ(write_batch("V16"), 0);
    EXPECT_EQ(kind(batch_path()), static_cast<unsigned>(S_IFLNK));
    EXPECT_EQ(read_file(target), expected);
    unlink(batch_path().c_str());

    // a named pipe with its reader
    ASSERT_EQ(mkfifo(batch_path().c_str(), 0600), 0);
    std::string through;
    // Opening a pipe for writing waits until someone reads it, so the reader needs a thread of its
    // own. Without it write_batch would hang.
    std::thread reader([&] { through = read_file(batch_path()); });
    EXPECT_EQ(write_batch("V16"), 0);
    // The text may be compared only after the join, since the thread writes to it until then.
    reader.join();
    EXPECT_EQ(through, expected);
    EXPECT_EQ(kind(batch_path()), static_cast<unsigned>(S_IFIFO));
    unlink(batch_path().c_str());

    // a full device: a node of the test's own where it may make one
    if (geteuid() != 0) GTEST_SKIP() << "a device node of the test's own needs root";
    // Even root can be refused here, for instance in a container; the test is then skipped, but
    // the link and the pipe have already been checked.
    if (mknod(batch_path().c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
        GTEST_SKIP() << "mknod refused: " << std::strerror(errno);
    EXPECT_EQ(write_batch("V16"), 1) << "a device that takes no byte is no success";
    EXPECT_EQ(kind(batch_path()), static_cast<unsigned>(S_IFCHR)) << "the device is not removed";
}

TEST_F(StartBatchTest, ItemTextsThatCouldChangeTheCommandAreRefused) {
    const std::vector<const char*> refused = {"A&B", "A B", "A|B", "A<B", "A>B", "A^B", "A%B", "A\"B", "A\tB", "A\nB"};
    for (const char* text : refused) {
        std::strcpy(record.new_id, text);
        EXPECT_EQ(write_batch("V15"), 1) << text;
        // The texts are checked before the file is created, so a refusal leaves not even an empty
        // one.
        EXPECT_FALSE(batch_exists()) << text;
    }
    EXPECT_NE(capture.log().find("Item text <A&B> refused"), std::string::npos);
    EXPECT_NE(capture.log().find(" <-ERROR: JOLV_write_startbat "), std::string::npos);

    // The new id is set back, so that the refusal below can come only from the blank in the
    // revision.
    std::strcpy(record.new_id, "N-1");
    std::strcpy(record.item_rev, "A B");
    EXPECT_EQ(write_batch("V15"), 1);
    // The version 16 form opens the action files, so they have to exist before its call below.
    write_file(pre_path(), "");
    write_file(post_path(), "");
    EXPECT_EQ(write_batch("V16"), 0) << "the version-16 form names no item";
    EXPECT_EQ(read_file(batch_path()), kV16Line);
}

// Texts planted in each item field: those that pass go into a file that /bin/sh runs in the test's
// private folder; none of them may run a command there (the planted ones touch "X").
TEST_F(StartBatchTest, NoItemTextThatPassesRunsACommandInTheShell) {
    struct Case {
        const char* text;
        bool passes;
    };
    // ${IFS} stands in for the blank in the planted commands, because a blank is refused by itself
    // and would hide what the other characters do. The texts that pass hold letters, digits, the
    // marks - _ . , + = @ : / and bytes above 127, which are taken even where they form no valid
    // UTF-8.
    const std::vector<Case> cases = {
        {"P1;touch${IFS}X;", false}, {"P1$(touch${IFS}X)", false}, {"N1`touch${IFS}X`", false},
        {"~root", false},            {"A;B", false},               {"A$B", false},
        {"A`B", false},              {"A'B", false},               {"A\\B", false},
        {"A(B", false},              {"A)B", false},               {"A*B", false},
        {"A?B", false},              {"A[B", false},               {"A]B", false},
        {"A{B", false},              {"A}B", false},               {"A~B", false},
        {"A#B", false},              {"A!B", false},               {"P-1_a.b,c+d=e@f:g/h", true},
        {"0815", true},              {"\xc3\x84rger\x80\xff", true},
    };
    set_pref("JOLV_clonelogfile", "/logs/clone.log");
    // With echo as the clone program, the shell prints the arguments as it understood them.
    set_pref("JOLV_nqclone_prg", "echo");
    const std::string marker = capture.dir().file("X");
    // The shell first changes into the temporary folder, so a planted "touch X" would create
    // exactly the marker file that is checked.
    const std::string run = "cd '" + capture.dir().path() + "' && /bin/sh ./start.bat 2>/dev/null";
    for (const Case& c : cases) {
        // The entries point into the record itself, so writing through text changes the field the
        // writer will read.
        const struct {
            const char* name;
            char* text;
        } fields[] = {{"item_id", record.item_id},
                      {"item_rev", record.item_rev},
                      {"new_id", record.new_id},
                      {"new_rev", record.new_rev}};
        for (const auto& field : fields) {
            // All four fields are set back before one is replaced, so each round tests a single
            // planted text.
            std::strcpy(record.item_id, "P-1");
            std::strcpy(record.item_rev, "A");
            std::strcpy(record.new_id, "N-1");
            std::strcpy(record.new_rev, "B");
            std::strcpy(field.text, c.text);
            SCOPED_TRACE(std::string(c.text) + " as " + field.name);
            // A batch file left by the round before would spoil the check that a refused text
            // writes none.
            unlink(batch_path().c_str());
            int status = write_batch("V15");
            if (status == 0) {
                // The text after "echo " with the planted value in its place. The line end at its
                // close comes from echo, not from the batch file.
                std::string expected = std::string("-pim=yes -i=@DB/") + record.item_id + "/" + record.item_rev +
                                       " -o=@DB/" + record.new_id + "/" + record.new_rev +
                                       " -l=/logs/clone.log -missing_comps=true -out_of_sync=true\n";
                std::string out;
                if (std::FILE* shell = popen(run.c_str(), "r")) {
                    char chunk[512];
                    size_t n = 0;
                    while ((n = std::fread(chunk, 1, sizeof chunk, shell)) > 0) out.append(chunk, n);
                    pclose(shell);
                }
                EXPECT_EQ(out, expected) << "each text reaches the program as it stands";
                EXPECT_NE(access(marker.c_str(), F_OK), 0) << "the shell ran a planted command";
                // Removed so that one hit does not make all later rounds fail as well.
                unlink(marker.c_str());
            }
            EXPECT_EQ(status, c.passes ? 0 : 1);
            EXPECT_EQ(batch_exists(), c.passes) << "a refused text writes no file";
        }
    }
    EXPECT_NE(capture.log().find("Item text <A;B> refused for the clone command line"), std::string::npos);
}

TEST_F(StartBatchTest, CommandLineThatDoesNotFitIsRefused) {
    // The log file name alone takes 2100 characters. The line is refused as a whole and not cut,
    // and no batch file appears.
    set_pref("JOLV_clonelogfile", std::string(2100, 'l'));
    EXPECT_EQ(write_batch("V15"), 1);
    EXPECT_FALSE(batch_exists());
}

TEST_F(StartBatchTest, BatchFileThatCannotBeCreated) {
    // The writer is called directly because write_batch knows only its own path; the version and
    // the capture of the output therefore have to be set up here.
    set_pref("JOLV_nqversion", "V15");
    // The folder "no-dir" does not exist, and the writer does not create it.
    std::string bad = capture.dir().file("no-dir/start.bat");
    testing::internal::CaptureStdout();
    EXPECT_EQ(JOLV_write_startbat(bad.c_str(), &record), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_NE(capture.log().find("Error from open file:<" + bad + ">!"), std::string::npos);
}

TEST_F(StartBatchTest, FailingPreferenceReadWritesNothing) {
    VT_fail_call("CFG_ask_char_value", 3, 7);
    std::string console;
    EXPECT_EQ(write_batch("V15", &console), 7);
    // The preferences are read before anything is printed or created, so a failed read leaves
    // neither output nor file.
    EXPECT_EQ(console, "");
    EXPECT_FALSE(batch_exists());
}

}  // namespace
