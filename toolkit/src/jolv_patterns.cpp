// Pattern matching: POSIX extended regular expressions, PCRE for patterns with
// a negative look-ahead, literal escaping and sub-match copies.
#include "unit_extra_utilities.hpp"
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_patterns.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>

#include <pcre.h>

#include <cstring>

namespace {

// Characters taken literally when a caller asks for escaping; "(", ")", "?" and
// "|" keep their pattern meaning.
const char kEscapeSet[] = "*.+[]{}^$\\";
constexpr int kPcreVectorSize = 30;

bool needs_pcre(const char* pattern) { return std::strstr(pattern, "?!") != nullptr; }

bool MatchPatternPcre(const pcre* compiled, const char* subject) {
    if (compiled == nullptr || subject == nullptr) return false;
    int offsets[kPcreVectorSize];
    int rc = pcre_exec(compiled, nullptr, subject, static_cast<int>(std::strlen(subject)), 0, 0, offsets,
                       kPcreVectorSize);
    return rc >= 0;
}

bool match_with_pcre(const char* pattern, const char* subject) {
    const char* error = nullptr;
    int error_offset = 0;
    pcre* compiled = pcre_compile(pattern, 0, &error, &error_offset, nullptr);
    if (compiled == nullptr) return false;
    bool found = MatchPatternPcre(compiled, subject);
    pcre_free(compiled);
    return found;
}

bool match_with_posix(const char* pattern, const char* subject) {
    regex_t compiled;
    if (regcomp(&compiled, pattern, REG_EXTENDED) != 0) return false;
    bool found = MatchPattern(compiled, subject);
    regfree(&compiled);
    return found;
}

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

int ApplyRegexToString(const char* subject, const char* pattern, bool escape, bool* match) {
    *match = false;
    if (subject == nullptr || pattern == nullptr) return 0;
    char* working = nullptr;
    if (int status = working_pattern(pattern, escape, &working)) {
        HPA_free(working);
        return status;
    }
    *match = needs_pcre(working) ? match_with_pcre(working, subject) : match_with_posix(working, subject);
    JOLV_TRACE("%sMatch for filter <%s> on string <%s>.\n", *match ? "" : "NO ", working, subject);
    HPA_free(working);
    return 0;
}

int EscapeInString(const char* text, const char* characters, char** result, char escape) {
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
}

bool MatchPattern(re_pattern_buffer pattern, const char* subject) {
    return regexec(&pattern, subject, 0, nullptr, 0) == 0;
}

char* regmatch_dup(regmatch_t* subMatch, const char* text) {
    if (subMatch == nullptr || text == nullptr || subMatch->rm_so < 0 || subMatch->rm_eo < subMatch->rm_so)
        return nullptr;
    size_t length = static_cast<size_t>(subMatch->rm_eo - subMatch->rm_so);
    char* copy = static_cast<char*>(HPA_alloc(length + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text + subMatch->rm_so, length);
    copy[length] = '\0';
    return copy;
}
