// The shown value of one attribute of a classification object: its first value, in the locale when the
// attribute is localizable, or the value a list-of-values format gives for it as key.
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/klz.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "jolv_rtp_dyn_prop_ext.hpp"

namespace jolv {
namespace rtp {

namespace {

constexpr const char* JOLV_PREF_LANGUAGE = "VL_language_default";
constexpr const char* kDefaultLocale = "en_US";

// Kept for the process: the locale, and the keys and values of the last list format read.
struct IcoCaches {
    bool localeRead = false;
    std::string locale = kDefaultLocale;
    bool listHeld = false;
    int listFormat = 0;
    std::vector<std::string> keys;
    std::vector<std::string> values;
};
IcoCaches g_ico;

const std::string& locale() {
    if (g_ico.localeRead) return g_ico.locale;
    g_ico.localeRead = true;
    // Decision D-RTP-084: every block of a classification read is held while the value is made of it
    jolv::HpaText value;
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_GetPreferenceValue(JOLV_PREF_LANGUAGE, &value.slot(), kDefaultLocale));
    if (status == 0 && value && *value.get()) g_ico.locale = value.get();
    return g_ico.locale;
}

// The first value of the attribute in the locale; has false when there is none.
int localized_value(tag_t ico, int id, std::string* value, bool* has) {
    int count = 0, status = 0;
    jolv::HpaBlock<char*> values;  // one packed block
    JOLV_TRACED_CALL(status, KLZ_ico_ask_localized_value_strings(ico, id, locale().c_str(), &count, &values.slot()));
    if (status == 0 && count > 0 && values[0]) {
        *value = values[0];
        *has = true;
    }
    return status;
}

int read_list_format(int format) {
    if (g_ico.listHeld && g_ico.listFormat == format) return 0;
    g_ico.listHeld = false;
    g_ico.keys.clear();
    g_ico.values.clear();
    int count = 0, status = 0;
    jolv::HpaBlock<char*> keys, values;  // one packed block each
    JOLV_TRACED_CALL(status, KLZ_get_popup_definition(format, &count, &keys.slot(), &values.slot()));
    for (int i = 0; status == 0 && i < count; ++i) {
        g_ico.keys.push_back(keys[i] ? keys[i] : "");
        g_ico.values.push_back(values[i] ? values[i] : "");
    }
    if (status == 0) {
        g_ico.listHeld = true;
        g_ico.listFormat = format;
    }
    return status;
}

// The raw value, or what the attribute's list format shows for it.
int shown_value(tag_t ico, int id, const std::string& raw, std::string* value) {
    *value = raw;
    logical localizable = false;
    int status = 0;
    JOLV_TRACED_CALL(status, KLZ_ico_property_isLocalizable(ico, id, &localizable));
    if (status != 0) return status;
    JOLV_TRACE("Localizable=%d\n", localizable ? 1 : 0);
    if (localizable) {
        bool has = false;
        return localized_value(ico, id, value, &has);
    }
    int format = 0;
    JOLV_TRACED_CALL(status, KLZ_describe_unct(id, &format));
    if (status != 0 || format >= 0) return status;
    if ((status = read_list_format(format)) != 0) return status;
    for (size_t i = 0; i < g_ico.keys.size(); ++i)
        if (g_ico.keys[i] == raw) {
            *value = g_ico.values[i];
            break;
        }
    return 0;
}

// The attributes of KLZ_ico_ask_all_attributes, released quietly when the read unwinds (on a return by the
// traced call).
struct UnwoundAttributes {
    int* count;
    KLZ_attribute_t** attributes;
    ~UnwoundAttributes() {
        if (!*attributes) return;
        try {
            KLZ_ico_free_attributes(*count, *attributes);
        } catch (...) {
        }
    }
};

}  // namespace

int GetSingleIcoAttrValue(tag_t ico, const char* attribute, std::string* value, bool* has) {
    *has = false;
    int id = attribute ? std::atoi(attribute) : 0;
    if (id == 0) return 0;
    int count = 0, status = 0;
    KLZ_attribute_t* attributes = nullptr;
    UnwoundAttributes unwound{&count, &attributes};
    JOLV_TRACED_CALL(status, KLZ_ico_ask_all_attributes(ico, &count, &attributes));
    for (int i = 0; status == 0 && i < count; ++i) {
        if (attributes[i].id != id || attributes[i].value_count < 1) continue;
        JOLV_TRACE("UNCT=%d: Value count =%d\n", id, attributes[i].value_count);
        std::string raw = attributes[i].values[0] ? attributes[i].values[0] : "";
        status = shown_value(ico, id, raw, value);
        *has = status == 0;
        break;
    }
    int freed = 0;
    if (attributes) JOLV_TRACED_CALL(freed, KLZ_ico_free_attributes(count, attributes));
    attributes = nullptr;
    return status != 0 ? status : freed;
}

}  // namespace rtp
}  // namespace jolv
