// The weight properties. The configuration of a property comes, for BOM lines, first from the deprecated
// weight ini file (section "Revisions" by revision type, "Forms" by master-form type), then from 5 or 6
// deprecated registration-time arguments, else from the preference JOLV_RTP_CONF_<property>_<revision type>
// ("Revision", attribute, type | "Form", relation, form type, attribute, type | "Dataset", relation, dataset
// type, named reference, attribute, type). The number format and decimal symbol are loaded once per process
// from their preferences, section "General" of the ini file overriding them.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_ini.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_rtp_weight.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/vl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "jolv_rtp_frame.hpp"
#include "jolv_rtp_weight.hpp"
#include "jolv_rtp_weight_number.hpp"

namespace {

constexpr const char* kRevision = "Revision";
constexpr const char* kForm = "Form";
constexpr const char* kDataset = "Dataset";
constexpr const char* kMasterForm = "ROMB_master_form";
constexpr const char* kStringType = "string";
constexpr const char* kNumberFormatName = "NumberFormat";
constexpr const char* kDecimalSymbolName = "DecimalSymbol";
constexpr const char* kDefaultDecimalSymbol = ".";
constexpr const char* kIniSectionRevisions = "Revisions";
constexpr const char* kIniSectionForms = "Forms";
constexpr const char* kIniSectionGeneral = "General";
constexpr size_t kIniPathSize = 260;
constexpr size_t kIniValueSize = 1024;
constexpr size_t kPreferenceNameSize = 1024;

// Copies the text, cut at the field's room.
template <size_t N> void set_field(char (&field)[N], const char* text) {
    // Decision D-RTP-048: a longer setting is cut by the bounded copy at the field's 255 characters.
    jolv::copy_bounded(field, N, text);
}

bool is(const char* text, const char* word) { return std::strcmp(text, word) == 0; }

// The object's "object_type" into the field; the status of the read.
template <size_t N> int object_type_of(tag_t object, char (&field)[N]) {
    jolv::HpaText type;
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(object, "object_type", &type.slot()));
    set_field(field, type.get());
    return status;
}

// The deprecated ini route of BOM lines: the attribute the ini file names for the revision's type, else for
// its master form's type. Whether it named one; *status the last call's status.
bool read_ini_configuration(tag_t revision, jolv::rtp::WeightConfig* config, int* status) {
    JOLV_TRACE("\nreading configuration from %s (deprecated)\n", jolv::rtp::GetWeightIniPath());
    tag_t form = NULLTAG;
    char revisionType[ELM_type_size + 1] = "";
    char value[kIniValueSize] = "";
    JOLV_TRACED_CALL(*status, JOLV_GetFirstAttachedObj(revision, kMasterForm, &form, false));
    if (*status != 0) return false;
    *status = object_type_of(revision, revisionType);
    if (*status == 0) jolv::rtp::GetWeightIniString(kIniSectionRevisions, revisionType, "", value);
    if (*value) {
        set_field(config->attrName, value);
        set_field(config->sourceType, kRevision);
        set_field(config->attrType, kStringType);
        return true;
    }
    if (*status != 0 || form == NULLTAG) return false;
    char formType[ELM_type_size + 1] = "";
    *status = object_type_of(form, formType);
    if (*status == 0) jolv::rtp::GetWeightIniString(kIniSectionForms, formType, "", value);
    if (!*value) return false;
    set_field(config->attrName, value);
    set_field(config->sourceType, kForm);
    set_field(config->relation, kMasterForm);
    set_field(config->objectType, formType);
    set_field(config->attrType, kStringType);
    return true;
}

// Entry n (from 1) of the registration-time arguments as text; empty when the list has no such text entry.
const char* argument_text(const VL_argument_list_s* list, int n) {
    if (!list || n < 1 || n > list->count || !list->entries) return "";
    const VL_argument_t& entry = list->entries[n - 1];
    return entry.type == KDB_string && entry.val_union.str_value ? entry.val_union.str_value : "";
}

void read_argument_configuration(const VL_argument_list_s* list, jolv::rtp::WeightConfig* config) {
    JOLV_TRACE("\nreading configuration from registration-time arguments (deprecated)\n");
    JOLV_TRACE("\tNo support for primary business objects!\n");
    set_field(config->sourceType, argument_text(list, 1));
    set_field(config->relation, argument_text(list, 2));
    set_field(config->objectType, argument_text(list, 3));
    bool dataset = is(config->sourceType, kDataset);
    if (dataset) set_field(config->namedReference, argument_text(list, 4));
    set_field(config->attrName, argument_text(list, dataset ? 5 : 4));
    set_field(config->attrType, argument_text(list, dataset ? 6 : 5));
}

// Copies the preference values by the source they name, or logs why they do not fit.
void take_preference_values(const char* name, int count, char** values, jolv::rtp::WeightConfig* config) {
    set_field(config->sourceType, count > 0 ? values[0] : "");
    int expected = is(config->sourceType, kRevision) ? 3
                   : is(config->sourceType, kForm)   ? 5
                   : is(config->sourceType, kDataset) ? 6
                                                      : 0;
    if (expected == 0) {
        JOLV_ERROR("Source type must be one of Form, Dataset, Revision): %s\n", config->sourceType);
        return;
    }
    if (count != expected) {
        JOLV_ERROR("No. of values (%d) wrong for preference %s\n", count, name);
        return;
    }
    int next = 1;
    if (expected > 3) {
        set_field(config->relation, values[next++]);
        set_field(config->objectType, values[next++]);
    }
    if (expected == 6) set_field(config->namedReference, values[next++]);
    set_field(config->attrName, values[next++]);
    set_field(config->attrType, values[next]);
}

// The preference route; the status of the last call.
int read_preference_configuration(const char* property, tag_t revision, int status, jolv::rtp::WeightConfig* config) {
    JOLV_TRACE("\nreading configuration from Vl preferences\n");
    char revisionType[ELM_type_size + 1] = "";
    char name[kPreferenceNameSize] = "";
    int count = 0;
    char** values = nullptr;
    if (status == 0) status = object_type_of(revision, revisionType);
    if (status == 0) {
        std::snprintf(name, sizeof name, "%s_%s_%s", jolv::rtp::kConfPreferencePrefix, property, revisionType);
        JOLV_TRACE("looking for preference %s\n", name);
        // settings: JOLV_RTP_CONF_<property>_<type>
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(name, &count, &values));
        if (status != 0) JOLV_ERROR("preference %s not found\n", name);
    }
    take_preference_values(name, count, values, config);
    jolv::free_text_array(count, values);
    return status;
}

// One format preference, its default when it cannot be read, then section "General" of the ini file; false
// when the preference could not be read (an ini lookup short of memory answers its default and tells nothing).
bool read_format_setting(const char* key, const char* defaultValue, char (&field)[256]) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%s", jolv::rtp::kConfPreferencePrefix, key);
    JOLV_TRACE("looking for preference %s\n", name);
    jolv::HpaText value;
    int status = 0;
    // settings: JOLV_RTP_CONF_NumberFormat JOLV_RTP_CONF_DecimalSymbol
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue(name, &value.slot(), defaultValue));
    char ini[kIniValueSize] = "";
    jolv::rtp::GetWeightIniString(kIniSectionGeneral, key, value.get() ? value.get() : defaultValue, ini);
    set_field(field, ini);
    return status == 0;
}

// Both settings, each read on its own; the call goes on with the default of one that could not be read.
void load_format(jolv::rtp::WeightFormat* format) {
    jolv::rtp::WeightFormat read{};
    const bool number = read_format_setting(kNumberFormatName, jolv::rtp::kDefaultNumberFormat, read.numberFormat);
    const bool symbol = read_format_setting(kDecimalSymbolName, kDefaultDecimalSymbol, read.decimalSymbol);
    // Decision D-RTP-046: only a number format of the checked form reaches the printer, else "8.3".
    if (!jolv::rtp::IsNumberFormat(read.numberFormat)) {
        JOLV_ERROR("NumberFormat <%s> not valid, using 8.3\n", read.numberFormat);
        set_field(read.numberFormat, jolv::rtp::kDefaultNumberFormat);
    }
    // Decision D-RTP-573: the settings are kept for the process only when both were read
    read.loaded = number && symbol;
    *format = read;
}

void log_configuration(const jolv::rtp::WeightConfig& c, const jolv::rtp::WeightFormat& f) {
    JOLV_DEBUG("sNumberFormat=<%s>\n", f.numberFormat);
    JOLV_DEBUG("sDecimalSymbol=<%s>\n", f.decimalSymbol);
    JOLV_DEBUG("sSourceType        = <%s>\n", c.sourceType);
    if (!is(c.sourceType, kRevision)) {
        JOLV_DEBUG("sRelation          = <%s>\n", c.relation);
        JOLV_DEBUG("sDatasetOrFormType = <%s>\n", c.objectType);
    }
    if (is(c.sourceType, kDataset)) JOLV_DEBUG("sNamedReference    = <%s>\n", c.namedReference);
    JOLV_DEBUG("sAttrName          = <%s>\n", c.attrName);
    JOLV_DEBUG("sAttrType          = <%s>\n", c.attrType);
}

bool missing_parameters(const jolv::rtp::WeightConfig& c) {
    if (!*c.sourceType) return true;
    if (is(c.sourceType, kRevision)) return false;
    if (!*c.relation || !*c.objectType || !*c.attrName || !*c.attrType) return true;
    return is(c.sourceType, kDataset) && !*c.namedReference;
}

bool supported_attribute_type(const char* type) {
    return is(type, "double") || is(type, "int") || is(type, kStringType);
}

// The first object related to the revision in the relation whose type is the configured one; *status the
// last call's status.
tag_t related_object(tag_t revision, const jolv::rtp::WeightConfig& c, const char* kind, int* status) {
    int count = 0;
    jolv::HpaBlock<tag_t> objects;
    tag_t found = NULLTAG;
    JOLV_TRACED_CALL(*status, JOLV_GetAttachedObjs(revision, c.relation, &count, &objects.slot(), false));
    JOLV_DEBUG("%s objects in relation <%s> count: %d\n", kind, c.relation, count);
    for (int i = 0; *status == 0 && i < count && found == NULLTAG; ++i) {
        char type[ELM_type_size + 1] = "";
        JOLV_TRACED_CALL(*status, ELM_ask_object_type(objects[i], type));
        if (*status == 0 && is(type, c.objectType)) {
            found = objects[i];
            JOLV_DEBUG("%s found of type: %s\n", kind, type);
        }
    }
    return found;
}

// The object behind the dataset's first named reference of the configured name; *status as above.
tag_t named_reference_object(tag_t dataset, const jolv::rtp::WeightConfig& c, int* status) {
    int count = 0;
    jolv::HpaBlock<tag_t> objects;
    tag_t found = NULLTAG;
    JOLV_TRACED_CALL(*status, DSK_ask_all_dataset_named_refs(dataset, c.namedReference, &count, &objects.slot()));
    if (*status == 0 && count > 0) {
        found = objects[0];
        JOLV_DEBUG("Named Reference found of type: %s\n", c.namedReference);
    }
    return found;
}

// The object that holds the attribute, or the null tag; *status as above.
tag_t source_object(tag_t revision, const jolv::rtp::WeightConfig& c, int* status) {
    if (is(c.sourceType, kRevision)) return revision;
    if (*status != 0) return NULLTAG;
    bool dataset = is(c.sourceType, kDataset);
    tag_t related = related_object(revision, c, dataset ? kDataset : kForm, status);
    if (!dataset || related == NULLTAG || *status != 0) return related;
    return named_reference_object(related, c, status);
}

// The attribute's value as a number; the status of the last read.
int read_attribute(tag_t source, const char* attrName, const char* attrType, double* number) {
    int status = 0;
    *number = 0;
    if (is(attrType, "double")) {
        JOLV_TRACED_CALL(status, PRV_ask_value_double(source, attrName, number));
    } else if (is(attrType, "int")) {
        int value = 0;
        JOLV_TRACED_CALL(status, PRV_ask_value_int(source, attrName, &value));
        *number = value;
    } else {
        jolv::HpaText text;
        JOLV_TRACED_CALL(status, PRV_ask_value_string(source, attrName, &text.slot()));
        if (status == 0) *number = jolv::rtp::WeightOfText(text.get());
    }
    return status;
}

// Clears the format settings at the end of every call while the local preference cache is disabled.
struct FormatRelease {
    ~FormatRelease() {
        if (JOLV_IsLocPrefCacheDisabled()) jolv::rtp::WeightFormatSettings() = jolv::rtp::WeightFormat{};
    }
};

}  // namespace

namespace jolv {
namespace rtp {

WeightFormat& WeightFormatSettings() {
    static WeightFormat format{};
    return format;
}

const char* GetWeightIniPath() {
    static char path[kIniPathSize] = "";
    static bool built = false;
    if (!built) {
        const char* directory = JOLV_GetCfgPath();
        int length = std::snprintf(path, sizeof path, "%s%s__jolv_gewicht%s", directory, "/", ".ini");
        // Decision D-RTP-049: a path that does not fit is not read, never cut to another file's name.
        if (length < 0 || static_cast<size_t>(length) >= sizeof path) path[0] = '\0';
        // Decision D-RTP-573: a directory that could not be found (the empty text) is looked for again next time
        built = *directory != '\0';
    }
    return path;
}

void GetWeightIniString(const char* section, const char* key, const char* defaultValue, char* out) {
    const char* path = GetWeightIniPath();
    if (JOLV_CfgPathIsTemporary() || !*path) {
        jolv::copy_bounded(out, kIniValueSize, defaultValue);
        return;
    }
    // settings: Revisions <revision_type> Forms <master_form_type> General NumberFormat DecimalSymbol
    JOLV_GetPrivateProfileString(section, key, defaultValue, out, kIniValueSize, path);
}

int jolv_get_parameters(HKS_message_t* m, tag_t revision, bool bomLine, WeightConfig* config, WeightFormat* format) {
    *config = WeightConfig{};
    int status = 0;
    bool configured = bomLine && read_ini_configuration(revision, config, &status);
    if (!configured && m->user_args && (m->user_args->count == 5 || m->user_args->count == 6))
        read_argument_configuration(m->user_args, config);
    else if (!configured)
        status = read_preference_configuration(m->prop_name ? m->prop_name : "", revision, status, config);
    if (!format->loaded)
        load_format(format);
    else
        JOLV_TRACE("ini already in memory\n");
    log_configuration(*config, *format);
    return status;
}

int GetAndFormatAttrValue(tag_t source, const char* attrName, const char* attrType, const char* numberFormat,
                          const char* decimalSymbol, char** value) {
    int status = 0;
    logical loaded = false;
    JOLV_TRACED_CALL(status, KDB_is_loaded(source, &loaded));
    if (status == 0 && !loaded) JOLV_TRACED_CALL(status, KDB_load_instances_any_class(1, &source, KDB_no_lock));
    double number = 0;
    if (status == 0) status = read_attribute(source, attrName, attrType, &number);
    if (status != 0) {
        JOLV_DEBUG("\nERROR: No value set for attribute <%s> of type <%s>! Check libuxhooks.ini for rtp cad_weight.\n",
                   attrName, attrType);
        return status;
    }
    JOLV_TRACE("\nformat_string=<%%%sf>\n", numberFormat);
    *value = JOLV_CopyString(FormatWeight(number, numberFormat, decimalSymbol).c_str());
    return status;
}

int jolv_rtp_weight_internal(tag_t revision, bool bomLine, HKS_message_t* m, char** value) {
    JOLV_FUNCTION_TRACE("jolv_rtp_weight_internal\n");
    FormatRelease release;
    WeightConfig config;
    WeightFormat& format = WeightFormatSettings();
    int status = 0;
    JOLV_TRACED_CALL(status, jolv_get_parameters(m, revision, bomLine, &config, &format));
    if (missing_parameters(config)) {
        JOLV_ERROR("missing parameters for runtime property %s\n", m->prop_name ? m->prop_name : "");
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    if (!supported_attribute_type(config.attrType)) {
        JOLV_ERROR("\nERROR: Only attribute-types <double>, <string> and <int> supported for attribute source!\n");
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    tag_t source = source_object(revision, config, &status);
    if (source == NULLTAG) {
        JOLV_WARNING("No valid source object found!\n");
    } else {
        JOLV_TRACED_CALL(status, GetAndFormatAttrValue(source, config.attrName, config.attrType, format.numberFormat,
                                                       format.decimalSymbol, value));
    }
    JOLV_FUNCTION_EXIT();
    return status;
}

}  // namespace rtp
}  // namespace jolv

JOLV_PROPERTY_DOOR(int JOLV_RTP_weight(HKS_message_t* m, va_list args)) {
    char** value = jolv::rtp::TextOutput(args);
    jolv::HpaText text;
    jolv::rtp::jolv_rtp_weight_internal(m->object_tag, false, m, &text.slot());
    if (value) *value = text.release();
    return 0;
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_RTP_weight_bomline(HKS_message_t* m, va_list args)) {
    char** value = jolv::rtp::TextOutput(args);
    tag_t revision = NULLTAG;
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_value_tag(m->object_tag, "bl_revision", &revision));
    jolv::HpaText text;
    if (status == 0 && revision != NULLTAG) jolv::rtp::jolv_rtp_weight_internal(revision, true, m, &text.slot());
    if (value) *value = text.release();
    return 0;
} JOLV_PROPERTY_END
