// The costs the logger and the ini reader promise: a message below both
// thresholds costs a comparison; a cached ini lookup is a scan in memory.
#include <jolv/jolv_ini.h>
#include <jolv/jolv_log.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

static void BM_MessageBelowThresholds(benchmark::State& state) {
    JOLV_SetLogLevel(4);
    for (auto _ : state) JOLV_TRACE("value %d %s\n", 42, "text");
}
BENCHMARK(BM_MessageBelowThresholds);

// The last key of the last section of a cached file of about state.range(0) lines (sections of 50 keys):
// the lookup costs the same whatever the file's size.
static void BM_CachedIniLookup(benchmark::State& state) {
    char dir[] = "/tmp/jolvbench.XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    setenv("JOLV_CONFIG", dir, 1);
    std::string path = std::string(dir) + "/bench.ini";
    FILE* f = std::fopen(path.c_str(), "w");
    const int sections = static_cast<int>(state.range(0) / 51);
    for (int s = 0; s < sections; ++s) {
        std::fprintf(f, "[Section%d]\n", s);
        for (int k = 0; k < 50; ++k) std::fprintf(f, "Key%d=value %d %d\n", k, s, k);
    }
    std::fclose(f);
    const std::string last = "Section" + std::to_string(sections - 1);
    char out[256];
    for (auto _ : state) {
        int n = JOLV_GetPrivateProfileString(last.c_str(), "Key49", "", out, sizeof out, path.c_str());
        benchmark::DoNotOptimize(n);
    }
    std::remove(path.c_str());
    rmdir(dir);
}
BENCHMARK(BM_CachedIniLookup)->Arg(1000)->Arg(100000);
