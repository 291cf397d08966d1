// Conversions between the platform's date record, date texts and time values.
#include "local_date.hpp"
#include "unit_extra_utilities.hpp"
#include <jolv/jolv_dates.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dtx.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/vl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Returned by the functions below when the caller passes no place for the result.
constexpr int kRefused = 1;
// The last choice in JOLV_DateDateToString, for when neither the caller nor the environment format
// supplies one.
constexpr const char* kFallbackFormat = "%d.%m.%Y";

// The standard and the environment format, looked up once by each owner.
struct DateFormats {
    std::string standard;
    std::string environment;
    // An unset KDB_DATE_FORMAT takes over the standard format, but one that is set to nothing
    // stays empty. That is why users of the environment format may still have to test it for
    // emptiness.
    DateFormats() {
        const char* text = VL_text("DefaultDateFormat");
        standard = text ? text : "";
        const char* env = std::getenv("KDB_DATE_FORMAT");
        environment = env ? env : standard;
    }
};

// The formats are read at the first call and kept until the program ends, so a later change of the
// environment variable has no effect here.
const DateFormats& formats() {
    static const DateFormats kept;
    return kept;
}


// *text becomes a copy for the caller; a copy that cannot be made is a failure.
int hand_out(const char* source, char** text) {
    *text = JOLV_CopyString(source);
    // A null copy is reported as lack of memory, so status 0 means that *text points to a text.
    return *text ? 0 : HPA_ERR_NO_MEMORY;
}

bool is_empty(const char* text) { return !text || !*text; }

std::tm local_now() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // Fills the local record instead of the C library's shared one, so another thread's conversion
    // cannot change it.
    localtime_r(&now, &tm);
    return tm;
}

// The platform's parse into a record, with or without the call-check wrapper;
// the record is changed only on success.
int parse(const char* input, const char* format, date_s* date, bool traced) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    int status = 0;
    if (traced) {
        JOLV_TRACED_CALL(status, DTX_string_to_date(input, format, &month, &day, &year, &hour, &minute, &second));
    } else {
        status = DTX_string_to_date(input, format, &month, &day, &year, &hour, &minute, &second);
    }
    if (status == 0) {
        date->year = static_cast<short>(year);
        // The month is kept as the platform counts it, from 0: March is 2.
        // ConvertStringToTimeUsingFormat relies on this when it copies the month unchanged into
        // tm_mon.
        date->month = static_cast<unsigned char>(month);
        date->day = static_cast<unsigned char>(day);
        date->hour = static_cast<unsigned char>(hour);
        date->minute = static_cast<unsigned char>(minute);
        date->second = static_cast<unsigned char>(second);
    }
    return status;
}

// The environment format first, silently; then the standard format, reported.
int parse_with_known_formats(const char* input, date_s* date) {
    // A failed first try is expected and not reported. It leaves the record unchanged, so the
    // second try starts from the same state, and only the status of the second one reaches the
    // caller.
    if (parse(input, formats().environment.c_str(), date, false) == 0) return 0;
    return parse(input, formats().standard.c_str(), date, true);
}

int today(date_s* date) {
    int status = 0;
    JOLV_TRACED_CALL(status, JOLV_DateAskCurrentDate(date));
    return status;
}

// The date formatted by the platform; on success *text becomes a toolkit copy.
int format_copy(date_s date, const char* format, char** text) {
    jolv::HpaText formatted;
    int status = 0;
    JOLV_TRACED_CALL(status, DTX_date_to_string(date, format, &formatted.slot()));
    // The platform's text is held by a local object, so the caller gets a separate copy of it.
    // After a failed conversion nothing is copied and *text keeps its value.
    if (status == 0) status = hand_out(formatted.get(), text);
    return status;
}

int today_as_text(const char* format, char** text) {
    // *text is set to null before today's date is fetched and formatted, so a caller that ignores
    // the status does not read an old pointer.
    if (!text) return kRefused;
    *text = nullptr;
    date_s date{};
    int status = today(&date);
    if (status == 0) status = format_copy(date, format, text);
    return status;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int JOLV_DateAskCurrentDate(date_s* date)) {
    if (!date) return kRefused;
    *date = KDB_null_date();
    // The record is first set to the platform's null date, so that any field not filled from the
    // local time has a defined value.
    jolv::set_local_now(date);
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(void JOLV_UTIL_DateAskDateFormat(char** environmentFormat, char** standardFormat)) {
    // A set of its own, apart from the one formats() keeps: callers get writable pointers, and a
    // change through them must not reach the formats used for parsing here. The texts belong to
    // this static object, so callers must not free them; either argument may be null.
    static DateFormats handed_out;
    if (environmentFormat) *environmentFormat = &handed_out.environment[0];
    if (standardFormat) *standardFormat = &handed_out.standard[0];
} JOLV_TOOLKIT_END_VOID

JOLV_TOOLKIT_DOOR(int JOLV_DateAskCurrentDateAsROMBString(char** text)) { return today_as_text(formats().standard.c_str(), text); } JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_DateAskCurrentDateAsString(char** text)) { return today_as_text(formats().environment.c_str(), text); } JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_DateAskCurrentDateTimeAsString(char** text)) {
    if (!text) return kRefused;
    std::tm now = local_now();
    char buffer[64];
    // The C library counts months from 0 and years from 1900: tm_mon 2 and tm_year 124 on the 5th
    // at 14:07 give "05.03.2024 14:07". This layout is fixed and uses neither of the known
    // formats.
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %02d:%02d", now.tm_mday, now.tm_mon + 1, now.tm_year + 1900,
                  now.tm_hour, now.tm_min);
    return hand_out(buffer, text);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_DateDateToString(date_s date, char** text, const char* format, const char* nullText)) {
    if (!text) return kRefused;
    *text = nullptr;
    // Day 0 marks a null date. It gives the caller's nullText, or an empty text when there is
    // none, and does not count as a failure.
    if (date.day == 0) {
        return hand_out(nullText ? nullText : "", text);
    }
    // The format is the caller's, else the environment format, else the fixed fallback; an empty
    // text counts as missing at each step.
    const char* used = format;
    if (is_empty(used)) used = formats().environment.c_str();
    if (is_empty(used)) used = kFallbackFormat;
    int status = 0;
    JOLV_TRACED_CALL(status, DTX_date_to_string(date, used, text));
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_DateStringROMBDateString(const char* input, char** text)) {
    if (!text) return kRefused;
    *text = nullptr;
    date_s date{};
    // Empty input means today. Whichever format the input matched, the output uses the standard
    // one: with standard "%d.%m.%Y", an input read as 5 March 2024 becomes "05.03.2024".
    int status = is_empty(input) ? today(&date) : parse_with_known_formats(input, &date);
    if (status == 0) status = format_copy(date, formats().standard.c_str(), text);
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_UTIL_DateStringToROMBDate(const char* input, date_s* date, const char* format)) {
    if (!date) return kRefused;
    *date = KDB_null_date();
    if (is_empty(input)) return today(date);
    // Parsing works on a copy, so after a failure the caller's record still holds the null date
    // set above.
    date_s parsed = *date;
    // A format given by the caller is the only one tried; the known formats serve only when it is
    // null or empty.
    int status = is_empty(format) ? parse_with_known_formats(input, &parsed) : parse(input, format, &parsed, true);
    if (status != 0) {
        JOLV_ERROR("JOLV_UTIL_DateStringToROMBDate-E-inputDateString=%s\n", input);
        return status;
    }
    *date = parsed;
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int ConvertStringToTimeUsingFormat(const char* input, const char* format, long long* time)) {
    if (!time) return kRefused;
    date_s date{};
    // Null input and any parse failure give the same code, whatever the platform reported, and
    // *time is left as it was.
    if (!input || parse(input, format, &date, false) != 0) return DTX_invalid_date;
    std::tm calendar{};
    // A calendar year such as 2024 becomes 124, as the C library counts from 1900. The month needs
    // no such step because both sides count it from 0.
    calendar.tm_year = date.year - 1900;
    calendar.tm_mon = date.month;
    calendar.tm_mday = date.day;
    calendar.tm_hour = date.hour;
    calendar.tm_min = date.minute;
    calendar.tm_sec = date.second;
    calendar.tm_isdst = -1;  // the C library knows whether summer time applies
    *time = static_cast<long long>(std::mktime(&calendar));
    return 0;
} JOLV_TOOLKIT_END_STATUS
