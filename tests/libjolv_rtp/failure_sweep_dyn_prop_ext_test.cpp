// The failure sweep of the extended dynamic properties (the harness is tests/support/failure_sweep.hpp).
// The local preference cache is off in every run, so each run reads the configuration again and its
// reads are swept too.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_dyn_prop_ext.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>

#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "getter_runs.hpp"
#include "jolv_rtp_dyn_prop_ext.hpp"

namespace {

using namespace sweeptest;

// The element count is taken from the vector, so a braced list of several rows becomes one
// preference with that many values, as the two source rows below need.
void set_rows(const char* preference, std::vector<const char*> rows) {
    VT_set_preference(preference, static_cast<int>(rows.size()), rows.data());
}

// w.rev with two forms (v "42" and "7-x") and a classification object (attribute 1001 of a list
// format) over their relations, rows for "p" that read them, a format, a regex and an array row.
void with_sources(World& w) {
    JOLV_SetDisableLocPrefCache(true);
    with_item(w);
    const char* v[] = {"v"};
    VT_define_form_type("F1", 1, v, nullptr);
    // The order of the two forms matters: the cases expect "42" before "007" in the joined text,
    // so relating them the other way round would break the expected value.
    for (const char* value : {"42", "7-x"}) {
        tag_t form = VT_create_workspace_object("F1", value);
        VT_set_prop_string(form, "v", value);
        VT_relate(w.rev, form, "ROMB_specification");
    }
    tag_t ico = VT_create_classification_object("C-1");
    const char* raw[] = {"k"};
    const char* shown[] = {"K"};
    // The object stores the raw text "k". Attribute 1001 is tied to format -3 and the popup
    // definition of the same number maps "k" to "K", so a reader that skips the mapping returns
    // "k" and fails the checks for "K".
    VT_set_classification_values(ico, 1001, 1, raw);
    VT_set_unct_format(1001, -3);
    VT_set_popup_definition(-3, 1, raw, shown);
    VT_relate(w.rev, ico, "ROMB_reference");
    // The folder slot of the World carries the classification object to the GetSingleIcoAttrValue
    // case, which reads it directly instead of over the relation.
    w.folder = ico;
    // Both rows belong to "p" and are read in this order. The first collects v from the related
    // forms with "/" between them, the second adds attribute 1001 of the classification object,
    // and the two parts are joined by a comma.
    set_rows("JOLV_RTP_DYN_PROP_SOURCES", {"p;PRIM2SEC:ROMB_specification->FINALPROP:ALL:SEP/:v",
                                           "p;PRIM2SEC:ROMB_reference->FINALPROP:ALL:1001"});
    set_rows("JOLV_RTP_DYN_PROP_FORMATS", {"p;%s;_REGEX_"});
    // The pattern needs digits, a hyphen and a rest. "42" has no hyphen and stays as it is, while
    // "7-x" matches with "7" as its first group and is expected as "007".
    set_rows("JOLV_RTP_DYN_PROP_REGEX", {"p;ItemRevision;^([0-9]+)-(.*)$;%3\\1d"});
    // The 4 is the array size: the array getter must return four entries although the sources give
    // three objects.
    set_rows("JOLV_RTP_DYN_PROP_ARRAY_CONFIG", {"p;4;0;-"});
}

class DynPropExtSweep : public FailureSweep {};

SWEEP_IN_PARTS(DynPropExtSweep, Getters, 6, 2) {
    std::vector<SweepCase> table = {
        {"JOLV_RTP_dyn_prop_ext_ask", with_sources,
         [](World& w) {
             char* value = nullptr;
             int status = rtptest::call_method(JOLV_RTP_dyn_prop_ext_ask, w.rev, "ItemRevision", "p",
                                               "PPY_ask_value_string", NULLTAG, &value);
             // Two forms and one classification value give "42/007" and "K", hence "42/007,K". The
             // null test has to come first, because building a std::string from a null pointer is
             // undefined.
             bool right = value && std::string(value) == "42/007,K";
             HPA_free(value);
             // A status of the getter goes out unchanged; -99 marks a run that returned 0 with the
             // wrong text, so the two outcomes stay distinguishable.
             return status != 0 ? status : (right ? 0 : -99);
         },
         Rule::GoesOn, "the getter shows what it collected before the failure and returns 0"},
        {"JOLV_RTP_dyn_prop_ext_ask_array", with_sources,
         [](World& w) {
             int count = 0;
             char** values = nullptr;
             int status = rtptest::call_method(JOLV_RTP_dyn_prop_ext_ask_array, w.rev, "ItemRevision", "p",
                                               "PPY_ask_value_strings", NULLTAG, &count, &values);
             // The count is compared while the texts are still held; they are handed to free_texts
             // in the same call, so nothing may use values afterwards.
             return free_texts(status != 0 ? status : (count == 4 ? 0 : -99), count, values);
         },
         Rule::GoesOn, "the getter shows what it collected before the failure and returns 0"},
        {"_dyn_prop_ext", with_sources,
         [](World& w) {
             HKS_message_t m = {w.rev, "ItemRevision", "p", "PPY_ask_value_string", nullptr};
             int count = 0;
             char** values = nullptr;
             // Called without a getter around it, so the message is built by hand. With both flags
             // false the collected values are expected as one text, not as the four array entries.
             int status = jolv::rtp::_dyn_prop_ext(false, false, &count, &values, &m);
             // Code that calls the inner functions directly releases the configuration itself, as
             // the GetArrayConfiguration case also does. The values are counted and freed after
             // this, so they must not depend on the configuration.
             jolv::rtp::ReleaseExtConfigurationIfUncached();
             return free_texts(status != 0 ? status : (count == 1 ? 0 : -99), count, values);
         },
         Rule::GoesOn, "failing configuration reads are logged and skipped; the values before a failure stay"},
        {"GetSingleIcoAttrValue", with_sources,
         [](World& w) {
             std::string value;
             bool has = false;
             int status = jolv::rtp::GetSingleIcoAttrValue(w.folder, "1001", &value, &has);
             return status != 0 ? status : (has && value == "K" ? 0 : -99);
         },
         Rule::Fails},
        {"GetArrayConfiguration", with_sources,
         [](World&) {
             bool found = false;
             jolv::rtp::ArrayShape shape;
             int status = jolv::rtp::GetArrayConfiguration("p", &found, &shape);
             jolv::rtp::ReleaseExtConfigurationIfUncached();
             // The size is compared only after a zero status and a found row, so a shape that was
             // not filled is not judged.
             return status != 0 ? status : (found && shape.size == 4 ? 0 : -99);
         },
         Rule::GoesOn, "a failing read leaves no array row"},
        {"ObjectPathRows::Find", with_sources,
         [](World& w) {
             jolv::rtp::ObjectPathRows rows;
             int found = 0;
             tag_t* objects = nullptr;
             int* numbers = nullptr;
             int status = rows.Find(false, w.rev, "p", &found, &objects, &numbers);
             // Find returns two separate arrays: the numbers are freed here and the objects go to
             // free_tags below. The expected count of 3 is the two forms plus the classification
             // object.
             HPA_free(numbers);
             rows.Release();
             return free_tags(status != 0 ? status : (found == 3 ? 0 : -99), objects);
         },
         Rule::Fails, "the latest-status switch whose default text cannot be copied reads as off", 0, "HPA_alloc#5 "},
    };
    sweep(table);
}

}  // namespace
