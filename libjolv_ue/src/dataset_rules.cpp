// Checking and writing the format of a dataset-name rule.
#include "dataset_rules.hpp"

#include <jolv/jolv_format_fields.h>

#include <cctype>
#include <cstdio>

namespace jolv {
namespace ue {

namespace {

// Checks a printf-style rule format against its argument words and then expands it with the values
// for one name. split_format cuts the format into literal and conversion pieces, format_fits_words
// pairs the conversions in order with the words, and write_rule makes that check before it formats
// a single piece. Each conversion is formatted by its own call with one argument, so a format
// never walks along an argument list. No state is kept between calls.
constexpr size_t kMaxDigits = 3;

// Skips the digits from at; false when there are more than kMaxDigits or they ask for more than
// the widest field a format may have.
bool skip_digits(const std::string& format, size_t* at) {
    const char* start = format.c_str() + *at;
    const char* p = start;
    const bool fits = jolv::read_format_field(&p);
    *at += static_cast<size_t>(p - start);
    return fits && static_cast<size_t>(p - start) <= kMaxDigits;
}

// The conversion that starts at the "%" at `at`; sets `at` after it. false when it is not allowed.
bool read_conversion(const std::string& format, size_t* at, FormatPiece* piece) {
    // At most one flag is taken: in "%05d" the 0 is the flag and 5 the width, while "%-5d", "%05s"
    // and "%.3d" are refused below. `at` moves only on success.
    size_t start = *at;
    size_t i = start + 1;
    bool minus = false, zero = false;
    if (i < format.size() && format[i] == '-') minus = true, ++i;
    else if (i < format.size() && format[i] == '0') zero = true, ++i;
    if (!skip_digits(format, &i)) return false;
    bool precision = false;
    if (i < format.size() && format[i] == '.') {
        precision = true;
        ++i;
        if (!skip_digits(format, &i)) return false;
    }
    if (i >= format.size()) return false;
    char c = format[i];
    if (c == 's' && !zero) piece->kind = FormatPiece::Text;
    else if (c == 'd' && !minus && !precision) piece->kind = FormatPiece::Integer;
    else return false;
    piece->text = format.substr(start, i + 1 - start);
    *at = i + 1;
    return true;
}

FormatPiece::Kind kind_of_word(const std::string& word) {
    if (word == "ITEMID" || word == "REVID") return FormatPiece::Text;
    if (word == "COUNT") return FormatPiece::Integer;
    return FormatPiece::Literal;  // takes no conversion
}

// Every word but ITEMID yields the revision id, so the words must have passed format_fits_words
// first.
const std::string& text_of_word(const std::string& word, const RuleValues& values) {
    return word == "ITEMID" ? values.item_id : values.rev_id;
}

}  // namespace

bool split_format(const std::string& format, std::vector<FormatPiece>* pieces) {
    pieces->clear();
    std::string literal;
    for (size_t at = 0; at < format.size();) {
        if (format[at] != '%') {
            literal += format[at++];
            continue;
        }
        if (at + 1 < format.size() && format[at + 1] == '%') {
            literal += '%';
            at += 2;
            continue;
        }
        FormatPiece conversion;
        if (!read_conversion(format, &at, &conversion)) return false;
        // The literal collected so far goes in before the conversion to keep the pieces in format
        // order; an empty one is skipped, so "%s%d" gives two pieces.
        if (!literal.empty()) pieces->push_back({FormatPiece::Literal, literal});
        literal.clear();
        pieces->push_back(conversion);
    }
    if (!literal.empty()) pieces->push_back({FormatPiece::Literal, literal});
    return true;
}

bool format_fits_words(const std::string& format, const std::vector<std::string>& words, size_t word_limit) {
    std::vector<FormatPiece> pieces;
    if (!split_format(format, &pieces)) return false;
    size_t n = 0;
    for (const FormatPiece& p : pieces) {
        if (p.kind == FormatPiece::Literal) continue;
        // A word that takes no conversion has the kind Literal and so matches none here; surplus
        // words after the last conversion are accepted.
        if (n >= word_limit || n >= words.size() || kind_of_word(words[n]) != p.kind) return false;
        ++n;
    }
    return true;
}

bool write_rule(const std::string& format, const std::vector<std::string>& words, size_t word_limit,
                const RuleValues& values, std::string* out) {
    out->clear();
    if (!format_fits_words(format, words, word_limit)) return false;
    std::vector<FormatPiece> pieces;
    split_format(format, &pieces);
    size_t n = 0;
    for (const FormatPiece& p : pieces) {
        if (p.kind == FormatPiece::Literal) {
            *out += p.text;
            continue;
        }
        char piece[1024];  // widths and precisions are at most 128
        const std::string& word = words[n];
        // The count is picked by the position among all conversions, not among the COUNT words:
        // for "%s_%03d~ITEMID~COUNT" with item id "A1" and counts {0, 7, 0} the second conversion
        // reads counts[1], which gives "A1_007". From the fourth conversion on it is 0.
        int count = n < 3 ? values.counts[n] : 0;
        ++n;
        int written = p.kind == FormatPiece::Text
                          ? std::snprintf(piece, sizeof piece, p.text.c_str(),
                                          jolv::text_for_precision(p.text.c_str(), text_of_word(word, values)).c_str())
                          : std::snprintf(piece, sizeof piece, p.text.c_str(), count);
        if (written < 0) return false;
        // snprintf returns the length it wanted, so for a text cut at the buffer only the 1023
        // bytes really written are appended.
        out->append(piece, static_cast<size_t>(written) < sizeof piece ? static_cast<size_t>(written) : sizeof piece - 1);
    }
    return true;
}

}  // namespace ue
}  // namespace jolv
