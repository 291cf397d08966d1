// The failure sweep of the user services (the harness is in failure_sweep.hpp).
#include <jolv/jolv_se.h>
#include <jolv/jolv_se_status.h>

#include <velmora/testing_services.h>

#include <vector>

#include "failure_sweep.hpp"
#include "service_fixture.hpp"

namespace {

using namespace sweeptest;

// Builds three tables of sweep cases, one per group of services, and hands them joined to sweep. A
// case pairs a setup function, which fills the World, with a lambda that runs one operation on it
// and answers its status code. The rule says whether a failing call must show in that code or may
// be passed over; a reason text and a list of call names mark the exceptions, and some cases add a
// check of the object afterwards. The setups leave one environment variable set in the process,
// which the test takes back at its end.
void no_world(World&) {}

// Clients may read the variable the sweep sets.
void allow_sweep_variable(World&) {
    // The count passed below has to match this array: one name, so 1. The name must also be the
    // text the two environment cases ask for, or they would ask for a variable that is not on the
    // list.
    const char* allowed[] = {"JOLV_SWEEP_LONG"};
    VT_set_preference("JOLV_SRV_ENV_ALLOWED", 1, allowed);
}

// Runs the service with the arguments; a text result is freed.
int run_service(RSV_service_function_t service, const std::vector<jolvtest::ServiceArgument>& arguments) {
    // Only the status is handed on, so a case notices a failure by the code alone and not by the
    // text that came back.
    return jolvtest::call_service_function(service, UAX_STRING_TYPE, arguments).status;
}

// Shared by the two JOLV_SrvCall cases, which list both argument reads as exceptions.
// JOLV_SrvCallGetEnv has no such list, so a failing read of its argument must show in the status.
const char kReadsIgnored[] =
    "the arguments' reads are not looked at: what cannot be read counts as 0 or the empty text";

// The first two cases enter the same service and differ in the first argument, 3 or 10, which
// picks the branch named in the label. The third asks for the same variable through its own
// service and needs the same setup.
std::vector<SweepCase> srv_call_cases() {
    using jolvtest::int_arg;
    using jolvtest::text_arg;
    return {
        {"JOLV_SrvCall (log level)", no_world,
         [](World&) { return run_service(JOLV_SrvCall, {int_arg(3), int_arg(0), text_arg("")}); }, Rule::Fails,
         kReadsIgnored, 0, "UAX_get_int_argument UAX_get_string_argument "},
        {"JOLV_SrvCall (environment)", allow_sweep_variable,
         [](World&) { return run_service(JOLV_SrvCall, {int_arg(10), int_arg(0), text_arg("JOLV_SWEEP_LONG")}); },
         Rule::Fails, kReadsIgnored, 0, "UAX_get_int_argument UAX_get_string_argument "},
        {"JOLV_SrvCallGetEnv", allow_sweep_variable,
         [](World&) { return run_service(JOLV_SrvCallGetEnv, {text_arg("JOLV_SWEEP_LONG")}); }, Rule::Fails},
    };
}

// The rules, read at every call; a source and a destination item with one revision each.
void with_copy_objects(World& w) {
    // This is process-wide and outlasts the case. With the cache on, a later run could answer from
    // rules read before, and the failing read would not be reached.
    setenv("JOLV_DISABLE_COPYATTR_CACHE", "1", 1);
    // Has to come first: the lines below write to w.item and w.rev.
    with_item(w);
    VT_set_prop_string(w.item, "object_desc", "item text");
    VT_set_prop_string(w.rev, "object_desc", "revision text");
    // The destination is an item of its own, kept in w.folder because the copy case takes its
    // destination from there. In these cases w.folder is therefore not a folder.
    VT_item_t target = VT_build_item("Item", "B/2", "Target", "B");
    w.folder = target.item;
}

// Count and array come from the same vector, so they cannot disagree: two rows give a count of 2.
void set_rows(const char* preference, std::vector<const char*> rows) {
    VT_set_preference(preference, static_cast<int>(rows.size()), rows.data());
}

// One row, so that it is the last one and its status the read's.
void with_one_attribute_rule(World& w) {
    // The objects' setup also switches the rule cache off, which the rule cases depend on.
    with_copy_objects(w);
    set_rows("JOLV_CopyAttributes_ELO", {"Item;object_desc"});
}

// The counterpart for the relation preference. Its rows have three parts, while an attribute row
// has two.
void with_one_relation_rule(World& w) {
    with_copy_objects(w);
    set_rows("JOLV_CopyAttributes_Relation", {"Item;revision_list;ItemRevision"});
}

// The rules cover a whole chain: the relation rows lead from Item to ItemRevision and on to the
// master form, and each of the three has a row that copies object_desc.
void with_copy_rules(World& w) {
    with_copy_objects(w);
    set_rows("JOLV_CopyAttributes_ELO", {"Item;object_desc", "ItemRevision;object_desc"});
    set_rows("JOLV_CopyAttributes_Form", {"ItemRevision Master;object_desc"});
    set_rows("JOLV_CopyAttributes_Relation",
             {"Item;revision_list;ItemRevision", "ItemRevision;ROMB_master_form;ItemRevision Master"});
}

// The two rule cases pass an empty list, so nothing is there to copy to and the reading of the
// rules is what they test. The copy case passes the target item.
int copy_attr(World& w, std::vector<tag_t> destinations) {
    return jolvtest::call_service_function(JOLV_CopyAttr, UAX_INT_TYPE,
                                           {jolvtest::tag_arg(w.item), jolvtest::tags_arg(destinations)})
        .status;
}

const char kArgumentsOfARead[] = "the source's and the destinations' reads are not looked at when the rules are read";

// A failing read of the rules must be answered, so the first two cases use Rule::Fails. Once the
// rules are read, a failure at one object is only logged, hence Rule::GoesOn for the copy.
std::vector<SweepCase> copy_attr_cases() {
    return {
        {"JOLV_CopyAttr (attribute rule)", with_one_attribute_rule, [](World& w) { return copy_attr(w, {}); },
         Rule::Fails, kArgumentsOfARead, 0, "UAX_get_tag_argument UAX_get_tag_array_argument "},
        {"JOLV_CopyAttr (relation rule)", with_one_relation_rule, [](World& w) { return copy_attr(w, {}); },
         Rule::Fails, kArgumentsOfARead, 0, "UAX_get_tag_argument UAX_get_tag_array_argument "},
        {"JOLV_CopyAttr (copy)", with_copy_rules, [](World& w) { return copy_attr(w, {w.folder}); }, Rule::GoesOn,
         "a failing preparation or matching query is logged and the walk goes on without that object"},
    };
}

// Used by the two reading operations at the end of the table, which run under Rule::GoesOn.
const char kStatusCarriesOn[] = "the calls marked unwrapped are not looked at";
const char kOldStatusLeft[] =
    "the destructor asks whether anything references the status after Set has answered; an old status that is off "
    "the object but cannot be deleted is left and logged, and Set goes on";

// The numbered refresh entries point at particular calls within a run, and they differ between the
// setups with several statuses and with one. After a change to the number or order of refreshes in
// Set, check them again.
std::vector<SweepCase> release_status_cases() {
    return {
        {"CJOLV_Status1 (Set)", with_statuses,
         [](World& w) {
             // Made inside the lambda, so the constructor's and the destructor's calls are part of
             // the run as well. A constructor that failed shows through Set, which answers the
             // failure it met.
             CJOLV_Status1 s("R");
             return s.Set(w.folder);
         },
         Rule::Fails, kOldStatusLeft, 0,
         "KDB_referencers_of_instance KDB_refresh_instances_any_class#5 KDB_refresh_instances_any_class#6 "
         "KDB_delete_instances "},
        {"CJOLV_Status1::DelAllState", with_statuses,
         [](World& w) {
             // With "none" no status object is made, so the run is about taking the old ones off.
             CJOLV_Status1 s("none");
             return s.DelAllState(w.folder);
         },
         Rule::Fails},
        {"CJOLV_Status1 (made now, set)", with_one_status,
         [](World& w) {
             CJOLV_Status1 s("R");
             return s.Set(w.folder);
         },
         Rule::Fails, kOldStatusLeft, 0,
         "KDB_referencers_of_instance KDB_refresh_instances_any_class#5 KDB_delete_instances ",
         carries_whole_status(&World::folder, "R")},
        {"CJOLV_Status1 (dated by a text with a time, set)", with_one_status,
         [](World& w) {
             // The time behind the date is not read; the case shows that such a text still gives a
             // whole status.
             CJOLV_Status1 s("R", "31.12.2015 10:11");
             return s.Set(w.folder);
         },
         Rule::Fails, kOldStatusLeft, 0,
         "KDB_referencers_of_instance KDB_refresh_instances_any_class#5 KDB_delete_instances ",
         carries_whole_status(&World::folder, "R")},
        {"CJOLV_Status1 (none, set)", with_one_status,
         [](World& w) {
             CJOLV_Status1 s("none");
             int status = s.Set(w.folder);
             const tag_t* left = nullptr;
             // A success that leaves a status on the object is turned into -1. With one status
             // left, Set's 0 and a count of 1 give -1; a real failure code passes through
             // unchanged.
             return status == 0 && VT_get_prop_tags(w.folder, "release_status_list", &left) != 0 ? -1 : status;
         },
         Rule::Fails},
        {"CJOLV_Status::SetRelDate", with_statuses, [](World& w) { return CJOLV_Status::SetRelDate(w.folder, 1); },
         Rule::Fails},
        {"CJOLV_Status::DelRelDate", with_statuses, [](World& w) { return CJOLV_Status::DelRelDate(w.folder, 1); },
         Rule::Fails},
        {"CJOLV_Status::CreateReleaseStatus", with_statuses,
         [](World& w) {
             tag_t created = 0;
             return CJOLV_Status::CreateReleaseStatus(w.folder, &created, 1);
         },
         Rule::Fails},
        {"CJOLV_Status::DelReleaseStatusObj", with_statuses,
         [](World& w) { return CJOLV_Status::DelReleaseStatusObj(w.folder, 1); }, Rule::Fails},
        {"CJOLV_Status::SetReleaseStatusObj", with_statuses,
         [](World& w) { return CJOLV_Status::SetReleaseStatusObj(w.folder, "Folder", "R1"); }, Rule::Fails},
        {"CJOLV_Status::SetReleaseStatusObj (one status before)", with_one_status,
         [](World& w) { return CJOLV_Status::SetReleaseStatusObj(w.folder, "R1"); }, Rule::Fails, "", 0, "",
         carries_whole_status(&World::folder, "R1")},
        {"CJOLV_Status::GetReleaseStatusRslTag", with_statuses,
         [](World& w) {
             // Reading tags[0] needs a setup that puts at least one status on the folder.
             const tag_t* tags = nullptr;
             VT_get_prop_tags(w.folder, "release_status_list", &tags);
             char name[JOLV_STATUS_NAME_SIZE + 1];
             return CJOLV_Status::GetReleaseStatusRslTag(tags[0], name);
         },
         Rule::Fails},
        {"CJOLV_Status::GetReleaseStatusTagList", with_statuses,
         [](World& w) {
             int count = 0;
             tag_t* list = nullptr;
             int rc = CJOLV_Status::GetReleaseStatusTagList(w.folder, &count, &list, 1);
             return free_tags(rc, list);
         },
         Rule::GoesOn, kStatusCarriesOn},
        {"CJOLV_Status::GetProcessStageObj", with_job,
         [](World& w) {
             // The stage list gets exactly one entry, the job's task, so there is a last stage to
             // name.
             VT_set_prop_tags(w.folder, "process_stage_list", 1, &w.task);
             char name[129] = "";
             return CJOLV_Status::GetProcessStageObj(w.folder, name);
         },
         Rule::GoesOn, kStatusCarriesOn},
    };
}

SWEEP_IN_PARTS(FailureSweep, UserServicesWithTheirCallsFailingInTurn, 4, 1) {
    std::vector<SweepCase> all = srv_call_cases();
    for (const SweepCase& c : copy_attr_cases()) all.push_back(c);
    for (const SweepCase& c : release_status_cases()) all.push_back(c);
    sweep(all);
    // Undoes what with_copy_objects set, so that later tests in the same process run with the
    // cache again.
    unsetenv("JOLV_DISABLE_COPYATTR_CACHE");
}

}  // namespace
