// The batch programs where the platform or the file system refuses them: the purge without its bypass, the
// volume change without a site id or with a site that cannot be reported, and a list file that cannot be
// opened at the start.
#include "batch_run.hpp"

namespace {

using jolvtest::BatchRun;
using jolvtest::contains;
using jolvtest::shell_code;

constexpr int kInjected = 515170;

class PurgeRefused : public jolvtest::BatchSiteTest {};

// The bypass refused: nothing is purged, nothing more is read or written, and the run fails.
TEST_F(PurgeRefused, WithoutTheBypassNothingIsPurgedAndTheRunFails) {
    write_site("item 001200 A Drive shaft\n"
               "dataset 001200 A 001200-cad NQMASTER 5\n"
               "fail QDK_set_bypass 1 " + std::to_string(kInjected) + "\n");
    write("purge.txt", "001200@A@001200-cad@NQMASTER\n");
    BatchRun r = run(JOLV_PURGE_DATASET, {"-u=infodba", "-pf=pw.txt", "-g=dba", "-input=purge.txt", "-log=purge.log"},
                     {{"JOLV_LOG_LEVEL", "1"}});
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_FALSE(contains(r.out, "Set bypass for dba user!")) << r.out;
    EXPECT_TRUE(contains(trace_log(), "Unable to set bypass!\n")) << trace_log();
    EXPECT_FALSE(contains(trace_log(), "Input file is set to")) << "the input is not opened";
    const std::string log = read("purge.log");
    EXPECT_FALSE(contains(log, "ItemId [001200]")) << log;
    EXPECT_FALSE(contains(log, "End of jolv_purge_dataset")) << log;
    EXPECT_EQ(site_lines("dataset 001200 A"), std::vector<std::string>{"dataset 001200 A 001200-cad NQMASTER 5"});
}

// The volume-change program of the administrator on a site with the Unix volume V1.
class VolumesRefused : public jolvtest::BatchSiteTest {
protected:
    void SetUp() override { write_site("site 1 Central local\nvolume V1 node1 Unix /vol1 C:\\vol1\n"); }
    BatchRun volumes(std::vector<std::string> options) {
        options.insert(options.begin(), {"-u=infodba", std::string("-p=") + kAdminPassword, "-g=dba"});
        return run(JOLV_CHANGE_VOLUMES, options);
    }
    static constexpr const char* kUsage =
        "\nUsage: jolv_change_volumes [-u=] [-p=] [-g=] <-mode=list|modify> <-file=> [-log=]  [-access] [-help] "
        "[-dryrun]\n\n";
};

// A list file that cannot be opened (its folder does not exist): the usage, the error and -20 before the
// log-in, with the mode given or by default, for volume data and access lists.
TEST_F(VolumesRefused, AListFileThatCannotBeOpenedEndsTheRunWithMinus20) {
    const std::string out = path("no-dir/out.txt");
    const std::vector<std::vector<std::string>> runs = {
        {"-mode=list", "-file=" + out}, {"-file=" + out}, {"-mode=LIST", "-file=" + out, "-access"}};
    for (const auto& options : runs) {
        BatchRun r = volumes(options);
        EXPECT_EQ(r.code, shell_code(-20)) << options.front() << "\n" << r.out;
        EXPECT_TRUE(contains(r.out, kUsage)) << r.out;
        EXPECT_TRUE(contains(r.out, "  ERROR -20: Output file <" + out + "> could not be opened!\n")) << r.out;
        EXPECT_FALSE(contains(r.out, "Login successful.")) << "refused before the log-in";
        struct stat st {};
        EXPECT_NE(stat(path("no-dir").c_str(), &st), 0) << "no folder made for it";
    }
}

// Without a site id the run ends with 1 before anything is listed; a site that cannot be found or reported
// is only reported by the call-check wrapper, and the listing goes on.
TEST_F(VolumesRefused, ASiteIdThatCannotBeReadEndsTheRunAndASiteReportThatFailsDoesNot) {
    const std::string site = read("site.cfg");
    write("site.cfg", site + "fail KDB_site_id 1 " + std::to_string(kInjected) + "\n");
    BatchRun no_id = volumes({"-file=out.txt"});
    EXPECT_EQ(no_id.code, 1) << no_id.out;
    EXPECT_TRUE(contains(no_id.out, "  ERROR: Could not get Site-Id!\n")) << no_id.out;
    EXPECT_FALSE(contains(no_id.out, "Site-ID      :")) << no_id.out;
    EXPECT_FALSE(contains(no_id.out, "V1;node1")) << no_id.out;
    EXPECT_FALSE(contains(read("out.txt"), "V1;node1"));

    for (const char* call : {"URG_find_site_by_id", "URG_ask_site_info"}) {
        write("site.cfg", site + "fail " + call + " 1 " + std::to_string(kInjected) + "\n");
        BatchRun r = volumes({"-file=out.txt"});
        EXPECT_EQ(r.code, 0) << call << "\n" << r.out;
        EXPECT_TRUE(contains(r.out, "Site-ID      : 1\nSite-Name    : \n")) << call << "\n" << r.out;
        EXPECT_EQ(read("out.txt"), "V1;node1;Unix;/vol1;C:\\vol1\n") << call;
        EXPECT_TRUE(contains(r.out, "\nQDK-Logout.\n")) << call;
    }
}

}  // namespace
