// The clone log of the assembly-clone support, written from site template files.
//
// Templates are text files named by preferences; their place-holders of the form %%NAME%% are replaced
// line by line (the first occurrence of each). All functions return 0, 1 when a file cannot be opened
// or a line does not fit in its 500 characters, or the status of a failing platform call.
#pragma once
#include <jolv/jolv_clone_lists.h>
#include <jolv/jolv_export.h>

#include <stdio.h>

// Creates the clone log and writes the header template that the named preference gives, filled with
// the top assembly of the release list and the default container.
JOLV_C_API int JOLV_create_clonelogheader(const char* releaselist_path, const char* clonelog_path,
                                          const char* header_template_preference);

// Writes the item blocks of the record, everything below it and the siblings that follow it, depth-first.
JOLV_C_API int JOLV_write_assylist(FILE* stream, JOLV_assylist_entry* record);

// Block writers: each expands one template into the stream that *stream holds.
JOLV_C_API int JOLV_write_item(FILE** stream, const char* item_id, const char* item_rev,
                               const char* template_preference);
JOLV_C_API int JOLV_write_replace_and_cloneitem(FILE** stream, const char* item_id, const char* item_rev,
                                                const char* new_id, const char* new_rev, const char* new_name,
                                                const char* template_preference);
JOLV_C_API int JOLV_write_clonedataset(FILE** stream, const char* item_id, const char* item_rev,
                                       const char* dataset_name, const char* relation, const char* new_id,
                                       const char* new_rev, const char* new_name);
JOLV_C_API int JOLV_write_retaindataset(FILE** stream, const char* item_id, const char* item_rev,
                                        const char* relation_name, const char* part_name);
