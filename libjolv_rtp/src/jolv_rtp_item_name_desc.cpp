// The item name and description property: the object's name, a configured separator and its
// description (line breaks made "_"), or a configured error text when the joined text is too long.
// The settings are read on every call.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_rtp_item_name_desc.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/cfg.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>

#include <cstdio>
#include <cstring>

#include "jolv_rtp_frame.hpp"

namespace {

constexpr const char* kSeparatorPreference = "JOLV_RTP_itemNameDesc_separator";
constexpr const char* kLengthPreference = "JOLV_RTP_itemNameDesc_length";
constexpr const char* kErrorTextPreference = "JOLV_RTP_itemNameDesc_error_text";
constexpr int kDefaultLength = 40;
constexpr const char* kDefaultErrorText = "Error-Text";
constexpr const char* kNoObject = "No obj found";

// A null must not reach strlen or a "%s", so it becomes an empty text here.
const char* text_of(const char* text) { return text ? text : ""; }

// Value 0 of the preference as a text (HPA), when it has values; the status of the last call.
int text_setting(const char* name, char** value) {
    // With no values, or when the count cannot be read, the value slot is left alone: the caller's
    // null then tells it to put in its default.
    int status = 0, count = 0;
    // settings: JOLV_RTP_itemNameDesc_separator JOLV_RTP_itemNameDesc_error_text
    JOLV_TRACED_CALL(status, CFG_ask_value_count(name, &count));
    if (status == 0 && count > 0) JOLV_TRACED_CALL(status, CFG_ask_char_value(name, 0, value));
    return status;
}

// As with the texts, a preference without values leaves the caller's number as it was, here the -1
// it started with.
int int_setting(const char* name, int* value) {
    int status = 0, count = 0;
    // settings: JOLV_RTP_itemNameDesc_length
    JOLV_TRACED_CALL(status, CFG_ask_value_count(name, &count));
    if (status == 0 && count > 0) JOLV_TRACED_CALL(status, CFG_ask_int_value(name, 0, value));
    return status;
}

// Works in place, one character for one, so the length stays the same: "a\r\nb" becomes "a__b".
void replace_line_breaks(char* text) {
    for (char* p = text; *p; ++p)
        if (*p == '\r' || *p == '\n') *p = '_';
}

// The joined text, or the error text when it is longer than the maximum.
char* name_and_description(tag_t object, const char* separator, int maxLength, const char* errorText,
                           int* status) {
    JOLV_DEBUG("Try to create the name\n");
    char name[ELM_name_size + 1] = "";
    char description[ELM_desc_size + 1] = "";
    int nameStatus = 0;
    JOLV_TRACED_CALL(nameStatus, ELM_ask_name(object, name));
    JOLV_TRACED_CALL(*status, ELM_ask_description(object, description));
    // Both buffers have one byte beyond the platform's size. Ending them here keeps strlen inside
    // the buffer even when a text fills it.
    name[ELM_name_size] = '\0';
    description[ELM_desc_size] = '\0';
    replace_line_breaks(description);
    // Counted in bytes, without the closing null. With the default maximum of 40, a name of 10, a
    // separator of 1 and a description of 29 just fit; a description of 30 gives 41 and so the
    // error text.
    const size_t length = std::strlen(name) + std::strlen(separator) + std::strlen(description);
    // The cast keeps the comparison signed: a negative maximum such as -5 rejects every text,
    // where an unsigned comparison would let every text through.
    if (static_cast<long>(length) > maxLength) {
        JOLV_DEBUG("Length %d is not ok\n", static_cast<int>(length));
        // Copied because the caller's holder releases its own block on return. The error text
        // itself is not measured against the maximum.
        return JOLV_CopyString(errorText);
    }
    JOLV_DEBUG("Length OK: iSzLength <%d>\n", static_cast<int>(length));
    jolv::HpaText joined(static_cast<char*>(HPA_alloc(length + 1)));
    if (!joined.get()) return nullptr;
    std::snprintf(joined.get(), length + 1, "%s%s%s", name, separator, description);
    JOLV_DEBUG("of_szNewRtp <%s>\n", joined.get());
    char* value = JOLV_CopyString(joined.get());
    return value;
}

}  // namespace

JOLV_PROPERTY_DOOR(int JOLV_RTP_item_name_desc(HKS_message_t* m, va_list args)) {
    JOLV_FUNCTION_TRACE("JOLV_RTP_item_name_desc\n");
    char** value = jolv::rtp::TextOutput(args);
    jolv::HpaText separator;
    jolv::HpaText errorText;
    int maxLength = -1;
    // The first failing read skips the later ones, but each default is still filled in.
    int status = text_setting(kSeparatorPreference, &separator.slot());
    if (!separator.get()) {
        JOLV_DEBUG("Separator was null. Set to space\n");
        separator.reset(JOLV_CopyString(" "));
    }
    if (status == 0) status = int_setting(kLengthPreference, &maxLength);
    // -1 stands for "not set", so a configured -1 also ends as 40.
    if (maxLength == -1) {
        JOLV_DEBUG("iRtpLength was -1. Set to %d\n", kDefaultLength);
        maxLength = kDefaultLength;
    }
    if (status == 0) status = text_setting(kErrorTextPreference, &errorText.slot());
    if (!errorText.get()) {
        JOLV_DEBUG("of_szErrorText was null. Set to %s\n", kDefaultErrorText);
        errorText.reset(JOLV_CopyString(kDefaultErrorText));
    }
    JOLV_DEBUG("of_szSeparator <%s>\n", text_of(separator.get()));
    JOLV_DEBUG("iRtpLength <%d>\n", maxLength);
    JOLV_DEBUG("of_szErrorText <%s>\n", text_of(errorText.get()));
    // A null object tag after good reads gives the "No obj found" text with status 0; a failed
    // read gives the same text with its own status.
    if (status == 0 && m->object_tag != NULLTAG) {
        *value =
            name_and_description(m->object_tag, text_of(separator.get()), maxLength, text_of(errorText.get()), &status);
    } else {
        JOLV_DEBUG("There was an Error\n");
        *value = JOLV_CopyString(kNoObject);
    }
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_PROPERTY_END
