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

static void BM_CachedIniLookup(benchmark::State& state) {
    char dir[] = "/tmp/jolvbench.XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    setenv("JOLV_CONFIG", dir, 1);
    std::string path = std::string(dir) + "/bench.ini";
    FILE* f = std::fopen(path.c_str(), "w");
    for (int s = 0; s < 20; ++s) {
        std::fprintf(f, "[Section%d]\n", s);
        for (int k = 0; k < 50; ++k) std::fprintf(f, "Key%d=value %d %d\n", k, s, k);
    }
    std::fclose(f);
    char out[256];
    for (auto _ : state) {
        int n = JOLV_GetPrivateProfileString("Section19", "Key49", "", out, sizeof out, path.c_str());
        benchmark::DoNotOptimize(n);
    }
    std::remove(path.c_str());
    rmdir(dir);
}
BENCHMARK(BM_CachedIniLookup);
