// Date parsing and checking shared by DTX and QDK.
#pragma once
#include <velmora/base.h>

namespace vstub {
// The platform's own date text, used by QDK and by descriptions of objects.
constexpr const char* kPlatformDateFormat = "%Y-%m-%d %H:%M:%S";

// Parses the whole text by the format (%d %m %Y %H %M %S, %b in English and "%%"); fields the
// format lacks stay 0; false for text that does not follow it or an impossible date.
bool parse_date(const char* text, const char* format, date_s* date);
// A calendar date with a time of day that exists (the null date does not).
bool date_is_valid(const date_s& date);
}  // namespace vstub
