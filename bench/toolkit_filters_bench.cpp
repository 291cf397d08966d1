// What filtering costs per object: one name filter and one status condition over
// 10 000 objects, against a bare property read of the stand-in.
#include <jolv/jolv_filters.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_status_conditions.h>

#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kObjects = 10000;

std::vector<tag_t> make_objects() {
    VT_reset();
    JOLV_SetLogLevel(4);
    VT_define_standard_model();
    std::vector<tag_t> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) {
        tag_t obj = VT_create_workspace_object("ItemRevision", ("part" + std::to_string(i)).c_str());
        VT_add_release_status(obj, i % 2 ? "Released" : "Obsolete", date_s{2016, 6, 3, 9, 5, 0});
        objects.push_back(obj);
    }
    return objects;
}

// One world for every benchmark of the program: the filters and the bare read they are held against walk the
// same objects in the same memory, so their ratio is that of the work and not of where two worlds' heaps
// happened to lie (which moved the bare read alone by a factor of two between processes).
const std::vector<tag_t>& seed_objects() {
    static const std::vector<tag_t> objects = make_objects();
    return objects;
}

void report_per_object(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kObjects);
}

void BM_BarePropertyRead(benchmark::State& state) {
    const std::vector<tag_t>& objects = seed_objects();
    for (auto _ : state) {
        for (tag_t obj : objects) {
            char* value = nullptr;
            benchmark::DoNotOptimize(PRV_ask_value_string(obj, "object_name", &value));
            HPA_free(value);
        }
    }
    report_per_object(state);
}
BENCHMARK(BM_BarePropertyRead)->Unit(benchmark::kMillisecond);

void BM_NameFilter(benchmark::State& state) {
    const std::vector<tag_t>& objects = seed_objects();
    for (auto _ : state) {
        for (tag_t obj : objects) {
            bool match = false;
            benchmark::DoNotOptimize(
                JOLV_ApplyRegExpFilterExt2(obj, "^part1", nullptr, nullptr, &match, false, false, nullptr, nullptr));
        }
    }
    report_per_object(state);
}
BENCHMARK(BM_NameFilter)->Unit(benchmark::kMillisecond);

void BM_StatusCondition(benchmark::State& state) {
    const std::vector<tag_t>& objects = seed_objects();
    char released[] = "Released";
    char obsolete[] = "-Obsolete";
    char* conditions[] = {released, obsolete};
    for (auto _ : state) {
        for (tag_t obj : objects) {
            bool answer = false;
            benchmark::DoNotOptimize(CheckObjStatus(obj, true, 2, conditions, &answer));
        }
    }
    report_per_object(state);
}
BENCHMARK(BM_StatusCondition)->Unit(benchmark::kMillisecond);

}  // namespace
