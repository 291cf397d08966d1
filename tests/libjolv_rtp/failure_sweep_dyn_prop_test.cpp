// The failure sweep of the configured-relation properties (the harness is tests/support/failure_sweep.hpp).
// The configuration cache lives as long as the process: the rows through it read a property of a name of
// their own at every run, so that every run fills an entry.
#include <jolv/jolv_rtp_dyn_prop.h>

#include <velmora/dsk.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_structure.h>

#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "getter_runs.hpp"
#include "jolv_rtp_dyn_prop.hpp"

namespace {

using namespace sweeptest;

// Written by with_configured_form and read by the run lambdas, which capture nothing and so need
// it at namespace scope.
std::string g_prop;  // the property of the run
// The form at ROMB_specification: the target that the form search must find and the object whose
// field the setter case reads back.
tag_t g_form = NULLTAG;

// The order of the six values is fixed: source kind, primary kind, relation, target type, dataset
// reference name, property to read. The fifth is filled just for DatasetNR. The tests in
// dyn_prop_test.cpp show that five or seven values give no property value.
const std::vector<const char*> kFormConfig = {"Form", "ItemRevision", "ROMB_specification", "F1", "", "f"};
// Leads from the revision over ROMB_reference to the Sheet dataset and on to the form held there
// as "Text", which is a different form from g_form.
const std::vector<const char*> kNamedRefConfig = {"DatasetNR", "ItemRevision", "ROMB_reference", "Sheet", "Text",
                                                  "f"};

// The revision w.rev with an F1 form (field f) at ROMB_specification and a Sheet dataset at ROMB_reference
// holding another F1 form as its reference "Text"; a configuration for a new property name; w.folder is the
// revision's BOM line.
void with_configured_form(World& w) {
    with_item(w);
    const char* fields[] = {"f"};
    VT_define_form_type("F1", 1, fields, nullptr);
    const char* refs[] = {"Text"};
    VT_define_dataset_type("Sheet", nullptr, NULLTAG, 1, refs);
    g_form = VT_create_workspace_object("F1", "form");
    VT_set_prop_string(g_form, "f", "value");
    VT_relate(w.rev, g_form, "ROMB_specification");
    w.dataset = VT_create_workspace_object("Sheet", "sheet");
    VT_relate(w.rev, w.dataset, "ROMB_reference");
    // This form gets no value in f, because the named reference case checks only that a target is
    // found and never reads the field.
    tag_t referenced = VT_create_workspace_object("F1", "referenced");
    VT_add_dataset_ref(w.dataset, "Text", DSK_PART_OF, referenced);
    // The counter is never reset, so the names run p1, p2, p3 through all the tests of a process
    // and no run meets an entry cached by an earlier one. The cache takes one hundred pairs and
    // then answers with status 1023, as dyn_prop_test.cpp shows, which limits how many runs can go
    // through it in one process.
    static int run = 0;
    g_prop = "p" + std::to_string(++run);
    // The name is built from the property and the revision type, even though the getter and setter
    // cases start from a BOM line: the line stands for its revision, so the revision type's
    // configuration applies.
    std::string preference = "JOLV_RTP_CONF_" + g_prop + "_ItemRevision";
    VT_set_preference(preference.c_str(), static_cast<int>(kFormConfig.size()), kFormConfig.data());
    tag_t window = NULLTAG;
    w.folder = VT_open_window(w.rev, NULLTAG, &window);
    // Without this lock the platform refuses the write and the setter passes that status on, so
    // even a run without an injected failure would not return 0.
    PRV_lock(g_form);  // the client's session holds the form when it writes the property
}

// Builds one configuration entry straight from the six values, bypassing the preference and the
// cache. The const_cast is there because the function takes char**; the values are string
// literals, so it must not write to them. Callers have to check the status before they use the
// entry.
DynPropConfig entry_of(const std::vector<const char*>& values, int* status) {
    DynPropConfig entry{};
    *status = JOLV_RTP_dyn_prop_fill_config_cache("p", NULLTAG, const_cast<char**>(values.data()), &entry);
    return entry;
}

// Shared by the four cases that run the target search: the two direct ones, the getter and the
// setter.
const char* const kLastNameLookup =
    "the type names of the target search only feed the trace: a failure of the first of the two lookups is "
    "logged and the search goes on";

class DynPropSweep : public FailureSweep {};

SWEEP_IN_PARTS(DynPropSweep, Steps, 3, 1) {
    std::vector<SweepCase> table = {
        {"JOLV_RTP_dyn_prop_get_base_obj", with_configured_form,
         [](World& w) {
             tag_t base = NULLTAG;
             int status = JOLV_RTP_dyn_prop_get_base_obj(w.folder, &base);
             // The BOM line goes in and the revision it stands for must come out; getting the line
             // itself back counts as wrong.
             return status != 0 ? status : (base == w.rev ? 0 : -99);
         },
         Rule::Fails},
        {"JOLV_RTP_dyn_prop_fill_config_cache", with_configured_form,
         [](World&) {
             int status = 0;
             entry_of(kFormConfig, &status);
             return status;
         },
         Rule::Fails},
        {"JOLV_RTP_dyn_prop_search_config", with_configured_form,
         [](World& w) {
             // A local cache with room for one entry replaces the process-wide one. It starts
             // empty, so the lookup has to read the preference and add the entry, which the check
             // sees as found with a count of 1.
             DynPropConfig cache[1];
             int count = 0;
             bool found = false;
             tag_t type = NULLTAG;
             KND_ask_object_type(w.rev, &type);
             int status = JOLV_RTP_dyn_prop_search_config(g_prop.c_str(), type, cache, &count, &found);
             return status != 0 ? status : (found && count == 1 ? 0 : -99);
         },
         Rule::Fails},
        {"JOLV_RTP_dyn_prop_get_target_obj (form)", with_configured_form,
         [](World& w) {
             int status = 0;
             DynPropConfig entry = entry_of(kFormConfig, &status);
             tag_t target = NULLTAG;
             // The search runs only on a filled entry; if the filling failed, its status is
             // returned and the target is not judged.
             if (status == 0) status = JOLV_RTP_dyn_prop_get_target_obj(w.rev, NULLTAG, &entry, &target);
             return status != 0 ? status : (target == g_form ? 0 : -99);
         },
         Rule::Fails, kLastNameLookup, 0, "KND_ask_name2#2 "},
        {"JOLV_RTP_dyn_prop_get_target_obj (named reference)", with_configured_form,
         [](World& w) {
             int status = 0;
             DynPropConfig entry = entry_of(kNamedRefConfig, &status);
             tag_t target = NULLTAG;
             if (status == 0) status = JOLV_RTP_dyn_prop_get_target_obj(w.rev, NULLTAG, &entry, &target);
             // The setup does not keep the tag of the referenced form, so this checks that some
             // target was found, not which one.
             return status != 0 ? status : (target != NULLTAG ? 0 : -99);
         },
         Rule::Fails, kLastNameLookup, 0, "KND_ask_name2#2 "},
    };
    sweep(table);
}

TEST_F(DynPropSweep, Config) {
    sweep({{"JOLV_RTP_dyn_prop_get_config", with_configured_form,
            [](World& w) {
                tag_t type = NULLTAG;
                KND_ask_object_type(w.rev, &type);
                DynPropConfig* entry = nullptr;
                int status = JOLV_RTP_dyn_prop_get_config(g_prop.c_str(), type, &entry);
                // Goes through the process-wide cache, which is why the property name must be new
                // at each run: a cached entry would skip the reads that the sweep wants to fail.
                return status != 0 ? status : (entry ? 0 : -99);
            },
            Rule::Fails}});
}

TEST_F(DynPropSweep, Getter) {
    sweep({{"JOLV_RTP_dyn_prop_ask", with_configured_form,
            [](World& w) {
                char* value = nullptr;
                // Covers the whole path: BOM line to revision, configuration, target form, then
                // the text of f. The exempted name lookup is #3 here but #2 in the direct target
                // searches, so the number depends on the calls made before it and has to follow
                // when a step is added or removed.
                int status = rtptest::call_method(JOLV_RTP_dyn_prop_ask, w.folder, "BOMLine", g_prop.c_str(),
                                                  "PPY_ask_value_string", NULLTAG, &value);
                bool right = value && std::string(value) == "value";
                HPA_free(value);
                return status != 0 ? status : (right ? 0 : -99);
            },
            Rule::Fails, kLastNameLookup, 0, "KND_ask_name2#3 "}});
}

TEST_F(DynPropSweep, Setter) {
    sweep({{"JOLV_RTP_dyn_prop_set", with_configured_form,
            [](World& w) {
                int status = rtptest::call_method(JOLV_RTP_dyn_prop_set, w.folder, "BOMLine", g_prop.c_str(),
                                                  "PPY_ask_value_string", NULLTAG, "new");
                // Reads the form's current value, not the saved one, because the setter leaves
                // saving to its caller. The setup gives each run a form with "value" in f, so
                // "new" can only come from this call.
                const char* now = VT_get_prop_string(g_form, "f");
                return status != 0 ? status : (now && std::string(now) == "new" ? 0 : -99);
            },
            Rule::Fails, kLastNameLookup, 0, "KND_ask_name2#3 "}});
}

}  // namespace
