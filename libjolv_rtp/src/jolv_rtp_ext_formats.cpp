// The value formats of the extended dynamic properties. Every text is built whole; a number or text
// format holds exactly one conversion of its kind, so a configured format never reads an argument
// that is not there.
#include "jolv_rtp_ext_formats.hpp"

#include <jolv/jolv_c_numbers.h>
#include <jolv/jolv_dates.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_format_fields.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_patterns.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/dtx.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace jolv {
namespace rtp {

namespace {

constexpr const char* kUpperMarker = ";_UPPER_";
constexpr const char* kLowerMarker = ";_LOWER_";
constexpr const char* kRegexMarker = ";_REGEX_";
// The kind of a format: the conversion letter after the first "%" and at most ten digits and points, and
// the last of the date letters straight after the next "%".
constexpr const char* kConversionLetters = "dfsbBHImMSwyY";
constexpr const char* kSecondLetters = "dbBHImMSwyY";
constexpr size_t kMaxWidthCharacters = 10;
constexpr const char* kDateLetters = "bBHImMSwyY";
constexpr int kMatchGroups = 10;
// A printed number or text longer than this (a width of millions) leaves the value as it was.
constexpr int kMaxPrinted = 1 << 20;

// The conversion letter and the second letter ('\0' for none) of a format; false for a format without a
// conversion: the two groups of "^[^%]*[%][0-9.]{0,10}([dfsbBHImMSwyY])[^%]*[%]{0,1}([dbBHImMSwyY])*.*$" (the
// second's last repetition), the expression the kind was matched with before.
// Decision D-RTP-083: read by hand, so that no compiled expression is made, nor lost, inside a call
bool kind_letters(const char* format, char* conversion, char* second) {
    const char* at = std::strchr(format, '%');
    if (!at) return false;
    ++at;
    const size_t width = std::strspn(at, "0123456789.");
    if (width > kMaxWidthCharacters) return false;
    at += width;
    if (*at == '\0' || !std::strchr(kConversionLetters, *at)) return false;
    *conversion = *at++;
    at += std::strcspn(at, "%");
    *second = '\0';
    if (*at != '%') return true;
    const size_t letters = std::strspn(++at, kSecondLetters);
    if (letters > 0) *second = at[letters - 1];
    return true;
}

// The kind by the second letter, then the conversion letter; false for a format of no kind.
bool kind_of(const char* format, FormatKind* kind) {
    char conversion = '\0', second = '\0';
    if (!kind_letters(format, &conversion, &second)) return false;
    bool decided = false;
    for (char letter : {second, conversion}) {
        if (letter == '\0') continue;
        if (std::strchr(kDateLetters, letter)) *kind = FormatKind::Date;
        else if (letter == 'f') *kind = FormatKind::FloatingPoint;
        else if (letter == 's') *kind = FormatKind::Text;
        else if (letter == 'd') {
            *kind = FormatKind::Integer;
            decided = true;
            continue;
        }
        return true;
    }
    return decided;
}

char conversion_letter(FormatKind kind) {
    return kind == FormatKind::Integer ? 'd' : kind == FormatKind::FloatingPoint ? 'f' : 's';
}

// Exactly one conversion: "%", at most ten digits and points, the kind's letter; "%%" besides.
bool holds_one_conversion(const std::string& format, char letter) {
    int conversions = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t j = i + 1, digits = 0;
        while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '.') &&
               digits < 10) {
            ++j;
            ++digits;
        }
        if (j >= format.size() || format[j] != letter) return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

// The row with each marker found cut off, and the flags the markers set.
std::string cut_markers(const char* text, FormatRow* row) {
    std::string s = text;
    size_t cut = std::string::npos;
    for (const char* marker : {kUpperMarker, kLowerMarker, kRegexMarker}) {
        size_t at = s.find(marker);
        if (at == std::string::npos) continue;
        cut = std::min(cut, at);
        if (marker == kRegexMarker) row->regex = true;
        else if (marker == kUpperMarker) row->caseFlag = kCaseUpper;
        else if (row->caseFlag != kCaseUpper) row->caseFlag = kCaseLower;
    }
    return cut == std::string::npos ? s : s.substr(0, cut);
}

// The fields of a format row, split as the suite splits its rows.
std::vector<std::string> suite_fields(const std::string& text) {
    std::vector<std::string> fields;
    int n = 0;
    char** words = nullptr;
    // Decision D-RTP-561: a row that cannot be split for want of memory drops no row: the read fails
    if (JOLV_splitItemString(text.c_str(), ";", &n, &words) != 0) throw std::bad_alloc();
    try {
        for (int i = 0; i < n; ++i) fields.push_back(words[i] ? words[i] : "");
    } catch (...) {
        jolv::free_text_array(n, words);
        throw;
    }
    jolv::free_text_array(n, words);
    return fields;
}

bool all_digits(const std::string& text) {
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// False when the text cannot be printed or would be longer than kMaxPrinted.
template <class T> bool printed(const std::string& format, T value, std::string* text) {
    // Decision D-RTP-022: printed into room for the whole text; a text above 1 MiB leaves the value as it was.
    int length = std::snprintf(nullptr, 0, format.c_str(), value);
    if (length < 0 || length > kMaxPrinted) {
        JOLV_WARNING("Format %s not applied: the text would be longer than %d characters\n", format.c_str(),
                     kMaxPrinted);
        return false;
    }
    std::string out(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(&out[0], out.size(), format.c_str(), value);
    out.resize(static_cast<size_t>(length));
    *text = out;
    return true;
}

// printed for a floating-point number, as the C locale prints it: false when the text would be longer
// than kMaxPrinted (the format holds one "f" conversion, see holds_one_conversion).
bool printed_floating(const std::string& format, double value, std::string* text) {
    std::string out;
    if (!jolv::c_format_double(format.c_str(), value, &out, kMaxPrinted) ||
        out.size() > static_cast<size_t>(kMaxPrinted)) {
        JOLV_WARNING("Format %s not applied: the text would be longer than %d characters\n", format.c_str(),
                     kMaxPrinted);
        return false;
    }
    *text = out;
    return true;
}

// The number after the value's last blank, when it is one: digits to the end, or for a floating-point
// number up to a "." (the first "." or else the first "," standing for it).
bool number_text(const std::string& value, bool floating, std::string* number) {
    size_t blank = value.find_last_of(' ');
    *number = blank == std::string::npos ? value : value.substr(blank + 1);
    if (floating) {
        size_t point = number->find('.');
        if (point == std::string::npos) point = number->find(',');
        if (point != std::string::npos) (*number)[point] = '.';
        return !number->empty() && all_digits(number->substr(0, number->find('.')));
    }
    return !number->empty() && all_digits(*number);
}

bool format_integer(const FormatRow& row, std::string* value) {
    std::string number;
    if (!number_text(*value, false, &number)) return false;
    errno = 0;
    long long n = std::strtoll(number.c_str(), nullptr, 10);
    if (errno == ERANGE || n > INT_MAX) return false;
    (void)printed(row.format, static_cast<int>(n), value);
    return true;
}

bool format_floating(const FormatRow& row, std::string* value) {
    std::string number;
    if (!number_text(*value, true, &number)) return false;
    std::string out;
    // Decision D-RTP-500: read and printed as in the C locale, whatever LC_NUMERIC the process runs in.
    if (!printed_floating(row.format, jolv::c_atof(number.c_str()), &out)) return true;
    size_t point = out.find('.');
    if (!row.additional.empty() && point != std::string::npos) out[point] = row.additional[0];
    *value = out;
    return true;
}

void format_date(const FormatRow& row, std::string* value) {
    JOLV_TRACE("Using INPUT format=%s\n", row.additional.c_str());
    date_s date = KDB_null_date();
    int status = 0;
    if (!value->empty()) {
        JOLV_TRACED_CALL(status, JOLV_UTIL_DateStringToROMBDate(value->c_str(), &date,
                                                                row.additional.empty() ? nullptr
                                                                                       : row.additional.c_str()));
        if (status != 0) {
            DGN_clear_last_error(status);
            date = KDB_null_date();
        }
    }
    if (date.year == 0) {
        *value = row.emptyDate;
        return;
    }
    JOLV_TRACE("Using OUTPUT format=%s\n", row.format.c_str());
    jolv::HpaText text;
    JOLV_TRACED_CALL(status, DTX_date_to_string(date, row.format.c_str(), &text.slot()));
    if (status != 0) DGN_clear_last_error(status);
    *value = status == 0 && text ? text.get() : "";
}

void turn_case(int caseFlag, std::string* value) {
    for (char& c : *value) {
        if (caseFlag == kCaseUpper) c = jolv::ascii_upper(c);
        else if (caseFlag == kCaseLower) c = jolv::ascii_lower(c);
    }
}

// Sub-match n of the value (empty when the group took no part).
std::string sub_match(regmatch_t* m, int n, const char* subject) {
    HpaText text(regmatch_dup(&m[n], subject));
    std::string out = text.c_str();
    JOLV_TRACE("MatchesList[%d]=%s;\n", n, out.c_str());
    return out;
}

// The group's digits as their decimal value (0 for anything else), zero-padded to the width.
std::string decimal_of(const std::string& text, size_t width) {
    std::string digits = !text.empty() && all_digits(text) ? text : "0";
    size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    return digits.size() < width ? std::string(width - digits.size(), '0') + digits : digits;
}

}  // namespace

std::vector<std::string> SplitAtSemicolons(const std::string& text) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at = text.find(';'); at != std::string::npos; at = text.find(';', start)) {
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    fields.push_back(text.substr(start));
    return fields;
}

bool ParseFormatRow(const char* text, FormatRow* row) {
    *row = FormatRow{};
    if (!text) return false;
    std::vector<std::string> fields = suite_fields(cut_markers(text, row));
    if (fields.size() < 2) return false;
    JOLV_TRACE("Format found: %s->%s\n", fields[0].c_str(), fields[1].c_str());
    row->name = fields[0];
    row->format = fields[1];
    if (fields.size() > 2) row->additional = fields[2];
    if (fields.size() > 3) row->emptyDate = fields[3];
    if (!kind_of(row->format.c_str(), &row->kind)) return false;
    // Decision D-RTP-021: a width or precision above 128 drops the row before anything is formatted (D-ROB-001).
    if (!jolv::format_fields_fit(row->format.c_str())) {
        JOLV_WARNING("Format row <%s> dropped: its format asks for a width or precision above %d\n", text,
                     jolv::kMaxFormatField);
        return false;
    }
    // Decision D-RTP-020: a number or text format holds one conversion of its kind, no argument left to read.
    if (row->kind != FormatKind::Date && !holds_one_conversion(row->format, conversion_letter(row->kind))) {
        JOLV_WARNING("Format row <%s> dropped: its format must hold one %%%c conversion and nothing else but %%%%\n",
                     text, conversion_letter(row->kind));
        return false;
    }
    return true;
}

bool ParseRegexRow(const char* text, RegexRow* row) {
    *row = RegexRow{};
    if (!text) return false;
    std::vector<std::string> fields = SplitAtSemicolons(text);
    if (fields.size() != 4) return false;
    JOLV_TRACE("Format found: %s\n", text);
    std::unique_ptr<regex_t> compiled(new regex_t);
    const int compiledStatus = regcomp(compiled.get(), fields[2].c_str(), REG_EXTENDED);
    // Decision D-RTP-561: an expression that could not be compiled for want of memory drops no row: the read fails
    if (compiledStatus == REG_ESPACE) throw std::bad_alloc();
    if (compiledStatus != 0) {
        JOLV_WARNING("Regex row <%s> dropped: the expression does not compile\n", text);
        return false;
    }
    std::shared_ptr<regex_t> pattern(compiled.release(), [](regex_t* p) {
        regfree(p);
        delete p;
    });
    row->name = fields[0];
    row->objectType = fields[1];
    row->pattern = pattern;
    row->outFormat = fields[3];
    return true;
}

const FormatRow* FindFormatRow(const std::vector<FormatRow>& rows, const char* property) {
    for (const FormatRow& r : rows)
        if (property && jolv::iequals(r.name.c_str(), property)) return &r;
    return nullptr;
}

void FormatByRow(const FormatRow& row, std::string* value) {
    bool numeric = row.kind == FormatKind::Integer || row.kind == FormatKind::FloatingPoint;
    if (numeric) {
        bool done = row.kind == FormatKind::Integer ? format_integer(row, value) : format_floating(row, value);
        if (!done) JOLV_TRACE("Skipping non-numeric value\n");
    } else if (row.kind == FormatKind::Date) {
        format_date(row, value);
    } else if (!value->empty()) {
        // Decision D-ROB-003: a text format's precision never ends inside a character.
        (void)printed(row.format, jolv::text_for_precision(row.format.c_str(), *value).c_str(), value);
    }
    turn_case(row.caseFlag, value);
}

void RegexSplit(const regex_t* pattern, const char* outFormat, bool* found, std::string* value) {
    *found = false;
    regmatch_t m[kMatchGroups + 1];
    const char* subject = value->c_str();
    if (!pattern || regexec(pattern, subject, kMatchGroups + 1, m, 0) != 0 || m[0].rm_eo <= m[0].rm_so) return;
    HpaText whole(regmatch_dup(&m[0], subject));
    JOLV_TRACE("Found match = %s;\n", whole.c_str());
    // Decision D-RTP-022: the split text is held whole, with no fixed room to cut it.
    std::string out;
    const std::string f = outFormat ? outFormat : "";
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1, width = 0;
        if (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) width = static_cast<size_t>(f[j++] - '0');
        bool reference = j + 2 < f.size() && f[j] == '\\' && std::isdigit(static_cast<unsigned char>(f[j + 1])) &&
                         (f[j + 2] == 's' || f[j + 2] == 'd');
        if (!reference) {  // not a group reference: the "%" stands as it is
            out += '%';
            continue;
        }
        std::string group = sub_match(m, f[j + 1] - '0', subject);
        if (f[j + 2] == 'd') group = decimal_of(group, width);
        else if (group.size() < width) group = std::string(width - group.size(), ' ') + group;
        out += group;
        i = j + 2;
    }
    *value = out;
    *found = true;
}

}  // namespace rtp
}  // namespace jolv
