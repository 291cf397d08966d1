// Delimited parameter lines.
#include <jolv/jolv_log.h>
#include <jolv/jolv_paramline.h>

#include "text.hpp"

#include <string_view>

namespace {

// Field index of the line, or false when the line has fewer fields.
bool find_field(const char* text, char delimiter, int index, std::string_view* field) {
    if (index < 0) return false;
    std::string_view rest(text);
    // Each pass drops one field and its delimiter: with "a;b;c" and index 2 the rest goes "b;c",
    // then "c". The view points into text, so it is valid only as long as text is.
    for (int i = 0; i < index; ++i) {
        size_t at = rest.find(delimiter);
        if (at == std::string_view::npos) return false;
        rest.remove_prefix(at + 1);
    }
    *field = rest.substr(0, rest.find(delimiter));
    return true;
}

}  // namespace

CJOLV_ParamLine::CJOLV_ParamLine(const char* line, char delimiter) : m_text{}, m_delimiter(delimiter) {
    const char* text = line ? line : "";
    jolv::copy_bounded(m_text, sizeof m_text, text);
    // Measured on the caller's text, because the stored copy is bounded by m_text.
    if (std::strlen(text) > kMaxLength) JOLV_WARNING("ParamLine to long\n");
}

int CJOLV_ParamLine::GetParamString(int index, char* out) const {
    // No size is passed: out must have room for the longest field, which can be the whole stored
    // line, plus the NUL.
    if (!out) return 0;
    std::string_view field;
    if (!find_field(m_text, m_delimiter, index, &field)) field = {};
    // A missing field is a view with null data, which memcpy must not be given.
    if (!field.empty()) std::memcpy(out, field.data(), field.size());
    out[field.size()] = '\0';
    return static_cast<int>(field.size());
}

int CJOLV_ParamLine::GetCount() const {
    // Counting ends at the first empty field, so "a;;c" counts 1 although index 2 still finds "c".
    int count = 0;
    std::string_view field;
    while (find_field(m_text, m_delimiter, count, &field) && !field.empty()) ++count;
    return count;
}

char CJOLV_ParamLine::GetParamChar(int index) const {
    std::string_view field;
    if (!find_field(m_text, m_delimiter, index, &field) || field.empty()) return 's';
    return field[0];
}

int CJOLV_ParamLine::GetParamInt(int index) const {
    char field[kMaxLength + 1];
    // A missing or empty field has length 0 and gives 0 without being parsed.
    return GetParamString(index, field) ? jolv::leading_decimal(field) : 0;
}

int CJOLV_ParamLine::TestParamString(int index, const char* text) const {
    std::string_view field;
    if (!find_field(m_text, m_delimiter, index, &field)) field = {};
    // A missing field compares as empty, so it matches a null or empty text.
    return field == std::string_view(text ? text : "") ? 1 : 0;
}
