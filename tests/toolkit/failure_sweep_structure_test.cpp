// The failure sweep of the BOM line helpers, the BOM walks, pack and resequence, and the
// occurrence, view and view-revision helpers (the harness is in failure_sweep.hpp).
#include <jolv/jolv_bom.h>
#include <jolv/jolv_occurrences.h>

#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>

#include <functional>
#include <vector>

#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;

// The objects of the structure cases beyond those of World, built anew with the world of every run.
struct Structure {
    // Handed out by open_window and valid only for the window it opened last; 0 means not set.
    tag_t top = 0, a = 0, b = 0;  // BOM lines: the top line and its first and second child
    // Revisions in the order of the node list, so revs[1] belongs to the second node; unused
    // entries stay 0. The longest list here has six nodes, and a longer one needs a larger array,
    // because VT_build_structure is handed this one to fill.
    tag_t revs[6] = {};
    // The occurrence world: item P with revisions A (released) and B, view types "view" (the
    // default) and "alt", on B a view revision of each type, an occurrence of A on the "view" one.
    tag_t rev_a = 0, rev_b = 0, item = 0, view = 0, alt = 0, view_bv = 0, alt_bv = 0, view_bvr = 0, alt_bvr = 0;
    tag_t rule = 0, occurrence = 0;
};
// Setups write this object and run lambdas read it, since a run receives only the World.
// open_window and with_occurrences replace it as a whole, so tags of an earlier world do not
// survive.
Structure s;

// Gives the first view revision of a revision, or 0 when there is none. The count is tested before
// values[0] is read, because the pointer may still be null.
tag_t bvr_of(tag_t revision) {
    const tag_t* values = nullptr;
    return VT_get_prop_tags(revision, "structure_revisions", &values) > 0 ? values[0] : 0;
}

void open_window(const VT_StructureNode* nodes, int count) {
    // The reset has to come before the build, which writes the new revisions into s.revs;
    // afterwards it would wipe them.
    s = Structure{};
    s.top = VT_open_window(VT_build_structure(nodes, count, true, s.revs), 0, nullptr);
    s.a = VT_child_line(s.top, 0);
    // Each node list in use gives the top line at least two children, so index 1 exists: B, the
    // second P, or Q.
    s.b = VT_child_line(s.top, 1);
}

// TOP -> A -> A1, TOP -> B (numbered 10, 30, 20), a dataset attached to A.
void with_window(World& w) {
    // The first member is the level, and a node belongs to the closest node above it that is one
    // level higher. A1 on level 3 thus falls under A, and B on level 2 returns to TOP. Reordering
    // the list changes both the tree and the indexes into s.revs.
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "A", nullptr, "10"},
                                      {3, "A1", nullptr, "30"}, {2, "B", nullptr, "20"}};
    open_window(nodes, 4);
    w.dataset = VT_create_workspace_object("Text", "notes");
    // revs[1] is the revision of A. The relation gives the dataset export something to find below
    // the top line.
    VT_relate(s.revs[1], w.dataset, "ROMB_reference");
}

// The window with a logged-in user who may write every view revision; A's is checked out.
void with_access(World& w) {
    with_window(w);
    tag_t group = VT_add_group("designers");
    VT_add_user("ann", "Ann", "secret", false, "designers");
    // The log-in names the group because the write privileges below are granted to the group and
    // not to Ann herself.
    VT_login("ann", "designers");
    // The array has six entries but this window fills four, so zeros are skipped, and so are
    // revisions for which bvr_of finds no view revision.
    for (tag_t rev : s.revs)
        if (tag_t bvr = rev ? bvr_of(rev) : 0) VT_grant_privilege(bvr, group, "WRITE");
    // A has the child A1 and therefore a view revision to check out. The top line's own one is
    // left alone, because the row reserves status 1 for trouble there.
    VT_set_checked_out(bvr_of(s.revs[1]), true);
}

// TOP -> P, P, Q -> R, R: equal siblings on two levels.
void with_packable(World&) {
    // The two P lines share number 10 below TOP, the two R lines number 5 below Q. The second pair
    // lies one level deeper, so packing only the children of TOP would miss it.
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", nullptr, "10"}, {2, "P", nullptr, "10"},
                                      {2, "Q", nullptr, "20"},      {3, "R", nullptr, "5"},  {3, "R", nullptr, "5"}};
    open_window(nodes, 6);
}

// TOP -> P -> P1, TOP -> Q, TOP -> P: one revision twice, a level below.
void with_renumberable(World&) {
    // The numbers 7, 8, 9 and 1 all differ from what a start of 10 with steps of 10 can produce,
    // so every numbered line has something to change.
    const VT_StructureNode nodes[] = {{1, "TOP", nullptr, nullptr}, {2, "P", nullptr, "7"}, {3, "P1", nullptr, "1"},
                                      {2, "Q", nullptr, "8"}, {2, "P", nullptr, "9"}};
    open_window(nodes, 5);
}

// Builds the occurrence world from the bottom up, as each step needs tags from earlier ones: view
// types, revisions, the item, its views, their view revisions and last the occurrence. Keep that
// order when adding to it.
void with_occurrences(World& w) {
    s = Structure{};
    s.view = VT_define_view_type("view");
    VT_set_default_view_type(s.view);
    s.alt = VT_define_view_type("alt");
    // Both nodes are on level 1 and name P, so they give two revisions of one item, not a parent
    // and a child.
    const VT_StructureNode nodes[] = {{1, "P", "A", nullptr}, {1, "P", "B", nullptr}};
    tag_t revs[2];
    VT_build_structure(nodes, 2, true, revs);
    s.rev_a = revs[0];
    s.rev_b = revs[1];
    const tag_t* items = nullptr;
    // The item is read back from revision B, since the build hands out only revisions; it stays 0
    // if the property is empty.
    s.item = VT_get_prop_tags(s.rev_b, "items_tag", &items) > 0 ? items[0] : 0;
    s.view_bv = VT_create_bom_view(s.item, s.view);
    s.alt_bv = VT_create_bom_view(s.item, s.alt);
    s.view_bvr = VT_create_bvr(s.view_bv, s.rev_b, false);
    s.alt_bvr = VT_create_bvr(s.alt_bv, s.rev_b, false);
    // An entry in the release status list is what makes A the released revision; B gets none and
    // stays a working one.
    tag_t status = VT_create_object("ReleaseStatus", "ReleaseStatus");
    VT_set_prop_tags(s.rev_a, "release_status_list", 1, &status);
    s.rule = VT_define_revision_rule("Latest Working", VT_RULE_LATEST_WORKING);
    s.occurrence = VT_add_occurrence(s.view_bvr, s.rev_a, nullptr, "1");
    // Two notes of different types are set, so the query for "Position" has to select by type: P7
    // is right, R1 would be the wrong note.
    VT_set_occurrence_note(s.occurrence, VT_define_note_type("Reference"), "R1");
    VT_set_occurrence_note(s.occurrence, VT_define_note_type("Position"), "P7");
    w.item = s.item;
    w.rev = s.rev_b;
}

void with_numbered_occurrence(World& w) {
    with_occurrences(w);
    // with_occurrences leaves the sequence number unset, which the other GetSeqNo row needs; that
    // is why the number is given here and not there.
    VT_set_occurrence_seq_no(s.occurrence, "10");
}

// The occurrence world with revision A locked by the caller, as createBVR expects.
void with_locked_revision(World& w) {
    with_occurrences(w);
    // The lock can be taken only after the world is built, since s.rev_a is assigned there.
    PRV_lock(s.rev_a);
}

// Passes the status through and releases the text, so a run can end in one line. Runs start their
// text at nullptr, so a call that sets nothing leaves a null pointer here and not a stray one.
int free_text(int status, char* text) {
    HPA_free(text);
    return status;
}

int free_two_texts(int status, char* one, char* two) {
    HPA_free(one);
    return free_text(status, two);
}

// Only the status is of interest: the tags are dropped and the type name is freed. Callers pass 0
// for the view or the rule they do not supply.
int all_occurrence_objects(tag_t child, tag_t view, tag_t rule) {
    tag_t item = 0, rev = 0, bv = 0, bvr = 0;
    char* type = nullptr;
    int rc = JOLV_GetAllOccObjs(child, view, rule, &item, &rev, &bv, &bvr, &type);
    return free_text(rc, type);
}

int export_objects(const char* kind) {
    int count = 0;
    tag_t* objects = nullptr;
    int rc = JOLV_exportObjectsFromBom(s.top, kind, nullptr, 0, &count, &objects);
    return free_tags(rc, objects);
}

// Works on revision A, which with_locked_revision has locked; a setup without that lock does not
// meet what createBVR expects. The two new tags are not looked at.
int create_view_revision(const char* view_type) {
    tag_t bvr = 0, bv = 0;
    return createBVR(s.item, s.rev_a, view_type, &bvr, &bv);
}

// The calls of the first class test (JOLV_isObjectOfClass) of a run.
constexpr const char* kClassTest = "KDB_class_id_of_class#1 KDB_class_of_instance#1 KDB_is_descendant#1 ";
// For s.item the revision test has nothing to confirm anyway, so losing it changes nothing: the
// item test that follows still places the child.
constexpr const char* kItemTestDecides =
    "a child whose revision test fails is tested as an item next, and that test decides for an item";
// Belongs with kErrorStackCalls in both GetSeqNo rows; a call added to that list needs its reason
// here.
constexpr const char* kErrorStackKeeping =
    "the protect mark, the clearing of the swallowed 43023 and the text of its error in the log change no "
    "result";
// These names carry no number, unlike those in kClassTest, so they are not tied to one particular
// call. Each name ends with a blank, the last one included, as in the other lists.
constexpr const char* kErrorStackCalls =
    "DGN_set_protect_mark DGN_clear_protect_mark DGN_clear_errors DGN_ask_error_text ";
constexpr const char* kParentTaken =
    "the parent is taken for what its class test answered and the reference query decides; a failing lock "
    "does not stop the removal and the parent's unlock after its save is not checked";
// The calls of the first class test and the third PRV_refresh, and no others of these names. The
// numbers count calls within one run, so a change in the order of calls inside deleteBVorBVR means
// checking them again.
constexpr const char* kParentCalls =
    "KDB_class_id_of_class#1 KDB_class_of_instance#1 KDB_is_descendant#1 PRV_refresh#3 ";
// Used where the status cannot tell a failing call from a good one, which is why those rows carry
// SameAsClean and not Fails.
constexpr const char* kAlwaysZero = "the result is always 0; a failing call is logged and its output left as it was";

std::vector<SweepCase> line_cases() {
    return {
        {"JOLV_getQuantity", with_window,
         [](World&) {
             char* quantity = nullptr;
             int rc = JOLV_getQuantity(s.a, &quantity);
             return free_text(rc, quantity);
         },
         Rule::SameAsClean, kAlwaysZero},
        {"JOLV_setQuantity", with_window, [](World&) { return JOLV_setQuantity(s.a, "3"); }, Rule::SameAsClean,
         kAlwaysZero},
        {"JOLV_getSequenceNo", with_window,
         [](World&) {
             char* number = nullptr;
             int rc = JOLV_getSequenceNo(s.a, &number);
             return free_text(rc, number);
         },
         Rule::SameAsClean, kAlwaysZero},
        {"JOLV_setSequenceNo", with_window, [](World&) { return JOLV_setSequenceNo(s.a, "40"); },
         Rule::SameAsClean, kAlwaysZero},
        {"JOLV_get_bomline_item_and_rev", with_window,
         [](World&) {
             char* item = nullptr;
             char* rev = nullptr;
             int rc = JOLV_get_bomline_item_and_rev(s.a, &item, &rev);
             return free_two_texts(rc, item, rev);
         },
         Rule::SameAsClean, kAlwaysZero},
        {"JOLV_get_bomline_itemtag", with_window,
         [](World&) {
             // Unlike its neighbours in this table, this call is expected to report a failure in
             // its status, so the rule is Fails.
             tag_t item = 0;
             return JOLV_get_bomline_itemtag(s.a, &item);
         },
         Rule::Fails},
        {"JOLV_get_bomline_revtag", with_window,
         [](World&) {
             tag_t rev = 0;
             return JOLV_get_bomline_revtag(s.a, &rev);
         },
         Rule::SameAsClean, "the result is always 0; the caller tests the revision it set to none"},
    };
}

std::vector<SweepCase> walk_cases() {
    return {
        {"JOLV_check_access_on_views", with_access,
         [](World&) {
             // The caller supplies these arrays, and the last argument repeats their length;
             // change the three together. The window has four lines, so eight entries leave room
             // to spare.
             tag_t checked_out[8], denied[8];
             int counter = 0, checked_out_count = 0, denied_count = 0;
             return JOLV_check_access_on_views(s.top, s.top, true, 0, &counter, checked_out, &checked_out_count,
                                               denied, &denied_count, 8);
         },
         Rule::SameAsClean,
         "failing calls are logged and the walk goes on; 1 only for the top line's own view revision"},
        {"JOLV_excludeListFromBom", with_window,
         [](World&) {
             // One line, B, is excluded, and the count of 1 passed along has to match this array.
             // The resulting list is allocated by the call and freed by the run.
             tag_t excluded[] = {s.b};
             int counter = 0, count = 0;
             tag_t* lines = nullptr;
             int rc = JOLV_excludeListFromBom(s.top, &counter, 0, 1, excluded, &count, &lines);
             return free_tags(rc, lines);
         },
         Rule::Fails},
        {"JOLV_existObjectInBom", with_window,
         [](World&) {
             bool exists = false;
             // The line looked for is A1, two levels below the top, so the search has to go down
             // through A to reach it.
             return JOLV_existObjectInBom(VT_child_line(s.a, 0), s.top, &exists);
         },
         Rule::SameAsClean, "the result is always 0; a failed query is logged and the search goes on"},
        {"JOLV_exportObjectsFromBom (items)", with_window, [](World&) { return export_objects("Item"); }, Rule::Fails,
         "only what the validity test reports valid is inserted, and that test answers yes or no", 0,
         "KDB_is_tag_valid "},
        {"JOLV_exportObjectsFromBom (revisions)", with_window, [](World&) { return export_objects("ItemRevision"); },
         Rule::Fails,
         "the revision query always answers 0, so a line whose revision cannot be read is skipped; only what "
         "the validity test reports valid is inserted",
         0, "ASB_line_look_up_attribute ASB_line_ask_attribute_tag KDB_is_tag_valid "},
        {"JOLV_exportObjectsFromBom (datasets)", with_window, [](World&) { return export_objects("Dataset"); }, Rule::Fails,
         "the revision query always answers 0, so a line whose revision cannot be read has no datasets", 0,
         "ASB_line_look_up_attribute ASB_line_ask_attribute_tag "},
        {"JOLV_getSizeOfPS", with_window,
         [](World&) {
             int counter = 0, size = 0;
             return JOLV_getSizeOfPS(s.top, 0, &counter, &size);
         },
         Rule::Fails},
        {"JOLV_get_max_depth_of_ps", with_window,
         [](World&) {
             int depth = 0;
             return JOLV_get_max_depth_of_ps(s.top, 0, &depth);
         },
         Rule::SameAsClean, "the result is always 0; a failed child query is logged and counts no level"},
    };
}

std::vector<SweepCase> sequence_cases() {
    return {
        {"JOLV_getSeqNoListOfBom", with_window,
         [](World&) {
             int counter = 0, count = 0;
             int* numbers = nullptr;
             int rc = JOLV_getSeqNoListOfBom(s.top, 0, &counter, &count, &numbers);
             // The list holds ints and not tags, so it is released directly and not through
             // free_tags.
             HPA_free(numbers);
             return rc;
         },
         Rule::Fails},
        {"JOLV_pack_bom", with_packable, [](World&) { return JOLV_pack_bom(s.top, true); }, Rule::Fails},
        {"JOLV_resequence_bom", with_renumberable,
         [](World&) {
             // Start and increment are passed by address and so may be changed by the call; being
             // local, they begin at 10 again in every run.
             int start = 10, increment = 10, counter = 0;
             return JOLV_resequence_bom(s.top, &start, &increment, true, 0, &counter, nullptr, 0);
         },
         Rule::SameAsClean,
         "a failed child query leaves the line without children and the numbers set are not checked: always 0"},
    };
}

std::vector<SweepCase> occurrence_cases() {
    return {
        {"JOLV_GetAllOccObjs (a revision child and its view)", with_occurrences,
         [](World&) { return all_occurrence_objects(s.rev_b, s.alt_bv, 0); }, Rule::Fails},
        {"JOLV_GetAllOccObjs (an item child and a rule)", with_occurrences,
         [](World&) { return all_occurrence_objects(s.item, 0, s.rule); }, Rule::Fails, kItemTestDecides, 0,
         kClassTest},
        {"JOLV_GetItemAndRevFromOccObj (rule by tag)", with_occurrences,
         [](World&) {
             tag_t item = 0, rev = 0;
             char* type = nullptr;
             int rc = JOLV_GetItemAndRevFromOccObj(s.item, s.rule, &item, &rev, &type);
             return free_text(rc, type);
         },
         Rule::Fails, kItemTestDecides, 0, kClassTest},
        {"JOLV_GetItemAndRevFromOccObj (rule by name)", with_occurrences,
         [](World&) {
             tag_t item = 0, rev = 0;
             char* type = nullptr;
             // The name must be the one with_occurrences defined for s.rule, so this row and the
             // one before it ask for the same rule in two ways.
             int rc = JOLV_GetItemAndRevFromOccObj(s.item, "Latest Working", &item, &rev, &type);
             return free_text(rc, type);
         },
         Rule::Fails, kItemTestDecides, 0, kClassTest},
        {"JOLV_GetItemFromOccObj", with_occurrences,
         [](World&) {
             tag_t item = 0;
             char* type = nullptr;
             int rc = JOLV_GetItemFromOccObj(s.rev_b, &item, &type);
             return free_text(rc, type);
         },
         Rule::Fails,
         "each call is made whatever the one before answered and the status of the last call is returned; a "
         "child that the class tests do not place keeps the item output as it was",
         0, "KDB_class_id_of_class KDB_class_of_instance KDB_is_descendant ELM_ask_object_type "},
        {"JOLV_GetOccNoteText", with_occurrences,
         [](World&) {
             tag_t* notes = nullptr;
             int count = 0;
             char* text = nullptr;
             int rc = JOLV_GetOccNoteText(s.view_bvr, s.occurrence, "Position", &notes, &count, &text);
             // The call hands out two blocks, the list of notes and the text. Both are released
             // whatever the status is.
             HPA_free(notes);
             return free_text(rc, text);
         },
         Rule::Fails},
        {"GetSeqNo (with a number)", with_numbered_occurrence,
         [](World&) {
             char* number = nullptr;
             int rc = GetSeqNo(s.view_bvr, s.occurrence, &number);
             return free_text(rc, number);
         },
         Rule::Fails, kErrorStackKeeping, 0, kErrorStackCalls},
        {"GetSeqNo (without a number)", with_occurrences,
         [](World&) {
             char* number = nullptr;
             int rc = GetSeqNo(s.view_bvr, s.occurrence, &number);
             return free_text(rc, number);
         },
         Rule::Fails, kErrorStackKeeping, 0, kErrorStackCalls},
        {"JOLV_GetBVandBVR (with the list of view revisions)", with_occurrences,
         [](World&) {
             tag_t* list = nullptr;
             int count = 0;
             tag_t bv = 0, bvr = 0;
             int rc = JOLV_GetBVandBVR(s.rev_b, &bv, &bvr, &list, &count, "alt");
             // The list of view revisions is allocated for the caller and has to be released here;
             // the two single tags need nothing.
             return free_tags(rc, list);
         },
         Rule::Fails},
        {"JOLV_GetBVandBVR (default view type)", with_occurrences,
         [](World&) {
             tag_t bv = 0, bvr = 0;
             // The cast gives the null pointer the type of a view type name, so this call stands
             // for a missing name and leads to the default view type.
             return JOLV_GetBVandBVR(s.rev_b, &bv, &bvr, static_cast<const char*>(nullptr));
         },
         Rule::Fails, "without a name a failing default query falls back to the view type \"view\"", 0,
         "OCC_ask_default_view_type "},
        {"JOLV_IsViewOfType (view type by tag)", with_occurrences,
         [](World&) {
             bool verdict = false;
             return JOLV_IsViewOfType(s.alt_bvr, s.alt, &verdict);
         },
         Rule::Fails,
         "an object whose view test fails is taken as a view revision and its view asked for, which decides "
         "for a view revision",
         0, kClassTest},
        {"JOLV_IsViewOfType (view type by name)", with_occurrences,
         [](World&) {
             bool verdict = false;
             return JOLV_IsViewOfType(s.alt_bv, "alt", &verdict);
         },
         Rule::Fails},
        {"createBVR (an existing view)", with_locked_revision, [](World&) { return create_view_revision("alt"); }, Rule::Fails},
        {"createBVR (a new view type)",
         [](World& w) {
             with_locked_revision(w);
             // The item has views of the types "view" and "alt" only. For "third" createBVR has to
             // make the view as well as the view revision, which brings more calls into the sweep
             // than the row before.
             VT_define_view_type("third");
         },
         [](World&) { return create_view_revision("third"); }, Rule::Fails},
        {"deleteBVorBVR (a view revision of a revision)", with_occurrences,
         [](World&) {
             // The tag is passed by address, so a local copy is used and s keeps its own.
             tag_t bvr = s.alt_bvr;
             return deleteBVorBVR(s.rev_b, &bvr);
         },
         Rule::Fails, kParentTaken, 0, kParentCalls},
        {"deleteBVorBVR (a view of an item)", with_occurrences,
         [](World&) {
             // Here the parent is the item and the object a view, whereas the row before passes a
             // revision and a view revision.
             tag_t view = s.alt_bv;
             return deleteBVorBVR(s.item, &view);
         },
         Rule::Fails, kParentTaken, 0, kParentCalls},
    };
}

// Building the table runs none of the calls. The lambdas capture nothing and read s only when they
// are executed, so they see the tags of the latest setup.
std::vector<SweepCase> cases() {
    std::vector<SweepCase> table;
    for (const auto& group : {line_cases(), walk_cases(), sequence_cases(), occurrence_cases()})
        table.insert(table.end(), group.begin(), group.end());
    return table;
}

// A group of rows is swept only if cases() lists it, so a new group has to be added there.
SWEEP_IN_PARTS(FailureSweep, StructureCallsFailingInTurn, 4, 1) { sweep(cases()); }

}  // namespace
