// The object lists the runtime properties collect, each without duplicates, at two sizes: the objects
// two object-path rows reach over two relations (each object reached twice by one row and again by the
// other) and the project folders property over two rows of the same type. The time grows with the
// objects, and so do the platform calls.
#include <jolv/jolv_rtp_project_folders.h>

#include <velmora/hks.h>

#include "bench_world.hpp"
#include "jolv_object_path_rows.hpp"

#include <cstdarg>
#include <string>
#include <vector>

namespace {

using jolvbench::World;

// The start S, the primary of ROMB_specification relations to A<i> (i < n); each A<i> the primary of
// ROMB_reference relations to B<i> and B<i+1>.
struct Paths : World {
    tag_t start_object = 0;
    void build(int n) {
        start();
        start_object = grant(VT_create_workspace_object("Folder", "S"));
        std::vector<tag_t> b;
        for (int i = 0; i <= n; ++i) b.push_back(grant(VT_create_workspace_object("Folder", ("B" + std::to_string(i)).c_str())));
        for (int i = 0; i < n; ++i) {
            tag_t a = grant(VT_create_workspace_object("Folder", ("A" + std::to_string(i)).c_str()));
            VT_relate(start_object, a, "ROMB_specification");
            VT_relate(a, b[static_cast<size_t>(i)], "ROMB_reference");
            VT_relate(a, b[static_cast<size_t>(i) + 1], "ROMB_reference");
        }
    }
};

void BM_ObjectPathRows(benchmark::State& state) {
    jolvbench::measure_built<Paths>(state, [&](Paths& world, int n) {
        jolv::objpath::ObjectPathRows rows;
        const std::string path = "PRIM2SEC:ROMB_specification->PRIM2SEC:ROMB_reference;;;";
        std::vector<tag_t> found;
        int status = rows.parse({path, path}, "rows");
        if (status == 0) status = rows.objects_from(world.start_object, "rows", false, &found);
        if (status != 0 || found.size() != static_cast<size_t>(n) + 1) state.SkipWithError("not the objects built");
    });
}

// The item "P-1" in the project "P-1" with n folders; the property "pf" has the rows "pf;Folder" twice.
struct ProjectWorld : World {
    tag_t item = 0;
    void build(int n) {
        start();
        tag_t project = VT_create_object("VL_Project", "VL_Project");
        VT_set_prop_string(project, "project_id", "P-1");
        item = grant(VT_build_item("Item", "P-1", "Pump", "A").item);
        VT_set_prop_tags(item, "project_list", 1, &project);
        for (int i = 0; i < n; ++i) {
            tag_t folder = grant(VT_create_workspace_object("Folder", ("F" + std::to_string(i)).c_str()));
            VT_set_prop_tags(folder, "project_list", 1, &project);
        }
        const char* rows[] = {"pf;Folder", "pf;Folder"};
        VT_set_preference("JOLV_PROJ_FOLDERS", 2, rows);
    }
};

// The getter called as the platform calls it.
int ask_tags(HKS_function_t getter, tag_t object, const char* prop, ...) {
    HKS_message_t m = {object, "Item", prop, "PPY_ask_value_tags", nullptr};
    va_list args;
    va_start(args, prop);
    int status = getter(&m, args);
    va_end(args);
    return status;
}

void BM_ProjectFolders(benchmark::State& state) {
    jolvbench::measure_built<ProjectWorld>(state, [&](ProjectWorld& world, int n) {
        int count = 0;
        tag_t* objects = nullptr;
        int status = ask_tags(JOLV_RTP_ProjectFolders, world.item, "pf", NULLTAG, &count, &objects);
        if (status != 0 || count != n) state.SkipWithError("not the folders built");
        HPA_free(objects);
    });
}

}  // namespace

JOLV_BENCHMARK_AT_TWO_SIZES(BM_ObjectPathRows, 200, 2000);
JOLV_BENCHMARK_AT_TWO_SIZES(BM_ProjectFolders, 200, 2000);
