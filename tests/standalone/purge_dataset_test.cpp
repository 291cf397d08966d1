// jolv_purge_dataset run as an administrator runs it, on a site file of its own: options, keep limits,
// the input lines and their messages, and the site as the next run sees it.
#include "batch_run.hpp"

namespace {

using jolvtest::BatchRun;
using jolvtest::contains;
using jolvtest::shell_code;

constexpr const char* kEndLines =
    "\n======================================================\nEnd of jolv_purge_dataset\n"
    "======================================================\n";

class PurgeProgram : public jolvtest::BatchSiteTest {
protected:
    void SetUp() override {
        BatchSiteTest::SetUp();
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
    BatchRun purge_input(const std::string& input, std::vector<std::string> options = {}) {
        write("purge.txt", input);
        options.push_back("-input=purge.txt");
        options.push_back("-log=purge.log");
        return purge(options);
    }
};

TEST_F(PurgeProgram, HelpMissingInputAndUnopenableLog) {
    for (const char* help : {"-h", "-he", "-hel", "-help"}) {
        BatchRun r = run(JOLV_PURGE_DATASET, {help});
        EXPECT_EQ(r.code, 0) << help;
        EXPECT_EQ(r.out.rfind("jolv_purge_dataset - version: V11.2.2.1\n\nUsage: jolv_purge_dataset", 0), 0u) << r.out;
    }
    BatchRun missing = purge({"-log=purge.log"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err, "ERROR: Input file is missing !\n");
    EXPECT_TRUE(contains(missing.out, "For delimiter @ is mandatory!\n"));

    BatchRun log = purge({"-input=purge.txt", "-log=" + path("no-dir/purge.log")});
    EXPECT_EQ(log.code, shell_code(-1));
    EXPECT_EQ(log.err, "ERROR: unable to open logfile " + path("no-dir/purge.log") + "\n");
}

TEST_F(PurgeProgram, FailedLogInEndsTheRunWithoutTheBypass) {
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
    write("pw.txt", std::string(kAdminPassword) + "\n", 0644);
    BatchRun r = purge_input("001200@A@001200-cad@NQMASTER\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "ERROR: unable to login\n");
}

TEST_F(PurgeProgram, UnopenableInputIsReportedTheLogEndsAndTheRunFails) {
    BatchRun r = purge({"-input=" + path("none.txt"), "-log=purge.log"}, {{"JOLV_LOG_LEVEL", "1"}});
    EXPECT_EQ(r.code, 1) << "nothing was purged: no success for a script";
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
        write_site("item 001201 A Coupling\ndataset 001201 A 001201-keep NQPART 5\n");
        std::vector<std::string> options;
        if (*c.option) options.push_back(c.option);
        BatchRun r = purge_input("001201@A@001201-keep@NQPART\n", options);
        EXPECT_EQ(r.code, 0) << c.option << r.err;
        EXPECT_TRUE(contains(read("purge.log"), "1.) ItemId [001201] RevId [A] Name [001201-keep] purged.\n"))
            << c.option;
        EXPECT_EQ(site_lines("dataset 001201"),
                  std::vector<std::string>{std::string("dataset 001201 A 001201-keep NQPART ") + c.left})
            << c.option;
    }
}

TEST_F(PurgeProgram, InputLinesAreSplitAtTheirFirstThreeAtSigns) {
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
    EXPECT_TRUE(contains(log, "1.) ItemId [001200] RevId [A] Name [001200-cad] purged.\n" + std::string(kEndLines)))
        << log;
    EXPECT_EQ(site_lines("dataset 001200 B")[0], "dataset 001200 B 001200-pdf PDF 2");
}

TEST_F(PurgeProgram, LongLineIsReadInPiecesOf199Characters) {
    BatchRun r = purge_input(std::string(250, 'X') + "\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "WARNING: 1.) Item [" + std::string(199, 'X') + "] not found in database !\n"));
    EXPECT_TRUE(contains(r.out, "WARNING: 2.) Item [" + std::string(51, 'X') + "] not found in database !\n"));
}

TEST_F(PurgeProgram, NameAndTypeMatchWithCaseAndEveryMatchingDatasetIsPurged) {
    BatchRun lower = purge_input("001200@A@001200-cad@nqmaster\n001200@A@001200-CAD@NQMASTER\n");
    EXPECT_EQ(lower.code, 0) << lower.err;
    EXPECT_FALSE(contains(read("purge.log"), "purged"));
    BatchRun both = purge_input("001200@A@001200-cad@NQMASTER\n");
    EXPECT_EQ(both.code, 0) << both.err;
    EXPECT_EQ(site_lines("dataset 001200 A"),
              (std::vector<std::string>{"dataset 001200 A 001200-cad NQMASTER 1", "dataset 001200 A 001200-cad NQMASTER 1",
                                        "dataset 001200 A 001200-cad PDF 3"}));
}

TEST_F(PurgeProgram, UnknownRevisionAndFailingPurgeAreReported) {
    write_site("item 001200 A Drive shaft\n"
               "dataset 001200 A 001200-cad NQMASTER 5\n"
               "dataset 001200 A 001200-cad NQMASTER 4\n"
               "fail DSK_purge_dataset_revs 1 32011\n");
    BatchRun r = purge_input("001200@Z@x@y\n001200@A@001200-cad@NQMASTER\n");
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
    BatchRun second = run(JOLV_PURGE_DATASET, {"-u=infodba", "-pf=pw.txt", "-k=2", "-input=purge.txt", "-log=purge.log"},
                          {{"JOLV_LOG_LEVEL", "1"}});
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_TRUE(contains(trace_log(), "Total number of dataset revs: 2\n")) << trace_log();
    EXPECT_FALSE(contains(read("site.cfg"), kAdminPassword));
    struct stat st {};
    ASSERT_EQ(stat(path("site.cfg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PurgeProgram, PasswordOfTheCommandLineReachesNoFileOrStream) {
    write_site(VT_password_line("infodba", "Secret123") + "\nitem 001200 A Drive shaft\n");
    write("purge.txt", "001200@A@x@y\n");
    BatchRun r = run(JOLV_PURGE_DATASET, {"-u=infodba", "-p=Secret123", "-g=dba", "-input=purge.txt", "-log=purge.log"},
                     {{"JOLV_LOG_LEVEL", "1"}});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(trace_log().empty());
    EXPECT_FALSE(contains(r.out + r.err + every_file(), "Secret123"));
}

}  // namespace
