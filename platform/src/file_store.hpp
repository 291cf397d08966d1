// The stand-in's file store: where the files of file objects are kept.
#pragma once
#include "store.hpp"

#include <string>

namespace vstub {
namespace files {

constexpr const char* kFileClass = "RombFile";
constexpr const char* kOriginalNameProp = "original_file_name";
constexpr const char* kFileTypeProp = "file_type";

// The directory of the store: the one a test set, else one made under the temporary directory.
const std::string& store_dir();
void set_store_dir(const std::string& path);
// Copies the file into a directory of its own in the store, under its original
// name; 0 or the code of the failure (nothing pushed).
int keep_copy(const std::string& source, const std::string& original_name, tag_t file);
// Writes the content as the stored file of a file object.
std::string keep_content(const std::string& content, const std::string& original_name, tag_t file);
// The stored path of a file object, or empty.
std::string stored_path(tag_t file);
// The path a file object was imported from, or empty.
std::string source_path(tag_t file);
// The file object behind the tag, or null.
Object* find_file(tag_t tag);
Object& create_file_object(const std::string& original_name, int file_type);
int open_text_file_count();

}  // namespace files
}  // namespace vstub
