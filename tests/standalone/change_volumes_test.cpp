// jolv_change_volumes run as an administrator runs it, on a site file with the volumes V1 (Unix) and V2
// (Windows): the start checks and the log-in, the listings, the checks and changes of input lines, the
// dry run, and the site as the next run sees it.
#include <velmora/fsx.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_session.h>
#include <velmora/testing_site.hpp>

#include <cstdio>

#include "batch_run.hpp"
#include "change_volumes.hpp"

namespace {

using jolvtest::BatchRun;
using jolvtest::contains;
using jolvtest::shell_code;

// Starts jolv_change_volumes as a child process on a small site file and checks its exit code, its
// messages, its list and log, and the site file it leaves. Options flow from modify(), which
// stores the input lines, through volumes(), which adds the log-in, to the base class's run();
// tests of the log-in itself call run() directly. The site file is the state that runs of one test
// share, so a change, or an appended "fail" line, is met by the run after it. The two tests
// outside the fixture call the program's own Report and modify_volumes in the test process, to see
// what a child's result cannot show.
class VolumeProgram : public jolvtest::BatchSiteTest {
protected:
    // Runs before each test, so no test sees another's changes. The order of the users matters:
    // with the two from write_site the groups appear as dba, engineering, g1, DBA, and the access
    // listings expect their revoke lines in that order. DBA differs from dba by letter case alone,
    // which the group check needs, and V2 starts without any access line.
    void SetUp() override {
        write_site("user u1 g1 Volume User\n"
                   "user dbadmin DBA sa Other Administrator\n" +
                   VT_password_line("dbadmin", "dbadmin-pw") +
                   "\nsite 1 Central local\n"
                   "volume V1 node1 Unix /vol1 C:\\vol1\n"
                   "access V1 USER u1\n"
                   "access V1 GROUP g1\n"
                   "volume V2 node2 Windows \"\" D:\\vol2\n");
    }
    // A run of the administrator infodba with the options (the password from -p=).
    BatchRun volumes(std::vector<std::string> options, const std::map<std::string, std::string>& env = {}) {
        // The log-in goes in front, so the test's own options stay last on the command line and
        // args.back() remains a telling label.
        options.insert(options.begin(), {"-u=infodba", std::string("-p=") + kAdminPassword, "-g=dba"});
        return run(JOLV_CHANGE_VOLUMES, options, env);
    }
    BatchRun modify(const std::string& input, std::vector<std::string> options = {},
                    const std::map<std::string, std::string>& env = {}) {
        // Each call overwrites in.txt; the relative name works because the program runs in the
        // work directory.
        write("in.txt", input);
        options.insert(options.begin(), {"-mode=modify", "-file=in.txt"});
        return volumes(options, env);
    }
    // The trace logs of the runs so far, by path.
    std::vector<std::string> trace_logs() const {
        std::vector<std::string> found;
        for (const std::string& name : jolvtest::names_in(work_))
            if (contains(name, "_JOLV_")) found.push_back(path(name));
        return found;
    }
};

// Each row is a run of its own, and its text has to occur somewhere in the output. The rows for
// the log file and the input files name no user and still expect -10, -30 and -40, not the
// log-in's -100: those checks come before the log-in.
TEST_F(VolumeProgram, StartChecksAndLogIn) {
    write("empty.txt", "");
    struct Case {
        std::vector<std::string> args;
        // The program's own return value; the comparison reduces it to what a shell sees, so -50
        // is expected as 206 and -110 as 146.
        int code;
        std::string expected;  // on standard output
    } cases[] = {
        {{"-u=infodba", "-p=dba-Pass-17", "-g=dba", "-mode=LIST", "-file=out.txt"}, 0, "-p=***** -mode=list -file=out.txt \n"},
        {{"-u=infodba", "-p=dba-Pass-17", "-g=dba", "-mode=x", "-file=out.txt"}, -50,
         "  ERROR -50: Parameter -mode should be list or modify!\n"},
        {{"-u=infodba", "-p=dba-Pass-17", "-g=dba"}, -60, "  ERROR -60: Parameter -file must be given!\n"},
        {{"-file=out.txt", "-log=" + path("no-dir/run.log")}, -10,
         "  ERROR -10: Log file <" + path("no-dir/run.log") + "> could not be opened!\n"},
        {{"-mode=modify", "-file=empty.txt"}, -30, "  ERROR -30: Input file <empty.txt> is empty!\n"},
        {{"-mode=modify", "-file=none.txt"}, -40, "  ERROR -40: Input file <none.txt> could not be opened!\n"},
        {{"-help"}, 0, "\nUsage: jolv_change_volumes [-u=] [-p=] [-g=] <-mode=list|modify> <-file=> [-log=]"},
        {{"-u=ab", "-p=dba-Pass-17", "-g=dba", "-file=out.txt"}, -100, "QDK-Auto-Login.\n"},
        {{"-u=abc", "-p=dba-Pass-17", "-g=dba", "-file=out.txt"}, -100,
         "QDK-Init-Module.\nERROR -100: Login was not successful. Pleas check username and password. \"515140\", "
         "\"Invalid user id or password.\"\n"},
        {{"-u=dbadmin", "-p=dbadmin-pw", "-g=DBA", "-file=out.txt"}, -110,
         "Current group: DBA\n"},
        {{"-u=infodba", "-p=dba-Pass-17", "-g=dba", "-file=out.txt"}, 0,
         "Login successful.\n\nCurrent user : Site Administrator\nCurrent group: dba (bypass)\nSite-ID      : 1\n"
         "Site-Name    : Central\n"},
    };
    for (const Case& c : cases) {
        BatchRun r = run(JOLV_CHANGE_VOLUMES, c.args);
        EXPECT_EQ(r.code, shell_code(c.code)) << c.args.back() << "\n" << r.out;
        EXPECT_TRUE(contains(r.out, c.expected)) << c.args.back() << "\n" << r.out;
    }
    // The table holds one text per row, and the row of dbadmin uses it for the group line; this
    // second run checks the error line. A member of DBA is refused because the group name is
    // compared with its letter case.
    BatchRun dba = run(JOLV_CHANGE_VOLUMES, {"-u=dbadmin", "-p=dbadmin-pw", "-g=DBA", "-file=out.txt"});
    EXPECT_TRUE(contains(dba.out, "  ERROR -110: The user must be in group dba for running the program!\n"));
}

TEST_F(VolumeProgram, PasswordOfTheCommandLineReachesNoOutput) {
    unlink(path("pw.txt").c_str());  // the one file that holds it on purpose
    BatchRun r = volumes({"-file=out.txt", "-log=run.log"}, {{"JOLV_LOG_LEVEL", "1"}});
    EXPECT_EQ(r.code, 0) << r.out;
    // Shows that the command line was echoed with the password masked; without the echo the search
    // below would prove little.
    EXPECT_TRUE(contains(r.out, "-p=***** "));
    // An empty trace log would let the search below pass without having looked at any trace.
    EXPECT_FALSE(trace_log().empty());
    // every_file() takes in site.cfg too, so this also relies on VT_password_line not writing the
    // password in clear. That is why pw.txt, which does hold it in clear, is removed first.
    EXPECT_FALSE(contains(r.out + r.err + every_file(), kAdminPassword));
}

TEST_F(VolumeProgram, AutomaticLogInWithThePasswordFile) {
    // No -u, -p or -g is given: the user and the password file come from the environment. Exit
    // code 0 also shows that the user ended up in group dba, since another group would give -110.
    BatchRun r = run(JOLV_CHANGE_VOLUMES, {"-mode=list", "-file=out.txt"},
                     {{"VL_USER", "infodba"}, {"VL_PASSWORD_FILE", path("pw.txt")}});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "QDK-Auto-Login.\nLogin successful.\n")) << r.out;
}

TEST_F(VolumeProgram, ListsVolumeDataAndGoesOnAfterAVolumeThatCannotBeRead) {
    BatchRun r = volumes({"-file=out.txt"});
    EXPECT_EQ(r.code, 0) << r.out;
    // V2 has an empty Unix path in the site file, which becomes an empty field between two
    // semicolons, so the number of fields stays the same.
    const std::string lines = "V1;node1;Unix;/vol1;C:\\vol1\nV2;node2;Windows;;D:\\vol2\n";
    EXPECT_EQ(read("out.txt"), lines);
    EXPECT_TRUE(contains(r.out, lines));

    // The site is read before write() replaces it, so the line is appended. It makes FSX_ask_path
    // fail with 515190 for V1, while V2 is still read.
    write("site.cfg", read("site.cfg") + "fail FSX_ask_path 1 515190\n");
    BatchRun failing = volumes({"-file=out.txt"});
    // The platform's status becomes the exit code although V2 was listed well; a shell sees 515190
    // & 0xff = 118.
    EXPECT_EQ(failing.code, shell_code(515190));
    EXPECT_TRUE(contains(failing.out, "ERROR while getting infos about volume: \"515190\""));
    // This error stands in the list itself, in the place of V1's line, unlike the group list's
    // error in the -access listing, which is kept out of the list.
    EXPECT_EQ(read("out.txt"), "ERROR while getting infos about volume: \"515190\", \"The storage volume is not valid.\"\n\n"
                               "V2;node2;Windows;;D:\\vol2\n");
}

TEST_F(VolumeProgram, ListsAccessWithTheGroupsWithoutAccessAsRevoked) {
    BatchRun r = volumes({"-file=out.txt", "-access"});
    EXPECT_EQ(r.code, 0) << r.out;
    // Per volume the access lines come first, then one revoke line for each group that has no
    // access. V1 leaves out g1, which is granted, and so has three revoke lines; V2 grants nothing
    // and has four.
    EXPECT_EQ(read("out.txt"),
              "V1;USER;u1;grant\nV1;GROUP;g1;grant\nV1;GROUP;dba;revoke\nV1;GROUP;engineering;revoke\n"
              "V1;GROUP;DBA;revoke\n"
              "V2;GROUP;dba;revoke\nV2;GROUP;engineering;revoke\nV2;GROUP;g1;revoke\nV2;GROUP;DBA;revoke\n");
    EXPECT_TRUE(contains(r.out, "V1;USER;u1;grant\n"));
}

// The group list of the revoke lines that cannot be read (no memory for it: 2002) is said with the volume
// whose revoke lines are missing, in the log and on the console but not in the list; its status is the
// run's result, and the next volume's list is read again.
TEST_F(VolumeProgram, GroupListThatCannotBeReadIsSaidAndFailsTheRun) {
    write("site.cfg", read("site.cfg") + "fail URG_list_h_groups 1 2002\n");
    BatchRun r = volumes({"-file=out.txt", "-access", "-log=run.log"});
    // 2002 & 0xff = 210. V2's complete lines, checked below, do not bring the result back to 0.
    EXPECT_EQ(r.code, shell_code(2002)) << r.out;
    const std::string error = "ERROR while listing the groups for the revoke lines of volume <V1>: \"2002\", \"" +
                              std::string("Memory allocation failed.") + "\"\n\n";
    // The error follows V1's last grant directly, at the place where its revoke lines would have
    // begun.
    EXPECT_TRUE(contains(r.out, "V1;GROUP;g1;grant\n" + error)) << r.out;
    EXPECT_TRUE(contains(read("run.log"), error)) << read("run.log");
    EXPECT_EQ(read("out.txt"), "V1;USER;u1;grant\nV1;GROUP;g1;grant\n"
                               "V2;GROUP;dba;revoke\nV2;GROUP;engineering;revoke\nV2;GROUP;g1;revoke\nV2;GROUP;DBA;revoke\n");
}

TEST_F(VolumeProgram, VolumeLinesAreCheckedAndReportedWithTheirCodes) {
    struct Case {
        std::string input;
        int code;
        std::vector<std::string> messages;
    } cases[] = {
        {"V1;node1;Unix;/vol1;C:\\vol1;N;extra\n", -200,
         {"ERROR -200 in line 1 of input file: Not enough fields in line!\n"}},
        {"V1;node1;Mac;/vol1;C:\\vol1;N\n", -210, {"ERROR -210 in line 1 of input file: Unknown machine-type <-1>!\n"}},
        {"V1;node1;Unix;;;N\n", -220,
         {"ERROR -220 in line 1 of input file: Empty value for volume-name, node-name, machine-type, volume-pathes or "
          "move-mode!\n"}},
        {"V2;node2;Windows;;D:\\vol2;N\n", 0, {"  DRYRUN: V2;node2;Windows;;D:\\vol2;N;SUCCESS\n"}},
        {"V1;node1;Unix;/vol1;C:\\vol1;x\n", -230,
         {"ERROR -230 in line 1 of input file: Invalid value for move-mode (Y|y|N|n)!\n"}},
        {"V1;node1;Unix;/vol1;C:/vol1;N\n", -240,
         {"ERROR -240 in line 1 of input file: <C:/vol1> seems to be no windows-path!\n"}},
        {"V1;node1;Unix;\\vol1;C:\\vol1;N\n", -250,
         {"ERROR -250 in line 1 of input file: <\\vol1> seems to be no unix-path!\n"}},
        {"V9;node1;Unix;/vol1;C:\\vol1;N\n", -260,
         {"ERROR -260 in line 1 of input file: Volume <V9> could not be found in Marvost!\n"}},
        {"#V1;node1;Mac\nV1;node1;Mac;/vol1;C:/vol1;N\n", -240,
         {"ERROR -210 in line 2 of input file: Unknown machine-type <-1>!\n",
          "ERROR -240 in line 2 of input file: <C:/vol1> seems to be no windows-path!\n"}},
        {"V1;" + std::string(297, 'x') + "\n", -200,
         {"ERROR -200 in line 1 of input file: Not enough fields in line!\n",
          "ERROR -200 in line 2 of input file: Not enough fields in line!\n"}},
    };
    for (const Case& c : cases) {
        // The dry run keeps the site as it was, so the rows do not depend on their order.
        BatchRun r = modify(c.input, {"-dryrun"});
        EXPECT_EQ(r.code, shell_code(c.code)) << c.input << r.out;
        for (const std::string& m : c.messages) EXPECT_TRUE(contains(r.out, m)) << c.input << "\n" << r.out;
        // A refused line must not get as far as the change. The check names V1 because the row
        // that succeeds is for V2 and does print its start message.
        EXPECT_FALSE(contains(r.out, "Start modifying volume <V1>")) << c.input;
    }

    // A line of exactly 255 characters is one line: its line feed is no line of its own.
    const std::string full = "V1;node1;Unix;/" + std::string(230, 'v') + ";C:\\vol1;N";
    // 15 characters before the v's, 230 of them and 10 after give 255; the assertion guards the
    // edge case against a later edit of the text.
    ASSERT_EQ(full.size(), 255u);
    BatchRun r = modify(full + "\nV9;node1;Unix;/v;C:\\v;N\n", {"-dryrun"});
    EXPECT_EQ(r.code, shell_code(-260)) << r.out;
    EXPECT_TRUE(contains(r.out, "  DRYRUN: " + full + ";SUCCESS\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "ERROR -260 in line 2 of input file: Volume <V9> could not be found in Marvost!\n"))
        << r.out;
    EXPECT_FALSE(contains(r.out, "ERROR -200")) << r.out;
}

TEST_F(VolumeProgram, DryRunChangesNothing) {
    BatchRun r = modify("V1;node9;Unix;/vol9;C:\\vol9;N\n", {"-dryrun"}, {{"JOLV_LOG_LEVEL", "1"}});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "Start modifying volume <V1>...\n  DRYRUN: V1;node9;Unix;/vol9;C:\\vol9;N;SUCCESS\n"
                                "Finished modifying volume <V1>.\n\n"))
        << r.out;
    // The trace at level 1 names the platform calls made, so the missing name shows that the
    // change was not even tried; the site line below shows that nothing was stored.
    EXPECT_FALSE(contains(trace_log(), "FSX_modifyEx"));
    EXPECT_EQ(site_lines("volume V1"), std::vector<std::string>{"volume V1 node1 Unix /vol1 C:\\vol1"});

    BatchRun access = modify("V2;USER;u1;grant\n", {"-dryrun", "-access"});
    EXPECT_EQ(access.code, 0) << access.out;
    EXPECT_TRUE(contains(access.out, "Start modifying access to volume <V2> for <u1> and <grant> it.\n"
                                     "DRYRUN-MODE! No access to volumes will be modified!!\n"
                                     "Finished modifying access to volume <V2> for <u1> and <grant> it.\n\n"))
        << access.out;
    // V2 had no access line to begin with, so an empty result means that the grant was not carried
    // out.
    EXPECT_TRUE(site_lines("access V2").empty());
}

TEST_F(VolumeProgram, ChangesAndMovesAreSeenByTheNextRun) {
    // One input file mixes both ways: N changes V1 in place, Y moves V2, which also turns from
    // Windows to Unix and gets the Unix path it lacked.
    BatchRun r = modify("V1;node9;Unix;/vol9;C:\\vol9;N\nV2;node3;Unix;/vol2;E:\\vol2;Y\n", {"-log=run.log"},
                        {{"JOLV_LOG_LEVEL", "1"}});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(contains(r.out, "  V1;node9;Unix;/vol9;C:\\vol9;N;SUCCESS\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "Start moving volume <V2>...\n  V2;node3;Unix;/vol2;E:\\vol2;Y;SUCCESS\n"
                                "Finished moving volume <V2>.\n\n"));
    EXPECT_TRUE(contains(trace_log(), "FSX_moveEx"));
    std::string log = read("run.log");
    for (const char* message : {"Current user : Site Administrator\n", "Start modifying volume <V1>...\n",
                                "Finished moving volume <V2>.\n\n", "+++ jolv_change_volumes V10.1.1.0 -mode=modify"})
        EXPECT_TRUE(contains(log, message)) << message << "\n" << log;
    // A new process lists the volumes, so it can show the new values only if the first run stored
    // them in the site file.
    BatchRun listed = volumes({"-file=out.txt"});
    EXPECT_EQ(read("out.txt"), "V1;node9;Unix;/vol9;C:\\vol9\nV2;node3;Unix;/vol2;E:\\vol2\n");

    // Paths with a blank or a tab reach the next run whole.
    EXPECT_EQ(modify("V1;node9;Unix;/vol 9;C:\\vol\t9;N\n").code, 0);
    // Fields are parted by semicolons alone, so a blank or a tab stays inside its path. V2 still
    // shows what the earlier move gave it.
    volumes({"-file=out.txt"});
    EXPECT_EQ(read("out.txt"), "V1;node9;Unix;/vol 9;C:\\vol\t9\nV2;node3;Unix;/vol2;E:\\vol2\n");
}

TEST_F(VolumeProgram, MoveFlagInEitherLetterCaseMovesOrChanges) {
    struct Case {
        const char* flag;
        bool move;
    } cases[] = {{"Y", true}, {"y", true}, {"N", false}, {"n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        // trace_log() joins the traces of all runs in the directory. Without this the FSX_moveEx
        // of the Y rounds would be found again in the N rounds.
        for (const std::string& log : trace_logs()) unlink(log.c_str());
        const std::string line = std::string("V2;node3;Unix;/vol2;E:\\vol2;") + c.flag;
        BatchRun r = modify(line + "\n", {}, {{"JOLV_LOG_LEVEL", "1"}});
        EXPECT_EQ(r.code, 0) << r.out;
        const std::string verb = c.move ? "moving" : "modifying";
        EXPECT_TRUE(contains(r.out, "Start " + verb + " volume <V2>...\n  " + line + ";SUCCESS\nFinished " + verb +
                                        " volume <V2>.\n\n"))
            << r.out;
        const std::string trace = trace_log();
        // Exactly one of the two calls must appear: the move for Y and y, the change for N and n.
        EXPECT_EQ(contains(trace, "FSX_moveEx"), c.move) << trace;
        EXPECT_EQ(contains(trace, "FSX_modifyEx"), !c.move) << trace;
        // From the second round on the site already holds these values, so this line alone would
        // not show which call was made; the trace and the messages do.
        EXPECT_EQ(site_lines("volume V2"), std::vector<std::string>{"volume V2 node3 Unix /vol2 E:\\vol2"});
    }
}

TEST_F(VolumeProgram, FailingChangeIsReportedWithThePlatformsText) {
    write("site.cfg", read("site.cfg") + "fail FSX_modifyEx 1 515190\n");
    BatchRun r = modify("V1;node9;Unix;/vol9;C:\\vol9;N\n");
    // The result is the program's own -290, seen as 222, and not the platform's 515190, which
    // appears in the message alone. A failing access change differs: there the platform's status
    // is the result.
    EXPECT_EQ(r.code, shell_code(-290));
    EXPECT_TRUE(contains(r.out, "  V1;node9;Unix;/vol9;C:\\vol9;N;ERROR;515190: The storage volume is not valid.\n"))
        << r.out;
}

TEST_F(VolumeProgram, AccessLinesAreCheckedAndGrantAndRevokeReachTheSite) {
    // With the fourth field missing the line is not taken apart, yet the later checks still run on
    // empty values. Hence the empty names in the messages, and -260 from the volume check, the
    // last one, as the result.
    BatchRun three = modify("V1;USER;u1\n", {"-access"});
    EXPECT_EQ(three.code, shell_code(-260));
    EXPECT_TRUE(contains(three.out, "ERROR in line 1 of input file: Number of fields in line wrong!\n"
                                    "ERROR in line 1 of input file: Unknown reserved word <>!\n"
                                    "ERROR in line 1 of input file: Unknown reserved word <>!\n"
                                    "ERROR in line 1 of input file: Volume <> could not be found in Marvost!\n"))
        << three.out;
    struct Case {
        std::string input;
        int code;
        std::string message;
    } wrong[] = {
        {"V1;USER;nobody;grant\n", -260, "ERROR in line 1 of input file: User <nobody> could not be found in Marvost!\n"},
        {"V1;GROUP;nogroup;revoke\n", -260,
         "ERROR in line 1 of input file: Group <nogroup> could not be found in Marvost!\n"},
        {"V9;USER;u1;grant\n", -260, "ERROR in line 1 of input file: Volume <V9> could not be found in Marvost!\n"},
        {"# a comment\nV1;ROLE;x;grant\n", -210, "ERROR in line 2 of input file: Unknown reserved word <ROLE>!\n"},
        {"V1;USER;u1;Grant\n", -210, "ERROR in line 1 of input file: Unknown reserved word <Grant>!\n"},
    };
    for (const Case& c : wrong) {
        BatchRun r = modify(c.input, {"-access"});
        EXPECT_EQ(r.code, shell_code(c.code)) << c.input << r.out;
        EXPECT_TRUE(contains(r.out, c.message)) << c.input << r.out;
        // None of these lines may start a change; the site's access lines are compared once after
        // the loop, for all of them together.
        EXPECT_FALSE(contains(r.out, "Start modifying access")) << c.input << r.out;
    }
    EXPECT_EQ(site_lines("access "), (std::vector<std::string>{"access V1 USER u1", "access V1 GROUP g1"}));

    BatchRun changed = modify("V2;USER;u1;grant\nV1;GROUP;g1;revoke\n", {"-access"});
    EXPECT_EQ(changed.code, 0) << changed.out;
    // The grant adds a line for V2 and the revoke removes the line of g1, while V1's line for u1
    // is left alone.
    EXPECT_EQ(site_lines("access "), (std::vector<std::string>{"access V1 USER u1", "access V2 USER u1"}));

    // The run before has revoked g1 on V1, so this grant asks for a real change, which the
    // platform then refuses with 515191, seen as 119.
    write("site.cfg", read("site.cfg") + "fail FSX_grant_access 1 515191\n");
    BatchRun failing = modify("V1;GROUP;g1;grant\n", {"-access"});
    EXPECT_EQ(failing.code, shell_code(515191));
    EXPECT_TRUE(contains(failing.out, "ERROR while modifying access to volumes: \"515191\", \"The user or group is not "
                                      "valid for a volume.\"\n\n"))
        << failing.out;
}

// In process: while the list is written, its name still holds what it held (a reader never meets half a
// list); it takes the list's name when the list is closed whole, and no private file stays beside it.
TEST(VolumeListInProcess, ListTakesItsNameOnlyWhenClosedWhole) {
    jolvtest::TempDir dir;
    const std::string out = dir.file("out.txt");
    jolvtest::write_file(out, "earlier list\n");
    // Takes the report's console output, so it does not mix with the test's own.
    std::FILE* quiet = std::fopen("/dev/null", "w");
    ASSERT_NE(quiet, nullptr);
    {
        jolv::volumes::Report report("", quiet);
        report.to_file(out, "V1;node1;Unix;/vol1;C:\\vol1\n");
        report.to_file(out, "V2;node2;Windows;;D:\\vol2\n");
        // Both lines have been handed over by now, but the list is not closed, so a reader still
        // finds the earlier content.
        EXPECT_EQ(jolvtest::read_file(out), "earlier list\n");
        EXPECT_TRUE(report.close_output());
        EXPECT_TRUE(report.files_whole());
    }
    // The report was given this stream, so the block above ends the report before the stream is
    // closed.
    std::fclose(quiet);
    EXPECT_EQ(jolvtest::read_file(out), "V1;node1;Unix;/vol1;C:\\vol1\nV2;node2;Windows;;D:\\vol2\n");
    EXPECT_EQ(jolvtest::names_in(dir.path()), std::vector<std::string>{"out.txt"});
}

// In process, on the stand-in's volumes: a change or a move hands the platform the paths by machine kind,
// {Windows, "", Unix} (a VMS path the volume had is cleared), and the line's kind.
TEST(VolumeChangeInProcess, ChangesHandThePathsByMachineKindWithAnEmptyVmsPath) {
    VT_reset();
    jolvtest::TempDir dir;
    jolvtest::write_file(dir.file("site.cfg"), "user infodba dba sa Site Administrator\n"
                                               "volume V1 node1 Unix /vol1 C:\\vol1\n");
    VT_site site;
    ASSERT_TRUE(VT_seed_site(dir.file("site.cfg").c_str(), &site));
    ASSERT_TRUE(VT_login("infodba", "dba"));
    tag_t v1 = NULLTAG;
    ASSERT_EQ(FSX_find("V1", &v1), 0);
    std::string windows = "C:\\vol1", vms = "DKA0:[VOL1]", unix_path = "/vol1";
    // The platform takes writable char pointers, hence the named strings, which must live until
    // the call returns. Their places match the machine kinds: Windows, VMS, Unix.
    char* before[FSX_machine_kinds] = {windows.data(), vms.data(), unix_path.data()};
    // Gives the volume a VMS path first; otherwise finding it empty later would not show that the
    // change cleared it.
    ASSERT_EQ(FSX_modifyEx(v1, "V1", "node1", before, FSX_machine_unix), 0);

    auto path = [v1](int kind) {
        char* text = nullptr;
        EXPECT_EQ(FSX_ask_path(v1, kind, &text), 0);
        // A null pointer gets a text of its own, so a path that is missing cannot pass for the
        // empty one expected below. The text is copied before its memory is given back.
        std::string copy = text ? text : "<null>";
        HPA_free(text);
        return copy;
    };
    struct Case {
        const char* line;
        int kind;
        const char* windows;
        const char* unix_path;
    } cases[] = {
        {"V1;node9;VMS;/vol9;C:\\vol9;N\n", FSX_machine_vms, "C:\\vol9", "/vol9"},
        {"V1;node8;Windows;;D:\\vol8;Y\n", FSX_machine_windows, "D:\\vol8", ""},
    };
    std::FILE* quiet = std::fopen("/dev/null", "w");
    ASSERT_NE(quiet, nullptr);
    // The second row starts from what the first one left: the change to VMS sets the Unix path
    // /vol9, and the move to Windows must then empty it.
    for (const Case& c : cases) {
        jolvtest::write_file(dir.file("in.txt"), c.line);
        // A new report for each line, so result() speaks for that line alone.
        jolv::volumes::Report report("", quiet);
        jolv::volumes::modify_volumes(dir.file("in.txt"), false, false, &report);
        EXPECT_EQ(report.result(), 0) << c.line;
        int kind = -1;
        EXPECT_EQ(FSX_ask_machine_type(v1, &kind), 0);
        EXPECT_EQ(kind, c.kind) << c.line;
        EXPECT_EQ(path(FSX_machine_windows), c.windows) << c.line;
        EXPECT_EQ(path(FSX_machine_vms), "") << c.line;
        EXPECT_EQ(path(FSX_machine_unix), c.unix_path) << c.line;
    }
    std::fclose(quiet);
    VT_reset();
}

}  // namespace
