// The status manager over the lines of a released structure of N children with two children each, and
// the item rename of an item with R revisions, each with a dataset named after the item, at two sizes:
// the time grows with the lines or revisions, and so do the platform calls.
#include <jolv/jolv_rename.h>
#include <jolv/jolv_se.h>

#include "bench_world.hpp"

namespace {

using jolvbench::Bom;
using jolvbench::World;

// The run follows every line of the window down to the revision it shows; each revision, released, is
// checked and given the status "Checked".
void BM_StatusManager(benchmark::State& state) {
    Bom bom;
    tag_t top_line = 0;
    const int n = static_cast<int>(state.range(0));
    jolvbench::measure(
        state,
        [&] {
            bom.build(n);
            VT_define_process_template("Flow", nullptr);
            bom.write("jolv_statusmanager.ini", "[SelectELO]\nBOMLine=1\n[Release_BOMLine]\n"
                                                "ChangeForward=ChildBomLines;bl_revision\n[Release_" +
                                                    jolvbench::type_of(bom.top) +
                                                    "]\nPrevReleaseStatus=Released\nSetReleaseState=Checked\n");
            top_line = VT_open_window(bom.top, 0, nullptr);
        },
        [&] { benchmark::DoNotOptimize(JOLV_StatusManager_ManageStatus(top_line, "BOMLine", "Release")); },
        jolvbench::bom_lines(n));
}

// R-1 with the revisions 1 ... R, each with a Text dataset "R-1 drawing <k>" held by the relation ROMB_specification.
struct ManyRevisions : World {
    tag_t item = 0;
    void build(int revisions) {
        start();
        VT_item_t built = VT_build_item("Item", "R-1", "Rotor", "1");
        item = grant(built.item);
        grant(built.item_master);
        for (int k = 1; k <= revisions; ++k) {
            tag_t rev = k == 1 ? built.revs[0] : VT_add_revision(item, std::to_string(k).c_str());
            grant(rev);
            const tag_t* masters = nullptr;
            for (int i = 0; i < VT_get_prop_tags(rev, "ROMB_master_form_rev", &masters); ++i) grant(masters[i]);
            tag_t drawing = grant(VT_create_workspace_object("Text", ("R-1 drawing " + std::to_string(k)).c_str()));
            VT_relate(rev, drawing, "ROMB_specification");
        }
    }
};

void BM_ItemRename(benchmark::State& state) {
    jolvbench::measure_built<ManyRevisions>(state, [](ManyRevisions& world, int) {
        benchmark::DoNotOptimize(JOLV_HandlerReName(world.item, "R-2", "", ""));
    });
}

}  // namespace

JOLV_BENCHMARK_AT_TWO_SIZES(BM_StatusManager, 200, 2000);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_ItemRename, 20, 200);
