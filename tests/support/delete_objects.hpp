// What the delete-check tests of the server exits and the user exits delete: datasets with files under the
// reference "file", a revision used in a structure, and the world of their failure sweeps.
#pragma once
#include <jolv/jolv_profile.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_structure.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace jolvtest {

// A dataset of the type with one file per original name, held by the holder through the relation.
inline tag_t delete_test_dataset(const char* type, const char* name, tag_t holder,
                                 const std::vector<std::string>& files = {"a.prt"},
                                 const char* relation = "ROMB_specification") {
    tag_t ds = VT_create_workspace_object(type, name);
    for (const std::string& f : files)
        VT_add_dataset_ref(ds, "file", DSK_PART_OF, VT_create_file_object(f.c_str(), f.c_str(), FXR_binary_file));
    if (holder) VT_relate(holder, ds, relation);
    return ds;
}

// Names with a control character and the folder level each gives in a backup folder.
struct ControlCharacterName {
    const char* name;
    const char* level;
};
constexpr ControlCharacterName kControlCharacterNames[] = {
    {"line\nfeed", "line_feed"}, {"tab\there", "tab_here"}, {"cr\rx", "cr_x"}};

// Whether the path holds a control character (a byte below 0x20, or 0x7f).
inline bool holds_control_character(const std::string& path) {
    return std::any_of(path.begin(), path.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The revision 4711/A used in the assembly ASM/A.
inline tag_t used_revision() {
    const VT_StructureNode nodes[] = {{1, "ASM", "A", nullptr}, {2, "4711", "A", nullptr}};
    tag_t revisions[2] = {};
    VT_build_structure(nodes, 2, true, revisions);
    return revisions[1];
}

// The sweep's objects (the caller has logged in): the settings read at every call; a backup directory of its
// own for every run (*dir, "<temp>/<prefix><n>"); a folder with one entry (*folder); the CATPart dataset
// "Model 1" (*dataset) with one file, held through the specification relation by 4711/A (*revision), which the
// assembly ASM/A uses.
inline void delete_sweep_objects(const char* prefix, std::string* dir, tag_t* folder, tag_t* dataset,
                                 tag_t* revision) {
    static int run = 0;
    JOLV_SetDisableLocPrefCache(true);
    const char* tmp = std::getenv("VL_TMP_DIR");
    *dir = std::string(tmp ? tmp : "/tmp") + "/" + prefix + std::to_string(++run);
    *folder = VT_create_workspace_object("Folder", "Full");
    tag_t entry = VT_create_workspace_object("Folder", "inside");
    VT_set_prop_tags(*folder, "contents", 1, &entry);
    const char* refs[] = {"file"};
    VT_define_dataset_type("CATPart", nullptr, 0, 1, refs);
    *revision = used_revision();
    *dataset = delete_test_dataset("CATPart", "Model 1", *revision);
}

}  // namespace jolvtest
