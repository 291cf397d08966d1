// Text and number helpers working in place on the caller's text.
#include <jolv/jolv_helpers.h>

#include <jolv/jolv_c_numbers.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_text.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Trims, deletes, replaces and case-folds characters in C strings and reads integers and decimals
// from text, mostly through a C interface. The editing functions write back into the caller's
// buffer and never lengthen the text there, while string replacement and the UTF-8 conversion fill
// a second buffer the caller must size. The two number readers filter the text through
// only_chars_of first, then convert, and store a result only on success.
bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

// Every character of the text is one of the allowed ones.
bool only_chars_of(const char* text, const char* allowed) {
    for (const char* p = text; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)) && !std::strchr(allowed, *p)) return false;
    // Empty text passes too, so the number readers test for it themselves.
    return true;
}

}  // namespace

// Decision D-BT-520: the letters' case is ASCII's, whatever the locale of the process.
void CJOLV_String::string_to_lower(char* text) { jolv::lower_in_place(text); }
void CJOLV_String::string_to_upper(char* text) { jolv::upper_in_place(text); }

extern "C" {

JOLV_BASE_TOOL_DOOR(void JOLV_StringToLower(char* text)) { jolv::lower_in_place(text); } JOLV_BASE_TOOL_END_VOID
JOLV_BASE_TOOL_DOOR(void JOLV_StringToUpper(char* text)) { jolv::upper_in_place(text); } JOLV_BASE_TOOL_END_VOID
JOLV_BASE_TOOL_DOOR(void JOLV_Translate_String_To_Lower(char* text)) { jolv::lower_in_place(text); } JOLV_BASE_TOOL_END_VOID
JOLV_BASE_TOOL_DOOR(void JOLV_Translate_String_To_Upper(char* text)) { jolv::upper_in_place(text); } JOLV_BASE_TOOL_END_VOID

JOLV_BASE_TOOL_DOOR(void JOLV_Bereinige_String(char* text, int left, int right)) {
    if (!text) return;
    size_t len = std::strlen(text);
    if (left) {
        size_t skip = 0;
        while (skip < len && is_blank_or_tab(text[skip])) ++skip;
        // The + 1 moves the terminator along; the ranges overlap, hence memmove. All-blank text
        // moves the terminator alone and becomes empty.
        std::memmove(text, text + skip, len - skip + 1);
        // The right trim below starts from this length, so it must match the shifted text.
        len -= skip;
    }
    if (right) {
        while (len > 0 && is_blank_or_tab(text[len - 1])) --len;
        text[len] = '\0';
    }
} JOLV_BASE_TOOL_END_VOID

JOLV_BASE_TOOL_DOOR(int JOLV_Delete_Chars_From_String(char* text, char c)) {
    if (!text) return 0;
    int removed = 0;
    char* to = text;
    // The write position never overtakes the read position, so one pass suffices: "a-b-c" without
    // '-' becomes "abc" and returns 2.
    for (const char* from = text; *from; ++from) {
        if (*from == c) {
            ++removed;
            continue;
        }
        *to++ = *from;
    }
    *to = '\0';
    return removed;
} JOLV_BASE_TOOL_END(0)

JOLV_BASE_TOOL_DOOR(int JOLV_Replace_Char_In_String(char* text, char from, char to)) {
    if (!text) return 0;
    int replaced = 0;
    // The length is taken before the loop, so replacing with '\0' does not end the pass early.
    for (size_t i = 0, len = std::strlen(text); i < len; ++i) {
        if (text[i] != from) continue;
        text[i] = to;
        ++replaced;
    }
    return replaced;
} JOLV_BASE_TOOL_END(0)

JOLV_BASE_TOOL_DOOR(int JOLV_Replace_String_In_String(char* text, const char* search, const char* replacement, char* out)) {
    if (!text || !search || !*search || !out) return -1;
    char* at = std::strstr(text, search);
    if (!at) return -1;
    size_t head = static_cast<size_t>(at - text);
    const char* tail = at + std::strlen(search);
    // A null replacement removes the match.
    const char* with = replacement ? replacement : "";
    size_t with_len = std::strlen(with);
    std::memcpy(out, text, head);
    std::memcpy(out + head, with, with_len);
    // out needs room for head, replacement, tail and terminator, and must not overlap text. Only
    // the first match is replaced, and text is cut at it only after the tail has been copied.
    std::strcpy(out + head + with_len, tail);
    *at = '\0';
    return 0;
} JOLV_BASE_TOOL_END(-1)

JOLV_BASE_TOOL_DOOR(int JOLV_KillExtraChars(char* text)) {
    if (!text) return 0;
    static const char kReplaced[] = " \"-./:<>?\\|";
    size_t len = std::strlen(text);
    for (size_t i = 0; i < len; ++i)
        if (std::strchr(kReplaced, text[i])) text[i] = '_';
    // The result is the text's length, not the number of characters replaced.
    return static_cast<int>(len);
} JOLV_BASE_TOOL_END(0)

JOLV_BASE_TOOL_DOOR(void JOLV_convert_UTF8_to_ISO(const char* in, char* out)) {
    if (!out) return;
    if (!in) {
        out[0] = '\0';
        return;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(in);
    size_t n = 0;
    while (*p) {
        // A lead byte right before the terminator fails the second test and is copied alone, so
        // the step of two cannot jump past the end.
        if (p[0] >= 0xC0 && p[1] >= 0x80) {
            // The bytes C3 A9 give (3 << 6) | 0x29 = E9.
            out[n++] = static_cast<char>(((p[0] & 0x03) << 6) | (p[1] & 0x3F));
            p += 2;
        } else {
            out[n++] = static_cast<char>(*p++);
        }
    }
    out[n] = '\0';
} JOLV_BASE_TOOL_END_VOID

JOLV_BASE_TOOL_DOOR(int JOLV_Get_Integer_Value_From_String(const char* text, int* value)) {
    if (!text || !value || !*text || !only_chars_of(text, "+-")) return -1;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    // A lone sign passes the filter but converts nothing. Where long is 64 bits, 3000000000
    // converts without ERANGE and is stopped by the INT_MAX test.
    if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return -1;
    *value = static_cast<int>(v);
    return 0;
} JOLV_BASE_TOOL_END(-1)

JOLV_BASE_TOOL_DOOR(int JOLV_Get_Double_Value_From_String(const char* text, double* value)) {
    // Exponents, hex, "inf", "nan" and blanks are refused here, before the conversion sees them.
    if (!text || !value || !*text || !only_chars_of(text, "+-.")) return -1;
    const char* end = nullptr;
    // Decision D-BT-500: read as in the C locale, whatever LC_NUMERIC the process runs in.
    double v = jolv::c_strtod(text, &end);
    if (end == text) return -1;
    *value = v;
    return 0;
} JOLV_BASE_TOOL_END(-1)

}  // extern "C"
