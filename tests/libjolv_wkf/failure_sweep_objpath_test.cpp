// The failure sweep of the object-path engine (the harness is in failure_sweep.hpp).
#include <jolv_fct_dyn_prop.hpp>

#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <string>
#include <vector>

#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;
using namespace jolv::objpath;

// An item with revisions B, C, D (w.rev the first), w.item, and the user "anna" logged in.
void with_revisions(World& w) {
    with_login(w);
    VT_add_revision(w.item, "C");
    VT_add_revision(w.item, "D");
    VT_add_release_status(w.rev, "Released", date_s{2024, 1, 2, 3, 4, 5});
}

// A project (w.folder) with the revisions and a folder among its members.
void with_project(World& w) {
    with_revisions(w);
    w.folder = VT_create_object("VL_Project", "VL_Project");
    tag_t member = VT_create_workspace_object("Folder", "member");
    tag_t members[] = {member, w.rev};
    for (tag_t m : members) VT_set_prop_tags(m, "project_list", 1, &w.folder);
}

char released[] = "Released";
char* released_only[] = {released};

// One keyword step with the conditions given (the path reader is not part of the sweep).
int keyword(World& w, tag_t from, jolv_dyn_attr_source_e source, jolv_dyn_attr_flags_e modifier, const char* name,
            int statusCount, char** statuses) {
    bool processed = false;
    int count = 0;
    tag_t* objects = nullptr;
    int status = FindSourceObjectsWithKeywords(w.item, from, name, nullptr, source, modifier, 0, 0, statusCount,
                                               statuses, &processed, &count, &objects);
    return free_tags(status, objects);
}

int revisions_of(tag_t from, jolv_dyn_attr_flags_e modifier, int statusCount, char** statuses) {
    tag_t item = NULLTAG, master = NULLTAG;
    int count = 0;
    tag_t* revs = nullptr;
    tag_t* masters = nullptr;
    int status = FindItemAndRevFromObj(from, DYN_ATTR_SRC_REV, modifier, 2, -1, statusCount, statuses, &item, &master,
                                       &count, &revs, &masters);
    HPA_free(masters);
    return free_tags(status, revs);
}

class ObjectPathSweep : public FailureSweep {};

TEST_F(ObjectPathSweep, KeywordSourcesAndEnquiries) {
    sweep({
        {"FindItemAndRevFromObj (revision, LAST2)", with_revisions,
         [](World& w) { return revisions_of(w.rev, DYN_ATTR_MOD_LAST, 0, nullptr); }, Rule::Fails},
        {"FindItemAndRevFromObj (item, LATEST with a condition)", with_revisions,
         [](World& w) { return revisions_of(w.item, DYN_ATTR_MOD_LATEST, 1, released_only); }, Rule::Fails},
        {"FindItemAndRevFromObj (dataset, INDEX-1)",
         [](World& w) {
             with_revisions(w);
             w.dataset = VT_create_workspace_object("Text", "spec");
             VT_relate(w.rev, w.dataset, "ROMB_specification");
         },
         [](World& w) { return revisions_of(w.dataset, DYN_ATTR_MOD_INDEX, 0, nullptr); }, Rule::Fails},
        {"FindItemAndRevFromObj (master form, DEFAULT)", with_revisions,
         [](World& w) {
             tag_t form = NULLTAG;
             const tag_t* masters = nullptr;
             if (VT_get_prop_tags(w.rev, "ROMB_master_form_rev", &masters) > 0) form = masters[0];
             return revisions_of(form, DYN_ATTR_MOD_DEFAULT, 0, nullptr);
         },
         Rule::Fails},
        {"FindSourceObjectsWithKeywords (NAMEDREF)",
         [](World& w) {
             with_pdf(w);
             VT_add_dataset_ref(w.dataset, "Thumbnail", 0, VT_create_workspace_object("Item Master", "thumb"));
         },
         [](World& w) {
             return keyword(w, w.dataset, DYN_ATTR_SRC_NAMEDREF, DYN_ATTR_MOD_ALL, "Thumbnail", 1, released_only);
         },
         Rule::Fails},
        {"FindSourceObjectsWithKeywords (PROJOBJS, LAST)", with_project,
         [](World& w) { return keyword(w, w.folder, DYN_ATTR_SRC_PROJOBJS, DYN_ATTR_MOD_LAST, "", 0, nullptr); },
         Rule::Fails},
        {"GetReferencingObjects", with_revisions,
         [](World& w) {
             int count = 0;
             tag_t* objects = nullptr;
             int status = GetReferencingObjects(w.item, "ItemRevision", "items_tag", &count, &objects);
             return free_tags(status, objects);
         },
         Rule::Fails},
        {"FilterTagArrayByStatus", with_revisions,
         [](World& w) {
             int count = 2;
             auto* revs = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * 2));
             if (!revs) return HPA_ERR_NO_MEMORY;
             revs[0] = w.item;
             revs[1] = w.rev;
             int status = FilterTagArrayByStatus(&count, &revs, 1, released_only, true);
             return free_tags(status, revs);
         },
         Rule::Fails},
    });
    EXPECT_EQ(VT_live_enquiry_count(), 0);
}

}  // namespace
