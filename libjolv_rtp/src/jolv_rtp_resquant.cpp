// Resulting quantity and unit of measure: the quantity a BOM line really carries (an alternative
// quantity attribute, summed over the occurrences packed into the line) and the unit an item really
// carries (an attribute of its master form or of itself, else its unit's symbol).
#include "jolv_rtp_resquant.hpp"

#include <jolv/jolv_c_numbers.h>
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_forms.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preference_sections.h>
#include <jolv/jolv_owned_handles.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_rtp_resquant.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/asb.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/unt.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "jolv_rtp_frame.hpp"
#include "jolv_rtp_settings.hpp"

namespace {

constexpr const char* kAltQuantKey = "Prop_ALTQUANT";
constexpr const char* kDefaultAltQuant = "JOLV_ALTQUANT";
constexpr const char* kResUomKey = "Prop_RESUOM";
constexpr const char* kDefaultResUom = "JOLV_string_06";
constexpr const char* kBusinessTypeSection = "JOLV_BusinessObjectType";
constexpr const char* kDefaultBusinessKind = "s";

bool g_quantityLoaded = false;
bool g_unitLoaded = false;

std::string runtime_key(const char* section, const std::string& key, const std::string& defaultValue) {
    char value[1025] = "";
    JOLV_GetIniString(section, key.c_str(), value, defaultValue.c_str());
    return value;
}

// The plain key, then "<type>_<key>", then "<type>.<key>", each taking the one before as its default.
// The keys are built whole (a long type name makes a long key, never a cut one).
std::string configured_attribute(const char* key, const char* defaultValue, const char* itemType) {
    const char* section = jolv::rtp::kRuntimePropertiesSection;
    std::string name = runtime_key(section, key, defaultValue);
    name = runtime_key(section, std::string(itemType) + "_" + key, name);
    return runtime_key(section, std::string(itemType) + "." + key, name);
}

std::string text_of(const char* text) { return text ? text : ""; }

// The line's item type (short form of the wrapper: a failure returns from here).
int read_item_type(tag_t line, char** type) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, PRV_ask_value_string(line, "bl_item_object_type", type));
    return status;
}

// The line's bl_quantity as text: the status of the read, *present when it gave a text.
int read_quantity_text(tag_t line, std::string* text, bool* present) {
    int status = 0;
    jolv::HpaText quantity;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(line, "bl_quantity", &quantity.slot()));
    *present = quantity.get() != nullptr;
    *text = text_of(quantity.get());
    return status;
}

// Adds the attribute's value of the line to the sum; a text with a point sets the decimal flag.
int add_value(tag_t line, const char* attribute, double* sum, bool* decimal) {
    int status = 0;
    jolv::HpaText text;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(line, attribute, &text.slot()));
    if (status == 0 && text.get()) {
        // Decision D-RTP-500: a quantity is read as in the C locale, whatever LC_NUMERIC the process runs in.
        *sum += jolv::c_atof(text.get());
        if (!*decimal && std::strchr(text.get(), '.')) *decimal = true;
    }
    return status;
}

// The packed lines of the matching child, then its own value (read unpacked, packed again after).
int add_packed_values(tag_t child, const char* attribute, double* sum, bool* decimal) {
    int status = 0, count = 0;
    jolv::HpaBlock<tag_t> packed;
    JOLV_TRACED_CALL(status, ASB_line_ask_packed_lines(child, &count, &packed.slot()));
    if (status == 0) {
        JOLV_DEBUG("The BOMLine has <%d> packed lines\n", count);
        *decimal = false;
        for (int i = 0; i < count && status == 0; ++i) status = add_value(packed[i], attribute, sum, decimal);
    }
    if (status == 0) JOLV_TRACED_CALL(status, ASB_line_unpack(child));
    if (status == 0) status = add_value(child, attribute, sum, decimal);
    if (status == 0) JOLV_TRACED_CALL(status, ASB_line_pack(child));
    return status;
}

bool same_position(tag_t child, tag_t item, const char* sequence, int* status) {
    tag_t childItem = NULLTAG;
    jolv::HpaText childSequence;
    JOLV_TRACED_CALL(*status, PRV_ask_value_tag(child, "bl_item", &childItem));
    if (*status == 0) JOLV_TRACED_CALL(*status, PRV_ask_value_string(child, "bl_sequence_no", &childSequence.slot()));
    bool same = *status == 0 && childItem == item && sequence && *sequence && childSequence.get() &&
                *childSequence.get() && jolv::iequals(sequence, childSequence.get());
    return same;
}

// Walks the children of the temporary window's top line up to the one at the line's position.
int sum_in_window(tag_t window, tag_t bvr, tag_t item, const char* sequence, const char* attribute, double* sum,
                  bool* decimal) {
    int status = 0, count = 0;
    tag_t top = NULLTAG;
    jolv::HpaBlock<tag_t> children;
    JOLV_TRACED_CALL(status, ASB_set_window_top_line_bvr(window, bvr, &top));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_set_window_pack_all(window, true));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_line_ask_child_lines(top, &count, &children.slot()));
    for (int i = 0; i < count && status == 0; ++i) {
        if (same_position(children[i], item, sequence, &status)) {
            status = add_packed_values(children[i], attribute, sum, decimal);
            break;
        }
    }
    return status;
}

// A packed line: the sum of the packed occurrences, else its bl_quantity.
int packed_quantity(tag_t line, const char* attribute, bool each, std::string* result, bool* has) {
    double sum = 0;
    bool decimal = false;
    int status = jolv::rtp::ProcessPackedLine(line, attribute, &sum, &decimal);
    std::string quantity;
    bool present = false;
    if (each) {
        JOLV_DEBUG("The BOMLine has UoM each\n");
        if (sum == 0) {
            JOLV_DEBUG("C.\n");
            int readStatus = read_quantity_text(line, &quantity, &present);
            if (status == 0) status = readStatus;
            if (!quantity.empty()) sum = std::atoi(quantity.c_str());
            if (sum == 0) {
                JOLV_DEBUG("D.\n");
                sum = 1;
            }
        }
        *result = jolv::rtp::FormatQuantity(sum, decimal);
        *has = true;
    } else {
        JOLV_DEBUG("The BOMLine has UoM other than each\n");
        if (sum != 0) {
            *result = jolv::rtp::FormatQuantity(sum, true);
            *has = true;
        } else {
            int readStatus = read_quantity_text(line, result, has);
            if (status == 0) status = readStatus;
        }
    }
    return status;
}

// An unpacked line: its alternative quantity, else its bl_quantity (in the unit each a whole number, 1 for none).
int unpacked_quantity(tag_t line, const char* attribute, bool each, std::string* result, bool* has) {
    int status = 0;
    jolv::HpaText alternative;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(line, attribute, &alternative.slot()));
    std::string text = text_of(alternative.get());
    if (status != 0) return status;
    if (!text.empty()) {
        *result = text;
        *has = true;
        return 0;
    }
    if (!each) {
        JOLV_DEBUG("The BOMLine has UoM other than each\n");
        return read_quantity_text(line, result, has);
    }
    JOLV_DEBUG("The BOMLine has UoM each\n");
    JOLV_DEBUG("A.\n");
    std::string quantity;
    bool present = false;
    status = read_quantity_text(line, &quantity, &present);
    int number = quantity.empty() ? 0 : std::atoi(quantity.c_str());
    if (number == 0) {
        JOLV_DEBUG("B.\n");
        number = 1;
    }
    *result = jolv::rtp::FormatQuantity(number, false);
    *has = true;
    return status;
}

// The item the unit is asked of: a BOM line's bl_item, a revision's item, else the object itself.
int unit_item(tag_t object, bool bomLine, tag_t* item) {
    int status = 0;
    *item = NULLTAG;
    if (bomLine) {
        JOLV_TRACED_CALL(status, PRV_ask_value_tag(object, "bl_item", item));
        return status;
    }
    bool isRevision = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(object, "ItemRevision", &isRevision));
    if (status == 0 && isRevision) JOLV_TRACED_CALL(status, ART_ask_item_of_rev(object, item));
    else if (status == 0) *item = object;
    return status;
}

// The unit attribute's text on the item or its master form, the unit's symbol when it is empty or " ".
int unit_text(tag_t item, std::string* value, bool* has) {
    int status = 0;
    // Decision D-RTP-610: the type, the text and the symbol are held by owners from the calls that hand them out
    jolv::HpaText type;
    tag_t unit = NULLTAG;
    std::string attribute, kind;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(item, "object_type", &type.slot()));
    if (status == 0) JOLV_TRACED_CALL(status, ART_ask_unit_of_measure(item, &unit));
    if (status == 0 && type.get()) {
        kind = runtime_key(kBusinessTypeSection, type.get(), kDefaultBusinessKind);
        attribute = configured_attribute(kResUomKey, kDefaultResUom, type.get());
    }
    if (attribute.empty()) {
        JOLV_WARNING("JOLV_RTP_res_uom Prop not def\n");
        return status;
    }
    tag_t source = item;
    if (kind.empty() || kind[0] != 'p') JOLV_TRACED_CALL(status, JOLV_GetMasterForm(item, &source));
    jolv::HpaText text;
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_string(source, attribute.c_str(), &text.slot()));
    *has = text.get() != nullptr;
    *value = text_of(text.get());
    if (unit != NULLTAG && status == 0 && (value->empty() || *value == " ")) {
        jolv::HpaText symbol;
        JOLV_TRACED_CALL(status, UNT_ask_symbol(unit, &symbol.slot()));
        if (status == 0 && symbol.get()) {
            *value = symbol.get();
            *has = true;
        }
    }
    return status;
}

}  // namespace

namespace jolv {
namespace rtp {

std::string FormatQuantity(double value, bool decimal) {
    const double whole = std::trunc(value);
    // Decision D-RTP-056: room for the whole text; "%d" only for a number that fits an int, else "%.0f".
    const bool fitsInt = whole >= INT_MIN && whole <= INT_MAX;
    // Decision D-RTP-500: "%f" and "%.0f" as the C locale writes them, whatever LC_NUMERIC the process runs in.
    if (decimal) return jolv::c_fixed(value, 6);
    return fitsInt ? std::to_string(static_cast<int>(whole)) : jolv::c_fixed(whole, 0);
}

int ProcessPackedLine(tag_t line, const char* attribute, double* sum, bool* decimal) {
    int status = 0;
    tag_t parent = NULLTAG, item = NULLTAG, bvr = NULLTAG;
    jolv::OwnedWindow window;  // closed on every path, also when the sum unwinds
    jolv::HpaBlock<char> sequence;
    JOLV_TRACED_CALL(status, PRV_ask_value_tag(line, "bl_parent", &parent));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_tag(line, "bl_item", &item));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_string(line, "bl_sequence_no", sequence.out()));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_tag(parent, "bl_bomview_rev", &bvr));
    if (status == 0) JOLV_TRACED_CALL(status, ASB_create_window(&window.tag));
    if (status == 0) status = sum_in_window(window.tag, bvr, item, sequence.get(), attribute, sum, decimal);
    return status;
}

int _JOLV_RTP_res_uom(HKS_message_t* m, va_list args, bool bomLine) {
    JOLV_FUNCTION_TRACE("_JOLV_RTP_res_uom");
    // settings: JOLV_BusinessObjectType
    if (LoadRuntimeProperties(&g_unitLoaded)) jolv::convert_preference_section(kBusinessTypeSection, true);
    char** value = TextOutput(args);
    tag_t item = NULLTAG;
    std::string text;
    bool has = false;
    int status = unit_item(m->object_tag, bomLine, &item);
    if (status == 0 && item != NULLTAG) status = unit_text(item, &text, &has);
    JOLV_DEBUG("resuom [%s]\n", text.c_str());
    if (has && value) *value = JOLV_CopyString(text.c_str());
    JOLV_DeletePrefProfile();
    JOLV_FUNCTION_EXIT();
    return status;
}

}  // namespace rtp
}  // namespace jolv

using jolv::rtp::_JOLV_RTP_res_uom;

JOLV_PROPERTY_DOOR(int JOLV_RTP_jolv_resquant(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_jolv_resquant\n");
    jolv::rtp::LoadRuntimeProperties(&g_quantityLoaded);
    char** value = jolv::rtp::TextOutput(args);
    const tag_t line = m->object_tag;
    jolv::HpaText type;
    int status = read_item_type(line, &type.slot());
    if (status != 0) {
        JOLV_DeletePrefProfile();
        JOLV_FUNCTION_EXIT();
        return status;
    }
    const std::string attribute = configured_attribute(kAltQuantKey, kDefaultAltQuant, text_of(type.get()).c_str());
    if (attribute.empty()) {
        JOLV_DeletePrefProfile();
        JOLV_FUNCTION_EXIT_AS("JOLV_RTP_jolv_resquant Prop not def\n");
        return 0;
    }
    bool packed = false;
    tag_t unit = NULLTAG;
    int readStatus = 0;
    JOLV_TRACED_CALL(readStatus, PRV_ask_value_logical(line, "bl_is_packed", &packed));
    if (readStatus != 0) packed = false;
    JOLV_TRACED_CALL(readStatus, PRV_ask_value_tag(line, "bl_uom", &unit));
    if (readStatus != 0) unit = NULLTAG;
    std::string result;
    bool has = false;
    status = packed ? packed_quantity(line, attribute.c_str(), unit == NULLTAG, &result, &has)
                    : unpacked_quantity(line, attribute.c_str(), unit == NULLTAG, &result, &has);
    if (has && value) *value = JOLV_CopyString(result.c_str());
    JOLV_DeletePrefProfile();
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_RTP_res_uom(HKS_message_t* m, va_list args)) {
    int status = 0;
    JOLV_TRACED_CALL(status, _JOLV_RTP_res_uom(m,args, false));
    return 0;
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_RTP_res_uom_bomline(HKS_message_t* m, va_list args)) {
    int status = 0;
    JOLV_TRACED_CALL(status, _JOLV_RTP_res_uom(m, args, true));
    return 0;
} JOLV_PROPERTY_END
