// The configuration rows and the depth of the BOM precision checks: the whole input is one row and
// one depth. A row that is taken has a non-empty type without ";" and a precision of 0, 1 or 2; a
// depth is never negative.
#include <cstdlib>
#include <cstring>
#include <string>

#include "jolv_bom_precision_rows.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* row = text.c_str();  // cut at the first NUL, as a preference value is
    std::string type;
    int precision = -1;
    if (ParseBomPrecisionRow(row, &type, &precision)) {
        if (type.empty() || type.find(';') != std::string::npos) std::abort();
        if (precision < kMustBePrecise || precision > kEitherPrecision) std::abort();
        if (std::strncmp(row, type.c_str(), type.size()) != 0 || row[type.size()] != ';') std::abort();
    } else if (precision != -1) {
        std::abort();
    }
    if (ParseBomDepth(row) < 0) std::abort();
    return 0;
}
