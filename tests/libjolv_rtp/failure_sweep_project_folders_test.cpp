// The failure sweep of the project folders property (the harness is tests/support/failure_sweep.hpp). The
// configuration is read at every call while the local preference cache is disabled, so every run reads it.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_project_folders.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <vector>

#include "failure_sweep.hpp"
#include "getter_runs.hpp"
#include "jolv_rtp_project_folders.hpp"

namespace {

using namespace sweeptest;

// The item w.item ("A/1") in the projects "other" and "A/1" (w.folder, holding the folder w.dataset's slot),
// the rows for the property "pf" and the logged-in user.
void with_project_folder(World& w) {
    with_login(w);
    tag_t other = VT_create_object("VL_Project", "VL_Project");
    VT_set_prop_string(other, "project_id", "other");
    w.folder = VT_create_object("VL_Project", "VL_Project");
    VT_set_prop_string(w.folder, "project_id", "a/1");
    tag_t projects[] = {other, w.folder};
    VT_set_prop_tags(w.item, "project_list", 2, projects);
    w.dataset = VT_create_workspace_object("Folder", "in the project");
    VT_set_prop_tags(w.dataset, "project_list", 1, &w.folder);
    const char* rows[] = {"pf;Folder"};
    VT_set_preference("JOLV_PROJ_FOLDERS", 1, rows);
}

class ProjectFoldersSweep : public FailureSweep {};

SWEEP_IN_PARTS(ProjectFoldersSweep, Enquiry, 2, 2) {
    JOLV_SetDisableLocPrefCache(true);
    std::vector<SweepCase> table = {
        {"GetMatchingObjectsInProject", with_project_folder,
         [](World& w) {
             int count = 0;
             tag_t* objects = nullptr;
             int status = jolv::rtp::GetMatchingObjectsInProject(w.folder, "Folder", &count, &objects, 1, &w.item);
             bool right = count == 1 && objects && objects[0] == w.dataset;
             HPA_free(objects);
             if (VT_live_enquiry_count() != 0) return -98;
             return status != 0 ? status : (right ? 0 : -99);
         },
         Rule::Fails},
        {"JOLV_RTP_ProjectFolders", with_project_folder,
         [](World& w) {
             int count = 0;
             tag_t* objects = nullptr;
             int status = rtptest::call_method(JOLV_RTP_ProjectFolders, w.item, "Item", "pf", "PPY_ask_value_tags",
                                               NULLTAG, &count, &objects);
             bool right = count == 1 && objects && objects[0] == w.dataset;
             HPA_free(objects);
             return status != 0 ? status : (right ? 0 : 1);  // a failure shows as a missing object
         },
         Rule::Fails},
    };
    sweep(table);
    JOLV_SetDisableLocPrefCache(false);
}

}  // namespace
