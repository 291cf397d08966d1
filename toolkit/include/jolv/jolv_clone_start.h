// The start batch file of the CAD clone program. The file is written, never run.
#pragma once
#include <jolv/jolv_clone_lists.h>
#include <jolv/jolv_export.h>

// Writes the command file for the CAD version that JOLV_nqversion names ("v15"/"V15": one command line
// naming the input and output assembly of the record; "v16"/"V16": the clone command between the lines
// of the pre- and post-action files). 0, 1 when a file cannot be opened or an item text is refused, or
// the status of a failing preference read.
JOLV_C_API int JOLV_write_startbat(const char* batch_file_path, JOLV_assylist_entry* record);
