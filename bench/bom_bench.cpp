// The BOM handlers of the workflow handler library on a released structure of N children with two
// children each (3 N + 1 lines), at two sizes: the time grows with the lines, and so do the platform
// calls (the same number per line at both sizes).
#include <jolv/jolv_bom_handlers.h>
#include <jolv/jolv_rh_bom_precision.h>
#include <jolv/jolv_rh_check_bom_child_status.h>

#include "bench_world.hpp"
#include "jolv_fct_export_view.hpp"

#include <initializer_list>

namespace {

using jolvbench::Bom;
using jolvbench::bom_lines;

constexpr int kComplete = 4;  // the task action the handlers run under

// `prepare` adds what the run needs beyond the structure (not timed).
template <class Run>
void on_bom(benchmark::State& state, Run run, void (*prepare)(Bom&) = nullptr) {
    Bom bom;
    const int n = static_cast<int>(state.range(0));
    jolvbench::measure(
        state,
        [&] {
            bom.build(n);
            if (prepare) prepare(bom);
        },
        [&] { run(bom); }, bom_lines(n));
}

int action(Bom& bom, WKF_action_handler_t handler, std::initializer_list<const char*> arguments) {
    vtest::ArgList list(arguments);
    return handler({bom.root, kComplete, list.get()});
}

void BM_PackAndResequenceBom(benchmark::State& state) {
    on_bom(state, [](Bom& b) { benchmark::DoNotOptimize(action(b, JOLV_AH_PackAndResequenceBom, {"-depth=all"})); });
}

void BM_BomChildStatusCheck(benchmark::State& state) {
    on_bom(state, [](Bom& b) {
        vtest::ArgList list({"-rule=Latest Released", "-maxdepth=0", "-statelist=Released"});
        benchmark::DoNotOptimize(JOLV_RH_checkBomChildStatusList({b.root, kComplete, list.get(), NULLTAG}));
    });
}

void BM_BomPrecisionCheck(benchmark::State& state) {
    on_bom(state, [](Bom& b) {
        vtest::ArgList list({"-rule=Latest Released", "-maxdepth=0", "-check=imprecise"});
        benchmark::DoNotOptimize(JOLV_RH_checkBomPrecision({b.root, list.get()}));
    });
}

void BM_CreateSnapshot(benchmark::State& state) {
    on_bom(state,
           [](Bom& b) { benchmark::DoNotOptimize(action(b, JOLV_AH_create_snapshot, {"-RevRule=Latest Released"})); });
}

void BM_QuantityRecount(benchmark::State& state) {
    on_bom(state, [](Bom&) { benchmark::DoNotOptimize(JOLV_recount_bom_item_and_rev("TOP", "A")); });
}

void BM_BomViewXmlExport(benchmark::State& state) {
    on_bom(state,
        [](Bom& b) {
            const std::string file = b.dir + "/TOP_A.xml";
            benchmark::DoNotOptimize(
                JOLV_FCT_ExportView("TOP", "A", "ExportMode", "Latest Released", "view", file.c_str()));
        },
        [](Bom& b) { b.grant(VT_create_workspace_object("TransferMode", "ExportMode")); });
}

}  // namespace

JOLV_BENCHMARK_AT_TWO_SIZES(BM_PackAndResequenceBom, 200, 2000);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_BomChildStatusCheck, 200, 2000);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_BomPrecisionCheck, 200, 2000);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_CreateSnapshot, 200, 2000);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_QuantityRecount, 200, 2000);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_BomViewXmlExport, 200, 2000);
