// The value formats of the extended dynamic properties: line 1 is a format row, line 2 a regex row and
// line 3 the value. A kept format asks for no width or precision above 128, a kept number or text
// format holds exactly one conversion of its kind; formatting and the regex output format never leave
// a block live; without a match the value stays as it was.
#include <jolv/jolv_format_fields.h>

#include <velmora/testing.h>

#include <cstdlib>
#include <string>

#include "fuzz_input.hpp"
#include "jolv_rtp_ext_formats.hpp"

namespace {

// The conversions of the format besides "%%": each "%", then up to ten digits and points, a letter.
int conversions(const std::string& format, char* letter) {
    int n = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        ++n;
        size_t j = i + 1;
        while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '.')) ++j;
        *letter = j < format.size() ? format[j] : '\0';
        i = j;
    }
    return n;
}

// A repetition right after a repetition ("a++", "a*{9}"): the C library's regex compiler copies the
// repeated part once per operator, so a row of forty of them takes gigabytes. Such a row is undefined
// in an extended regular expression and only an administrator writes the regex rows; left out here.
bool stacked_repetition(const std::string& row) {
    auto repeats = [](char c) { return c == '*' || c == '+' || c == '?' || c == '{'; };
    for (size_t i = 1; i < row.size(); ++i)
        if (repeats(row[i]) && (repeats(row[i - 1]) || row[i - 1] == '}')) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    jolvfuzz::work_dir();
    std::vector<std::string> input = jolvfuzz::lines(data, size);
    const std::string value = jolvfuzz::line(input, 2).c_str();  // cut at a NUL, as a property value is
    long live = VT_live_hpa_blocks();
    {
        jolv::rtp::FormatRow row;
        const bool kept = jolv::rtp::ParseFormatRow(jolvfuzz::line(input, 0).c_str(), &row);
        if (kept && !jolv::format_fields_fit(row.format.c_str())) std::abort();
        if (kept && row.kind != jolv::rtp::FormatKind::Date) {
            char letter = '\0';
            char expected = row.kind == jolv::rtp::FormatKind::Integer         ? 'd'
                            : row.kind == jolv::rtp::FormatKind::FloatingPoint ? 'f'
                                                                               : 's';
            if (conversions(row.format, &letter) != 1 || letter != expected) std::abort();
            std::string formatted = value;
            jolv::rtp::FormatByRow(row, &formatted);
        }
        jolv::rtp::RegexRow regex;
        const std::string regex_row = jolvfuzz::line(input, 1);
        if (!stacked_repetition(regex_row) && jolv::rtp::ParseRegexRow(regex_row.c_str(), &regex)) {
            if (!regex.pattern) std::abort();
            std::string built = value;
            bool found = false;
            jolv::rtp::RegexSplit(regex.pattern.get(), regex.outFormat.c_str(), &found, &built);
            if (!found && built != value) std::abort();
        }
    }
    if (VT_live_hpa_blocks() != live) std::abort();
    return 0;
}
