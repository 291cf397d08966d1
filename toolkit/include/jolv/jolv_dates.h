// Conversions between the platform's date record, date texts and time values.
// Every text handed out is HPA memory of the caller (HPA_free), except the two
// formats of JOLV_UTIL_DateAskDateFormat, which stay the toolkit's.
//
// Standard format: the platform's text "DefaultDateFormat". Environment format:
// KDB_DATE_FORMAT when set, else the standard format. Both are read once per process.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// The current local date and time (month 0 is January); always 0.
JOLV_API int JOLV_DateAskCurrentDate(date_s* date);

// The environment format and the standard format; not to be freed.
JOLV_API void JOLV_UTIL_DateAskDateFormat(char** environmentFormat, char** standardFormat);

// Today in the standard format.
JOLV_API int JOLV_DateAskCurrentDateAsROMBString(char** text);
// Today in the environment format.
JOLV_API int JOLV_DateAskCurrentDateAsString(char** text);
// Now as "dd.mm.YYYY HH:MM" in local time; 0 (2002 when the text cannot be copied).
JOLV_API int JOLV_DateAskCurrentDateTimeAsString(char** text);

// The date in the format (null or empty: the environment format, else "%d.%m.%Y").
// A date whose day is 0 gives a copy of nullText (null: the empty text) and 0.
JOLV_API int JOLV_DateDateToString(date_s date, char** text, const char* format, const char* nullText);

// A date text (environment format, else standard format; null or empty: today) in the standard format.
JOLV_API int JOLV_DateStringROMBDateString(const char* input, char** text);

// A date text parsed into the record: with the format when one is given, else with the
// environment format and then the standard format; null or empty input gives today.
// On failure the record keeps the null date.
JOLV_API int JOLV_UTIL_DateStringToROMBDate(const char* input, date_s* date, const char* format);

// A date text in the format as seconds since 1970, read as local time (daylight-saving
// time as the C library knows it). A missing or unparsable text gives 33092 and leaves
// time untouched.
JOLV_API int ConvertStringToTimeUsingFormat(const char* input, const char* format, long long* time);
