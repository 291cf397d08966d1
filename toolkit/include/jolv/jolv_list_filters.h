// Filters that copy a list file of the assembly-clone support into a new file and leave lines out.
// Each returns 0 when the copy is complete and 1 when the input or the output cannot be opened.
#pragma once
#include <jolv/jolv_export.h>

// Leaves out where-used blocks that hold no line ("Where" heading directly followed by "----").
JOLV_C_API int JOLV_clean_list(const char* input_path, const char* output_path);

// Inside where-used blocks, leaves out the lines that contain any of the words.
JOLV_C_API int JOLV_scan_usage(const char* input_path, const char* output_path, int word_count,
                               const char* const* words);

// Leaves out the item lines of a release list that repeat an earlier item, with the lines below them.
JOLV_C_API int JOLV_remove_doubles_from_list(const char* input_path, const char* output_path);
