// The worlds the structure benchmarks run on: a clean stand-in with the user "anna" logged in, private
// configuration and temporary folders, and a released BOM (a top revision with N children of two
// children each) or an item with many revisions. Each benchmark iteration runs on a world built afresh
// (not timed), and reports the platform calls its run made per line or per revision. Every benchmark
// runs at two sizes (JOLV_BENCHMARK_AT_TWO_SIZES).
#pragma once
#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_arg_list.hpp>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_structure.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <jolv/jolv_log.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace jolvbench {

// A folder of the process under /tmp, left in place (the benchmarks write a few small files); one for
// every world, as the suite reads its configuration folder's path once per process.
inline std::string bench_dir() {
    std::string path = "/tmp/jolvbench." + std::to_string(getpid());
    std::string cmd = "mkdir -p '" + path + "'";
    if (std::system(cmd.c_str()) != 0) return "/tmp";
    return path;
}

// The default log levels, the console kept quiet.
inline void quiet_log() {
    JOLV_SetLogLevel(4);
    JOLV_SetLogLevelStdOut(9);
}

struct World {
    tag_t user = 0, job = 0, root = 0, view = 0;
    std::string dir;

    // A clean stand-in with anna (group dba) logged in and a job "job"; JOLV_CONFIG, TEMP and VL_TMP_DIR
    // point into the run's folder, the file store too.
    void start() {
        dir = bench_dir();
        setenv("JOLV_CONFIG", dir.c_str(), 1);
        setenv("TEMP", dir.c_str(), 1);
        setenv("VL_TMP_DIR", dir.c_str(), 1);
        quiet_log();
        VT_reset();
        VT_define_standard_model();
        VT_seed_text_dataset_type();
        VT_set_file_store_dir(dir.c_str());
        VT_add_group("dba");
        user = VT_add_user("anna", "Anna", nullptr, false, "dba");
        VT_login("anna", nullptr);
        view = VT_define_view_type("view");
        VT_set_default_view_type(view);
        VT_define_revision_rule("Latest Released", VT_RULE_LATEST_RELEASED);
        VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
        job = VT_create_job("job", &root);
    }
    tag_t grant(tag_t object) {
        for (const char* p : {"READ", "WRITE", "CHANGE"}) VT_grant_privilege(object, user, p);
        return object;
    }
    void write(const std::string& file, const std::string& text) const { std::ofstream(dir + "/" + file) << text; }
};

// The type name the stand-in gives the object ("Item", its revision type, ...).
inline std::string type_of(tag_t object) {
    char* type = nullptr;
    std::string name = PRV_ask_value_string(object, "object_type", &type) == 0 && type ? type : "";
    HPA_free(type);
    return name;
}

// TOP/A with the children C<i>/A (find numbers 10, 20, ...), each with the children C<i>-1/A and C<i>-2/A
// (10, 20); every revision released and granted, every view revision too; the top view revision is the
// job's target.
struct Bom : World {
    int children = 0;
    tag_t top = 0, top_bvr = 0;
    std::vector<tag_t> revisions;

    void build(int n) {
        start();
        children = n;
        std::vector<std::string> ids{"TOP"}, seqs{""};
        std::vector<int> levels{1};
        for (int i = 1; i <= n; ++i) {
            const std::string child = "C" + std::to_string(i);
            ids.push_back(child);
            seqs.push_back(std::to_string(10 * i));
            levels.push_back(2);
            for (int k = 1; k <= 2; ++k) {
                ids.push_back(child + "-" + std::to_string(k));
                seqs.push_back(std::to_string(10 * k));
                levels.push_back(3);
            }
        }
        std::vector<VT_StructureNode> nodes;
        for (size_t i = 0; i < ids.size(); ++i)
            nodes.push_back({levels[i], ids[i].c_str(), nullptr, seqs[i].empty() ? nullptr : seqs[i].c_str()});
        revisions.assign(nodes.size(), 0);
        top = VT_build_structure(nodes.data(), static_cast<int>(nodes.size()), false, revisions.data());
        for (tag_t rev : revisions) {
            grant(rev);
            VT_add_release_status(rev, "Released", date_s{2026, 0, 2, 12, 0, 0});
            int count = 0;
            tag_t* bvrs = nullptr;
            if (ART_rev_list_bom_view_revs(rev, &count, &bvrs) == 0)
                for (int i = 0; i < count; ++i) grant(bvrs[i]);
            if (rev == top && count > 0) top_bvr = bvrs[0];
            HPA_free(bvrs);
        }
        VT_attach(root, grant(top_bvr), WKF_target_attachment);
    }
};

// The lines of the structure of n children.
inline double bom_lines(int n) { return 3.0 * n + 1; }

// Pushes the world just built out of the processor's caches: a run starts from memory at every size, as
// the server's does on a structure it loaded a while before, instead of from a cache that building a
// small world left warm.
inline void evict_caches() {
    static std::vector<char> sweep(256u << 20);
    for (size_t i = 0; i < sweep.size(); i += 64) sweep[i] = static_cast<char>(sweep[i] + 1);
    benchmark::DoNotOptimize(sweep.data());
    benchmark::ClobberMemory();
}

// Runs `run` once per iteration on a world that `make` builds afresh (not timed) and reports the
// platform calls of the last run per line (or revision: `units` of the world) as "calls_per_line", and
// per run as "calls".
template <class Make, class Run>
void measure(benchmark::State& state, Make make, Run run, double units) {
    long calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        make();
        evict_caches();
        VT_reset_call_counts();
        state.ResumeTiming();
        run();
        state.PauseTiming();
        calls = VT_failable_call_count();
        state.ResumeTiming();
    }
    state.counters["calls_per_line"] = static_cast<double>(calls) / units;
    state.counters["calls"] = static_cast<double>(calls);
}

// measure() on a world of the type W that build(n) makes afresh at the benchmark's size n: run(world, n) is
// timed, and the calls are reported per unit of n.
template <class W, class Run>
void measure_built(benchmark::State& state, Run run) {
    W world;
    const int n = static_cast<int>(state.range(0));
    measure(state, [&] { world.build(n); }, [&] { run(world, n); }, n);
}

}  // namespace jolvbench

// Registers the benchmark at a small and a large size. The small size runs more often: its runs are short,
// and a ratio is only as steady as its divisor.
#define JOLV_BENCHMARK_AT_TWO_SIZES(name, small, large)                             \
    BENCHMARK(name)->Arg(small)->Iterations(30)->Unit(benchmark::kMillisecond);     \
    BENCHMARK(name)->Arg(large)->Iterations(3)->Unit(benchmark::kMillisecond)

// The same for work that waits on the disk (syncs): the time that counts is the wall clock's.
#define JOLV_BENCHMARK_AT_TWO_SIZES_ON_THE_CLOCK(name, small, large)                                 \
    BENCHMARK(name)->Arg(small)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();       \
    BENCHMARK(name)->Arg(large)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime()
