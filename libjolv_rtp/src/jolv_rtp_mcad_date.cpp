// Date properties: where the date stands is configured per property and object type (an object
// keyword and an attribute name); the date is shown in the site's format, an empty date as the
// site's null-date text.
#include "jolv_rtp_mcad_date.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_format_fields.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_mcad_date.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/cfg.h>
#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/dtx.h>
#include <velmora/hpa.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>

#include <cstdio>
#include <cstring>

#include "jolv_rtp_frame.hpp"
#include "jolv_rtp_settings.hpp"

namespace {

// Shows a date attribute of an item, revision or dataset, or of an object reached from it, as
// text. Three property getters share one frame: it refreshes the format settings, obtains a
// keyword and an attribute name, and lets a step function per object class turn the keyword into
// the object to read. The steps end in jolv_get_ObjAttrValue, which formats the date with the
// process-wide format and null-date texts, so those settings must be read before a step runs.
constexpr const char* kDateFormatKey = "DateConversion_DateFormat";
constexpr const char* kNullDateKey = "DateConversion_NullDate";
constexpr const char* kDefaultDateFormat = "%d.%m.%y";
constexpr const char* kDefaultNullDate = " ";
constexpr const char* kMasterFormRelation = "ROMB_master_form";
using jolv::code::kUnknownRelationType;
constexpr int kErrorSeverity = 3;
// Compared exactly, including case, with the value type name the platform reports for the
// attribute.
constexpr const char* kDateTypeName = "Date";

// These three are shared by the date getters for the life of the process; read_pref_information
// decides when they are read again.
bool g_settingsRead = false;
std::string g_dateFormat = kDefaultDateFormat;
std::string g_nullDate = kDefaultNullDate;

// A key of the section, its default when the key is missing or empty.
std::string runtime_setting(const char* key, const char* defaultValue) {
    char value[1024] = "";
    JOLV_GetIniString(jolv::rtp::kRuntimePropertiesSection, key, value, defaultValue);
    // An entry set to an empty text counts as missing, so the null-date text cannot be configured
    // as empty: it falls back to a single blank.
    return value[0] ? value : defaultValue;
}

// Reads the two texts of the configuration preference into keyword and attribute; the status of
// the last call.
int read_preference_values(const std::string& preference, std::string* keyword, std::string* attribute) {
    int status = 0, count = 0;
    // settings: JOLV_RTP_CONF_<property>_<type>
    status = CFG_ask_value_count(preference.c_str(), &count);
    if (status != 0) {
        JOLV_ERROR("preference %s not found\n", preference.c_str());
        return status;
    }
    if (count != 2) {
        // Both outputs stay empty and the status is 0; mcad_date recognises the case by the empty
        // texts, not by the status.
        JOLV_ERROR("No. of values wrong for preference %s\n", preference.c_str());
        return 0;
    }
    // The order of the preference values matters: value 0 is the object keyword, value 1 the
    // attribute name. The values "IRM" and "my_date" read my_date from a revision's master form.
    std::string* outputs[] = {keyword, attribute};
    for (int i = 0; i < 2; ++i) {
        jolv::HpaText text;
        // settings: JOLV_RTP_CONF_<property>_<type>
        JOLV_TRACED_CALL(status, CFG_ask_char_value(preference.c_str(), i, &text.slot()));
        if (text.get()) *outputs[i] = text.get();
        // If value 1 fails, the keyword is already set but the attribute is still empty, which
        // mcad_date treats as a missing configuration.
        if (status != 0) break;
    }
    return status;
}

// The preference name is built from the property name and the object's type, so one property can
// read different places for different types.
int configuration_from_preference(HKS_message_t* m, std::string* keyword, std::string* attribute) {
    JOLV_TRACE("\nreading configuration from Vl preferences\n");
    std::string preference;
    // Decision D-RTP-611: the type is held by its owner across the name's making and the trace line
    jolv::HpaText type;
    int status = 0;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(m->object_tag, "object_type", &type.slot()));
    if (status == 0 && type.get()) {
        preference = jolv::rtp::ConfPreferenceName(m->prop_name, type.get());
        JOLV_TRACE("looking for preference %s\n", preference.c_str());
    }
    if (status != 0) {
        JOLV_ERROR("preference %s not found\n", preference.c_str());
        return status;
    }
    return read_preference_values(preference, keyword, attribute);
}

// The master form of the object (its first secondary object under ROMB_master_form) and the
// attribute read there. Without that relation type at the site nothing is listed: relation type 0
// would list the secondaries of every relation and show whatever came first.
int master_form_value(tag_t object, const char* attribute, bool noFormIsError, char** value) {
    int status = 0;
    tag_t relation = NULLTAG;
    JOLV_TRACED_CALL(status, LNK_find_relation_type(kMasterFormRelation, &relation));
    if (status != 0) return status;
    // Decision D-RTP-031: no master-form relation type at the site stops with no value, 35004 pushed.
    if (relation == NULLTAG) {
        std::fprintf(stderr, "ERROR: unknown relation type %s\n", kMasterFormRelation);
        DGN_store_error(kErrorSeverity, kUnknownRelationType);
        // The status is 0 here, so the getter reports success without a value; the failure shows
        // only on the error stream and in the stored error.
        return status;
    }
    int count = 0;
    jolv::HpaBlock<tag_t> forms;
    JOLV_TRACED_CALL(status, LNK_list_secondary_objects_only(object, relation, &count, &forms.slot()));
    JOLV_TRACE("count <%d>\n", count);
    if (status == 0 && count > 0) {
        // Only the first listed form is read; further forms under the relation are ignored.
        status = jolv::rtp::jolv_get_ObjAttrValue(forms[0], attribute, value);
    } else if (noFormIsError) {
        // noFormIsError chooses the log level only. An empty list still returns status 0 with no
        // value, while a failed listing, which also ends up here, returns its own status.
        JOLV_ERROR("ERROR: No form found!\n");
    } else {
        JOLV_TRACE("ERROR: No form found!\n");
    }
    return status;
}

// The name of the item for a log line; empty when it cannot be read.
std::string item_name(tag_t item) {
    // A separate status keeps a failed name read, made just for the log, out of the caller's
    // result.
    int nameStatus = 0;
    jolv::HpaText name;
    JOLV_TRACED_CALL(nameStatus, PRV_ask_value_string(item, "object_name", &name.slot()));
    std::string text = name.c_str();
    return text;
}

// For an item, "Item" reads the item itself, "IM" its master form and "IRM" the master form of its
// latest revision.
int item_keyword(tag_t item, const std::string& keyword, const char* attribute, char** value) {
    if (keyword == "Item") return jolv::rtp::jolv_get_ObjAttrValue(item, attribute, value);
    if (keyword == "IM") return master_form_value(item, attribute, true, value);
    if (keyword == "IRM") {
        JOLV_TRACE("check the latest rev\n");
        int status = 0;
        tag_t revision = NULLTAG;
        JOLV_TRACED_CALL(status, ART_ask_latest_rev(item, &revision));
        if (status != 0 || revision == NULLTAG)
            JOLV_DEBUG("An Item with name <%s> has no revision\n", item_name(item).c_str());
        return master_form_value(revision, attribute, false, value);
    }
    JOLV_TRACE("ERROR: For Item: Only Prop of object Item, IM and IRM supported!\n");
    // An unsupported keyword is not a failure to the caller: the value stays null and the status
    // is 0.
    return 0;
}

// For a revision, "Item" and "IM" first go up to the owning item, while "ItemRevision" and "IRM"
// stay on the revision that was passed in.
int revision_keyword(tag_t revision, const std::string& keyword, const char* attribute, char** value) {
    int status = 0;
    if (keyword == "Item" || keyword == "IM") {
        tag_t item = NULLTAG;
        JOLV_TRACED_CALL(status, ART_ask_item_of_rev(revision, &item));
        if (status != 0 || item == NULLTAG) return status;
        if (keyword == "Item") return jolv::rtp::jolv_get_ObjAttrValue(item, attribute, value);
        return master_form_value(item, attribute, true, value);
    }
    if (keyword == "ItemRevision") return jolv::rtp::jolv_get_ObjAttrValue(revision, attribute, value);
    if (keyword == "IRM") {
        JOLV_TRACE("cObjForAttrType is IRM\n");
        return master_form_value(revision, attribute, true, value);
    }
    JOLV_ERROR("ERROR: For ItemRevision only Prop of Objects Item, Rev, IM and IRM supported!\n");
    return status;
}

// "Dataset": the dataset itself; any other keyword names its references: every reference of that
// name is read, the last one standing.
int dataset_keyword(tag_t dataset, const std::string& keyword, const char* attribute, char** value) {
    if (keyword == "Dataset") return jolv::rtp::jolv_get_ObjAttrValue(dataset, attribute, value);
    int status = 0, count = 0;
    JOLV_TRACED_CALL(status, DSK_ask_dataset_ref_count(dataset, &count));
    JOLV_TRACE("%d Named References for dataset \n", count);
    for (int k = 0; status == 0 && k < count; ++k) {
        JOLV_TRACE("Loop through references...\n");
        JOLV_TRACE("--> reference  :%d\n", k);
        char name[DSK_REF_NAME_SIZE + 1] = "";
        int refType = 0;
        tag_t referenced = NULLTAG;
        JOLV_TRACED_CALL(status, DSK_find_dataset_named_ref(dataset, k, name, &refType, &referenced));
        if (status != 0) break;
        // Ends the name within the buffer before it is compared with the keyword as a C string.
        name[DSK_REF_NAME_SIZE] = '\0';
        if (keyword == name) {
            JOLV_TRACE("    K=%d, ref_name=%s \n", k, name);
            // jolv_get_ObjAttrValue begins by setting *value to null, so the text of an earlier
            // match has to be freed here or its memory is lost. If references 0 and 2 match, the
            // result of 2 stands, even when it is null.
            HPA_free(*value);
            *value = nullptr;
            status = jolv::rtp::jolv_get_ObjAttrValue(referenced, attribute, value);
        } else {
            JOLV_TRACE("No NQPART-ATTR \n");
        }
    }
    return status;
}

using jolv::rtp::jolv_get_iniDesc;
using KeywordStep = int (*)(tag_t, const std::string&, const char*, char**);

// The frame the three getters share.
int mcad_date(const char* traceName, KeywordStep step, HKS_message_t* m, va_list args) {
    JOLV_FUNCTION_TRACE(traceName);
    char** value = jolv::rtp::TextOutput(args);
    // Has to come before the step: the attribute read uses the format and null-date texts this
    // call refreshes.
    jolv::rtp::read_pref_information();
    JOLV_TRACE("before jolv_get_iniDesc\n");
    std::string keyword, attribute;
    std::string* cObjForAttrType = &keyword;
    std::string* cAttrNam = &attribute;
    int status = 0;
    JOLV_TRACED_CALL(status, jolv_get_iniDesc( m, args, cObjForAttrType, cAttrNam));
    // The texts decide, not the status: a failed preference read also ends here and the getter
    // returns 0.
    if (keyword.empty() || attribute.empty()) {
        JOLV_ERROR("missing parameters for runtime property %s\n", m->prop_name ? m->prop_name : "");
        // Called on this early exit as well as at the normal end; a new return path needs it too.
        JOLV_DeletePrefProfile();
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    JOLV_TRACE("cObjForAttrType = %s \n", keyword.c_str());
    JOLV_TRACE("cAttrNam = %s \n", attribute.c_str());
    jolv::HpaText found;
    status = step(m->object_tag, keyword, attribute.c_str(), &found.slot());
    // Ownership passes to the caller only when there is an output to take it; otherwise the text
    // stays with its local owner.
    if (value) *value = found.release();
    JOLV_DeletePrefProfile();
    JOLV_FUNCTION_EXIT();
    return status;
}

}  // namespace

namespace jolv {
namespace rtp {

// Arguments of the property itself take precedence, but only when there are exactly two and both
// are present. With one or three arguments the preference is consulted instead. Clearing the
// outputs first lets the caller recognise a missing configuration by empty texts.
int jolv_get_iniDesc(HKS_message_t* m, va_list /*args*/, std::string* keyword, std::string* attribute) {
    keyword->clear();
    attribute->clear();
    int status = 0;
    const char* first = StringArgument(m, 0);
    const char* second = StringArgument(m, 1);
    if (ArgumentCount(m) == 2 && first && second) {
        JOLV_TRACE("\nreading configuration from RTP parameters\n");
        *keyword = first;
        *attribute = second;
    } else {
        status = configuration_from_preference(m, keyword, attribute);
    }
    JOLV_TRACE("\ncObjForAttrType=<%s>\n", keyword->c_str());
    JOLV_TRACE("\ncAttrNam=<%s>\n", attribute->c_str());
    return status;
}

// Refreshes the format and null-date texts. While the local preference cache is disabled they are
// read again at every call, whatever g_settingsRead says.
void read_pref_information() {
    JOLV_TRACE("read_pref_information \n");
    if (g_settingsRead && !JOLV_IsLocPrefCacheDisabled()) {
        JOLV_TRACE("pref already in memory\n");
    } else {
        LoadRuntimeProperties(&g_settingsRead);
        g_dateFormat = jolv::fitting_format(runtime_setting(kDateFormatKey, kDefaultDateFormat), kDefaultDateFormat,
                                            kDateFormatKey);
        g_nullDate = runtime_setting(kNullDateKey, kDefaultNullDate);
    }
    JOLV_TRACE("DateFormat <%s>\n", g_dateFormat.c_str());
    JOLV_TRACE("NullDate <%s>\n", g_nullDate.c_str());
    JOLV_TRACE("read_pref_information \n");
}

// Returns a reference to the shared text, whose content can change at the next
// read_pref_information; copy it to keep a value.
const std::string& DateFormat() { return g_dateFormat; }
const std::string& NullDateText() { return g_nullDate; }

// Turns one attribute into display text in three steps: check that the object has the attribute,
// check that it is a date, then read and format it. *value is overwritten without being freed, so
// it must not own a text on entry. The caller owns the result, which is null unless a date was
// read.
int jolv_get_ObjAttrValue(tag_t object, const char* attribute, char** value) {
    *value = nullptr;
    int status = 0, count = 0;
    jolv::HpaBlock<char*> names;  // one block
    JOLV_TRACED_CALL(status, PRV_ask_prop_names(object, &count, &names.slot()));
    JOLV_TRACE("no. of prop Item Rev = %d\n", count);
    bool found = false;
    for (int i = 0; i < count && !found; ++i) found = names[i] && std::strcmp(names[i], attribute) == 0;
    if (found) JOLV_TRACE("prop name found\n");
    names.reset();
    // An attribute the object does not have is no error: the status is 0 and *value stays null.
    if (!found || status != 0) return status;

    int valueType = 0;
    jolv::HpaText typeName;
    JOLV_TRACED_CALL(status, PRV_ask_value_type(object, attribute, &valueType, &typeName.slot()));
    const bool isDate = status == 0 && typeName.get() && std::strcmp(typeName.get(), kDateTypeName) == 0;
    if (status == 0 && !isDate) {
        // An attribute of another type only draws this warning; the status stays 0 and no value is
        // set.
        JOLV_WARNING("property not found, Check libuxhooks.ini for rtp mcad_datumsmapping and/or IRM/IM.\n");
    } else if (isDate) {
        JOLV_TRACE("the type of property is a date, so we use PRV_ask_value_date \n");
        date_s date{};
        JOLV_TRACED_CALL(status, PRV_ask_value_date(object, attribute, &date));
        // Year 0 marks a date that is not set. It must be caught before the conversion so that the
        // null-date text is shown, by default a single blank.
        if (status == 0 && date.year == 0) {
            JOLV_TRACE("the date is empty: <%s>\n", g_nullDate.c_str());
            *value = JOLV_CopyString(g_nullDate.c_str());
        } else if (status == 0) {
            JOLV_TRACE("converting the date with <%s>\n", g_dateFormat.c_str());
            jolv::HpaText text;
            status = DTX_date_to_string(date, g_dateFormat.c_str(), &text.slot());
            JOLV_TRACE("converted date <%s>\n", text.c_str());
            // The converted text belongs to the local owner, so the caller gets a copy of its own.
            if (text) *value = JOLV_CopyString(text.get());
        }
    }
    JOLV_TRACE("*value=<%s>\n", *value ? *value : "");
    return status;
}

}  // namespace rtp
}  // namespace jolv

// The three getters differ only in trace name and step function; a further object class needs a
// step with the KeywordStep signature and a getter like these.
JOLV_PROPERTY_DOOR(int JOLV_RTP_mcad_date_item(HKS_message_t* m, va_list args)) {
    return mcad_date("JOLV_RTP_mcad_date", item_keyword, m, args);
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_RTP_mcad_date_revision(HKS_message_t* m, va_list args)) {
    return mcad_date("JOLV_RTP_mcad_date_revision", revision_keyword, m, args);
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_RTP_mcad_date_dataset(HKS_message_t* m, va_list args)) {
    return mcad_date("JOLV_RTP_mcad_date_dataset", dataset_keyword, m, args);
} JOLV_PROPERTY_END
