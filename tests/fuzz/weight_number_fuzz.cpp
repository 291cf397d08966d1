// The numbers of the weight properties: the input's first line is a number format, the rest an attribute
// text. A format that is taken is up to two digits, optionally a point and one or two digits; whatever the
// format, the printed weight is whole (no leading blank) and holds at most one decimal symbol.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "jolv_rtp_weight_number.hpp"

namespace {

bool digits_at_most(const std::string& s, size_t max) {
    if (s.size() > max) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The accepted shape, told apart from the parser's own way of reading it.
bool shaped_as_format(const std::string& f) {
    size_t point = f.find('.');
    if (point == std::string::npos) return digits_at_most(f, 2);
    std::string decimals = f.substr(point + 1);
    return digits_at_most(f.substr(0, point), 2) && !decimals.empty() && digits_at_most(decimals, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    input = input.c_str();  // cut at the first NUL, as a setting is
    size_t eol = input.find('\n');
    std::string format = input.substr(0, eol);
    std::string text = eol == std::string::npos ? std::string() : input.substr(eol + 1);
    bool taken = jolv::rtp::IsNumberFormat(format.c_str());
    if (taken != shaped_as_format(format)) std::abort();
    double value = jolv::rtp::WeightOfText(text.c_str());
    std::string printed = jolv::rtp::FormatWeight(value, format.c_str(), ",");
    if (!printed.empty() && printed[0] == ' ') std::abort();
    if (std::count(printed.begin(), printed.end(), ',') > 1 || printed.find('.') != std::string::npos) std::abort();
    return 0;
}
