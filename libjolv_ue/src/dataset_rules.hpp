// The value of a dataset-name rule: a printf format and its argument words
// ("%s_%03d~ITEMID~COUNT"). The format is checked against the words before it is
// written: each conversion, in order, must be the kind its word asks for, so no
// rule can make the writer read an argument it was not given.
#pragma once
#include <string>
#include <vector>

namespace jolv {
namespace ue {

// The values a rule's words stand for: "ITEMID" and "REVID" texts, "COUNT" a number for each word's
// position (two COUNT words of one rule may stand for different numbers).
struct RuleValues {
    std::string item_id;
    std::string rev_id;
    int counts[3] = {0, 0, 0};
};

// One piece of a format: literal text ("%%" already made "%"), or one conversion with its whole spec.
struct FormatPiece {
    enum Kind { Literal, Text, Integer } kind = Literal;
    std::string text;
};

// The pieces of the format, or false for a conversion other than "%s" (with "-", width, precision)
// and "%d" (with "0", width), widths and precisions of at most three digits and at most 128.
bool split_format(const std::string& format, std::vector<FormatPiece>* pieces);

// Whether the format's conversions match the first `word_limit` words in order: a text conversion
// for ITEMID and REVID, an integer one for COUNT, none for any other, empty or missing word.
bool format_fits_words(const std::string& format, const std::vector<std::string>& words, size_t word_limit);

// The text of a checked format with the words' values; false when the format does not fit its words.
bool write_rule(const std::string& format, const std::vector<std::string>& words, size_t word_limit,
                const RuleValues& values, std::string* out);

}  // namespace ue
}  // namespace jolv
