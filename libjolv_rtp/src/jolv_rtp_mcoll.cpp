// Column properties: the configured attribute of the item, the revision or one of their master
// forms, split at the configured separator characters, and the configured column of it.
#include "jolv_rtp_mcoll.hpp"

#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_related.h>
#include <jolv/jolv_rtp_mcoll.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/art.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "jolv_rtp_frame.hpp"
#include "jolv_rtp_settings.hpp"

namespace {

// Serves one column of a delimited text attribute as the value of a runtime property. The three
// exported getters differ only in the mode they pass to _JOLV_RTP_mcoll, which reads the
// configuration, resolves item and revision from the message object, picks the source by keyword
// and has GetColumnValueFromAttr cut out the column. A status handed from step to step keeps later
// platform calls from running after a failure. The worker returns 0 in every case, so a failure
// shows in the log and not in the result.
constexpr int kConfigValueCount = 4;
// Serves both IM and IRM: the same relation is followed from the item or from the revision.
constexpr const char* kMasterFormRelation = "ROMB_master_form";

// Keeps a null property name out of %s, where it would be undefined behaviour.
const char* text_of(const char* text) { return text ? text : ""; }

// The buffer must have width + 1 bytes, the last for the terminator. A null value leaves the
// buffer untouched, so the empty string set by GetConfiguration survives.
void copy_field(char* out, size_t width, const char* value) {
    if (value) jolv::copy_bounded(out, width + 1, value);
}

// The deprecated route: three strings and the column (a non-string entry leaves its field empty, a
// non-integer column stays -1).
void configuration_from_arguments(HKS_message_t* m, char* keyword, char* attribute, char* separators, int* column) {
    copy_field(keyword, jolv::rtp::kColumnKeywordSize, jolv::rtp::StringArgument(m, 0));
    copy_field(attribute, jolv::rtp::kColumnAttributeSize, jolv::rtp::StringArgument(m, 1));
    copy_field(separators, jolv::rtp::kColumnSeparatorsSize, jolv::rtp::StringArgument(m, 2));
    jolv::rtp::IntArgument(m, 3, column);
}

// The preference name is built from the property name and the object's type, so one property can
// be configured differently for each type.
int configuration_from_preference(HKS_message_t* m, char* keyword, char* attribute, char* separators, int* column) {
    JOLV_TRACE("\nreading configuration from Vl preferences\n");
    int status = 0;
    // Decision D-RTP-609: the type and the values are held by owners from the calls that hand them out
    jolv::HpaText type;
    jolv::HpaTexts values;
    std::string preference;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(m->object_tag, "object_type", &type.slot()));
    if (status == 0 && type.get()) {
        preference = jolv::rtp::ConfPreferenceName(m->prop_name, type.get());
        JOLV_TRACE("looking for preference %s\n", preference.c_str());
        // settings: JOLV_RTP_CONF_<property>_<type>
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(preference.c_str(), &values.count, &values.texts));
    }
    // Exactly four values are accepted. With another count the outputs keep their defaults while
    // the status can still be 0, so a caller has to test the fields as well.
    if (status != 0 || values.count != kConfigValueCount) {
        JOLV_ERROR("Preference missing or number of values (%d) wrong for preference %s\n", values.count,
                   preference.c_str());
    } else {
        copy_field(keyword, jolv::rtp::kColumnKeywordSize, values.texts[0]);
        copy_field(attribute, jolv::rtp::kColumnAttributeSize, values.texts[1]);
        copy_field(separators, jolv::rtp::kColumnSeparatorsSize, values.texts[2]);
        // Text that does not start with a number gives 0, which the worker refuses just like the
        // default -1.
        if (values.texts[3]) *column = std::atoi(values.texts[3]);
    }
    return status;
}

// The item and the revision the mode names; each lookup only while the status is 0.
int item_and_revision(int mode, tag_t object, int status, tag_t* item, tag_t* revision) {
    *item = *revision = NULLTAG;
    // After an earlier failure both tags are already null, so the caller never sees stale ones.
    if (status != 0) return status;
    if (mode == jolv::rtp::kColumnOfItem) {
        *item = object;
        JOLV_TRACED_CALL(status, ART_ask_latest_rev(*item, revision));
    } else if (mode == jolv::rtp::kColumnOfRevision) {
        *revision = object;
        JOLV_TRACED_CALL(status, ART_ask_item_of_rev(*revision, item));
    } else {
        JOLV_TRACED_CALL(status, PRV_ask_value_tag(object, "bl_revision", revision));
        // The item is asked for only when the line has a revision; without one both tags stay null
        // and no source is found.
        if (status == 0 && *revision != NULLTAG) JOLV_TRACED_CALL(status, PRV_ask_value_tag(object, "bl_item", item));
    }
    return status;
}

// The object that holds the attribute by the keyword (any case); 0 when none.
tag_t source_object(const char* keyword, tag_t item, tag_t revision, int* status) {
    tag_t source = NULLTAG;
    // Each branch needs the keyword and its object, so a supported keyword whose item or revision
    // is null also ends in the last branch and logs the same message.
    if (jolv::iequals(keyword, "IM") && item != NULLTAG) {
        if (*status == 0) JOLV_TRACED_CALL(*status, JOLV_GetFirstAttachedObj(item, kMasterFormRelation, &source));
    } else if (jolv::iequals(keyword, "IRM") && revision != NULLTAG) {
        if (*status == 0) JOLV_TRACED_CALL(*status, JOLV_GetFirstAttachedObj(revision, kMasterFormRelation, &source));
    } else if (jolv::iequals(keyword, "ITEM") && item != NULLTAG) {
        source = item;
    } else if (jolv::iequals(keyword, "REV") && revision != NULLTAG) {
        source = revision;
    } else {
        JOLV_ERROR("ERROR: Only ITEM, REV, IM, IRM supported! Configured: <%s>\n", keyword);
    }
    return source;
}

// Works in place and removes blanks only, not tabs; a text made up of blanks becomes empty.
void drop_trailing_blanks(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

}  // namespace

namespace jolv {
namespace rtp {

int GetConfiguration(HKS_message_t* m, char* keyword, char* attribute, char* separators, int* column) {
    // Cleared before either route runs, so a field that is not filled in can be recognised as not
    // configured.
    keyword[0] = attribute[0] = separators[0] = '\0';
    *column = -1;
    int status = 0;
    // Only a count of exactly four selects the registration arguments; three, for example, leads
    // to the preference.
    if (ArgumentCount(m) == kConfigValueCount)
        configuration_from_arguments(m, keyword, attribute, separators, column);
    else
        status = configuration_from_preference(m, keyword, attribute, separators, column);
    JOLV_TRACE("\ncFormType=<%s>\n", keyword);
    JOLV_TRACE("\ncAttrNam=<%s>\n", attribute);
    JOLV_TRACE("\ncSepa=<%s>\n", separators);
    JOLV_TRACE("\nciSpalte = <%i>\n", *column);
    return status;
}

int GetColumnValueFromAttr(tag_t source, int column, const char* attribute, const char* separators, char** value) {
    *value = nullptr;
    int status = 0;
    jolv::HpaText text;
    JOLV_TRACED_CALL(status, KDB_load_instances_any_class(1, &source, KDB_no_lock));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_string(source, attribute, &text.slot()));
    // An unset or empty attribute ends here with a null value, and the status can be 0.
    if (!text.get() || !*text.get()) {
        JOLV_WARNING("No value set! Check libuxhooks.ini for rtp mcoll and/or IRM/IM.\n");
        return status;
    }
    // The owner frees the words on return, so the chosen one has to be copied for the caller.
    jolv::HpaTexts words;
    JOLV_TRACED_CALL(status, JOLV_splitItemString(text.get(), separators, &words.count, &words.texts));
    // Columns count from 1, the array from 0. For "A;B ;C" split at ";", column 2 takes index 1
    // and yields "B" after trimming; column 4 exceeds the count of 3 and ends in the warning with
    // a null value.
    if (status == 0 && column >= 1 && column <= words.count && words.texts[column - 1]) {
        JOLV_TRACE("szColumn = <%s>\n", words.texts[column - 1]);
        drop_trailing_blanks(words.texts[column - 1]);
        JOLV_TRACE("shortened szColumn = <%s>\n", words.texts[column - 1]);
        *value = JOLV_CopyString(words.texts[column - 1]);
    } else if (status == 0) {
        JOLV_WARNING("WARNING: Columnnumber to show > existing Columnnumber!\n"
                     "check libuxhooks.ini for rtp mcol and value of attibute!\n");
    }
    return status;
}

int _JOLV_RTP_mcoll(int mode, HKS_message_t* m, va_list args) {
    JOLV_FUNCTION_TRACE("_JOLV_RTP_mcoll");
    char** value = TextOutput(args);
    char keyword[kColumnKeywordSize + 1], attribute[kColumnAttributeSize + 1], separators[kColumnSeparatorsSize + 1];
    int column = -1, status = 0;
    JOLV_TRACED_CALL(status, GetConfiguration(m, keyword, attribute, separators, &column));
    // Tests the fields and not the status, because a wrong number of preference values is not a
    // failed call.
    if (!keyword[0] || !attribute[0] || !separators[0] || column < 1) {
        JOLV_ERROR("missing parameters for runtime property %s\n", text_of(m->prop_name));
        JOLV_FUNCTION_EXIT();
        return 0;
    }
    tag_t item = NULLTAG, revision = NULLTAG;
    status = item_and_revision(mode, m->object_tag, status, &item, &revision);
    tag_t source = source_object(keyword, item, revision, &status);
    jolv::HpaText found;
    if (source != NULLTAG && status == 0)
        JOLV_TRACED_CALL(status, GetColumnValueFromAttr(source, column, attribute, separators, &found.slot()));
    // Releasing hands the text to the platform; without an output, found keeps it and frees it.
    if (value) *value = found.release();
    JOLV_FUNCTION_EXIT();
    return 0;
}

}  // namespace rtp
}  // namespace jolv

// The object is the item itself, so the revision used is its latest.
JOLV_PROPERTY_DOOR(int JOLV_RTP_mcoll_item(HKS_message_t* m, va_list args)) {
    return jolv::rtp::_JOLV_RTP_mcoll(jolv::rtp::kColumnOfItem, m, args);
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_RTP_mcoll_revision(HKS_message_t* m, va_list args)) {
    return jolv::rtp::_JOLV_RTP_mcoll(jolv::rtp::kColumnOfRevision, m, args);
} JOLV_PROPERTY_END

JOLV_PROPERTY_DOOR(int JOLV_RTP_mcoll_bom(HKS_message_t* m, va_list args)) {
    // Item and revision come from the line's own properties, so the revision need not be the
    // latest.
    return jolv::rtp::_JOLV_RTP_mcoll(jolv::rtp::kColumnOfBomLine, m, args);
} JOLV_PROPERTY_END
