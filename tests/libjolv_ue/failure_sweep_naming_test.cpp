// The failure sweep of the naming rules: the new-item-id exit in counter and append
// mode (the harness is in failure_sweep.hpp).
#include <jolv/jolv_ng.h>
#include <jolv/jolv_ue.h>

#include <velmora/testing_structure.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/knd.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <vector>

#include "failure_sweep.hpp"

namespace {

using namespace sweeptest;

tag_t g_design_type = NULLTAG;
tag_t g_drawing_type = NULLTAG;

// One set of rows for every case: the exit converts them once in the process.
void with_rules(World& w) {
    with_login(w);
    const char* rows[] = {"Item=1", "Design=2", "Design.Pattern1=^[0-9]+-", "Design.Format1=%s%02d",
                          "DrawingRevision=1", "Drawing.RevIdBlockMode=1", "Drawing.NewRevIdBlock=?%%"};
    VT_set_preference("JOLV_NumberGenerator", 7, rows);
    const char* checks[] = {"NotUseOnGroup=nobody", "Design.RevId=^[A-Z]+$"};
    VT_set_preference("JOLV_NumberValidator", 2, checks);
    VT_define_item_type("Design", "Item", "Design Revision", "Design Master", "Design Revision Master");
    KND_find_type("Design", nullptr, &g_design_type);
    w.rev = VT_build_item("Design", "4711-03", "old", "A").item;
    VT_define_item_type("Drawing", "Item", "DrawingRevision", "Drawing Master", "Drawing Revision Master");
    KND_find_type("Drawing", nullptr, &g_drawing_type);
    w.folder = VT_build_item("Drawing", "D-1", "counted", "A01").item;
}

int new_id(tag_t old_item, tag_t type) {
    bool modifiable = false;
    char* id = nullptr;
    int rc = JOLV_new_item_id(old_item, type, &modifiable, &id);
    bool made = id != nullptr;
    HPA_free(id);
    return rc != 0 ? rc : (made ? 0 : 1);
}

// The creation's own unlock (2nd refresh) is not checked; the first locking attempt (3rd) is
// tried again at once.
constexpr const char* kCounterRefreshes = "KDB_refresh_instances_any_class#2 KDB_refresh_instances_any_class#3 ";

int new_rev_id(tag_t item, tag_t type) {
    bool modifiable = false;
    char* id = nullptr;
    int rc = JOLV_new_revision_id(item, type, &modifiable, &id);
    bool made = id != nullptr && *id;
    HPA_free(id);
    return rc != 0 ? rc : (made ? 0 : 1);
}

tag_t g_bvr = NULLTAG;

// A parent view revision with the item A/1 at 20 and a mode "existing".
void with_structure(World& w) {
    with_login(w);
    const char* mode[] = {"existing"};
    VT_set_preference("PS_new_seqno_mode", 1, mode);
    tag_t view = VT_create_bom_view(w.item, VT_define_view_type("view"));
    VT_item_t parent = VT_build_item("Item", "P", "parent", "A");
    g_bvr = VT_create_bvr(view, parent.revs[0], false);
    VT_add_occurrence(g_bvr, w.item, "20", "1");
}

int next_free(World&) {
    char* n = JOLV_ask_for_new_sequence_no(g_bvr);
    bool made = n != nullptr;
    HPA_free(n);
    return made ? 0 : 1;
}

int one_number(tag_t child) {
    char* n = nullptr;
    int rc = JOLV_ask_new_seqno(g_bvr, child, &n);
    bool made = n != nullptr;
    HPA_free(n);
    return rc != 0 ? rc : (made ? 0 : 1);
}

int several_numbers(World& w) {
    char** n = nullptr;
    tag_t children[] = {w.item, w.rev};
    int rc = JOLV_ask_seq_numbers(g_bvr, 2, children, &n);
    bool made = n != nullptr;
    for (int i = 0; n && i < 2; ++i) HPA_free(n[i]);
    HPA_free(n);
    return rc != 0 ? rc : (made ? 0 : 1);
}

// The toolkit's string preference answers its default when the value cannot be read.
constexpr const char* kDefaultsRead = "CFG_ask_char_value ";

int validate(const char* item_id, const char* rev_id) {
    char* item = nullptr;
    char* rev = nullptr;
    int code = -1;
    int rc = JOLV_validate_item_rev_id(item_id, rev_id, "Design", &item, &rev, &code);
    HPA_free(item);
    HPA_free(rev);
    return rc != 0 ? rc : code;
}

// The action with its arguments in a list, as a method hands them over: revision, new id, new revision.
int pre_copy(int count, ...) {
    va_list args;
    va_start(args, count);
    int rc = JOLV_pre_copy_revision(nullptr, args);
    va_end(args);
    return rc;
}

tag_t g_pdf_type = NULLTAG;
tag_t g_spec_type = NULLTAG;

// A Design revision with one PDF under its default relation and a counting rule with a case setting.
void with_dataset_rules(World& w) {
    with_rules(w);
    const char* rows[] = {"PDF=%s_%03d~ITEMID~COUNT", "PDF.case=lower"};
    VT_set_preference("JOLV_DataSetNames", 2, rows);
    g_pdf_type = VT_define_dataset_type("PDF", nullptr, 0, 0, nullptr);
    KND_find_type("ROMB_specification", nullptr, &g_spec_type);
    VT_item_t design = VT_build_item("Design", "D-100", "drawn", "A");
    w.rev = design.revs[0];
    VT_relate(w.rev, VT_create_workspace_object("PDF", "d-100_001"), "ROMB_specification");
}

int new_dataset_name(tag_t owner, const char* basis) {
    bool modifiable = false;
    char* name = nullptr;
    int rc = JOLV_new_dataset_name(owner, g_pdf_type, g_spec_type, basis, &name, &modifiable);
    bool made = name != nullptr;
    HPA_free(name);
    return rc == 42 ? 1 : (rc != 0 ? rc : (made ? 0 : 1));
}

// The counting of related datasets (the PDF and the master form) ends at a failing test and goes on
// with what it counted; a default-relation preference whose default cannot be copied has no value
// (the two searches read two levels, Design Revision and ItemRevision, two preferences each).
constexpr const char* kCountingGoesOn =
    "CFG_initialize CFG_ask_char_value KDB_class_id_of_class KDB_class_of_instance KDB_is_descendant "
    "KND_ask_name2#4 KND_ask_name2#5 "
    "ELM_ask_object_type#2 ELM_ask_object_type#3 HPA_alloc#4 HPA_alloc#5 HPA_alloc#7 HPA_alloc#8 "
    "HPA_alloc#13 HPA_alloc#14 HPA_alloc#16 HPA_alloc#17 ";

tag_t g_new_rev = NULLTAG;

// A PDF of an old revision, a new revision of another item and a copy rule exchanging the item id.
void with_copy_rules(World& w) {
    with_dataset_rules(w);
    const char* rows[] = {"PDF=%s~ITEMID", "UseVLPreference=0"};
    VT_set_preference("JOLV_CopyDataSetNames", 2, rows);
    w.dataset = VT_create_workspace_object("PDF", "ABC-D-100-A.pdf");
    VT_relate(w.rev, w.dataset, "ROMB_specification");
    g_new_rev = VT_build_item("Design", "D-200", "copy", "A").revs[0];
}

int copied_name(World& w) {
    bool modifiable = false;
    char* name = nullptr;
    int rc = JOLV_copied_dataset_name(w.rev, w.dataset, g_spec_type, g_new_rev, &name, &modifiable);
    bool made = name != nullptr;
    HPA_free(name);
    return rc == 42 ? 1 : (rc != 0 ? rc : (made ? 0 : 1));
}

int copied_details(World& w) {
    JOLV_copied_dataset_details_t* records = nullptr;
    tag_t datasets[] = {w.dataset};
    int rc = JOLV_copied_datasets_details(w.rev, "D-200", "A", nullptr, 1, datasets, &records, nullptr);
    HPA_free(records);
    return rc;
}

// A default-relation preference whose default cannot be copied has no value (three searches, three
// levels of two preferences each).
constexpr const char* kCopyGoesOn =
    "CFG_initialize CFG_ask_char_value HPA_alloc#4 HPA_alloc#5 HPA_alloc#6 HPA_alloc#7 HPA_alloc#8 HPA_alloc#9 "
    "HPA_alloc#10 HPA_alloc#11 HPA_alloc#12 HPA_alloc#13 HPA_alloc#14 HPA_alloc#15 HPA_alloc#16 HPA_alloc#17 "
    "HPA_alloc#18 HPA_alloc#19 HPA_alloc#20 HPA_alloc#21 ";

std::vector<SweepCase> cases() {
    return {
        {"JOLV_new_item_id (counter mode)", with_rules, [](World&) { return new_id(0, 0); }, Rule::Fails,
         "the unlock after the creation is not checked; a locking refresh is tried again", 0, kCounterRefreshes},
        {"JOLV_new_item_id (the old item's type)", with_rules, [](World& w) { return new_id(w.item, 0); },
         Rule::Fails, "as in counter mode", 0, kCounterRefreshes},
        {"JOLV_new_item_id (append mode)", with_rules, [](World& w) { return new_id(w.rev, g_design_type); },
         Rule::Fails},
        {"JOLV_new_revision_id (block mode)", with_rules, [](World& w) { return new_rev_id(w.folder, 0); },
         Rule::Fails, "the only revision's id is read for the second id, which block mode does not use", 0,
         "PRV_refresh#1 PRV_ask_value_string#1 "},
        {"JOLV_new_revision_id (first revision)", with_rules,
         [](World&) { return new_rev_id(0, g_drawing_type); }, Rule::Fails},
        {"JOLV_create_item", with_rules, [](World&) { return JOLV_create_item("123", "n", "Design", "A"); },
         Rule::Fails},
        {"JOLV_validate_item_rev_id (existing item)", with_rules, [](World&) { return validate("4711-03", "B"); },
         Rule::Fails},
        {"JOLV_validate_item_rev_id (new item)", with_rules, [](World&) { return validate("new", "B"); },
         Rule::Fails},
        {"JOLV_create_revision", with_rules,
         [](World& w) { return JOLV_create_revision(w.rev, "B"); }, Rule::GoesOn,
         "a failure inside the validation exit lets the revision pass (its statuses are not passed on)"},
        {"JOLV_pre_copy_revision", with_rules,
         [](World& w) {
             tag_t revision = NULLTAG;
             ART_ask_latest_rev(w.rev, &revision);
             tag_t copy = NULLTAG;
             return pre_copy(3, revision, "B", &copy);
         },
         Rule::GoesOn, "as JOLV_create_revision"},
        {"JOLV_new_dataset_name", with_dataset_rules, [](World& w) { return new_dataset_name(w.rev, nullptr); },
         Rule::Fails, "the counting of related datasets goes on after a failing test", 0, kCountingGoesOn},
        {"JOLV_copied_dataset_name", with_copy_rules, copied_name, Rule::Fails,
         "a default-relation preference whose default cannot be copied has no value", 0, kCopyGoesOn},
        {"JOLV_copied_datasets_details", with_copy_rules, copied_details, Rule::GoesOn,
         "a dataset whose naming fails keeps its old name; the exit answers 0"},
        {"JOLV_ask_for_new_sequence_no", with_structure, next_free, Rule::GoesOn,
         "the defaults are read without their status; a failing number query ends the scan with what was read"},
        {"JOLV_ask_new_seqno (existing)", with_structure, [](World& w) { return one_number(w.item); }, Rule::Fails,
         "a preference that cannot be read gives its default", 0, kDefaultsRead},
        {"JOLV_ask_seq_numbers (existing)", with_structure, several_numbers, Rule::Fails,
         "a preference that cannot be read gives its default", 0, kDefaultsRead},
    };
}

SWEEP_IN_PARTS(FailureSweep, NamingExitCallsFailingInTurn, 8, 1) { sweep(cases()); }

}  // namespace
