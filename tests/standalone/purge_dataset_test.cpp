// jolv_purge_dataset run as an administrator runs it, on a site file of its own: options, keep limits,
// the input lines and their messages, and the site as the next run sees it.
#include "batch_run.hpp"
#include "utf8.hpp"

namespace {

using jolvtest::BatchRun;
using jolvtest::contains;
using jolvtest::shell_code;

// Starts with a line feed of its own. A check that joins it directly to a message ending in "\n"
// therefore also proves that nothing was logged between that message and the end of the run.
constexpr const char* kEndLines =
    "\n======================================================\nEnd of jolv_purge_dataset\n"
    "======================================================\n";

// Each test writes a site file and an input file, runs the program as a process of its own and
// then judges it from outside: exit code, the two output streams, purge.log, the trace and the
// dataset lines left in the site file. The site file carries state from one run to the next, so a
// test that runs the program several times either relies on what the earlier run left or writes
// the site anew. Tests that need the trace or another log-in call run() directly, because purge()
// puts the administrator's log-in before the caller's options.
class PurgeProgram : public jolvtest::BatchSiteTest {
protected:
    void SetUp() override {
        BatchSiteTest::SetUp();
        write_drive_shaft_site();
    }
    // The last number of a dataset line is its count of versions. Two NQMASTER datasets share one
    // name, so a single request can match both; the PDF dataset of the same name shows whether the
    // type is compared, and revision B gives a later input line something of its own to purge.
    void write_drive_shaft_site() const {
        write_site("item 001200 A,B Drive shaft\n"
                   "dataset 001200 A 001200-cad NQMASTER 5\n"
                   "dataset 001200 A 001200-cad NQMASTER 4\n"
                   "dataset 001200 A 001200-cad PDF 3\n"
                   "dataset 001200 B 001200-pdf PDF 2\n");
    }
    // A run with the administrator's password file and the given options.
    BatchRun purge(std::vector<std::string> options, const std::map<std::string, std::string>& env = {}) {
        options.insert(options.begin(), {"-u=infodba", "-pf=pw.txt", "-g=dba"});
        return run(JOLV_PURGE_DATASET, options, env);
    }
    // Takes no environment, so a run started here sets no JOLV_LOG_LEVEL; a test that reads the
    // trace goes through purge() or run() instead.
    BatchRun purge_input(const std::string& input, std::vector<std::string> options = {}) {
        write("purge.txt", input);
        options.push_back("-input=purge.txt");
        options.push_back("-log=purge.log");
        return purge(options);
    }
};

TEST_F(PurgeProgram, HelpMissingInputAndUnopenableLog) {
    // Each shortening from -h up to -help is accepted, and no log-in options are needed for it.
    for (const char* help : {"-h", "-he", "-hel", "-help"}) {
        BatchRun r = run(JOLV_PURGE_DATASET, {help});
        EXPECT_EQ(r.code, 0) << help;
        // rfind with position 0 matches only at the very start, so the version line must be the
        // first thing printed.
        EXPECT_EQ(r.out.rfind("jolv_purge_dataset - version: V11.2.2.1\n\nUsage: jolv_purge_dataset", 0), 0u) << r.out;
    }
    BatchRun missing = purge({"-log=purge.log"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "ERROR: Input file is missing !\n");
    EXPECT_TRUE(contains(missing.out, "For delimiter @ is mandatory!\n"));

    // This test writes no purge.txt, so the log's error and exit code also show that the log is
    // opened before the input is looked at.
    BatchRun log = purge({"-input=purge.txt", "-log=" + path("no-dir/purge.log")});
    // An exit status keeps only its low eight bits, so a returned -1 reaches the caller as 255.
    EXPECT_EQ(log.code, shell_code(-1));
    EXPECT_EQ(log.err, "ERROR: unable to open logfile " + path("no-dir/purge.log") + "\n");
}

TEST_F(PurgeProgram, FailedLogInEndsTheRunWithoutTheBypass) {
    // Mode 0600 passes the check on the file's permissions, which leaves the wrong password as the
    // one reason to refuse the log-in.
    write("wrong.txt", "not-the-password\n", 0600);
    write("purge.txt", "001200@A@001200-cad@NQMASTER\n");
    BatchRun r = run(JOLV_PURGE_DATASET, {"-u=infodba", "-pf=wrong.txt", "-input=purge.txt", "-log=purge.log"},
                     {{"JOLV_LOG_LEVEL", "1"}});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "ERROR: unable to login\n");
    EXPECT_TRUE(contains(r.out, "ERROR: unable to login\n"));
    EXPECT_FALSE(contains(trace_log(), "QDK_set_bypass")) << trace_log();
    EXPECT_EQ(site_lines("dataset 001200 A 001200-cad NQMASTER")[0], "dataset 001200 A 001200-cad NQMASTER 5");
}

TEST_F(PurgeProgram, PasswordFileOthersMayReadIsRefused) {
    // The password is the right one, so only the mode 0644 can cause the refusal; the message is
    // the same as for a wrong password.
    write("pw.txt", std::string(kAdminPassword) + "\n", 0644);
    BatchRun r = purge_input("001200@A@001200-cad@NQMASTER\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "ERROR: unable to login\n");
}

TEST_F(PurgeProgram, UnopenableInputIsReportedTheLogEndsAndTheRunFails) {
    BatchRun r = purge({"-input=" + path("none.txt"), "-log=purge.log"}, {{"JOLV_LOG_LEVEL", "1"}});
    EXPECT_EQ(r.code, 1) << "nothing was purged: no success for a script";
    // The bypass line directly before the error shows that the log-in had succeeded and the input
    // is opened only afterwards.
    EXPECT_TRUE(contains(r.out, "Set bypass for dba user!\nError during Input file open !\n")) << r.out;
    std::string log = read("purge.log");
    EXPECT_TRUE(contains(log, "Error during Input file open !\n" + std::string(kEndLines))) << log;
    EXPECT_TRUE(contains(trace_log(), " <-JOLV_exit_qdk ")) << "the session is logged out first";
}

TEST_F(PurgeProgram, KeepLimitsOnFiveVersions) {
    struct Case {
        const char* option;
        const char* left;
    } cases[] = {{"-k=3", "3"}, {"-k=0", "1"}, {"-k=1", "1"}, {"-k=-2", "1"}, {"-k=x", "1"}, {"-k=7", "5"}, {"", "1"}};
    for (const Case& c : cases) {
        // Back to five versions for each case; otherwise a case would start from what the case
        // before it had left.
        write_site("item 001201 A Coupling\ndataset 001201 A 001201-keep NQPART 5\n");
        std::vector<std::string> options;
        if (*c.option) options.push_back(c.option);
        BatchRun r = purge_input("001201@A@001201-keep@NQPART\n", options);
        EXPECT_EQ(r.code, 0) << c.option << r.err;
        // The log says "purged" for -k=7 as well, where no version is removed, so only the site
        // shows what really went.
        EXPECT_TRUE(contains(read("purge.log"), "1.) ItemId [001201] RevId [A] Name [001201-keep] purged.\n"))
            << c.option;
        EXPECT_EQ(site_lines("dataset 001201"),
                  std::vector<std::string>{std::string("dataset 001201 A 001201-keep NQPART ") + c.left})
            << c.option;
    }
}

TEST_F(PurgeProgram, InputLinesAreSplitAtTheirFirstThreeAtSigns) {
    // The fourth field takes the rest of the line, so "i@r@n@t@x" gives the type "t@x"; "i@r@"
    // ends early and leaves name and type empty. Both items are unknown, which is a warning and
    // still exit code 0.
    BatchRun r = purge_input("i@r@n@t@x\ni@r@\n");
    EXPECT_EQ(r.code, 0) << r.err;
    std::string log = read("purge.log");
    EXPECT_TRUE(contains(log, "ItemId [i], RevId [r], Name[n], Type[t@x]\n")) << log;
    EXPECT_TRUE(contains(log, "ItemId [i], RevId [r], Name[], Type[]\n")) << log;
    EXPECT_TRUE(contains(r.out, "WARNING: 1.) Item [i] not found in database !\n")) << r.out;
    EXPECT_TRUE(contains(log, "WARNING: 2.) Item [i] not found in database !\n")) << log;
    EXPECT_TRUE(contains(log, kEndLines));
}

TEST_F(PurgeProgram, EmptyLineEndsTheInputAndTheLogStillEnds) {
    BatchRun r = purge_input("001200@A@001200-cad@PDF\n\n001200@B@001200-pdf@PDF\n");
    EXPECT_EQ(r.code, 0) << r.err;
    std::string log = read("purge.log");
    EXPECT_FALSE(contains(log, "RevId [B]")) << log;
    // The end lines follow the first request at once, so the third input line was neither purged
    // nor reported.
    EXPECT_TRUE(contains(log, "1.) ItemId [001200] RevId [A] Name [001200-cad] purged.\n" + std::string(kEndLines)))
        << log;
    EXPECT_EQ(site_lines("dataset 001200 B")[0], "dataset 001200 B 001200-pdf PDF 2");
}

// A line is read whole up to the length of its four fields (128 characters each and three "@"): a line of
// 200 characters whose first 199 end in "@MSWord" purges its own MSWordX dataset, and the MSWord dataset
// of the same name keeps every version.
TEST_F(PurgeProgram, ALineOfFullFieldsIsReadWholeAndPurgesExactlyItsOwnDataset) {
    const std::string item(128, 'P');
    // The length is chosen so that the whole line has 200 characters: 128 for the item, 3 for
    // "@A@", 61 for the name and 8 for "@MSWordX".
    const std::string name = item.substr(0, 53) + "-drawing";
    ASSERT_EQ(name.size(), 61u);
    write_site("item " + item + " A Long id\n"
               "dataset " + item + " A " + name + " MSWord 5\n"
               "dataset " + item + " A " + name + " MSWordX 5\n");
    const std::string line = item + "@A@" + name + "@MSWordX";
    ASSERT_EQ(line.size(), 200u);
    BatchRun r = purge_input(line + "\n", {"-k=2"});
    EXPECT_EQ(r.code, 0) << r.err;
    // The full list is compared: MSWordX drops from 5 to the 2 of -k=2, and MSWord must still have
    // 5.
    EXPECT_EQ(site_lines("dataset " + item + " A " + name),
              (std::vector<std::string>{"dataset " + item + " A " + name + " MSWord 5",
                                        "dataset " + item + " A " + name + " MSWordX 2"}));
    const std::string log = read("purge.log");
    EXPECT_TRUE(contains(log, "ItemId [" + item + "], RevId [A], Name[" + name + "], Type[MSWordX]\n")) << log;
    EXPECT_TRUE(contains(log, "1.) ItemId [" + item + "] RevId [A] Name [" + name + "] purged.\n" + kEndLines)) << log;
    EXPECT_FALSE(contains(r.out, "not found")) << r.out;
}

// A line longer than its four fields can be is refused whole: nothing is purged for any part of it, the
// error line names its counter, and the next line, with the next counter, is read as before. A long line
// of umlauts puts no cut character into the log, the console or the trace.
TEST_F(PurgeProgram, ALineLongerThanItsFieldsPurgesNothingAndIsNamedInTheLog) {
    // An umlaut takes two bytes in UTF-8, so the loop stops at exactly 596 bytes; the "X" makes it
    // 597, three pieces of 199. The odd piece length would also cut an umlaut in half, which the
    // check for valid UTF-8 would show.
    std::string umlauts;
    while (umlauts.size() < 596) umlauts += "ä";
    // Read in pieces of 199 characters, the fourth piece of this line would be a request of its own.
    const std::string long_line = umlauts + "X" + "001200@A@001200-cad@NQMASTER";
    // The limit is 4 * 128 + 3 = 515, so the first two cases stand on either side of it. Lengths
    // are counted in bytes, as size() gives them.
    const struct {
        const char* what;
        std::string line;
        bool refused;
    } cases[] = {
        {"a line of 515 characters", std::string(515, 'X'), false},
        {"a line of 516 characters", std::string(516, 'X'), true},
        {"a long line of umlauts naming a dataset at its end", long_line, true},
    };
    for (const auto& c : cases) {
        write_drive_shaft_site();
        write("purge.txt", c.line + "\n001200@B@001200-pdf@PDF\n");
        BatchRun r = run(JOLV_PURGE_DATASET, {"-u=infodba", "-pf=pw.txt", "-g=dba", "-input=purge.txt", "-log=purge.log"},
                {{"JOLV_LOG_LEVEL", "1"}});
        EXPECT_EQ(r.code, 0) << c.what << r.err;
        const std::string log = read("purge.log");
        const std::string error = "ERROR: 1.) Line of " + std::to_string(c.line.size()) +
                                  " characters is longer than the 515 of an input line: nothing purged for it !\n";
        EXPECT_EQ(contains(log, error), c.refused) << c.what << log;
        EXPECT_EQ(contains(r.out, error), c.refused) << c.what << r.out;
        // A line of 515 "X" has no "@", so all of it becomes the item and must appear uncut in the
        // warning.
        EXPECT_EQ(contains(log, "WARNING: 1.) Item [" + c.line + "] not found in database !\n"), !c.refused) << c.what;
        // The text with the comma stands once in the log for each line that is split into fields.
        // A refused line is never split, which leaves only the second line's entry. The count also
        // relies on each run starting its log afresh.
        EXPECT_EQ(jolvtest::occurrences(log, "], RevId ["), c.refused ? 1 : 2) << c.what << ": one line, one counter";
        EXPECT_TRUE(contains(log, "2.) ItemId [001200] RevId [B] Name [001200-pdf] purged.\n")) << c.what << log;
        // In the third case these counts would drop if the tail of the long line were taken as a
        // request.
        EXPECT_EQ(site_lines("dataset 001200 A 001200-cad NQMASTER"),
                  (std::vector<std::string>{"dataset 001200 A 001200-cad NQMASTER 5",
                                            "dataset 001200 A 001200-cad NQMASTER 4"}))
            << c.what;
        for (const std::string& text : {log, r.out, trace_log()})
            EXPECT_TRUE(jolvtest::valid_utf8(text)) << c.what;
    }
}

// A NUL ends a line's text, as in the C buffer the line is read into; the line itself ends at its line
// feed. With two NULs in a line the text ends at the first: what follows, a request of a line of its own
// included, is no part of any field, and the next line has the next counter.
TEST_F(PurgeProgram, ALinesTextEndsAtItsFirstNulAndTheLineAtItsLineFeed) {
    // The NULs are added as single characters because a string literal converted to std::string
    // ends at its first NUL.
    const std::string nuls = std::string("001200@A@001200-cad@NQMASTER") + '\0' + "001200@B@001200-pdf@PDF" + '\0' +
                             "001200@A@001200-cad@PDF\n";
    BatchRun r = purge_input(nuls + "001200@A@001200-cad@PDF\n");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string log = read("purge.log");
    EXPECT_TRUE(contains(log, "ItemId [001200], RevId [A], Name[001200-cad], Type[NQMASTER]\n")) << log;
    EXPECT_TRUE(contains(log, "1.) ItemId [001200] RevId [A] Name [001200-cad] purged.\n")) << log;
    EXPECT_TRUE(contains(log, "2.) ItemId [001200] RevId [A] Name [001200-cad] purged.\n" + std::string(kEndLines)))
        << log;
    // The third text on the first line asks for the same dataset as the second line, so the site
    // cannot tell them apart; the number of entries and the counter 2 can.
    EXPECT_EQ(jolvtest::occurrences(log, "], RevId ["), 2) << log;
    // Revision B keeps its 2 versions, which shows that the text after the first NUL was not run.
    EXPECT_EQ(site_lines("dataset 001200"),
              (std::vector<std::string>{"dataset 001200 A 001200-cad NQMASTER 1", "dataset 001200 A 001200-cad NQMASTER 1",
                                        "dataset 001200 A 001200-cad PDF 1", "dataset 001200 B 001200-pdf PDF 2"}));
}

TEST_F(PurgeProgram, NameAndTypeMatchWithCaseAndEveryMatchingDatasetIsPurged) {
    // The first line differs from the site only in the case of the type, the second only in the
    // case of the name; neither may purge anything, and the run still succeeds.
    BatchRun lower = purge_input("001200@A@001200-cad@nqmaster\n001200@A@001200-CAD@NQMASTER\n");
    EXPECT_EQ(lower.code, 0) << lower.err;
    EXPECT_FALSE(contains(read("purge.log"), "purged"));
    BatchRun both = purge_input("001200@A@001200-cad@NQMASTER\n");
    EXPECT_EQ(both.code, 0) << both.err;
    // The limit holds for each dataset by itself: 5 and 4 versions both become 1, and the PDF of
    // the same name keeps its 3.
    EXPECT_EQ(site_lines("dataset 001200 A"),
              (std::vector<std::string>{"dataset 001200 A 001200-cad NQMASTER 1", "dataset 001200 A 001200-cad NQMASTER 1",
                                        "dataset 001200 A 001200-cad PDF 3"}));
}

TEST_F(PurgeProgram, UnknownRevisionAndFailingPurgeAreReported) {
    // The "fail" line makes the named purge call fail inside the program's run.
    write_site("item 001200 A Drive shaft\n"
               "dataset 001200 A 001200-cad NQMASTER 5\n"
               "dataset 001200 A 001200-cad NQMASTER 4\n"
               "fail DSK_purge_dataset_revs 1 32011\n");
    BatchRun r = purge_input("001200@Z@x@y\n001200@A@001200-cad@NQMASTER\n");
    // Neither the unknown revision nor the failed purge changes the exit code, so a caller must
    // read the messages to learn of them.
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string error = "ERROR: 2.) ItemId [001200] RevId [A] Name [001200-cad] Problem during purge!\n";
    EXPECT_TRUE(contains(r.out, "WARNING: 1.) RevId [Z] of Item [001200] not found in database !\n")) << r.out;
    EXPECT_TRUE(contains(r.out, error)) << r.out;
    EXPECT_TRUE(contains(read("purge.log"), error));
    // The second dataset of the revision was not examined after the failure.
    EXPECT_EQ(site_lines("dataset 001200 A"), (std::vector<std::string>{"dataset 001200 A 001200-cad NQMASTER 5",
                                                                        "dataset 001200 A 001200-cad NQMASTER 4"}));
}

TEST_F(PurgeProgram, NextRunSeesThePurgeAndTheSiteHoldsNoClearPassword) {
    EXPECT_EQ(purge_input("001200@A@001200-cad@PDF\n", {"-k=2"}).code, 0);
    EXPECT_EQ(site_lines("dataset 001200 A 001200-cad PDF")[0], "dataset 001200 A 001200-cad PDF 2");
    // The input file is still the one from the first run, and -k=2 finds nothing more to remove.
    BatchRun second = run(JOLV_PURGE_DATASET, {"-u=infodba", "-pf=pw.txt", "-k=2", "-input=purge.txt", "-log=purge.log"},
                          {{"JOLV_LOG_LEVEL", "1"}});
    EXPECT_EQ(second.code, 0) << second.err;
    // A total of 2, not 3, shows that this run read the site as the first run saved it.
    EXPECT_TRUE(contains(trace_log(), "Total number of dataset revs: 2\n")) << trace_log();
    EXPECT_FALSE(contains(read("site.cfg"), kAdminPassword));
    struct stat st {};
    ASSERT_EQ(stat(path("site.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PurgeProgram, PasswordOfTheCommandLineReachesNoFileOrStream) {
    // The log-in needs a site that knows this password, and VT_password_line supplies the user's
    // line so that the test does not write the password into the site file itself.
    write_site(VT_password_line("infodba", "Secret123") + "\nitem 001200 A Drive shaft\n");
    write("purge.txt", "001200@A@x@y\n");
    BatchRun r = run(JOLV_PURGE_DATASET, {"-u=infodba", "-p=Secret123", "-g=dba", "-input=purge.txt", "-log=purge.log"},
                     {{"JOLV_LOG_LEVEL", "1"}});
    EXPECT_EQ(r.code, 0) << r.err;
    // Without this, an empty trace would let the next check pass without having searched anything
    // there.
    EXPECT_FALSE(trace_log().empty());
    EXPECT_FALSE(contains(r.out + r.err + every_file(), "Secret123"));
}

}  // namespace
