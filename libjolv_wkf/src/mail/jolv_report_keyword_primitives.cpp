// Report keywords: the token with its type and attribute list, the single replacement, the values of
// one keyword written in its place, the prefix of further value lines and the example of a custom
// keyword function.
#include "jolv_report_keywords.hpp"

#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

char* hpa_copy(const std::string& text) { return JOLV_CopyString(text.c_str()); }

std::string text_of(const char* text) { return text ? text : ""; }

// The name under which the traces show the place behind a keyword's last value.
constexpr const char* kNextValueName = "$XXXX";

// Where the keyword first stands in the line; npos for a null or empty line or keyword, or a keyword
// not in the line.
size_t keyword_offset(const char* keyword, char* const* line) {
    if (!line || !*line || !**line || !keyword || !*keyword) return std::string::npos;
    const char* at = std::strstr(*line, keyword);
    return at ? static_cast<size_t>(at - *line) : std::string::npos;
}

// The line with the length bytes at the offset replaced by the text, reallocated (HPA) to its new
// length; false, with the line as it was, when memory runs out.
bool replace_in_line(char** line, size_t at, size_t length, const std::string& text, const char* replaced) {
    std::string rebuilt(*line, at);
    rebuilt += text;
    rebuilt += *line + at + length;
    void* grown = HPA_realloc(*line, rebuilt.size() + 1);
    if (!grown) {
        JOLV_ERROR("No memory to replace %s\n", replaced);
        return false;
    }
    std::memcpy(grown, rebuilt.c_str(), rebuilt.size() + 1);
    *line = static_cast<char*>(grown);
    return true;
}

// The given attribute names of "a, b,c": split at ",", leading blanks of each name dropped; false
// when memory runs out.
bool split_attributes(const std::string& list, std::vector<std::string>* names_out) {
    std::vector<std::string>& names = *names_out;
    jolv::HpaTexts words;
    if (JOLV_splitItemString(list.c_str(), ",", &words.count, &words.texts) != 0) return false;
    for (int i = 0; i < words.count; ++i) {
        const char* word = words.texts[i] ? words.texts[i] : "";
        while (*word == ' ') ++word;
        names.emplace_back(word);
    }
    return true;
}

struct Token {
    std::string text;
    bool has_type = false;
    std::string type;
    std::vector<std::string> given;
    bool complete = true;  // false when the attribute list could not be read for lack of memory
};

// Steps 2 to 4: the token from the keyword's first occurrence, its type and given attributes.
Token read_token(const char* keyword, const char* line) {
    Token token;
    const char* at = std::strstr(line, keyword);
    if (!at) {
        token.text = keyword;
        return token;
    }
    const std::string rest(at);
    size_t behind = std::strlen(keyword);
    if (behind < rest.size() && rest[behind] == '(') {
        size_t close = rest.find(')', behind);
        if (close != std::string::npos) {
            token.has_type = true;
            token.type = rest.substr(behind + 1, close - behind - 1);
            behind = close + 1;
        }
    }
    if (behind < rest.size() && rest[behind] == '{') {
        size_t close = rest.find('}', behind);
        if (close == std::string::npos) {
            token.text = rest;
            return token;
        }
        token.complete = split_attributes(rest.substr(behind + 1, close - behind - 1), &token.given);
        behind = close + 1;
    }
    token.text = rest.substr(0, behind);
    return token;
}

std::vector<std::string> merged_attributes(const Token& token, int default_count, const char* const* default_names,
                                           bool defaults_first, bool defaults_only_without_given) {
    std::vector<std::string> defaults;
    for (int i = 0; i < default_count && default_names; ++i)
        if (default_names[i]) defaults.emplace_back(default_names[i]);
    std::vector<std::string> result;
    if (defaults_only_without_given && !token.given.empty()) {
        result = token.given;
    } else {
        result = defaults_first ? defaults : token.given;
        const std::vector<std::string>& behind = defaults_first ? token.given : defaults;
        result.insert(result.end(), behind.begin(), behind.end());
    }
    if (result.empty() && defaults.empty()) result.emplace_back("object_string");
    return result;
}

// The names as one HPA array of HPA texts; null for none; false when memory runs out (nothing kept).
bool hand_out_names(const std::vector<std::string>& names, char*** out) {
    *out = nullptr;
    if (names.empty()) return true;
    auto* array = static_cast<char**>(HPA_alloc(sizeof(char*) * names.size()));
    if (!array) return false;
    for (size_t i = 0; i < names.size(); ++i) {
        array[i] = hpa_copy(names[i]);
        if (!array[i]) {
            jolv::free_text_array(static_cast<int>(i), array);
            return false;
        }
    }
    *out = array;
    return true;
}

}  // namespace

JOLV_TOOLKIT_DOOR(void SubstituteSingleKeyword(const char* keyword, const char* value, char** line, const char* prefix,
                             const char* suffix)) {
    const size_t at = keyword_offset(keyword, line);
    if (at == std::string::npos) return;
    JOLV_TRACE("Replacing %s with [%s]\n", keyword, value ? value : "");
    replace_in_line(line, at, std::strlen(keyword), text_of(prefix) + text_of(value) + text_of(suffix), keyword);
} JOLV_TOOLKIT_END_VOID

void KeywordValues::add(const char* prefix, const char* value) {
    const bool first = !started_;
    started_ = true;
    if (first) next_ = keyword_offset(token_, line_);
    if (next_ == std::string::npos || !*line_ || next_ > std::strlen(*line_)) return;
    const char* replaced = first ? token_ : kNextValueName;
    JOLV_TRACE("Replacing %s with [%s]\n", replaced, value ? value : "");
    const std::string written = text_of(prefix) + text_of(value);
    // Decision D-WKF-023: a further value goes at the kept offset behind the one before, nothing looked up in the line.
    if (replace_in_line(line_, next_, first ? std::strlen(token_) : 0, written, replaced))
        next_ += written.size();
    else if (first)
        next_ = std::string::npos;
}

void KeywordValues::finish() {
    if (!started_) SubstituteSingleKeyword(token_, "", line_, nullptr, nullptr);
}

JOLV_TOOLKIT_DOOR(int JOLV_CustomKeywordExample(const char* text_line, char** p_szReturnLine, tag_t, tag_t, RecipientList,
                              RecipientTagList, tag_t)) {
    JOLV_FUNCTION_TRACE("JOLV_CustomKeywordExample");
    if (p_szReturnLine) {
        *p_szReturnLine = JOLV_CopyString(text_line ? text_line : "\n");
        SubstituteSingleKeyword("BOB", "JIM", p_szReturnLine, nullptr, nullptr);
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

int ParseKeywordToken(const char* keyword, const char* line, char** token, char** type, int* attr_count,
                      char*** attr_names, int default_count, const char* const* default_names, bool defaults_first,
                      bool defaults_only_without_given) {
    *token = nullptr;
    *type = nullptr;
    *attr_count = 0;
    *attr_names = nullptr;
    if (!keyword || !line) return 0;
    const Token parsed = read_token(keyword, line);
    const std::vector<std::string> names =
        merged_attributes(parsed, default_count, default_names, defaults_first, defaults_only_without_given);
    *token = hpa_copy(parsed.text);
    if (parsed.has_type) *type = hpa_copy(parsed.type);
    if (!parsed.complete || !*token || (parsed.has_type && !*type) || !hand_out_names(names, attr_names)) {
        JOLV_free_keyword_token(token, type, attr_count, attr_names);
        JOLV_ERROR("No memory to parse the keyword %s\n", keyword);
        return HPA_ERR_NO_MEMORY;
    }
    *attr_count = static_cast<int>(names.size());
    return 0;
}

void JOLV_free_keyword_token(char** token, char** type, int* attr_count, char*** attr_names) {
    HPA_free(*token);
    HPA_free(*type);
    for (int i = 0; *attr_names && i < *attr_count; ++i) HPA_free((*attr_names)[i]);
    HPA_free(*attr_names);
    *token = nullptr;
    *type = nullptr;
    *attr_count = 0;
    *attr_names = nullptr;
}

int GetMultiLinePrefix(const char* keyword, const char* line, char** prefix) {
    *prefix = nullptr;
    if (!keyword || !line) return 0;
    const char* at = std::strstr(line, keyword);
    if (!at) return 0;
    *prefix = hpa_copy(std::string(line, static_cast<size_t>(at - line)));
    return *prefix ? 0 : HPA_ERR_NO_MEMORY;
}
