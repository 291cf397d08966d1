// The failure sweep of the weight properties (the harness is tests/support/failure_sweep.hpp): a failing
// read leaves the weight empty; the getters answer 0 whatever fails.
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_weight.h>

#include <velmora/dsk.h>
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_datasets.h>
#include <velmora/testing_structure.h>

#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "getter_runs.hpp"
#include "jolv_rtp_weight.hpp"

namespace {

using namespace sweeptest;

// The property p on the revision type of the standard model's items, "ItemRevision".
void configure(std::vector<const char*> values) {
    // The list is taken by value so that the setups can pass it in braces. The preference name
    // ends in the property and type that run_getter puts into its message, "p" and "ItemRevision";
    // both must change together.
    VT_set_preference("JOLV_RTP_CONF_p_ItemRevision", static_cast<int>(values.size()), values.data());
}

// The weight is text with a decimal comma. The getter has to turn "2,5" into "2.500", so a value
// copied through unchanged would not pass.
void with_revision_weight(World& w) {
    with_item(w);
    VT_set_prop_string(w.rev, "weight", "2,5");
    configure({"Revision", "weight", "string"});
}

// The configuration repeats what is built here: the relation, the form type, the field and the
// kind of its value. A change to one of these names has to be made in both places, or the form is
// not found.
void with_form_weight(World& w) {
    with_item(w);
    const char* fields[] = {"weight"};
    VT_define_form_type("WeightForm", 1, fields, nullptr);
    tag_t form = VT_create_workspace_object("WeightForm", "weights");
    VT_set_prop_string(form, "weight", "2,5");
    VT_relate(w.rev, form, "ROMB_specification");
    configure({"Form", "ROMB_specification", "WeightForm", "weight", "string"});
}

// The weight sits one step further away, on an object referenced by the dataset under "Text". It
// is set before the object is marked as not loaded, so the run also covers reading from an
// unloaded object.
void with_dataset_weight(World& w) {
    with_item(w);
    const char* refs[] = {"Text"};
    VT_define_dataset_type("CadPart", nullptr, NULLTAG, 1, refs);
    tag_t part = VT_create_workspace_object("CadPart", "part");
    tag_t held = VT_create_workspace_object("Folder", "held");
    VT_set_prop_double(held, "weight", 2.5);
    VT_set_loaded(held, false);
    VT_add_dataset_ref(part, "Text", DSK_PART_OF, held);
    VT_relate(w.rev, part, "ROMB_reference");
    configure({"Dataset", "ROMB_reference", "CadPart", "Text", "weight", "double"});
}

// No configuration is written, because the case using this setup passes the attribute, its type
// and the format directly.
void with_unloaded_weight(World& w) {
    with_item(w);
    VT_set_prop_double(w.rev, "weight", 2.5);
    VT_set_loaded(w.rev, false);
}

// The getter's status when it is not 0, else 0 for the weight "2.500" and -99 for another value or none.
int run_getter(HKS_function_t getter, tag_t object) {
    char* value = nullptr;
    int status = rtptest::call_method(getter, object, "ItemRevision", "p", "PPY_ask_value_string", NULLTAG, &value);
    // The getters answer 0 even when a read fails, so this comparison is what exposes the failure:
    // an empty weight is not "2.500" and becomes -99.
    bool right = value && std::string(value) == "2.500";
    HPA_free(value);
    return status != 0 ? status : (right ? 0 : -99);
}

// The revision's weight and a window on the revision: the caller's window, which the getter leaves open.
void with_revision_line(World& w) {
    // The revision has to exist before a window can be opened on it, so the weight setup runs
    // first.
    with_revision_weight(w);
    w.line = VT_open_window(w.rev, NULLTAG, nullptr);
}

int run_bom_line(World& w) { return run_getter(JOLV_RTP_weight_bomline, w.line); }

// The format preferences (count, then the copy of the default): a failing read gives the default, which is
// what they hold here anyway.
constexpr const char* kWhyFormat = "a failing read of a format preference yields its default (the value here)";

class WeightSweep : public FailureSweep {};

SWEEP_IN_PARTS(WeightSweep, GettersAndTheirParts, 6, 1) {
    // With the cache on, a later run could use preferences kept from an earlier one and skip the
    // very reads that are meant to fail.
    JOLV_SetDisableLocPrefCache(true);
    // The allocation numbers listed in the rows depend on the setup. On the revision 3 configured
    // values go with #7 and #8, 5 values with #9 and #10, and 6 values with #10 and #11. Adding a
    // configuration value therefore shifts them, and the bom line case has its own offset, #10 and
    // #11 with 3 values.
    std::vector<SweepCase> table = {
        {"JOLV_RTP_weight (revision)", with_revision_weight,
         [](World& w) { return run_getter(JOLV_RTP_weight, w.rev); }, Rule::Fails, kWhyFormat, 0,
         "CFG_ask_value_count#2 CFG_ask_value_count#3 HPA_alloc#7 HPA_alloc#8 "},
        {"JOLV_RTP_weight (form)", with_form_weight, [](World& w) { return run_getter(JOLV_RTP_weight, w.rev); },
         Rule::Fails, kWhyFormat, 0, "CFG_ask_value_count#2 CFG_ask_value_count#3 HPA_alloc#9 HPA_alloc#10 "},
        {"JOLV_RTP_weight (dataset)", with_dataset_weight,
         [](World& w) { return run_getter(JOLV_RTP_weight, w.rev); }, Rule::Fails, kWhyFormat, 0,
         "CFG_ask_value_count#2 CFG_ask_value_count#3 HPA_alloc#10 HPA_alloc#11 "},
        {"JOLV_RTP_weight_bomline", with_revision_line, run_bom_line, Rule::Fails,
         "the line is opened by the test; a failing format read yields its default", 0,
         "CFG_ask_value_count#2 CFG_ask_value_count#3 HPA_alloc#10 HPA_alloc#11 ASB_create_window "
         "ASB_set_window_top_line "},
        {"jolv_get_parameters", with_form_weight,
         [](World& w) {
             // The function takes the message itself, so it is built by hand with the same type
             // and property as in run_getter.
             HKS_message_t m = {w.rev, "ItemRevision", "p", "PPY_ask_value_string", nullptr};
             jolv::rtp::WeightConfig config;
             jolv::rtp::WeightFormat format{};
             int status = jolv::rtp::jolv_get_parameters(&m, w.rev, false, &config, &format);
             // One field from each result is checked: "WeightForm" is the third of the five
             // configured values, and "8.3" is the number format.
             bool right = std::string(config.objectType) == "WeightForm" && std::string(format.numberFormat) == "8.3";
             return status != 0 ? status : (right ? 0 : -99);
         },
         Rule::Fails, kWhyFormat, 0, "CFG_ask_value_count#2 CFG_ask_value_count#3 HPA_alloc#9 HPA_alloc#10 "},
        {"GetAndFormatAttrValue", with_unloaded_weight,
         [](World& w) {
             char* value = nullptr;
             // The format "8.3" gives three decimals and no padding: 2.5 becomes "2.500", five
             // characters and not eight.
             int status = jolv::rtp::GetAndFormatAttrValue(w.rev, "weight", "double", "8.3", ".", &value);
             bool right = value && std::string(value) == "2.500";
             HPA_free(value);
             return status != 0 ? status : (right ? 0 : -99);
         },
         Rule::Fails},
    };
    sweep(table);
    // The switch outlives the test body, so it is put back for whatever runs next in the same
    // process.
    JOLV_SetDisableLocPrefCache(false);
}

}  // namespace
