// The configuration rows and the depth of the BOM precision checks.
#include "jolv_bom_precision_rows.hpp"

#include <jolv/jolv_text.h>

#include <climits>
#include <cstdlib>
#include <cstring>

int BomPrecisionOfWord(const char* word) {
    if (word && jolv::iequals(word, "imprecise")) return kMustBeImprecise;
    if (word && jolv::iequals(word, "precise")) return kMustBePrecise;
    return kEitherPrecision;
}

bool ParseBomPrecisionRow(const char* row, std::string* type, int* precision) {
    const char* semicolon = row ? std::strchr(row, ';') : nullptr;
    // "Part;" and ";precise" are refused. "Part;precise;x" passes, but its word is "precise;x" and
    // therefore means either precision.
    if (!semicolon || semicolon == row || !semicolon[1]) return false;
    type->assign(row, semicolon);
    *precision = BomPrecisionOfWord(semicolon + 1);
    return true;
}

int ParseBomDepth(const char* value) {
    long depth = value ? std::strtol(value, nullptr, 10) : 0;
    if (depth > INT_MAX) depth = INT_MAX;
    // "-5" gives 1, the target level alone; "abc" gives 0, which the BOM walk takes as no limit.
    return depth < 0 ? 1 : static_cast<int>(depth);
}
