// A batch program's log file lies in the shared temporary folder under a name anyone can foresee (the
// process id): a link planted at that name, to a file or to nowhere, is never followed; the program reports
// that it cannot open its log and its run goes on.
#include "batch_run.hpp"

namespace {

using jolvtest::BatchRun;
using jolvtest::contains;

class BatchLogLink : public jolvtest::BatchSiteTest {};

TEST_F(BatchLogLink, ALinkAtTheLogFileIsNotFollowedAndThePurgeGoesOn) {
    write_site("item 001200 A Drive shaft\n"
               "dataset 001200 A 001200-cad NQMASTER 3\n"
               "dataset 001200 A 001200-cad NQMASTER 2\n");
    write("purge.txt", "001200@A@001200-cad@NQMASTER\n");
    jolvtest::TempDir elsewhere;
    const std::string victim = elsewhere.file("victim"), nowhere = elsewhere.file("nowhere");
    jolvtest::write_file(victim, "keep\n");
    for (const std::string& target : {victim, nowhere}) {
        SCOPED_TRACE(target);
        const std::vector<std::string> options = {"-u=infodba", "-pf=pw.txt", "-g=dba", "-input=purge.txt",
                                                  "-log=purge.log"};
        BatchRun r = run(JOLV_PURGE_DATASET, options, {{"JOLV_LOG_LEVEL", "1"}}, [&] {
            const std::string name = path("vlserver_JOLV_" + std::to_string(getpid()) + ".log");
            if (symlink(target.c_str(), name.c_str()) != 0) _exit(126);
        });
        EXPECT_EQ(r.code, 0) << r.out << r.err;
        EXPECT_TRUE(contains(r.out, "Can't open VL Brisel Kestrum-Session-LogFile " + path("vlserver_JOLV_")))
            << r.out;
        EXPECT_TRUE(contains(read("purge.log"), "End of jolv_purge_dataset\n")) << "the run went on";
        EXPECT_EQ(jolvtest::read_file(victim), "keep\n") << "the file the link names is unchanged";
        EXPECT_NE(access(nowhere.c_str(), F_OK), 0) << "no file where a dangling link points";
    }
}

}  // namespace
