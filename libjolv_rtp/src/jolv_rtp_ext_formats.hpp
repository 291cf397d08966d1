// The value formats of the extended dynamic properties: the rows of JOLV_RTP_DYN_PROP_FORMATS
// (a printf-style format for numbers and texts or an output date format, case markers and the
// regex marker) and of JOLV_RTP_DYN_PROP_REGEX (a pattern whose groups build the value anew).
#pragma once
#include <velmora/base.h>

#include <regex.h>

#include <memory>
#include <string>
#include <vector>

namespace jolv {
namespace rtp {

enum class FormatKind { Integer, FloatingPoint, Text, Date };
enum CaseFlag { kCaseNone = 0, kCaseLower = 1, kCaseUpper = 2 };

// The fields of a configuration row between its ";" (empty fields kept).
std::vector<std::string> SplitAtSemicolons(const std::string& text);

// One kept row of JOLV_RTP_DYN_PROP_FORMATS.
struct FormatRow {
    std::string name;        // FormatRTPNames: the property (any case)
    std::string format;      // FormatStrings
    std::string additional;  // FormatAdditionals: input date format, or the decimal symbol
    std::string emptyDate;   // what a value that is no date shows
    FormatKind kind = FormatKind::Text;
    int caseFlag = kCaseNone;
    bool regex = false;
};

// Reads one row; false when it is dropped (fewer than two fields, a format of no kind, a format that
// asks for a width or precision above 128, or a number or text format that holds anything but one
// conversion of its kind besides "%%").
bool ParseFormatRow(const char* text, FormatRow* row);

// One kept row of JOLV_RTP_DYN_PROP_REGEX with its compiled pattern.
struct RegexRow {
    std::string name;        // RegexRTPNames (any case)
    std::string objectType;  // RegexObjTypes: empty or "*" for any type
    std::string outFormat;   // RegexFormatList
    std::shared_ptr<regex_t> pattern;
};

// Reads one row of exactly four fields whose pattern compiles; false otherwise.
bool ParseRegexRow(const char* text, RegexRow* row);

// The first row for the property (without regard to case), null when none.
const FormatRow* FindFormatRow(const std::vector<FormatRow>& rows, const char* property);

// The value printed by the row's rule (numbers, dates, texts), then turned to the row's case. A number
// that is none stays as it was; the date kind asks the platform. The status of a date call that failed
// is cleared: the value is then the row's empty-date text or empty.
void FormatByRow(const FormatRow& row, std::string* value);

// The value built anew from the output format and the groups of the match; found false (and the
// value unchanged) without a match or with an empty whole match.
void RegexSplit(const regex_t* pattern, const char* outFormat, bool* found, std::string* value);

}  // namespace rtp
}  // namespace jolv
