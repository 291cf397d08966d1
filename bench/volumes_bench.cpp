// jolv_change_volumes -mode=list -access at two sizes: two volumes and n groups (each with one user), the
// first volume usable by every second group, the second by none; the listing writes a line per access
// entry and per group without access, 2 n lines in all. The time grows with the groups, and so do the
// platform calls.
#include "change_volumes.hpp"

#include <velmora/testing_site.hpp>

#include "bench_world.hpp"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Volumes {
    std::string dir, output;
    void build(int n) {
        dir = jolvbench::bench_dir();
        output = dir + "/volumes.txt";
        std::remove(output.c_str());
        std::string site = "user infodba dba sa Site Administrator\n"
                           "volume V1 node1 Unix /vol1 C:\\vol1\n"
                           "volume V2 node2 Windows \"\" D:\\vol2\n";
        for (int i = 0; i < n; ++i) site += "user u" + std::to_string(i) + " g" + std::to_string(i) + " Volume User\n";
        for (int i = 0; i < n; i += 2) site += "access V1 GROUP g" + std::to_string(i) + "\n";
        const std::string path = dir + "/volumes.cfg";
        std::ofstream(path) << site;
        jolvbench::quiet_log();
        VT_reset();
        VT_site seeded;
        VT_seed_site(path.c_str(), &seeded);
        VT_login("infodba", "dba");
    }
};

// The lines the run prints go nowhere.
std::FILE* quiet() {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    return sink;
}

void BM_ListVolumeAccess(benchmark::State& state) {
    jolvbench::measure_built<Volumes>(state, [&](Volumes& world, int) {
        jolv::volumes::Report report("", quiet());
        jolv::volumes::list_volumes(world.output, true, &report);
        if (report.result() != 0) state.SkipWithError("the listing failed");
    });
}

}  // namespace

JOLV_BENCHMARK_AT_TWO_SIZES(BM_ListVolumeAccess, 100, 1000);
