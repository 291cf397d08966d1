// The failure sweep of the signoff data code: sources and entry values (the harness
// is tests/support/failure_sweep.hpp).
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/urg.h>
#include <velmora/vl.h>
#include <velmora/wkf.h>

#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "jolv_signoff_entries.hpp"
#include "jolv_signoff_sources.hpp"
#include "jolv_store_signoffs.hpp"

#include <jolv/jolv_ah_signoff.h>
#include <jolv/jolv_profile.h>
#include <velmora/testing_arg_list.hpp>

#include <cstdio>
#include <initializer_list>

namespace {

using namespace sweeptest;

// One fixed date serves the decisions, the revision's last change and the values stored by
// store_one, so that nothing depends on the clock.
constexpr date_s kDecided{2024, 2, 11, 8, 0, 0};

// A job of "anna" (w.task: its task "do") with a decided signoff of anna's group member
// and a decided pool signoff; a parent job of template "T"; the revision w.rev with owner,
// modifier and a dataset w.dataset held by ROMB_specification.
void with_signoffs(World& w) {
    // This comes first because the code below looks up anna and uses w.rev without making either
    // of them.
    with_login(w);
    tag_t root = NULLTAG;
    tag_t job = VT_create_job("job", &root);
    w.task = VT_create_sub_task(root, "do");
    tag_t member = VT_group_member("anna", "dba");
    VT_set_signoff_decision(VT_add_signoff(w.task, member, SIGNOFF_GROUPMEMBER), 89, "ok", kDecided);
    // A signoff can belong to a resource pool in place of a group member; having one of each takes
    // the source code through both kinds.
    tag_t pool = VT_create_resource_pool(VT_add_group("dba"), VT_add_role("designer"), false);
    tag_t pooled = VT_add_signoff(w.task, pool, SIGNOFF_RESOURCEPOOL);
    VT_set_signoff_decision(pooled, 78, "no", kDecided);
    tag_t parent = VT_create_job("parent", nullptr);
    VT_set_prop_tag(parent, "process_template", VT_define_process_template("T", ""));
    // The link to the parent job is set on the root task, not on the job itself.
    VT_set_prop_tags(root, "parent_processes", 1, &parent);
    // From here on w.folder holds the job and not a folder. job_sources and the getParentJob case
    // read it as such, until with_master_fields puts the form in its place.
    w.folder = job;
    tag_t anna = NULLTAG;
    URG_find_user("anna", &anna);
    VT_set_prop_tag(w.rev, "last_mod_user", anna);
    VT_set_prop_date(w.rev, "last_mod_date", kDecided);
    VT_define_type("ROMB_specification", "RombRelation", "RombRelation");
    const char* refs[] = {"Text"};
    VT_define_dataset_type("Spec", nullptr, 0, 1, refs);
    w.dataset = VT_create_workspace_object("Spec", "spec");
    VT_relate(w.rev, w.dataset, "ROMB_specification");
    // Three attributes are set because one of the value cases asks for "PA3".
    const char* attrs[] = {"a1", "a2", "a3"};
    VT_set_person("anna", "Anna", 3, attrs);
}

// Frees the arrays and hands the status through, so that a caller can end with one return on
// success and on failure alike. The pointers are passed by value: the caller's own copies are not
// cleared and must not be used afterwards.
int free_sources(int status, int count, tag_t* users, tag_t* groups, tag_t* roles, tag_t* signoffs, date_s* dates) {
    FreeSignoffSources(&count, &users, &groups, &roles, &signoffs, &dates);
    return status;
}

// Asks for the sources by task and job (w.task and w.folder). The pointers start as null, so a
// call that fails early leaves nothing undefined for free_sources. The template name matters to
// the parentjobowner case, which passes "t" although the template is defined as "T".
int job_sources(World& w, const char* mode, const char* parent_template = "") {
    int count = 0;
    tag_t *users = nullptr, *groups = nullptr, *roles = nullptr, *signoffs = nullptr;
    date_s* dates = nullptr;
    int status = GetSourceObjectsAndDate(mode, w.task, w.folder, parent_template, &count, &users, &groups, &roles,
                                         &signoffs, &dates);
    return free_sources(status, count, users, groups, roles, signoffs, dates);
}

// Uses the overload that starts from one target object. Its two flags are always opposites here: a
// revision gives true and false, a dataset false and true. This overload returns no signoffs, so
// free_sources gets null for them.
int target_sources(const char* mode, tag_t target, bool is_revision) {
    int count = 0;
    tag_t *users = nullptr, *groups = nullptr, *roles = nullptr;
    date_s* dates = nullptr;
    int status = GetSourceObjectsAndDate(mode, target, is_revision, !is_revision, &count, &users, &groups, &roles,
                                         &dates);
    return free_sources(status, count, users, groups, roles, nullptr, dates);
}

// The job's signoff sources, copied by the set-up of the value cases.
struct CopiedSources {
    // These are parallel lists: the entries at one index belong to the same source, and all five
    // have the same length.
    std::vector<tag_t> users, groups, roles, signoffs;
    std::vector<date_s> dates;
};
// The value cases ignore their World argument, so the set-up hands them the sources through this
// one static object. It lives on between cases and holds whatever with_copied_sources wrote last.
CopiedSources& copied() {
    static CopiedSources c;
    return c;
}

void with_copied_sources(World& w) {
    with_signoffs(w);
    int count = 0;
    tag_t *users = nullptr, *groups = nullptr, *roles = nullptr, *signoffs = nullptr;
    date_s* dates = nullptr;
    GetSourceObjectsAndDate("signoff", w.task, w.folder, "", &count, &users, &groups, &roles, &signoffs, &dates);
    CopiedSources& c = copied();
    // assign replaces the old content, so a set-up that runs again does not pile up entries. The
    // copies are needed because the arrays themselves are freed at the end of this function; that
    // way the value cases call ComputeEntryValues without fetching the sources again.
    c.users.assign(users, users + count);
    c.groups.assign(groups, groups + count);
    c.roles.assign(roles, roles + count);
    c.signoffs.assign(signoffs, signoffs + count);
    c.dates.assign(dates, dates + count);
    free_sources(0, count, users, groups, roles, signoffs, dates);
}

// The values of one entry for the copied sources.
int entry_values(int kind, const char* input) {
    CopiedSources& c = copied();
    int count = static_cast<int>(c.users.size());
    // There is one slot for each source, and the slots start as null. If ComputeEntryValues stops
    // halfway, the loop below hands HPA_free a null for an unfilled slot and not a stray pointer.
    std::vector<char*> texts(c.users.size());
    std::vector<tag_t> refs(c.users.size());
    int status = ComputeEntryValues(kind, input, false, count, c.users.data(), c.groups.data(), c.roles.data(),
                                    c.signoffs.data(), c.dates.data(), texts.data(), refs.data());
    for (char* t : texts) HPA_free(t);
    return status;
}

// Adds one entry to a configuration that starts empty, with count 0 and no list. The input text
// and the list are released whatever the result, so a failure partway does not leave them behind.
int add_entry(const char* name, const char* value) {
    int count = 0, kind = 0, fields = 0;
    char* input = nullptr;
    bool reference = false;
    char** list = nullptr;
    int result = AddConfigEntry(name, value, &count, &kind, &input, &reference, &fields, &list);
    HPA_free(input);
    VL_free_strings(list);
    return result;
}

// The revision's master form with the string field "Approver", the string list "List" and
// the relation list "Rel"; w.folder becomes the form.
void with_master_fields(World& w) {
    with_signoffs(w);
    VT_define_property("ItemRevision Master", "Approver", PRV_string, false);
    VT_define_property("ItemRevision Master", "List", PRV_string, true);
    VT_define_property("ItemRevision Master", "Rel", PPY_untyped_relation, true);
    const tag_t* forms = nullptr;
    // The job is saved before w.folder is given the form, because the root task is still to be
    // asked from it.
    tag_t job = w.folder;
    // A revision without a master form gives NULLTAG.
    w.folder = VT_secondary_objects(w.rev, "ROMB_master_form", &forms) > 0 ? forms[0] : NULLTAG;
    // The list starts with one value, so that delete_all and EmptyArrayAttribute have something to
    // remove.
    const char* held[] = {"x"};
    VT_set_prop_strings(w.folder, "List", 1, held);
    tag_t root = NULLTAG;
    // The targets belong on the root task, whereas w.task is the sub-task "do".
    WKF_ask_root_task(job, &root);
    VT_attach(root, w.rev, WKF_target_attachment);
    VT_attach(root, w.dataset, WKF_target_attachment);
    const char* fields[] = {"Approver"};
    VT_define_form_type("NQPartAttr", 1, fields, nullptr);
    const char* refs[] = {"NQPART-ATTR"};
    VT_define_dataset_type("PartData", nullptr, 0, 1, refs);
    const char* listed[] = {"PartData"};
    // The preference lists the dataset type defined just above; w.item, made next, is a dataset of
    // that type and not an item.
    VT_set_preference("JOLV_Store_Signoff_Dataset_List", 1, listed);
    w.item = VT_create_workspace_object("PartData", "part data");
    tag_t anna = NULLTAG;
    URG_find_user("anna", &anna);
    // anna becomes the owner explicitly, which gives the case with "-mode=owner" a known user to
    // read.
    VT_set_prop_tag(w.item, "owning_user", anna);
    VT_attach(root, w.item, WKF_target_attachment);
    JOLV_SetDisableLocPrefCache(true);
}

// Stores one value for one source in the form w.folder. The field name and the text are copied
// into local arrays because writable strings are passed. The name buffer holds 15 characters and
// the end mark, and snprintf cuts a longer name: "Approver" fits with its 8. Only the status is
// returned; the count in "written" is not looked at.
int store_one(World& w, const char* field_name, bool lDelete) {
    char name[16];
    std::snprintf(name, sizeof name, "%s", field_name);
    char* fields[] = {name};
    char text[] = "anna";
    char* texts[] = {text};
    tag_t refs[] = {w.item};
    date_s dates[] = {kDecided};
    int written = -1, k = 0;
    return StoreSignoffs(w.rev, w.folder, 1, fields, 1, texts, refs, dates, lDelete, false, false, false, &written,
                         &k);
}

// The handler runs on the sub-task w.task, while the objects to store into are targets of the root
// task.
int run_handler(World& w, std::initializer_list<const char*> args) {
    vtest::ArgList list(args);
    return JOLV_AH_store_signoff_data({w.task, WKF_complete_action, list.get()});
}

// The class adds nothing to its base; it gives these sweeps a fixture name of their own.
class SignoffSweep : public FailureSweep {};

SWEEP_IN_PARTS(SignoffSweep, SourcesAndEntryValues, 4, 1) {
    std::vector<SweepCase> table = {
        {"GetSourceObjectsAndDate (signoff)", with_signoffs, [](World& w) { return job_sources(w, "signoff"); },
         Rule::Fails},
        {"GetSourceObjectsAndDate (jobowner)", with_signoffs, [](World& w) { return job_sources(w, "jobowner"); },
         Rule::Fails},
        {"GetSourceObjectsAndDate (parentjobowner)", with_signoffs,
         [](World& w) { return job_sources(w, "parentjobowner", "t"); }, Rule::Fails},
        {"GetSourceObjectsAndDate (performer)", with_signoffs, [](World& w) { return job_sources(w, "performer"); },
         Rule::Fails},
        {"GetSourceObjectsAndDate (owner)", with_signoffs, [](World& w) { return target_sources("owner", w.rev, true); },
         Rule::Fails},
        {"GetSourceObjectsAndDate (ownerfirstrev of a dataset)", with_signoffs,
         [](World& w) { return target_sources("ownerfirstrev", w.dataset, false); }, Rule::Fails},
        {"GetSourceObjectsAndDate (modifier)", with_signoffs,
         [](World& w) { return target_sources("modifier", w.rev, true); }, Rule::Fails},
        {"getParentJob", with_signoffs,
         [](World& w) {
             // The search starts from the job in w.folder and asks for the template by the name it
             // was defined with.
             tag_t parent = NULLTAG;
             return getParentJob(w.folder, "T", &parent);
         },
         Rule::Fails},
        {"ComputeEntryValues (user)", with_copied_sources, [](World&) { return entry_values(kSignoffEntryUser, ""); },
         Rule::Fails},
        {"ComputeEntryValues (date format)", with_copied_sources,
         [](World&) { return entry_values(kSignoffEntryDate, "%Y"); }, Rule::Fails},
        {"ComputeEntryValues (platform date)", with_copied_sources,
         [](World&) { return entry_values(kSignoffEntryDate, ""); }, Rule::Fails},
        {"ComputeEntryValues (group)", with_copied_sources, [](World&) { return entry_values(kSignoffEntryGroup, ""); },
         Rule::Fails},
        {"ComputeEntryValues (role)", with_copied_sources, [](World&) { return entry_values(kSignoffEntryRole, ""); },
         Rule::Fails},
        {"ComputeEntryValues (signoff)", with_copied_sources,
         [](World&) { return entry_values(kSignoffEntrySignoff, ""); }, Rule::Fails},
        {"ComputeEntryValues (person attribute)", with_copied_sources,
         [](World&) { return entry_values(kSignoffEntryPerson, "PA3"); }, Rule::Fails},
        {"ComputeEntryValues (person name)", with_copied_sources,
         [](World&) { return entry_values(kSignoffEntryPerson, "user_name"); }, Rule::Fails},
        {"AddConfigEntry", with_login, [](World&) { return add_entry("name", "tag|a;b"); }, Rule::Fails},
        {"StoreSignoffs (scalar)", with_master_fields, [](World& w) { return store_one(w, "Approver", false); },
         Rule::Fails, "the closing refresh only gives the lock up", 0, "PRV_refresh#2 "},
        {"StoreSignoffs (list)", with_master_fields, [](World& w) { return store_one(w, "List", false); }, Rule::Fails,
         "the closing refresh only gives the lock up", 0, "PRV_refresh#2 "},
        {"StoreSignoffs (delete_all)", with_master_fields, [](World& w) { return store_one(w, "List", true); },
         Rule::Fails, "the closing refresh only gives the lock up", 0, "PRV_refresh#2 "},
        {"AppendToRefArrayAttr", with_master_fields,
         [](World& w) {
             tag_t objects[] = {w.rev, w.item};
             // The form is locked here because AppendToRefArrayAttr is called on its own, without
             // the handler code around it.
             PRV_refresh(w.folder, true);
             // The counts start over after the lock, so that they cover the calls of
             // AppendToRefArrayAttr and not the refresh made for the set-up.
             VT_reset_call_counts();
             return AppendToRefArrayAttr(w.folder, "Rel", 2, objects, true, 0);
         },
         Rule::Fails},
        {"EmptyArrayAttribute", with_master_fields,
         [](World& w) {
             // The form is locked before the list is emptied, as in the case above.
             PRV_refresh(w.folder, true);
             return EmptyArrayAttribute(w.folder, "List", PRV_string);
         },
         Rule::Fails},
        {"ask_handler_pref", with_master_fields,
         [](World&) {
             // The name starts as null and is freed before the status is returned, so both
             // outcomes take the same path.
             char* name = nullptr;
             int status = ask_handler_pref("Item", "Approver", &name);
             HPA_free(name);
             return status;
         },
         Rule::Fails},
        {"JOLV_AH_store_signoff_data (signoff)", with_master_fields,
         [](World& w) { return run_handler(w, {"-name=Approver"}); }, Rule::Fails,
         "the bypass calls are not checked (the bypass is put back as it was); the closing refresh only gives the "
         "lock up",
         0, "GRD__ask_application_bypass GRD__set_application_bypass PRV_refresh#2 "},
        {"JOLV_AH_store_signoff_data (owner, NQPartAttr)", with_master_fields,
         [](World& w) { return run_handler(w, {"-name=Approver", "-mode=owner", "-dest=NQPartAttr"}); },
         Rule::Fails,
         "the bypass calls are not checked (the bypass is put back as it was); the closing refreshes only give the "
         "lock up; the named-reference form only clears the error of a missing reference",
         0, "GRD__ask_application_bypass GRD__set_application_bypass PRV_refresh DGN_clear_last_error "},
    };
    sweep(table);
}

}  // namespace
