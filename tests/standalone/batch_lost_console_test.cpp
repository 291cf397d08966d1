// The batch programs with a console that cannot be written: piped into a reader that takes the first line
// and goes (`| head -1`, a pager quit early) and with standard output on a full disk (/dev/full). The run
// is not ended by it: every line of the input is worked, the log is written to its end and notes once that
// the console could not be written, and the exit code is the run's own. A console that takes every line
// gets no note.
#include "batch_run.hpp"

#include <cstring>

namespace {

using jolvtest::BatchRun;
using jolvtest::contains;
using jolvtest::shell_code;

constexpr const char* kNote = "NOTE: The console could not be written; the run goes on to its end.\n";
constexpr const char* kPurgeEndLines =
    "\n======================================================\nEnd of jolv_purge_dataset\n"
    "======================================================\n";
// Far more console than a pipe holds, so that the program still writes after its reader has gone.
constexpr int kManyLines = 3000;

enum class Console { kEarlyReader, kFullDisk, kFile };
struct ConsoleCase {
    const char* what;
    Console console;
    int lines;  // of the input, besides its first and last
    bool lost;
};
constexpr ConsoleCase kConsoles[] = {
    {"a reader that closes after the first line", Console::kEarlyReader, kManyLines, true},
    {"standard output on /dev/full", Console::kFullDisk, kManyLines, true},
    // The console holds the few lines of a short run until its end: refused only then.
    {"standard output on /dev/full, a short run", Console::kFullDisk, 0, true},
    {"standard output into a file", Console::kFile, kManyLines, false},
};

bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class LostConsole : public jolvtest::BatchSiteTest {
protected:
    BatchRun run_on(const ConsoleCase& c, const char* program, const std::vector<std::string>& options) const {
        switch (c.console) {
            case Console::kEarlyReader: return run_into_early_reader(program, options);
            case Console::kFullDisk: return run(program, options, {}, console_on_full_disk());
            case Console::kFile: break;
        }
        return run(program, options);
    }
};

TEST_F(LostConsole, PurgeGoesOnToTheEndOfItsInputAndLog) {
    for (const ConsoleCase& c : kConsoles) {
        SCOPED_TRACE(c.what);
        std::string input = "001200@A@001200-cad@NQMASTER\n";
        for (int i = 1; i <= c.lines; ++i) input += "missing" + std::to_string(i) + "@A@x@y\n";  // a warning each
        input += "001200@B@001200-pdf@PDF\n";
        const std::string last = std::to_string(c.lines + 2);
        write_site("item 001200 A,B Drive shaft\n"
                   "dataset 001200 A 001200-cad NQMASTER 5\n"
                   "dataset 001200 B 001200-pdf PDF 3\n");
        write("purge.txt", input);
        BatchRun r = run_on(c, JOLV_PURGE_DATASET,
                            {"-u=infodba", "-pf=pw.txt", "-g=dba", "-input=purge.txt", "-log=purge.log"});
        EXPECT_EQ(r.code, 0) << r.err;
        if (c.console == Console::kEarlyReader) {
            EXPECT_EQ(r.out, "jolv_purge_dataset - version: V11.2.2.1\n");
        }
        EXPECT_EQ(site_lines("dataset 001200"), (std::vector<std::string>{"dataset 001200 A 001200-cad NQMASTER 1",
                                                                          "dataset 001200 B 001200-pdf PDF 1"}));
        const std::string log = read("purge.log");
        if (c.lines > 0) {
            EXPECT_TRUE(contains(log, "WARNING: " + std::to_string(c.lines + 1) + ".) Item [missing" +
                                          std::to_string(c.lines) + "] not found in database !\n"));
        }
        // Noted where the refusal was seen, before the end lines at the latest.
        EXPECT_TRUE(ends_with(log, kPurgeEndLines)) << log.substr(log.size() > 400 ? log.size() - 400 : 0);
        std::string without_note = log;
        if (size_t at = log.find(kNote); at != std::string::npos) without_note.erase(at, std::strlen(kNote));
        EXPECT_TRUE(ends_with(without_note, last + ".) ItemId [001200] RevId [B] Name [001200-pdf] purged.\n" +
                                                std::string(kPurgeEndLines)))
            << log.substr(log.size() > 400 ? log.size() - 400 : 0);
        EXPECT_EQ(jolvtest::occurrences(log, kNote), c.lost ? 1 : 0);
        EXPECT_EQ(contains(trace_log(), kNote), c.lost);
        for (const std::string& name : jolvtest::names_in(work_))
            if (contains(name, "_JOLV_")) unlink(path(name).c_str());
    }
}

TEST_F(LostConsole, VolumeChangeGoesOnToTheEndOfItsInputAndKeepsItsExitCode) {
    for (const ConsoleCase& c : kConsoles) {
        SCOPED_TRACE(c.what);
        std::string input;
        for (int i = 1; i <= c.lines; ++i) input += "V1;node1;Unix;/vol1;C:\\vol1;N\n";  // three messages each
        input += "V2;node9;Windows;;D:\\vol9;N\nV9;node9;Unix;/vol9;C:\\vol9;N\n";
        const std::string last = std::to_string(c.lines + 2);
        write_site("site 1 Central local\n"
                   "volume V1 node1 Unix /vol1 C:\\vol1\n"
                   "volume V2 node2 Windows \"\" D:\\vol2\n");
        write("in.txt", input);
        BatchRun r = run_on(c, JOLV_CHANGE_VOLUMES,
                            {"-u=infodba", std::string("-p=") + kAdminPassword, "-g=dba", "-mode=modify",
                             "-file=in.txt", "-log=run.log"});
        EXPECT_EQ(r.code, shell_code(-260)) << "the last failure's code, as with a console";
        if (c.console == Console::kEarlyReader) {
            EXPECT_EQ(r.out, "***************************************************************\n");
        }
        EXPECT_EQ(site_lines("volume V2"), std::vector<std::string>{"volume V2 node9 Windows \"\" D:\\vol9"});
        const std::string log = read("run.log");
        EXPECT_EQ(jolvtest::occurrences(log, "Finished modifying volume <V1>.\n\n"), c.lines);
        EXPECT_TRUE(contains(log, "Finished modifying volume <V2>.\n\nERROR -260 in line " + last +
                                      " of input file: Volume <V9> could not be found in Marvost!\n"))
            << log.substr(log.size() > 400 ? log.size() - 400 : 0);
        EXPECT_EQ(jolvtest::occurrences(log, kNote), c.lost ? 1 : 0);
        EXPECT_EQ(contains(trace_log(), kNote), c.lost);
        for (const std::string& name : jolvtest::names_in(work_))
            if (contains(name, "_JOLV_")) unlink(path(name).c_str());
    }
}

}  // namespace
