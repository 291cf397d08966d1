/* Test control of the stand-in: dataset types, tools, datasets, named references, files. */
#ifndef VELMORA_TESTING_DATASETS_H
#define VELMORA_TESTING_DATASETS_H
#include <velmora/base.h>

VL_EXTERN_C_BEGIN

/* A tool with its output formats in order (a known name keeps its tag and takes the new formats). */
VL_API tag_t VT_define_tool(const char* name, int format_count, const char* const* formats);
/* A dataset type (and the object type of its datasets, class "Dataset", under
 * parent; null: under the type "Dataset") with its default tool (0: none) and
 * its reference names. */
VL_API tag_t VT_define_dataset_type(const char* name, const char* parent, tag_t tool, int ref_count,
                                    const char* const* ref_names);
/* The file references of a type's reference name: name templates and formats, index by index. */
VL_API void VT_set_dataset_type_file_refs(const char* type_name, const char* ref_name, int count,
                                          const char* const* templates, const char* const* formats);
/* The site's default revision limit (3 after a reset). */
VL_API void VT_set_default_revision_limit(int limit);
/* The type "Text": tool "TextEditor" with format "TEXT", reference name "Text"
 * whose file reference is "*.txt" of format "TEXT". */
VL_API tag_t VT_seed_text_dataset_type(void);

/* Appends a named reference to a dataset, saved at once (no lock or name check). */
VL_API void VT_add_dataset_ref(tag_t dataset, const char* ref_name, int ref_type, tag_t object);
/* The datasets (their newest versions) of that name that exist, saved or not, in creation order; the
 * array stays valid until the next call. */
VL_API int VT_datasets_named(const char* name, const tag_t** datasets);

/* A dataset as it is now (unsaved changes included). */
VL_API tag_t VT_dataset_tool(tag_t dataset);
VL_API const char* VT_dataset_format(tag_t dataset);
VL_API int VT_dataset_revision_limit(tag_t dataset);
VL_API int VT_dataset_ref_count(tag_t dataset);
/* The reference at index: its object, and name and type when asked (null pointers skip them). */
VL_API tag_t VT_dataset_ref(tag_t dataset, int index, const char** ref_name, int* ref_type);

/* The file store: the directory under which imported files are kept. Null
 * returns to the stand-in's own directory, made under the temporary directory
 * (the first of VL_TMP_DIR, TEMP, TMP, /tmp) when first needed. */
VL_API void VT_set_file_store_dir(const char* path);
VL_API const char* VT_file_store_dir(void);
/* A saved file object holding the content under the original file name. */
VL_API tag_t VT_create_file_object(const char* original_name, const char* content, int file_type);
/* The path of the stored copy of a file object (null for none), its file type and original name. */
VL_API const char* VT_file_stored_path(tag_t file);
VL_API int VT_file_type(tag_t file);
VL_API const char* VT_file_original_name(tag_t file);
/* The path a file object was imported from (null for one not imported). */
VL_API const char* VT_file_source_path(tag_t file);
/* Text files opened through FXR_open_text_file and not yet closed. */
VL_API int VT_open_text_file_count(void);

VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Descriptors of FXR_ask_file_descriptor not yet closed. */
VL_API int VT_file_descriptor_count(void);
/* The answer of the FXR_read_file_line that reaches the end of the file object's file, the last line in
 * the buffer all the same: FXR_end_of_file (as after a reset) or 1104, the platform's other end of a file
 * (a file its older stream layer reads); any other code changes nothing. */
VL_API void VT_set_file_end_answer(tag_t file, int code);
VL_EXTERN_C_END
#endif
