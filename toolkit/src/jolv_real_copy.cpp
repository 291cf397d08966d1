// Copies of datasets whose file references get file objects of their own.
#include <jolv/jolv_text.h>
#include <jolv/jolv_hpa_block.h>
#include "unit_itool.hpp"

#include <jolv/jolv_dataset_copy.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_run_folder.hpp>

#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/fxr.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

constexpr size_t kTypeNameSize = 128;
constexpr size_t kNameSize = 256;
constexpr size_t kPathSize = 260;
constexpr size_t kNewNameSize = 100;
constexpr const char* kFileClass = "RombFile";

// Every byte that is no ASCII letter or digit and no "." becomes "_".
void clean_file_name(char* name) {
    for (char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80 || (!std::isalnum(c) && c != '.')) *p = '_';
    }
}

int file_type_of_format(const char* format) {
    if (format && std::strcmp(format, "TEXT") == 0) return FXR_text_file;
    if (format && std::strcmp(format, "BINARY") == 0) return FXR_binary_file;
    return 0;
}

// The directory of this copy alone under the temporary directory (jolv_run_folder.hpp): it and the files
// in it go on every return. Made at the first file; false when it cannot be made.
// Decision D-TK-112: no private folder without the temporary directory's name (never "/tmp" instead).
bool make_copy_directory(jolv::PrivateFolder& dir) {
    return dir.made() || jolv::make_run_folder(dir, jolv::run_folder_prefix("jolv_copy_"));
}

// The file type that the type's file references of the name give; false (with
// the error line) when the type has none for that name.
int file_type_of_reference(tag_t type, const char* type_name, const char* ref_name, bool* found, int* file_type) {
    int rc = 0, count = 0;
    jolv::HpaBlock<char*> templates, formats;
    JOLV_TRACED_CALL_SHORT(rc, DSK_ask_datasettype_file_refs(type, ref_name, &count, templates.out(), formats.out()));
    *found = count > 0;
    if (!*found) {
        JOLV_ERROR("no FileRefs Found DSType=%s namedref=%s\n", type_name, ref_name);
        return 0;
    }
    *file_type = file_type_of_format(formats.get() ? formats[0] : nullptr);
    return 0;
}

// True when the object's class is the file class, in any letter case.
int is_file_object(tag_t object, bool* answer) {
    int rc = 0;
    tag_t cls = NULLTAG;
    jolv::HpaBlock<char> class_name;
    JOLV_TRACED_CALL_SHORT(rc, KDB_class_of_instance(object, &cls));
    JOLV_TRACED_CALL_SHORT(rc, KDB_name_of_class(cls, class_name.out()));
    *answer = class_name.get() && jolv::iequals(class_name.get(), kFileClass);
    return 0;
}

// True when the temporary path holds the directory, "/" and at least one byte of a file name: a path cut
// shorter would name the directory itself or a file beside it.
bool leaves_room_for_a_name(const std::string& directory) { return directory.size() + 2 <= kPathSize; }

// The copy of the file as a new, saved file object, by way of the private directory.
int copy_file_object(tag_t file, int file_type, const char* changed_name, jolv::PrivateFolder& dir, tag_t* new_file) {
    int rc = 0;
    if (!make_copy_directory(dir)) {
        JOLV_ERROR("Unable to create a temporary directory for %s\n", changed_name);
        return 1;
    }
    if (!leaves_room_for_a_name(dir.path())) {
        JOLV_ERROR("The temporary path for %s would be longer than %zu characters\n", changed_name, kPathSize);
        return 1;
    }
    char path[kPathSize + 1];  // a longer name is cut, the path stays in the directory
    std::snprintf(path, sizeof path, "%s%s%s", dir.path().c_str(), "/", changed_name);
    ::unlink(path);  // a file of that name an earlier reference left
    FXR_descriptor_t descriptor = nullptr;
    JOLV_TRACED_CALL_SHORT(rc, FXR_export_file(file, path));
    JOLV_TRACED_CALL_SHORT(rc, FXR_import_file(path, nullptr, file_type, new_file, &descriptor));
    JOLV_TRACED_CALL_SHORT(rc, PRV_save(*new_file));
    ::unlink(path);
    return 0;
}

// The copy's name with the extension of the changed name, cleaned.
void new_original_name(const char* copy_name, const char* changed_name, char out[kNewNameSize + 1]) {
    const char* extension = std::strrchr(changed_name, '.');
    const std::string name = std::string(copy_name) + (extension ? extension : "");
    jolv::copy_bounded(out, kNewNameSize + 1, name.c_str());
    clean_file_name(out);
}

// Gives the reference at the index a file object of its own when it is a file reference.
int copy_reference(tag_t copy, int index, tag_t type, const char* type_name, const char* copy_name,
                   jolv::PrivateFolder& dir) {
    int rc = 0, ref_type = 0, file_type = 0;
    char ref_name[kNameSize + 1];
    tag_t file = NULLTAG, new_file = NULLTAG;
    JOLV_TRACED_CALL_SHORT(rc, DSK_find_dataset_named_ref(copy, index, ref_name, &ref_type, &file));
    bool is_file = false, has_file_refs = false;
    if ((rc = is_file_object(file, &is_file)) || !is_file) return rc;
    if ((rc = file_type_of_reference(type, type_name, ref_name, &has_file_refs, &file_type)) || !has_file_refs)
        return rc;

    char changed[kNameSize + 1];
    JOLV_TRACED_CALL_SHORT(rc, FXR_ask_original_file_name(file, changed));
    clean_file_name(changed);
    if ((rc = copy_file_object(file, file_type, changed, dir, &new_file))) return rc;
    JOLV_TRACED_CALL_SHORT(rc, DSK_replace_dataset_named_ref(copy, file, ref_name, ref_type, new_file));

    char new_name[kNewNameSize + 1];
    new_original_name(copy_name, changed, new_name);
    JOLV_TRACED_CALL_SHORT(rc, PRV_lock(new_file));
    JOLV_TRACED_CALL_SHORT(rc, FXR_set_original_file_name2(new_file, new_name));
    JOLV_TRACED_CALL_SHORT(rc, PRV_save(new_file));
    JOLV_TRACED_CALL_SHORT(rc, PRV_refresh(new_file, false));
    return 0;
}

}  // namespace

extern "C" {

// Decision D-TK-113: a temporary path that would not fit is refused, never cut outside its folder.
JOLV_TOOLKIT_DOOR(int JOLV_RealCopyDataset(tag_t tagOldDS, const char* pcNewDatsetName, tag_t* ptagNewDS)) {
    JOLV_FUNCTION_TRACE("JOLV_RealCopyDataset");
    *ptagNewDS = NULLTAG;
    int rc = 0, count = 0;
    JOLV_TRACED_CALL_SHORT(rc, DSK_copy_dataset_with_id(tagOldDS, pcNewDatsetName, nullptr, nullptr, ptagNewDS));
    JOLV_TRACED_CALL_SHORT(rc, PRV_save(*ptagNewDS));
    JOLV_TRACED_CALL_SHORT(rc, PRV_refresh(*ptagNewDS, true));

    char type_name[kTypeNameSize + 1];
    tag_t type = NULLTAG;
    JOLV_TRACED_CALL_SHORT(rc, ELM_ask_object_type(tagOldDS, type_name));
    JOLV_TRACED_CALL_SHORT(rc, DSK_find_datasettype(type_name, &type));
    JOLV_TRACED_CALL_SHORT(rc, DSK_ask_dataset_ref_count(*ptagNewDS, &count));

    // Decision D-TK-028: the copy's own folder, removed with its files on every return (D-TK-122).
    jolv::PrivateFolder dir;
    for (int i = 0; i < count; ++i)
        if ((rc = copy_reference(*ptagNewDS, i, type, type_name, pcNewDatsetName ? pcNewDatsetName : "", dir)))
            return rc;

    JOLV_TRACED_CALL_SHORT(rc, PRV_save(*ptagNewDS));
    JOLV_TRACED_CALL_SHORT(rc, PRV_refresh(*ptagNewDS, false));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
