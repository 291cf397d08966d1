// The failure sweep of the object-path engine (the harness is in failure_sweep.hpp).
#include <jolv_fct_dyn_prop.hpp>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/urg.h>
#include <velmora/testing.h>

#include <string>
#include <vector>

#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;
using namespace jolv::objpath;

// An item with revisions B, C, D (w.rev the first), w.item, and the user "anna" logged in.
void with_revisions(World& w) {
    // The login comes first because it supplies w.item and w.rev. The status goes to revision B
    // alone, so with the condition "Released" a search for the latest revision cannot settle for
    // D, the newest, and has to go back to B.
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
    // Membership is stored on the member's side: the project's tag is written into the
    // "project_list" of the folder and of w.rev, and nothing is written on the project. Finding
    // the members therefore means searching for objects that point to it.
    for (tag_t m : members) VT_set_prop_tags(m, "project_list", 1, &w.folder);
}

// A writable array, because the functions under test take the statuses as char** and a string
// literal does not convert to char* in C++.
char released[] = "Released";
char* released_only[] = {released};

// One keyword step with the conditions given (the path reader is not part of the sweep).
int keyword(World& w, tag_t from, jolv_dyn_attr_source_e source, jolv_dyn_attr_flags_e modifier, const char* name,
            int statusCount, char** statuses) {
    // The result is judged by its status alone; processed and count are required outputs that are
    // not looked at. Since objects starts as null, free_tags gets a defined pointer even when the
    // step fails before it allocates anything.
    bool processed = false;
    int count = 0;
    tag_t* objects = nullptr;
    int status = FindSourceObjectsWithKeywords(w.item, from, name, nullptr, source, modifier, 0, 0, statusCount,
                                               statuses, &processed, &count, &objects);
    return free_tags(status, objects);
}

// The values 2 and -1 are passed with each modifier: 2 is the number for LAST (the LAST2 case) and
// -1 the index for INDEX (the INDEX-1 case). Two arrays come back; the master forms are freed
// here, and the revisions go to free_tags with the status.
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

// GoogleTest wants one fixture class per suite, so this empty class gives the object-path tests a
// suite name of their own while the behaviour stays that of FailureSweep.
class ObjectPathSweep : public FailureSweep {};

SWEEP_IN_PARTS(ObjectPathSweep, KeywordSourcesAndEnquiries, 2, 1) {
    const std::vector<SweepCase> table{
        {"FindItemAndRevFromObj (revision, LAST2)", with_revisions,
         [](World& w) { return revisions_of(w.rev, DYN_ATTR_MOD_LAST, 0, nullptr); }, Rule::Fails},
        {"FindItemAndRevFromObj (item, LATEST with a condition)", with_revisions,
         [](World& w) { return revisions_of(w.item, DYN_ATTR_MOD_LATEST, 1, released_only); }, Rule::Fails},
        {"FindItemAndRevFromObj (dataset, INDEX-1)",
         [](World& w) {
             // The dataset is the secondary object of the relation, so the search has to go back
             // to the primary w.rev before it can reach the item and its revisions.
             with_revisions(w);
             w.dataset = VT_create_workspace_object("Text", "spec");
             VT_relate(w.rev, w.dataset, "ROMB_specification");
         },
         [](World& w) { return revisions_of(w.dataset, DYN_ATTR_MOD_INDEX, 0, nullptr); }, Rule::Fails},
        {"FindItemAndRevFromObj (master form, DEFAULT)", with_revisions,
         [](World& w) {
             // The form is looked up in the run, as World has no field set for it in this setup.
             // If the revision had no master form, form would stay NULLTAG and be passed on as
             // such. The masters array is read through a const pointer and not freed here.
             tag_t form = NULLTAG;
             const tag_t* masters = nullptr;
             if (VT_get_prop_tags(w.rev, "ROMB_master_form_rev", &masters) > 0) form = masters[0];
             return revisions_of(form, DYN_ATTR_MOD_DEFAULT, 0, nullptr);
         },
         Rule::Fails},
        {"FindSourceObjectsWithKeywords (NAMEDREF)",
         [](World& w) {
             with_pdf(w);
             // The reference name has to equal the "Thumbnail" that the run passes as the step's
             // name.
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
             // "items_tag" is the property by which an ItemRevision points to its item, so the
             // search from w.item can find B, C and D.
             int count = 0;
             tag_t* objects = nullptr;
             int status = GetReferencingObjects(w.item, "ItemRevision", "items_tag", &count, &objects);
             return free_tags(status, objects);
         },
         Rule::Fails},
        {"FilterTagArrayByStatus", with_revisions,
         [](World& w) {
             int count = 2;
             // The filter gets the array by address and may change it, and free_tags takes it
             // afterwards, so it comes from HPA_alloc and not from the stack. This allocation can
             // be made to fail too, and the error returned then keeps the case within Rule::Fails.
             // The input mixes an object without a status, the item, with one that is "Released",
             // w.rev.
             auto* revs = static_cast<tag_t*>(HPA_alloc(sizeof(tag_t) * 2));
             if (!revs) return HPA_ERR_NO_MEMORY;
             revs[0] = w.item;
             revs[1] = w.rev;
             int status = FilterTagArrayByStatus(&count, &revs, 1, released_only, true);
             return free_tags(status, revs);
         },
         Rule::Fails},
    };
    sweep(table);
    // No enquiry live after the table's last row, in the part that sweeps it (another part may end on a run
    // whose enquiry's delete failed, which leaves the enquiry by design).
    if (takes_row(table.size() - 1)) {
        EXPECT_EQ(VT_live_enquiry_count(), 0);
    }
}

// Rows of one configuration over relations, a property and referencing objects, with filters.
const char* const kRows[] = {"R;PRIM2SEC:ROMB_reference;^f.*", "R;ITEM->REFBY:items_tag.ItemRevision;;;^$",
                             "R;REV:LAST->PROP:ROMB_master_form_rev", "R;;item_id:^A.*;;;1;dba"};

void with_readable_tree(World& w) {
    with_revisions(w);
    // "contents" is defined on Folder before the folder is created. Together with the relation
    // from the item this gives the PRIM2SEC row a target, and its name "f" matches that row's
    // filter "^f.*".
    VT_define_property("Folder", "contents", PRV_tag, true);
    w.folder = VT_create_workspace_object("Folder", "f");
    VT_relate(w.item, w.folder, "ROMB_reference");
    // This function sets a sequence on w.rev and not on C or D; the path with the ACTIVE keyword
    // in the last case reads the revisions of this tree.
    VT_set_prop_int(w.rev, "active_seq", 1);
    tag_t user = NULLTAG;
    URG_find_user("anna", &user);
    int count = 0;
    tag_t* all = nullptr;
    // The list covers the revisions from the login as well as C and D, so none has to be named
    // here. If the call fails, count stays 0 and the loop does nothing. The array belongs to the
    // caller and is freed below.
    ART_list_all_revs(w.item, &count, &all);
    for (int i = 0; i < count; ++i) {
        VT_grant_privilege(all[i], user, "READ");
        const tag_t* masters = nullptr;
        if (VT_get_prop_tags(all[i], "ROMB_master_form_rev", &masters) > 0) VT_grant_privilege(masters[0], user, "READ");
    }
    HPA_free(all);
    for (tag_t t : {w.item, w.folder}) VT_grant_privilege(t, user, "READ");
}

// The rows are parsed into parallel arrays first and evaluated only if that gave 0. The clean-up
// runs on both ways, which is why the count and the pointers start as 0 and null.
int evaluate_rows(World& w) {
    int valid = 0;
    char **names = nullptr, **paths = nullptr, **nameF = nullptr, **typeF = nullptr, **statusF = nullptr;
    bool* writable = nullptr;
    int* groupCounts = nullptr;
    tag_t** groups = nullptr;
    // The fields of a row go to the arrays in order. "R;;item_id:^A.*;;;1;dba" gives the name R,
    // an empty path, the name filter "item_id:^A.*", empty type and status filters, writable 1 and
    // the group dba. The leading :: picks the global function whatever jolv::objpath declares.
    int status = ::ParsePreferenceEntries(false, 4, const_cast<char**>(kRows), &valid, &names, &paths, &nameF, &typeF,
                                        &statusF, &writable, &groupCounts, &groups, nullptr);
    // True tells the evaluation that the arrays are already filled; the case below passes false
    // with empty arrays and gets its rows from the preference.
    bool init = true, latest = false;
    int count = 0;
    tag_t* objects = nullptr;
    int* rows = nullptr;
    if (status == 0)
        status = ::ProcessAndReturnObjects(false, &init, &valid, &names, &paths, &nameF, &typeF, &statusF, &writable,
                                         &groupCounts, &groups, &latest, w.item, "R", &count, &objects, &rows);
    HPA_free(rows);
    FreeObjectPathRows(&valid, &names, &paths, &nameF, &typeF, &statusF, &writable, &groupCounts, &groups);
    return free_tags(status, objects);
}

SWEEP_IN_PARTS(ObjectPathSweep, WalkAndRows, 3, 2) {
    sweep({
        {"ProcessAndReturnObjects (caller's rows)", with_readable_tree, evaluate_rows, Rule::Fails, "the name and type filters answer no match for an object whose instance cannot be loaded", 0,
         "KDB_load_instances_possible "},
        {"ProcessAndReturnObjects (preference rows)",
         [](World& w) {
             with_readable_tree(w);
             // The preference holds the same four rows that evaluate_rows passes by hand, so the
             // two cases differ in where the rows come from and not in what they walk.
             VT_set_preference("JOLV_RTP_DYN_PROP_SOURCES", 4, kRows);
         },
         [](World& w) {
             int valid = 0;
             char **names = nullptr, **paths = nullptr, **nameF = nullptr, **typeF = nullptr, **statusF = nullptr;
             bool* writable = nullptr;
             int* groupCounts = nullptr;
             tag_t** groups = nullptr;
             bool init = false, latest = false;
             int count = 0;
             tag_t* objects = nullptr;
             int* rows = nullptr;
             int status = ::ProcessAndReturnObjects(false, &init, &valid, &names, &paths, &nameF, &typeF, &statusF,
                                                  &writable, &groupCounts, &groups, &latest, w.item, "R", &count,
                                                  &objects, &rows);
             HPA_free(rows);
             FreeObjectPathRows(&valid, &names, &paths, &nameF, &typeF, &statusF, &writable, &groupCounts, &groups);
             return free_tags(status, objects);
         },
         Rule::Fails,
         "the filters answer no match for an object that cannot be loaded; the latest-status value's copy "
         "(HPA_alloc#7) failing reads as no value, the default \"0\"",
         0, "KDB_load_instances_possible HPA_alloc#7 "},
        {"OutputObjsUsingPath (relation objects, ACTIVE, LAST2)", with_readable_tree,
         [](World& w) {
             // Both calls share count, capacity and out, so the second one continues with the list
             // the first one left and is skipped if the first failed. The item is the primary
             // object of its ROMB_reference relation to the folder, so "primary_object" leads from
             // the relation object back to the item.
             int count = 0, capacity = 0;
             tag_t* out = nullptr;
             int status = OutputObjsUsingPath(w.item, 1, &w.item, nullptr,
                                              "REL:PRIM2SEC:ROMB_reference->PROP:primary_object;"
                                              "->REFBY:items_tag.ItemRevision",
                                              &count, &capacity, &out);
             if (status == 0) {
                 status = OutputObjsUsingPath(w.item, 1, &w.item, "Item", "ITEM->REFBY:LAST2:ACTIVE:items_tag.ItemRevision",
                                              &count, &capacity, &out);
             }
             return free_tags(status, out);
         },
         Rule::Fails},
    });
}

}  // namespace
