// The numbers of the weight properties: the number format a setting may give, the value of an attribute
// text and the printed weight. Pure functions over text, apart from any platform call.
#pragma once
#include <string>

namespace jolv {
namespace rtp {

// The width and precision used when the configured number format is refused.
constexpr const char* kDefaultNumberFormat = "8.3";

// Whether the text is a width and precision the printer takes: up to two digits, optionally a point and one
// or two digits ("8.3", "8", ".2", "10.2"); nothing else ever reaches the printer as conversion text.
bool IsNumberFormat(const char* format);

// The value of an attribute text: the part after its last blank, its first "." (else its first ",") read as
// the decimal point, taken when it holds only digits, "." and ","; 0 otherwise.
double WeightOfText(const char* text);

// The value printed as "%<format>f" (a format that IsNumberFormat refuses prints as "8.3"), its first "."
// (else its first ",") replaced by the first character of the decimal symbol (an empty symbol keeps it),
// without the leading blanks of the width.
std::string FormatWeight(double value, const char* numberFormat, const char* decimalSymbol);

}  // namespace rtp
}  // namespace jolv
