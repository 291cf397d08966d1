// Pattern matching: POSIX extended regular expressions, PCRE2 for patterns with
// a negative look-ahead, literal escaping and sub-match copies.
#include "jolv_pattern_cache.hpp"
#include "unit_extra_utilities.hpp"
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_patterns.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>

#include <cstring>

namespace {

// Characters taken literally when a caller asks for escaping; "(", ")", "?" and
// "|" keep their pattern meaning.
const char kEscapeSet[] = "*.+[]{}^$\\";

bool needs_pcre(const char* pattern) { return std::strstr(pattern, "?!") != nullptr; }

// The pattern as it is matched: escaped on request, else a copy. 2002 (and no
// pattern) when no memory was to be had.
int working_pattern(const char* pattern, bool escape, char** out) {
    char* working = nullptr;
    int status = 0;
    if (!escape) {
        working = JOLV_CopyString(pattern);
        if (!working) status = HPA_ERR_NO_MEMORY;
    } else {
        JOLV_TRACED_CALL(status, EscapeInString(pattern, kEscapeSet, &working, '\\'));
    }
    *out = working;
    return status;
}

}  // namespace

JOLV_TOOLKIT_DOOR(int ApplyRegexToString(const char* subject, const char* pattern, bool escape, bool* match)) {
    *match = false;
    if (subject == nullptr || pattern == nullptr) return 0;
    jolv::HpaText working;
    if (int status = working_pattern(pattern, escape, &working.slot())) {
        return status;
    }
    *match = jolv::match_compiled(working.get(), needs_pcre(working.get()), subject);
    JOLV_TRACE("%sMatch for filter <%s> on string <%s>.\n", *match ? "" : "NO ", working.get(), subject);
    return 0;
} JOLV_TOOLKIT_END_STATUS

// Decision D-TK-069: 2002 when the pattern cannot be allocated, never 0 without a match.
JOLV_TOOLKIT_DOOR(int EscapeInString(const char* text, const char* characters, char** result, char escape)) {
    if (text == nullptr || characters == nullptr) return 0;
    size_t length = std::strlen(text);
    char* out = static_cast<char*>(HPA_alloc(2 * length + 1));
    *result = out;
    if (out == nullptr) return HPA_ERR_NO_MEMORY;
    size_t n = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (std::strchr(characters, *c) != nullptr) out[n++] = escape;
        out[n++] = *c;
    }
    out[n] = '\0';
    JOLV_TRACE("Result: %s (length=%d) \n", out, static_cast<int>(n));
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(bool MatchPattern(re_pattern_buffer pattern, const char* subject)) {
    return regexec(&pattern, subject, 0, nullptr, 0) == 0;
} JOLV_TOOLKIT_END(false)

JOLV_TOOLKIT_DOOR(char* regmatch_dup(regmatch_t* subMatch, const char* text)) {
    if (subMatch == nullptr || text == nullptr || subMatch->rm_so < 0 || subMatch->rm_eo < subMatch->rm_so)
        return nullptr;
    size_t length = static_cast<size_t>(subMatch->rm_eo - subMatch->rm_so);
    char* copy = static_cast<char*>(HPA_alloc(length + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text + subMatch->rm_so, length);
    copy[length] = '\0';
    return copy;
} JOLV_TOOLKIT_END(nullptr)
