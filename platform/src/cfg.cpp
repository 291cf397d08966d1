// CFG: preferences. A preference nobody defined reads like one without values
// in the count and list calls; the single-value calls answer 1700 for it and
// for an index past its values.
#include "ascii_case.hpp"
#include "store.hpp"

#include <velmora/cfg.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace vstub {
namespace {

using Values = std::vector<std::optional<std::string>>;

// The pointer leads into the store's own entry, so it holds only while that entry stays unchanged.
// A null name gives null, the same as a name that is not defined.
const Values* find_preference(const char* name) {
    if (!name) return nullptr;
    auto it = store().preferences.find(name);
    return it == store().preferences.end() ? nullptr : &it->second;
}

// The value with that index, or the failure 1700 when there is none.
int value_at(const char* name, int index, const std::optional<std::string>** value) {
    const Values* values = find_preference(name);
    // Indexes start at 0: with two values, 0 and 1 are found, while -1 and 2 fail. A null name
    // ends here too, which is why the single-value calls test only their output pointer.
    if (!values || index < 0 || static_cast<size_t>(index) >= values->size()) return fail(CFG_preference_not_set);
    *value = &(*values)[static_cast<size_t>(index)];
    return 0;
}

// Takes the whole text as a decimal number or refuses it, leaving *out untouched: "12" and " 12"
// give 12, "12x" and "12 " fail.
bool parse_int(const std::string& text, int* out) {
    // strtol would read an empty text as 0 with nothing left over, so it is refused first.
    if (text.empty()) return false;
    // strtol sets errno on overflow but never clears it; an old error would make a good number
    // fail below.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Where long is wider than int, 3000000000 passes strtol and only the range test stops it.
    if (errno || *end || v < INT_MIN || v > INT_MAX) return false;
    *out = static_cast<int>(v);
    return true;
}

bool parse_logical(const std::string& text, logical* out) {
    const char* t = text.c_str();
    // The comma stores the result and then returns true, since the return value says whether the
    // text was understood, not what it means.
    if (vstub::ascii_iequals(t, "true") || !std::strcmp(t, "1")) return *out = true, true;
    if (vstub::ascii_iequals(t, "false") || !std::strcmp(t, "0")) return *out = false, true;
    return false;
}

}  // namespace
}  // namespace vstub

using namespace vstub;

extern "C" {

int CFG_initialize(void) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    return 0;
} VL_CALL_STATUS

int CFG_ask_value_count(const char* name, int* count) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !count) return fail(33080);
    const Values* values = find_preference(name);
    *count = values ? static_cast<int>(values->size()) : 0;
    return 0;
} VL_CALL_STATUS

int CFG_ask_char_values(const char* name, int* count, char*** values) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name || !count || !values) return fail(33080);
    *count = 0;
    *values = nullptr;
    const Values* found = find_preference(name);
    if (!found || found->empty()) return 0;
    *values = hpa_packed_strings(*found);
    // The count is still 0 here, so a failed allocation leaves no count without a list.
    if (!*values) return fail(2002);
    *count = static_cast<int>(found->size());
    return 0;
} VL_CALL_STATUS

int CFG_ask_char_value(const char* name, int index, char** value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(33080);
    *value = nullptr;
    const std::optional<std::string>* v = nullptr;
    if (int rc = value_at(name, index, &v)) return rc;
    // An entry without a text succeeds with a null value here; the int and logical calls answer it
    // with CFG_wrong_value_type.
    if (!*v) return 0;
    *value = hpa_strdup(**v);
    return *value ? 0 : fail(2002);
} VL_CALL_STATUS

int CFG_ask_int_value(const char* name, int index, int* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(33080);
    const std::optional<std::string>* v = nullptr;
    if (int rc = value_at(name, index, &v)) return rc;
    // The test of *v must come first, as **v may be read only when the entry holds a text.
    if (!*v || !parse_int(**v, value)) return fail(CFG_wrong_value_type);
    return 0;
} VL_CALL_STATUS

int CFG_ask_logical_value(const char* name, int index, logical* value) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!value) return fail(33080);
    const std::optional<std::string>* v = nullptr;
    if (int rc = value_at(name, index, &v)) return rc;
    if (!*v || !parse_logical(**v, value)) return fail(CFG_wrong_value_type);
    return 0;
} VL_CALL_STATUS

}  // extern "C"
