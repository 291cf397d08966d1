// Export of one named reference's file of each dataset of an item revision.
#pragma once
#include <jolv/jolv_export.h>

#include <velmora/base.h>

// Size of the export path buffer: the directory text and the joined path (260 characters).
#define JOLV_EXPORT_PATH_SIZE 261

// Only when switch_text is exactly "no" and itemrev is given (else 1): writes
// the file of the reference named ref_name of each dataset to
// <export_file_path><item id>_<revision id>_<dataset name> (special characters
// made "_"), never over an existing file. export_file_path is a buffer of
// JOLV_EXPORT_PATH_SIZE bytes holding the directory text with its separator;
// it holds that text again on return.
JOLV_C_API int JOLV_exportImage(tag_t* list, int count, char* export_file_path, const char* ref_name,
                                const char* switch_text, tag_t itemrev);
