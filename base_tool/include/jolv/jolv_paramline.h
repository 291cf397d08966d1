// One delimited text line read field by field. Fields are numbered from 0: field 0
// is the text before the first delimiter, field i the text between the i-th and the
// (i+1)-th delimiter or the end. Fields may be empty.
#pragma once
#include <jolv/jolv_export.h>

#include <cstring>

class JOLV_API CJOLV_ParamLine {
public:
    // Keeps at most 1024 characters of the line; a longer line is cut with a warning.
    CJOLV_ParamLine(const char* line, char delimiter);
    CJOLV_ParamLine(const CJOLV_ParamLine& other) = default;
    // Copies both fields whole (inline, so every library holds it); safe on the object itself.
    // Decision D-BT-037: the compiler's copy, member by member: no memcpy of an object onto itself.
    CJOLV_ParamLine& operator=(const CJOLV_ParamLine& other) = default;

    // Writes the field into out (at least 1025 characters) and returns its length;
    // a missing field gives the empty text and 0.
    int GetParamString(int index, char* out) const;
    // The number of fields from field 0 up to the first empty one.
    int GetCount() const;
    // First character of the field; 's' for a missing or empty field.
    char GetParamChar(int index) const;
    // The decimal integer at the start of the field; 0 for unparsable text or a missing field.
    int GetParamInt(int index) const;
    // 1 when the field equals the text exactly, else 0; a missing field equals the empty text.
    int TestParamString(int index, const char* text) const;

    enum { kMaxLength = 1024 };

private:
    char m_text[kMaxLength + 1];
    char m_delimiter;
};
