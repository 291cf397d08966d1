// Export of one named reference's file of each dataset of an item revision.
#include <jolv/jolv_text.h>
#include "unit_dataset_utils.hpp"

#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_image_export.h>
#include <jolv/jolv_log.h>

#include <velmora/art.h>
#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/fxr.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

// Item id, revision id and dataset name joined by "_", room for all three.
constexpr size_t kFileNameSize = 2 * (ART_id_size + 1) + ELM_name_size + 1;

// The file object behind the dataset's reference of the wanted name; NULLTAG
// when the dataset has none or cannot be asked (logged by the wrapper).
tag_t wanted_reference(tag_t dataset, const char* wanted) {
    int rc = 0, count = 0;
    JOLV_TRACED_CALL(rc, DSK_ask_dataset_ref_count(dataset, &count));
    for (int i = 0; rc == 0 && i < count; ++i) {
        char ref_name[DSK_REF_NAME_SIZE + 1];
        int ref_type = 0;
        tag_t object = NULLTAG;
        JOLV_TRACED_CALL(rc, DSK_find_dataset_named_ref(dataset, i, ref_name, &ref_type, &object));
        // Decision D-TK-027: the first reference of the wanted name, each of the dataset's references walked.
        if (rc == 0 && std::strcmp(ref_name, wanted) == 0) return object;
    }
    return NULLTAG;
}

// The directory text followed by the file name, cut at the export path's size.
void join_path(char* out, const char* directory, const char* file_name) {
    jolv::copy_bounded(out, JOLV_EXPORT_PATH_SIZE, directory);
    size_t used = std::strlen(out);
    jolv::copy_bounded(out + used, JOLV_EXPORT_PATH_SIZE - used, file_name);
}

// Exports the file unless a file (or a link) of that path exists.
void export_unless_present(tag_t file, const char* path) {
    struct stat st;
    // Decision D-TK-027: lstat, so a link of that name is never written through.
    if (lstat(path, &st) == 0) return;
    int rc = 0;
    JOLV_TRACED_CALL(rc, FXR_export_file(file, path));
}

}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_exportImage(tag_t* list, int count, char* export_file_path, const char* ref_name, const char* switch_text,
                     tag_t itemrev)) {
    JOLV_FUNCTION_TRACE("JOLV_export_image");
    if (!switch_text || std::strcmp(switch_text, "no") != 0 || itemrev == NULLTAG) return 1;

    int rc = 0;
    tag_t item = NULLTAG;
    char item_id[ART_id_size + 1];
    char rev_id[ART_id_size + 1];
    JOLV_TRACED_CALL_SHORT(rc, ART_ask_item_of_rev(itemrev, &item));
    JOLV_TRACED_CALL_SHORT(rc, ART_ask_id(item, item_id));
    JOLV_TRACED_CALL_SHORT(rc, ART_ask_rev_id(itemrev, rev_id));

    char directory[JOLV_EXPORT_PATH_SIZE];
    jolv::copy_bounded(directory, sizeof directory, export_file_path);
    JOLV_TRACE("\nExported images:\n");
    for (int i = 0; i < count; ++i) {
        tag_t file = wanted_reference(list[i], ref_name ? ref_name : "");
        if (file == NULLTAG) continue;
        char dataset_name[ELM_name_size + 1];
        JOLV_TRACED_CALL_SHORT(rc, ELM_ask_name(list[i], dataset_name));
        char file_name[kFileNameSize];
        std::snprintf(file_name, sizeof file_name, "%s_%s_%s", item_id, rev_id, dataset_name);
        rc = JOLV_RepSpecialChar(file_name);
        JOLV_CONSOLE_CHECK(rc);
        join_path(export_file_path, directory, file_name);
        export_unless_present(file, export_file_path);
        jolv::copy_bounded(export_file_path, JOLV_EXPORT_PATH_SIZE, directory);
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
