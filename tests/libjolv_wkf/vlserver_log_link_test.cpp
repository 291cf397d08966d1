// The server's log file lies in the shared temporary folder under a name anyone can foresee (the process
// id): a link planted at that name, to a file or to nowhere, is never followed; the server reports that it
// cannot open its log and goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "program_run.hpp"
#include "test_env.hpp"

namespace {

using jolvtest::TempDir;

struct ServerRun {
    int code = -1;
    std::string out;  // standard output and errors together
    std::string log;  // the log file's path, where the link was planted
};

// vlserver without arguments, the test's folder as its temporary and configuration folder. The child
// plants the link at the log file's name of its own process id before it starts the server in its place.
ServerRun run_with_link_at_log(const TempDir& dir, const std::string& target) {
    auto log_of = [&](pid_t pid) { return dir.file("vlserver_JOLV_" + std::to_string(pid) + ".log"); };
    jolvtest::ProgramRun run = jolvtest::run_program(
        JOLV_VLSERVER, {},
        {{"PATH", "/usr/bin:/bin"}, {"JOLV_CONFIG", dir.path()}, {"TEMP", dir.path()},
         {"LD_LIBRARY_PATH", JOLV_LIB_DIR}, {"ASAN_OPTIONS", "detect_leaks=0"}},
        dir.path(), [&] {
            if (symlink(target.c_str(), log_of(getpid()).c_str()) != 0) _exit(126);
        });
    return {run.code, run.out + run.err, log_of(run.pid)};
}

TEST(VlserverLogLink, ALinkAtTheLogFileIsNotFollowedAndTheServerGoesOn) {
    TempDir dir, elsewhere;
    const std::string victim = elsewhere.file("victim"), nowhere = elsewhere.file("nowhere");
    jolvtest::write_file(victim, "keep\n");
    for (const std::string& target : {victim, nowhere}) {
        SCOPED_TRACE(target);
        ServerRun r = run_with_link_at_log(dir, target);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find("vlserver: libjolv registered (status 0)\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Can't open VL Brisel Kestrum-Session-LogFile " + r.log + "\n"), std::string::npos)
            << r.out;
        EXPECT_EQ(jolvtest::read_file(victim), "keep\n") << "the file the link names is unchanged";
        EXPECT_NE(access(nowhere.c_str(), F_OK), 0) << "no file where a dangling link points";
    }
}

}  // namespace
