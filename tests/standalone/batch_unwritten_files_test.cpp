// The batch programs on a disk that fails them: a file-size limit (a write past it fails, a small file only
// when it is closed) and a full file system of the test's own. A list, log or result log that could not be
// written whole fails the run with exit code 1 and an error line naming the file and the system's reason;
// no cut list lies under the list's name (a later -mode=modify reads it), and the work that was done stands
// and is still reported.
#include <velmora/testing_site.hpp>

#include "batch_run.hpp"
#include "full_disk.hpp"

namespace {

using jolvtest::BatchRun;
using jolvtest::contains;

constexpr rlim_t kLimit = 8192;

class UnwrittenBatchFiles : public jolvtest::BatchSiteTest {
protected:
    // The names in the folder that start with the prefix (private files of a writer included).
    static std::vector<std::string> names_starting(const std::string& folder, const std::string& prefix) {
        std::vector<std::string> names;
        for (const std::string& name : jolvtest::names_in(folder))
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        return names;
    }
    static auto size_limit() {
        return [] { jolvtest::limit_file_size_in_child(kLimit); };
    }

    BatchRun volumes(std::vector<std::string> options, const std::function<void()>& in_child = nullptr) {
        options.insert(options.begin(), {"-u=infodba", std::string("-p=") + kAdminPassword, "-g=dba"});
        return run(JOLV_CHANGE_VOLUMES, options, {}, in_child);
    }

    // Sixteen volumes and thirty groups: the access listing is far longer than the site file.
    void write_volume_site() {
        std::string lines = "site 1 Central local\n";
        for (int v = 1; v <= 16; ++v) {
            const std::string name = "VOLUME" + std::to_string(v);
            lines += "volume " + name + " node" + std::to_string(v) + " Unix /vol" + std::to_string(v) + " C:\\v\n";
            lines += "access " + name + " GROUP group" + std::to_string(v) + "\n";
        }
        for (int g = 17; g <= 30; ++g) lines += "access VOLUME1 GROUP group" + std::to_string(g) + "\n";
        write_site(lines);
    }
    // n volumes and nothing else: their list is a few kilobytes at most, held by the stream until its close.
    void write_volumes(int n) {
        std::string lines = "site 1 Central local\n";
        for (int v = 1; v <= n; ++v)
            lines += "volume VOLUME" + std::to_string(v) + " node" + std::to_string(v) + " Unix /vol" +
                     std::to_string(v) + " C:\\v\n";
        write_site(lines);
    }
};

TEST_F(UnwrittenBatchFiles, AccessListBeyondAFileSizeLimitFailsTheRunAndLeavesNoList) {
    write_volume_site();
    BatchRun whole = volumes({"-file=out.txt", "-access"});
    ASSERT_EQ(whole.code, 0) << whole.out;
    ASSERT_GT(read("out.txt").size(), kLimit) << "the list must not fit under the limit";

    BatchRun cut = volumes({"-file=out.txt", "-access"}, size_limit());
    EXPECT_EQ(cut.code, 1) << cut.out;
    EXPECT_NE(access(path("out.txt").c_str(), F_OK), 0) << "no cut list under the list's name";
    EXPECT_TRUE(names_starting(work_, ".out.txt").empty()) << "the private file is gone too";
    EXPECT_TRUE(contains(trace_log(), "ERROR: The file out.txt could not be written: File too large\n")) << trace_log();
}

// The stream holds a small list until it is closed: the disk refuses it only there. The run fails, its log
// says why, and no list is left, neither an earlier one nor a cut one, for a later -mode=modify to read.
TEST_F(UnwrittenBatchFiles, ListRefusedOnlyAtItsCloseFailsTheRunAndLeavesNothingToModifyFrom) {
    constexpr rlim_t kSmallLimit = 1024;
    write_volumes(80);
    BatchRun whole = volumes({"-file=out.txt", "-log=run.log"});
    ASSERT_EQ(whole.code, 0) << whole.out;
    const std::string list = read("out.txt");
    ASSERT_GT(list.size(), kSmallLimit);
    ASSERT_LT(list.size(), 4096u) << "the list must fit the stream's buffer";
    EXPECT_TRUE(names_starting(work_, ".out.txt").empty()) << "a whole list leaves no private file";

    BatchRun cut = volumes({"-file=out.txt", "-log=run.log"}, [] { jolvtest::limit_file_size_in_child(kSmallLimit); });
    EXPECT_EQ(cut.code, 1) << cut.out;
    EXPECT_NE(access(path("out.txt").c_str(), F_OK), 0) << "neither the earlier list nor a cut one";
    EXPECT_TRUE(names_starting(work_, ".out.txt").empty());
    const std::string error = "ERROR: The file out.txt could not be written: File too large\n";
    EXPECT_TRUE(contains(trace_log(), error)) << trace_log();
    EXPECT_TRUE(contains(read("run.log"), error)) << read("run.log");
    EXPECT_TRUE(contains(read("run.log"), "Current group: dba (bypass)\n")) << "the run's other messages stay";

    BatchRun modify = volumes({"-mode=modify", "-file=out.txt"});
    EXPECT_EQ(modify.code, jolvtest::shell_code(-40)) << modify.out;
}

// A log that cannot take the run's messages makes the run end with 1, whatever its lines gave; a run that
// ends at once with a code of its own keeps it, and with room every code is the lines' own.
TEST_F(UnwrittenBatchFiles, CutLogGivesOneAndLeavesEveryOtherCode) {
    constexpr rlim_t kLogLimit = 1024;
    write_volumes(2);
    std::string missing, checked;
    for (int i = 0; i < 20; ++i) {
        missing += "VOLUME9;node1;Unix;/v;C:\\v;N\n";     // -260, one message each
        checked += "VOLUME1;node1;Unix;/vol1;C:\\v;N\n";  // a dry run: three messages each
    }
    struct Case {
        const char* name;
        std::string input;  // "": a listing
        std::vector<std::string> options;
        rlim_t limit;
        int code_with_room, code_cut;
        bool error_line_fits;  // whether the suite's log, under the same limit, takes its error line
    } cases[] = {
        {"failing lines", missing, {}, kLogLimit, -260, 1, true},
        {"dry run", checked, {"-dryrun"}, kLogLimit, 0, 1, true},
        // Its few messages overfill only a limit that the suite's log header alone overfills as well.
        {"not in dba", "", {"-u=jdoe", "-p=jdoe-pw", "-g=engineering"}, 128, -110, -110, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> options = c.options;
        if (c.input.empty()) {
            options.push_back("-file=out.txt");
        } else {
            write("in.txt", c.input);
            options.insert(options.end(), {"-mode=modify", "-file=in.txt"});
        }
        options.push_back("-log=run.log");
        const bool own_login = contains(options.front(), "-u=");
        auto run_volumes = [&](const std::function<void()>& in_child) {
            return own_login ? run(JOLV_CHANGE_VOLUMES, options, {}, in_child) : volumes(options, in_child);
        };
        BatchRun room = run_volumes(nullptr);
        EXPECT_EQ(room.code, jolvtest::shell_code(c.code_with_room)) << room.out;
        ASSERT_GT(read("run.log").size(), c.limit) << "the log must not fit under the limit";
        const rlim_t limit = c.limit;
        BatchRun cut = run_volumes([limit] { jolvtest::limit_file_size_in_child(limit); });
        EXPECT_EQ(cut.code, jolvtest::shell_code(c.code_cut)) << cut.out;
        if (c.error_line_fits) {
            EXPECT_TRUE(contains(trace_log(), "ERROR: The file run.log could not be written: File too large\n"))
                << trace_log();
        }
        for (const std::string& log : names_starting(work_, "jolv_change_volumes_JOLV_")) unlink(path(log).c_str());
    }
}

TEST_F(UnwrittenBatchFiles, ListAndLogOnAFullFileSystem) {
    jolvtest::SmallFileSystem small(work_);
    if (!small.available()) GTEST_SKIP() << small.skip_reason();
    write_volume_site();
    small.fill();
    const std::string list = small.path() + "/out.txt", log = small.path() + "/run.log";

    BatchRun listed = volumes({"-file=" + list});
    EXPECT_EQ(listed.code, 1) << listed.out;
    EXPECT_NE(access(list.c_str(), F_OK), 0) << "no empty list under the list's name";
    EXPECT_TRUE(names_starting(small.path(), ".out.txt").empty());
    EXPECT_TRUE(contains(listed.out, "ERROR: The file " + list + " could not be written: No space left on device\n"))
        << listed.out;
    EXPECT_TRUE(contains(listed.out, "VOLUME16;node16;Unix;/vol16;C:\\v\n")) << "the listing is still shown";

    // The change is made and reported while its log cannot take a line; the run fails for the log.
    write("in.txt", "VOLUME2;node9;Unix;/vol9;C:\\vol9;N\n");
    BatchRun changed = volumes({"-mode=modify", "-file=in.txt", "-log=" + log});
    EXPECT_EQ(changed.code, 1) << changed.out;
    EXPECT_TRUE(contains(changed.out, "ERROR: The file " + log + " could not be written: No space left on device\n"))
        << changed.out;
    EXPECT_TRUE(contains(changed.out, "  VOLUME2;node9;Unix;/vol9;C:\\vol9;N;SUCCESS\n")) << changed.out;
    EXPECT_EQ(site_lines("volume VOLUME2"), std::vector<std::string>{"volume VOLUME2 node9 Unix /vol9 C:\\vol9"});

    // With room again the same runs succeed.
    small.free();
    EXPECT_EQ(volumes({"-file=" + list}).code, 0);
    EXPECT_TRUE(contains(jolvtest::read_file(list), "VOLUME2;node9;Unix;/vol9;C:\\vol9\n"));
}

TEST_F(UnwrittenBatchFiles, PurgeWhoseLogIsCutFailsAndItsWorkStandsAndIsShown) {
    write_site("item 001200 A Drive shaft\n"
               "dataset 001200 A 001200-cad NQMASTER 5\n"
               "dataset 001200 A 001200-cad NQMASTER 4\n");
    std::string input;
    for (int i = 0; i < 80; ++i) input += "001200@A@001200-cad@NQMASTER\n";
    write("purge.txt", input);
    const std::vector<std::string> options = {"-u=infodba", "-pf=pw.txt", "-g=dba", "-input=purge.txt",
                                              "-log=purge.log"};
    BatchRun r = run(JOLV_PURGE_DATASET, options, {}, size_limit());
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "ERROR: The file purge.log could not be written: File too large\n")) << r.out;
    EXPECT_EQ(site_lines("dataset 001200 A"), (std::vector<std::string>{"dataset 001200 A 001200-cad NQMASTER 1",
                                                                        "dataset 001200 A 001200-cad NQMASTER 1"}))
        << "the purge stands";
    // The record the log could not take is on the console.
    EXPECT_TRUE(contains(r.out, "80.) ItemId [001200] RevId [A] Name [001200-cad] purged.\n")) << r.out;
    EXPECT_FALSE(contains(read("purge.log"), "80.) ItemId")) << "the log ends where the disk refused it";

    // The same purge with room writes its log whole and succeeds.
    BatchRun room = run(JOLV_PURGE_DATASET, options);
    EXPECT_EQ(room.code, 0) << room.err;
    EXPECT_TRUE(contains(read("purge.log"), "80.) ItemId [001200] RevId [A] Name [001200-cad] purged.\n"));
    EXPECT_FALSE(contains(room.out, "could not be written"));
}

TEST_F(UnwrittenBatchFiles, PurgeLogOnAFullFileSystem) {
    jolvtest::SmallFileSystem small(work_);
    if (!small.available()) GTEST_SKIP() << small.skip_reason();
    write_site("item 001200 A Drive shaft\ndataset 001200 A 001200-cad NQMASTER 3\n");
    write("purge.txt", "001200@A@001200-cad@NQMASTER\n");
    small.fill();
    const std::string log = small.path() + "/purge.log";
    BatchRun r = run(JOLV_PURGE_DATASET, {"-u=infodba", "-pf=pw.txt", "-g=dba", "-input=purge.txt", "-log=" + log});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_TRUE(contains(r.out, "ERROR: The file " + log + " could not be written: No space left on device\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "1.) ItemId [001200] RevId [A] Name [001200-cad] purged.\n")) << r.out;
    EXPECT_EQ(site_lines("dataset 001200 A")[0], "dataset 001200 A 001200-cad NQMASTER 1");
}

}  // namespace
