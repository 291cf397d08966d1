// The failure sweep of the volume-change program's listings and changes, run in process on a seeded site
// with the volumes V1 (Unix; the user u1 and the group g1 may use it) and V2 (Windows), logged in as the
// administrator (the harness is in failure_sweep.hpp). Every failing call must show in the run's result.
#include <velmora/testing.h>
#include <velmora/testing_session.h>
#include <velmora/testing_site.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "change_volumes.hpp"
#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;
using jolv::volumes::Report;

// The site, the session and the input file in.txt.
void seed_volumes(World& w, const std::string& input) {
    std::string site = w.dir + "/site.cfg";
    std::ofstream(site) << "user infodba dba sa Site Administrator\n"
                           "user u1 g1 Volume User\n"
                           "volume V1 node1 Unix /vol1 C:\\vol1\n"
                           "access V1 USER u1\n"
                           "access V1 GROUP g1\n"
                           "volume V2 node2 Windows \"\" D:\\vol2\n";
    VT_site seeded;
    VT_seed_site(site.c_str(), &seeded);
    VT_login("infodba", "dba");
    std::ofstream(w.dir + "/in.txt") << input;
}

// The messages and lines a run prints go nowhere.
std::FILE* quiet() {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    return sink;
}

int listed(const World& w, bool access) {
    Report report("", quiet());
    jolv::volumes::list_volumes(w.dir + "/out.txt", access, &report);
    return report.result();
}

int modified(const World& w, bool access) {
    Report report("", quiet());
    jolv::volumes::modify_volumes(w.dir + "/in.txt", access, false, &report);
    return report.result();
}

class VolumeSweep : public FailureSweep {};

SWEEP_IN_PARTS(VolumeSweep, FailureSweep, 4, 1) {
    const std::string volume_lines = "V1;node9;Unix;/vol9;C:\\vol9;N\nV2;node3;Unix;/vol2;E:\\vol2;Y\n";
    const std::string access_lines = "V2;USER;u1;grant\nV1;GROUP;g1;revoke\n";
    sweep({
        {"list_volumes (volume data)", [](World& w) { seed_volumes(w, ""); },
         [](World& w) { return listed(w, false); }, Rule::Fails},
        {"list_volumes (access lists)", [](World& w) { seed_volumes(w, ""); },
         [](World& w) { return listed(w, true); }, Rule::Fails},
        {"modify_volumes (volume data)", [volume_lines](World& w) { seed_volumes(w, volume_lines); },
         [](World& w) { return modified(w, false); }, Rule::Fails},
        {"modify_volumes (access)", [access_lines](World& w) { seed_volumes(w, access_lines); },
         [](World& w) { return modified(w, true); }, Rule::Fails},
    });
}

}  // namespace
