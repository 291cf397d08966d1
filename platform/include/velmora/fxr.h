/* FXR: file objects holding files imported into the platform's file store,
 * their export, and text files written line by line. */
#ifndef VELMORA_FXR_H
#define VELMORA_FXR_H
#include <velmora/base.h>

/* File types of an import. */
#define FXR_text_file 4096
#define FXR_binary_file 8192
/* Longest original file name. */
#define FXR_NAME_SIZE 256

#define FXR_file_exists 515181
#define FXR_file_not_readable 515182
#define FXR_file_not_writable 515183

/* A text file opened for writing by site code. */
typedef struct FXR_text_file_s* FXR_text_file_t;
/* Descriptor of a file object's file for reading (FXR_ask_file_descriptor); the import hands out none
 * (always null). */
typedef struct FXR_descriptor_s* FXR_descriptor_t;

VL_EXTERN_C_BEGIN
/* Copies the file at os_path into the file store and makes a new file object
 * (class "RombFile", not yet saved, locked by this session) whose original file
 * name is new_name, or the base name of os_path without one. The file type is
 * 0, FXR_text_file or FXR_binary_file. descriptor may be null. */
VL_API int FXR_import_file(const char* os_path, const char* new_name, int file_type, tag_t* file,
                           FXR_descriptor_t* descriptor);
/* Writes the file object's file to os_path; an existing path (a link too) is
 * never written: FXR_file_exists. */
VL_API int FXR_export_file(tag_t file, const char* os_path);
VL_API int FXR_ask_original_file_name(tag_t file, char name[FXR_NAME_SIZE + 1]);
/* Needs the lock of a saved file object; 2010 beyond FXR_NAME_SIZE characters. */
VL_API int FXR_set_original_file_name2(tag_t file, const char* name);

/* Creates or truncates the file and opens it for writing. */
VL_API int FXR_open_text_file(const char* os_path, FXR_text_file_t* file);
/* Writes the line and a line end. */
VL_API int FXR_write_file_line(FXR_text_file_t file, const char* line);
VL_API int FXR_close_text_file(FXR_text_file_t file);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* The same as FXR_set_original_file_name2. */
VL_API int FXR_set_original_file_name(tag_t file, const char* name);
VL_EXTERN_C_END

VL_EXTERN_C_BEGIN
/* Reading a file object's file line by line. The descriptor belongs to the platform until
 * FXR_close_file, which also closes the file. FXR_open_file opens it FXR_read_only (the only mode).
 * FXR_read_file_line reads one line into the buffer: at most size - 1 characters (size at least 2),
 * its line end kept, always terminated; a longer line comes in pieces, one per read. The read that
 * reaches the end of the file answers FXR_end_of_file (pushed like any failure) with the last line
 * in the buffer, whether or not it ends with a line end; an empty file gives it with an empty buffer. */
#define FXR_read_only 1
#define FXR_end_of_file 14135
VL_API int FXR_ask_file_descriptor(tag_t file, FXR_descriptor_t* descriptor);
VL_API int FXR_open_file(FXR_descriptor_t descriptor, int mode);
VL_API int FXR_read_file_line(FXR_descriptor_t descriptor, int size, char* line);
VL_API int FXR_close_file(FXR_descriptor_t descriptor);
VL_EXTERN_C_END

#endif
