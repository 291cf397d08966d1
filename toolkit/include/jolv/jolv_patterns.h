// Matching texts against the patterns administrators configure: POSIX extended
// regular expressions, searched anywhere in the text and case-sensitive; a
// pattern containing "?!" (negative look-ahead) is matched with PCRE2 instead.
// The export names carry the parameter types.
#pragma once
#include <jolv/jolv_export.h>

#include <regex.h>

// *match = whether subject contains a match of pattern. With escape set the
// characters "*.+[]{}^$\" of the pattern are taken literally. A null text, a null
// pattern or a pattern that does not compile gives no match and 0; 2002 (no
// match) when there is no memory for the pattern as it is matched.
JOLV_API int ApplyRegexToString(const char* subject, const char* pattern, bool escape, bool* match);

// *result = text with the escape character before every character that occurs
// in characters; a new HPA string owned by the caller. A null text or character
// set leaves *result untouched and gives 0. 2002 (*result null) when there is
// no memory for the result, else 0.
JOLV_API int EscapeInString(const char* text, const char* characters, char** result, char escape);

// Whether regexec finds a match of the compiled pattern in subject.
JOLV_API bool MatchPattern(re_pattern_buffer pattern, const char* subject);

// A new HPA string holding the part of text that the sub-match covers, or null
// when the record is null or its group took no part in the match.
JOLV_API char* regmatch_dup(regmatch_t* subMatch, const char* text);
