// Lists the naming exits and the clone support build from their input at two sizes: the find numbers of
// many new children in mode "existing" (half of them under the parent already, every one passed twice)
// and the item-revision list of a clone run, whose entries count how often their item stands in it.
// The time grows with the input.
#include <jolv/jolv_clone_lists.h>
#include <jolv/jolv_ue.h>

#include "bench_world.hpp"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using jolvbench::World;

// The parent P-1/A with a view revision holding C<i> (every even i) at the number 10 (i + 1); the
// children to number: every C<i>, then all of them again in reverse.
struct Children : World {
    tag_t parent = 0;
    std::vector<tag_t> children;
    void build(int n) {
        start();
        const char* mode = "existing";
        VT_set_preference("PS_new_seqno_mode", 1, &mode);
        VT_item_t p = VT_build_item("Item", "P-1", "parent", "A");
        parent = VT_create_bvr(VT_create_bom_view(p.item, view), p.revs[0], false);
        children.clear();
        for (int i = 0; i < n; ++i) {
            tag_t child = VT_build_item("Item", ("C" + std::to_string(i)).c_str(), "child", "A").item;
            if (i % 2 == 0) VT_add_occurrence(parent, child, std::to_string(10 * (i + 1)).c_str(), "1");
            children.push_back(child);
        }
        for (int i = n - 1; i >= 0; --i) children.push_back(children[static_cast<size_t>(i)]);
    }
};

void BM_SeqNumbersExisting(benchmark::State& state) {
    jolvbench::measure_built<Children>(state, [&](Children& world, int) {
        char** numbers = nullptr;
        const int count = static_cast<int>(world.children.size());
        int status = JOLV_ask_seq_numbers(world.parent, count, world.children.data(), &numbers);
        if (status != 0 || !numbers) state.SkipWithError("no numbers");
        for (int i = 0; numbers && i < count; ++i) HPA_free(numbers[i]);
        HPA_free(numbers);
    });
}

// An item-revision list of n entries over n / 2 item texts, each standing twice (apart).
std::string item_rev_list(int n) {
    const std::string path = jolvbench::bench_dir() + "/itemrevs_" + std::to_string(n) + ".txt";
    std::ofstream out(path);
    out << "title\n";
    for (int i = 0; i < n; ++i) out << "     " << (1 + i % 3) << "ITEM-" << (i % (n / 2)) << "/A\n";
    return path;
}

void BM_ReadItemRevList(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string path = item_rev_list(n);
    jolvbench::quiet_log();
    for (auto _ : state) {
        int count = 0;
        char **items = nullptr, **levels = nullptr;
        int* counts = nullptr;
        if (JOLV_read_itemrevlist(path.c_str(), &count, &items, &levels, &counts) != 0 || count != n)
            state.SkipWithError("not the list written");
        state.PauseTiming();
        for (int i = 0; i < count; ++i) {
            std::free(items[i]);
            std::free(levels[i]);
        }
        std::free(items);
        std::free(levels);
        std::free(counts);
        state.ResumeTiming();
    }
}

}  // namespace

JOLV_BENCHMARK_AT_TWO_SIZES(BM_SeqNumbersExisting, 200, 2000);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_ReadItemRevList, 2000, 20000);
