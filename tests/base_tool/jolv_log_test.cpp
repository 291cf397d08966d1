// The logger keeps process-wide state that is never reset: every test here
// relies on running in a process of its own (ctest runs each case alone).
#include <jolv/jolv_log.h>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>

#include "test_env.hpp"
#include "utf8.hpp"
#include "time_zone.hpp"

using jolvtest::read_file;
using jolvtest::TempDir;

namespace {

// Gives the logger an environment without settings and a temporary directory for its file. The
// file's name contains the process id, so the tests can predict it.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        jolvtest::clear_jolv_environment();
        // The logger takes the folder from this variable when it opens the file, not earlier, so a
        // test may still change it before its first message.
        setenv("TEMP", dir.path().c_str(), 1);
    }
    // The prefixes are application and customer name, each with its underscore: "vlserver_JOLV_"
    // and process id 4711 give "vlserver_JOLV_4711.log".
    std::string expected_log_path(const std::string& prefixes) const {
        return dir.path() + "/" + prefixes + std::to_string(getpid()) + ".log";
    }
    TempDir dir;
};

TEST_F(LoggerTest, DefaultsBeforeTheFirstMessage) {
    // The value -3 is what a threshold reads until something sets it. The console alone starts
    // with a working threshold, so it can filter before the logger is set up.
    EXPECT_EQ(JOLV_GetLogLevel(), -3);
    EXPECT_EQ(JOLV_GetLogLevelStdOut(), 4);
    EXPECT_EQ(JOLV_GetLogLevelSyslog(), -3);
    EXPECT_EQ(JOLV_GetLogFilePath(), nullptr);
}

// Whether trace lines are written: the console's threshold answers at once; the file's only once set,
// before that the caller's answer for a logger not set up.
TEST_F(LoggerTest, TraceLinesWrittenFollowTheThresholdsAndTheCallersAnswerBeforeSetUp) {
    // The steps build on each other: every one starts from the thresholds the previous one left
    // behind, so their order cannot be changed.
    struct Step {
        const char* what;
        void (*change)();
        // The expected answers when the caller passes true and when it passes false. They differ
        // only as long as the console does not settle the matter and the file has no threshold.
        bool before_set_up_true, before_set_up_false;
    };
    // Trace lines have level 1, so a threshold of 2 already holds them back. The system log plays
    // no part in the answer, and setting the console alone leaves the file without a threshold:
    // back at 3, the caller's answer counts again.
    const Step steps[] = {
        {"not set up", [] {}, true, false},
        {"system log at 1", [] { JOLV_SetLogLevelSyslog(1); }, true, false},
        {"console at 1", [] { JOLV_SetLogLevelStdOut(1); }, true, true},
        {"console at 3, file still not set up", [] { JOLV_SetLogLevelStdOut(3); }, true, false},
        {"file and console at 2", [] { JOLV_SetLogLevel(2); }, false, false},
        {"console at 1", [] { JOLV_SetLogLevelStdOut(1); }, true, true},
        {"file and console at 4", [] { JOLV_SetLogLevel(4); }, false, false},
        {"file and console at 1", [] { JOLV_SetLogLevel(1); }, true, true},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(JOLV_TraceLinesWritten(true), step.before_set_up_true) << step.what;
        EXPECT_EQ(JOLV_TraceLinesWritten(false), step.before_set_up_false) << step.what;
    }
    EXPECT_EQ(JOLV_GetLogFilePath(), nullptr) << "asking opens nothing";
}

TEST_F(LoggerTest, FirstErrorCreatesTheFileWithHeaderAndStampedLine) {
    JOLV_SetLogLevelStdOut(4);  // the console stays quiet for debug; initialisation still follows
    JOLV_DEBUG("not shown\n");
    // No variable is set, so the first message gives the file and the system log a threshold of 4,
    // even though that message itself is shown nowhere.
    EXPECT_EQ(JOLV_GetLogLevel(), 4);
    EXPECT_EQ(JOLV_GetLogLevelSyslog(), 4);
    EXPECT_EQ(JOLV_GetLogFilePath(), nullptr) << "a message below every threshold opens nothing";

    testing::internal::CaptureStdout();
    // Errors meet the threshold of 4, so this is the message that opens the file and writes the
    // header before itself.
    JOLV_ERROR("first error %d\n", 7);
    std::string console = testing::internal::GetCapturedStdout();

    ASSERT_NE(JOLV_GetLogFilePath(), nullptr);
    EXPECT_EQ(std::string(JOLV_GetLogFilePath()), expected_log_path("vlserver_JOLV_"));
    std::string log = read_file(JOLV_GetLogFilePath());
    // The five header messages come first, then the stamped error line.
    EXPECT_EQ(log.rfind("  ### VL Brisel Kestrum Log-File ###\n\n", 0), 0u) << log;
    // Matches from the bracket that closes the version, over a date and a time that vary, to the
    // end of the file. The final "$" makes sure that nothing follows the error line.
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\)  \w+ +\d+ \d{4} [\d:]+\n\n\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d UTC - first error 7\n$)"))) << log;
    EXPECT_TRUE(std::regex_search(console, std::regex("UTC - first error 7"))) << console;
    EXPECT_EQ(console.find("Log-File"), std::string::npos) << "level 7 stays off the console";
}

TEST_F(LoggerTest, HeaderReachesTheFileAtLevelSeven) {
    JOLV_SetLogLevel(1);
    testing::internal::CaptureStdout();
    JOLV_TRACE("hello\n");
    testing::internal::GetCapturedStdout();
    std::string log = read_file(JOLV_GetLogFilePath());
    std::string path = JOLV_GetLogFilePath();
    // The comparison stops before the date and time behind the version, as these are not fixed.
    std::string expected = "  ### VL Brisel Kestrum Log-File ###\n\n"
                           "  VL Brisel Kestrum Session-LogFile " + path + "\n\n"
                           "  JOLV Base-Tool                     (V11.2.2.1)  ";
    EXPECT_EQ(log.substr(0, expected.size()), expected);
    // The trace line follows the header's blank line directly, without a time stamp: at this level
    // stamps have to be switched on.
    EXPECT_NE(log.find("\n\nhello\n"), std::string::npos) << log;
}

// The variables are read with the first message. Only the console gets a value, 2; the file's
// threshold goes down with it, since it is kept at the lowest, while the system log takes its
// usual 4.
TEST_F(LoggerTest, EnvironmentSetsThresholdsInOrder) {
    setenv("JOLV_LOG_LEVEL_STDOUT", "2", 1);
    JOLV_WARNING("x\n");
    EXPECT_EQ(JOLV_GetLogLevel(), 2);
    EXPECT_EQ(JOLV_GetLogLevelStdOut(), 2);
    EXPECT_EQ(JOLV_GetLogLevelSyslog(), 4);
}

// Level 1 is the lowest a threshold can take. Text that is no number counts as 0 and ends there,
// so a mistyped setting logs more, not less.
TEST_F(LoggerTest, UnparsableLevelCountsAsZeroRaisedToOne) {
    setenv("JOLV_LOG_LEVEL", "abc", 1);
    setenv("JOLV_LOG_LEVEL_STDOUT", "abc", 1);
    setenv("JOLV_LOG_LEVEL_SYSLOG", "abc", 1);
    testing::internal::CaptureStdout();
    JOLV_TRACE("x\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(JOLV_GetLogLevel(), 1);
    EXPECT_EQ(JOLV_GetLogLevelStdOut(), 1);
    EXPECT_EQ(JOLV_GetLogLevelSyslog(), 1);
}

TEST_F(LoggerTest, SetLogLevelBeforeTheFirstMessageSkipsTheEnvironment) {
    setenv("JOLV_LOG_TIMESTAMP", "yes", 1);
    setenv("JOLV_LOG_LEVEL_SYSLOG", "2", 1);
    // Counts as setting up the logger, so the variables above are not read any more; setting only
    // the console's threshold does not have this effect. The 0 is raised to 1.
    JOLV_SetLogLevel(0);
    EXPECT_EQ(JOLV_GetLogLevel(), 1);
    EXPECT_EQ(JOLV_GetLogLevelStdOut(), 1);
    testing::internal::CaptureStdout();
    JOLV_TRACE("plain\n");
    std::string console = testing::internal::GetCapturedStdout();
    // Still the value of a threshold nobody has set, instead of the 2 from the environment.
    EXPECT_EQ(JOLV_GetLogLevelSyslog(), -3);
    EXPECT_EQ(console, "plain\n") << "no time stamp: JOLV_LOG_TIMESTAMP was never read";
}

// The file's threshold follows the others down but not up. From 5 it drops to 3 with the console,
// stays at 3 when the system log goes to 6, drops to 2 with the system log, and ends at 1 when the
// console is given -7, which is raised to 1.
TEST_F(LoggerTest, SettersKeepTheFileThresholdAtTheLowest) {
    JOLV_SetLogLevel(5);
    JOLV_SetLogLevelStdOut(3);
    EXPECT_EQ(JOLV_GetLogLevel(), 3);
    JOLV_SetLogLevelSyslog(6);
    EXPECT_EQ(JOLV_GetLogLevel(), 3);
    JOLV_SetLogLevelSyslog(2);
    EXPECT_EQ(JOLV_GetLogLevel(), 2);
    EXPECT_EQ(JOLV_GetLogLevelStdOut(), 3);
    JOLV_SetLogLevelStdOut(-7);
    EXPECT_EQ(JOLV_GetLogLevelStdOut(), 1);
    EXPECT_EQ(JOLV_GetLogLevel(), 1);
}

TEST_F(LoggerTest, VersionLinesReachTheConsoleOnlyWhenSwitchedOn) {
    JOLV_SetLogLevel(1);
    testing::internal::CaptureStdout();
    // The console's threshold is 1 and would let the line pass; what holds it back is the separate
    // switch, which is off at first. The file receives version lines regardless.
    JOLV_PRINT_VERINFO("version A\n");
    JOLV_SetPrintVerInfoStdOut(true);
    JOLV_PRINT_VERINFO("version B\n");
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find("version A"), std::string::npos);
    EXPECT_NE(console.find("version B"), std::string::npos);
    std::string log = read_file(JOLV_GetLogFilePath());
    EXPECT_NE(log.find("version A"), std::string::npos);
}

TEST_F(LoggerTest, TraceDepthIndentsBeforeTheTimeStamp) {
    JOLV_SetLogLevel(1);
    // At depth zero this must change nothing. If the depth went to -1, the three increments would
    // end at 2 and the line would have four spaces instead of six.
    JOLV_DecTraceSpaces();
    JOLV_IncTraceSpaces();
    JOLV_IncTraceSpaces();
    JOLV_IncTraceSpaces();
    testing::internal::CaptureStdout();
    JOLV_ERROR("deep\n");
    JOLV_DecTraceSpaces();
    JOLV_DecTraceSpaces();
    JOLV_DecTraceSpaces();
    // One decrement more than there were increments, so the depth has to stop at zero from this
    // side too.
    JOLV_DecTraceSpaces();
    JOLV_TRACE("flat\n");
    std::string console = testing::internal::GetCapturedStdout();
    // Two spaces for each of the three levels, then the stamp. The line start in the pattern makes
    // it exactly six.
    EXPECT_TRUE(std::regex_search(console, std::regex(R"((^|\n)      \d{4}/\d\d/\d\d-\d\d:\d\d:\d\d UTC - deep\n)")))
        << console;
    EXPECT_NE(console.find("\nflat\n"), std::string::npos) << console;
}

TEST_F(LoggerTest, CustomerNameWithoutConfigurationLeavesPrefixAndProductEmpty) {
    // Without a configuration variable this call clears both names, also when it is given no name.
    // The file is then called "vlserver_" plus the process id, and the header shows two blanks
    // where the product would be.
    JOLV_SetCustName(nullptr);
    JOLV_SetLogLevel(1);
    testing::internal::CaptureStdout();
    JOLV_TRACE("x\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(JOLV_GetLogFilePath()), expected_log_path("vlserver_"));
    std::string log = read_file(JOLV_GetLogFilePath());
    EXPECT_EQ(log.rfind("  ###  Log-File ###\n", 0), 0u) << log;
}

TEST_F(LoggerTest, ApplicationNameAndLongNamesAreCut) {
    // Provides the configuration that keeps the customer prefix "JOLV_" when the application name
    // is set. It does not move the log file, which stays in the TEMP directory.
    setenv("JOLV_LOCAL", "/somewhere", 1);
    // 110 of the 200 letters are kept, and the cut falls on the name alone: the prefix and process
    // id behind it stay whole, so files of different processes remain distinct.
    JOLV_SetApplName(std::string(200, 'a').c_str());
    JOLV_SetLogLevel(1);
    testing::internal::CaptureStdout();
    JOLV_TRACE("x\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(JOLV_GetLogFilePath()), expected_log_path(std::string(110, 'a') + "_JOLV_"));
}

TEST_F(LoggerTest, NamesSetBeforeTheFileOpensAndHeaderOnTheConsoleBySwitch) {
    setenv("JOLV_VERSION_STDOUT", "", 1);  // any value switches level 7 onto the console
    JOLV_SetApplName("vol");               // without configuration: customer prefix and product empty
    // Customer and product follow the application name, because without configuration that call
    // leaves both empty.
    JOLV_SetCustName("ACME");
    // The product name has a limit of its own, 111 characters, one more than the application name.
    JOLV_SetProdName(std::string(200, 'p').c_str());
    JOLV_IncTraceSpaces();
    testing::internal::CaptureStdout();
    JOLV_ERROR("x\n");
    std::string console = testing::internal::GetCapturedStdout();
    const std::string product(111, 'p');
    EXPECT_EQ(std::string(JOLV_GetLogFilePath()), expected_log_path("vol_ACME_"));
    // One level of depth puts two more spaces before each message. The blank line after the
    // session line is a message of its own and so holds two spaces, while the one after the title
    // belongs to the title's message and is empty.
    EXPECT_EQ(console.rfind("    ### " + product + " Log-File ###\n\n"
                            "    " + product + " Session-LogFile " + JOLV_GetLogFilePath() + "\n"
                            "  \n"
                            "    JOLV Base-Tool                     (V11.2.2.1)  ", 0), 0u)
        << "the header carries the indentation of the moment: " << console;
    EXPECT_EQ(read_file(JOLV_GetLogFilePath()).rfind("    ### " + product + " Log-File ###\n\n", 0), 0u);
}

TEST_F(LoggerTest, MissingDirectoryReportsOnTheConsoleAndRetries) {
    // The folder does not exist, so the file cannot be created; the message itself must then still
    // come out on the console.
    setenv("TEMP", "/nonexistent/jolv/dir", 1);
    testing::internal::CaptureStdout();
    JOLV_ERROR("one\n");
    std::string first = testing::internal::GetCapturedStdout();
    EXPECT_NE(first.find("Can't open VL Brisel Kestrum-Session-LogFile /nonexistent/jolv/dir/vlserver_JOLV_"),
              std::string::npos) << first;
    EXPECT_TRUE(std::regex_search(first, std::regex(R"(UTC - Can't open VL Brisel Kestrum-Session-LogFile )")))
        << "a level-4 line always carries a time stamp: " << first;
    EXPECT_NE(first.find("one\n"), std::string::npos);
    // A new process has 4 here. After the failure the console takes messages from level 1 up, so
    // that it can stand in for the file.
    EXPECT_EQ(JOLV_GetLogLevelStdOut(), 1);

    // A failed open is not final: the next message tries again and reads the folder's name afresh,
    // so the log appears as soon as the folder is usable.
    setenv("TEMP", dir.path().c_str(), 1);
    testing::internal::CaptureStdout();
    JOLV_ERROR("two\n");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(JOLV_GetLogFilePath()), expected_log_path("vlserver_JOLV_"));
    EXPECT_NE(read_file(JOLV_GetLogFilePath()).find("two\n"), std::string::npos);
}

// The log's folder is shared and its name foreseeable: a FIFO planted there neither holds the process (no
// one reads it) nor receives the log; the failure is reported as for any file that cannot be opened.
TEST_F(LoggerTest, AFifoAtTheLogFileIsNotOpened) {
    // The pipe must stand under exactly the name the logger will choose, so it is made before the
    // first message.
    const std::string path = expected_log_path("vlserver_JOLV_");
    ASSERT_EQ(mkfifo(path.c_str(), 0666), 0);
    alarm(30);  // should the open wait for a reader, the test ends instead of holding the run
    testing::internal::CaptureStdout();
    JOLV_ERROR("one\n");
    std::string console = testing::internal::GetCapturedStdout();
    alarm(0);
    EXPECT_NE(console.find("Can't open VL Brisel Kestrum-Session-LogFile " + path + "\n"), std::string::npos)
        << console;
    EXPECT_NE(console.find("one\n"), std::string::npos);
    struct stat st;
    // lstat looks at the entry itself and does not follow a link. The pipe must still be there,
    // neither removed nor replaced by a file.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Two ways through the same macro: with a console threshold above 1 the text is printed directly,
// with 1 it goes through the logger and reaches the file as well.
TEST_F(LoggerTest, PrintAndLogPrintsDirectlyAboveConsoleThresholdOne) {
    JOLV_SetLogLevel(4);
    testing::internal::CaptureStdout();
    JOLV_PRINT_AND_LOG("direct %s\n", "text");
    std::string console = testing::internal::GetCapturedStdout();
    // The whole output is compared, so a direct print carries neither indentation nor stamp.
    EXPECT_EQ(console, "direct text\n");
    EXPECT_EQ(JOLV_GetLogFilePath(), nullptr) << "nothing went through the logger";

    JOLV_SetLogLevel(1);
    testing::internal::CaptureStdout();
    JOLV_PRINT_AND_LOG("logged\n");
    console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("logged\n"), std::string::npos);
    EXPECT_NE(read_file(JOLV_GetLogFilePath()).find("logged\n"), std::string::npos);
}

// The 5000 letters arrive through the format's argument, so the limit has to apply to the finished
// text and not to the format.
TEST_F(LoggerTest, LongMessageIsCutNotOverrun) {
    JOLV_SetLogLevel(1);
    std::string big(5000, 'x');
    testing::internal::CaptureStdout();
    JOLV_TRACE("%s", big.c_str());
    std::string console = testing::internal::GetCapturedStdout();
    // Counts everything on the console. The header written with this first message would add to
    // the number if it were shown there.
    EXPECT_EQ(console.size(), 1056u);
}

// A message longer than its buffer ends at its last whole character and keeps its line end, in the file
// and on the console, so that the next line starts a line of its own. Characters of two, three and four
// bytes put the cut at every place inside a character.
TEST_F(LoggerTest, LongMessageIsCutAtAWholeCharacterAndKeepsItsLineEnd) {
    JOLV_SetLogLevel(1);
    const struct {
        const char* what;
        std::string character;
    } cases[] = {{"umlauts", "ä"}, {"three-byte characters", "図"}, {"four-byte characters", "😀"},
                 {"umlauts behind one letter", "xä"}};
    for (const auto& c : cases) {
        // 2200 bytes are about twice what a message can hold, so the cut falls inside the name for
        // each kind of character.
        std::string name;
        while (name.size() < 2200) name += c.character;
        testing::internal::CaptureStdout();
        JOLV_ERROR("Unknown argument -%s\n", name.c_str());
        JOLV_ERROR("next line\n");
        const std::string console = testing::internal::GetCapturedStdout();
        // The file keeps the lines of earlier cases; the search from the end finds the one just
        // written.
        const std::string log = read_file(JOLV_GetLogFilePath());
        for (const std::string& text : {console, log.substr(log.rfind("Unknown argument -"))}) {
            const size_t at = text.find("Unknown argument -");
            const size_t end = text.find('\n', at);
            ASSERT_NE(end, std::string::npos) << c.what;
            const std::string message = text.substr(at, end + 1 - at);
            EXPECT_TRUE(jolvtest::valid_utf8(message)) << c.what;
            EXPECT_LE(message.size(), 1056u) << c.what;
            // Together with the limit above this leaves no room for another character. For
            // umlauts, 18 bytes of fixed text, 518 characters of two bytes and the line end make
            // 1055; one more would give 1057.
            EXPECT_GT(message.size() + c.character.size(), 1056u) << c.what << ": as much as fits";
            EXPECT_TRUE(std::regex_search(text.substr(end + 1), std::regex(R"(^\S+ UTC - next line\n)")))
                << c.what << ": the next line starts a line of its own";
        }
    }
}

// Sites rotate the log by copying it and truncating it under the running process: every line after a
// rotation starts at the emptied file's start, no NUL byte (the hole of a write at the old offset) is in
// the file, and each line is in one of the copies or the live file.
TEST_F(LoggerTest, CopyAndTruncateRotationLeavesNoNulBytesAndLosesNoLine) {
    JOLV_SetLogLevel(4);
    // Keeps the errors off the console. The file's threshold stays at 4, as it does not follow the
    // others up.
    JOLV_SetLogLevelStdOut(9);
    std::string rotated;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 50; ++i) JOLV_ERROR("round %d line %d\n", round, i);
        const std::string path = JOLV_GetLogFilePath();
        // The copy is taken before the truncation and no message is logged between the two, so a
        // line missing from the copies would have been lost by the logger.
        rotated += read_file(path);
        ASSERT_EQ(truncate(path.c_str(), 0), 0);
    }
    JOLV_ERROR("after the last rotation\n");
    const std::string live = read_file(JOLV_GetLogFilePath());
    EXPECT_EQ(live.find('\0'), std::string::npos) << "NUL bytes before the line: " << live.find_first_not_of('\0');
    // The pattern must cover the whole file: after a rotation only the new line is there, and the
    // header is not written again.
    EXPECT_TRUE(std::regex_match(live, std::regex(R"(\S+ UTC - after the last rotation\n)"))) << live.size();
    EXPECT_EQ(rotated.find('\0'), std::string::npos);
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 50; ++i) {
            const std::string line = "UTC - round " + std::to_string(round) + " line " + std::to_string(i) + "\n";
            EXPECT_EQ(jolvtest::occurrences(rotated, line), 1) << line;
        }
}

TEST_F(LoggerTest, TimestampSwitchStampsEveryLine) {
    // Switch and level both come from the environment here, because a call to JOLV_SetLogLevel
    // first would keep the switch from being read.
    setenv("JOLV_LOG_TIMESTAMP", "1", 1);
    setenv("JOLV_LOG_LEVEL_STDOUT", "1", 1);
    testing::internal::CaptureStdout();
    JOLV_TRACE("stamped\n");
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_search(console, std::regex(R"(UTC - stamped\n)"))) << console;
}

// The stamp is the UTC time of the line's writing, year first (the process's time zone is nine hours off
// UTC, so a local time shows); any second read between just before and just after the line is accepted.
TEST_F(LoggerTest, StampIsTheUtcTimeOfTheLine) {
    const jolvtest::TimeZone zone("JST-9");  // given back however the test ends
    // Builds the stamp independently of the logger. gmtime_r ignores the process's time zone,
    // years count from 1900 and months from 0, so the time 0 gives "1970/01/01-00:00:00 UTC - ".
    auto utc_stamp = [](std::time_t t) {
        std::tm tm{};
        gmtime_r(&t, &tm);
        char text[64];
        std::snprintf(text, sizeof text, "%04d/%02d/%02d-%02d:%02d:%02d UTC - ", tm.tm_year + 1900, tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        return std::string(text);
    };
    std::time_t before = std::time(nullptr);
    testing::internal::CaptureStdout();
    JOLV_ERROR("stamped error\n");
    std::string console = testing::internal::GetCapturedStdout();
    // Taken after the line is written; together with the earlier reading it encloses the moment of
    // the stamp.
    std::time_t after = std::time(nullptr);
    ASSERT_NE(JOLV_GetLogFilePath(), nullptr);
    std::string log = read_file(JOLV_GetLogFilePath());
    for (const std::string& text : {log, console}) {
        std::smatch m;
        // The group holds just the stamp, and the match keeps positions in text rather than a
        // copy, so text has to live as long as m is used.
        ASSERT_TRUE(std::regex_search(text, m, std::regex(R"((\S+ UTC - )stamped error\n$)"))) << text;
        bool seen = false;
        // Usually one second is tried, or two if the clock moved on: with readings of 100 and 101
        // the stamp may be that of either.
        for (std::time_t t = before; t <= after && !seen; ++t) seen = m[1] == utc_stamp(t);
        EXPECT_TRUE(seen) << m[1] << " against " << utc_stamp(before) << ".. " << utc_stamp(after);
    }
}

}  // namespace
