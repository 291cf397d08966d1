// File names, paths and string splitting: environment references in paths,
// export file names of revisions, special characters, the suite's splitter.
#pragma once
#include <jolv/jolv_export.h>
#include <velmora/base.h>

#define JOLV_MAX_PATH_LEN 256
#define JOLV_PATH_TOO_LONG 2010

// Expands %NAME% references (a name ends at the next "/" or backslash); the output
// may be the path's buffer and needs room for the trimmed path and for 257 bytes.
// 2010 (also on the error stack) when a result grows beyond 256 characters.
JOLV_C_API int JOLV_ExtendPathVar(const char* path, char* output);
// Replaces the bytes that do not belong in a file name with "_", in place.
JOLV_C_API int JOLV_RepSpecialChar(char* text);
// "<dir>/<item>_<rev>_<time>_<cpu>.<ext>" into a buffer of 256; 1 when longer than 255.
JOLV_C_API int JOLV_buildFileName(tag_t revision, const char* directory, char* output, const char* extension);
JOLV_C_API int JOLV_buildFileNameNew(tag_t revision, const char* directory, char* output, const char* extension,
                                     bool withoutItemPart, int counter);
// Words of the text (up to its first line feed) between separator characters outside
// double quotes ("~" when separators is null); HPA words in an HPA array.
// 0; -1 or 1 when memory is exhausted (nothing handed out).
JOLV_C_API int JOLV_splitItemString(const char* text, const char* separators, int* count, char*** words);
JOLV_C_API int string_to_lower(char* text);
