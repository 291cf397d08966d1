// Attached files of a mail: the dataset files that the export preference names, exported into the
// mail's folders or packed into its archive, listed for the mail and named in the mail line.
#include "jolv_report_keywords.hpp"
#include "jolv_string_list.hpp"

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <l7z.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One row of the export preference: "type;reference[;7z...]".
struct ExportRow {
    // Compared with the dataset's object_type without regard to case, so one type may stand in
    // several rows.
    std::string dataset_type;
    // The named reference whose files are exported for this row.
    std::string reference;
    // Packed rows export below "zip/" and reach the mail through the archive; the other rows list
    // each file on its own.
    bool packed = false;
};

// Rows keep the order of the preference values. "Doc;Files;7z" gives a packed row, "Doc;Files" an
// unpacked one, and "Doc" alone gives none.
std::vector<ExportRow> export_rows(int count, char** values) {
    std::vector<ExportRow> rows;
    for (int i = 0; i < count; ++i) {
        int words_count = 0;
        char** words = nullptr;
        // A null value or one that cannot be split is passed over without an error, so one bad
        // entry does not stop the rest.
        if (!values[i] || JOLV_splitItemString(values[i], ";", &words_count, &words) != 0) continue;
        if (words_count >= 2) {
            ExportRow row{words[0] ? words[0] : "", words[1] ? words[1] : "", false};
            // Only the start of the third word counts, and further words are ignored.
            row.packed = words_count >= 3 && words[2] && jolv::istarts_with(words[2], "7z");
            rows.push_back(row);
        }
        jolv::free_text_array(words_count, words);
    }
    return rows;
}

// stat follows links, so a link to a folder passes as a folder; a path that cannot be examined
// counts as no folder.
bool is_directory(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// With stat, a link to a missing target would look absent and free_path would hand out its name.
bool path_exists(const std::string& path) {
    struct stat st{};
    // Decision D-WKF-031: lstat, so a link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

// A path within the export's buffers; otherwise 1 and the error line naming it.
int check_path_length(const std::string& path) {
    // Decision D-WKF-028: a path over 1023 characters is refused with 1, nothing exported for it.
    if (path.size() <= kExportPathLimit) return 0;
    JOLV_ERROR("The export path %s is longer than %d characters\n", path.c_str(), static_cast<int>(kExportPathLimit));
    return 1;
}

// The uploader's file name as one name inside the folder: no separators, no line breaks.
std::string safe_file_name(const char* original) {
    std::string name = original;
    // A separator left in the name would make free_path point into another folder; "a/b.txt"
    // becomes "a_b.txt".
    for (char& c : name)
        if (c == '/' || c == '\\') c = '_';
    // Edits the string's own buffer in place. For an empty name, &name[0] points at the
    // terminating null.
    jolv::blank_line_breaks(&name[0]);
    return name;
}

// The dataset's name as a folder name.
std::string name_part(const char* object_name) {
    // A dataset without a name gives an empty string, and its files then go directly into the base
    // or "zip/" folder.
    std::string name = object_name ? object_name : "";
    JOLV_RepSpecialChar(&name[0]);
    jolv::blank_line_breaks(&name[0]);
    return name;
}

// folder/name, else folder/name_1, _2 ... the first that does not exist yet.
std::string free_path(const std::string& folder, const std::string& name) {
    std::string path = folder + "/" + name;
    // The counter is put behind the whole name, extension included, and always behind the original
    // one: with "a.pdf" and "a.pdf_1" present the result is "a.pdf_2".
    for (int counter = 1; path_exists(path); ++counter) {
        JOLV_TRACE("File <%s> already exists\n", path.c_str());
        path = folder + "/" + name + "_" + std::to_string(counter);
        JOLV_TRACE("File will be: <%s> \n", path.c_str());
    }
    return path;
}

// Exports one file object of a reference; the path is added when it was written.
int export_reference(tag_t reference, const std::string& folder, std::vector<std::string>* paths) {
    int status = 0;
    bool is_file = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(reference, "RombFile", &is_file));
    // A reference of another class is skipped with status 0, so the loop over the references goes
    // on.
    if (status != 0 || !is_file) return status;
    char original[FXR_NAME_SIZE + 1] = "";
    JOLV_TRACED_CALL(status, FXR_ask_original_file_name(reference, original));
    if (status != 0 || !*original) return status;
    const std::string path = free_path(folder, safe_file_name(original));
    // Checked only now because the counter added by free_path can lengthen the path.
    if ((status = check_path_length(path)) != 0) return status;
    JOLV_TRACED_CALL(status, FXR_export_file(reference, path.c_str()));
    if (status == 0) paths->push_back(path);
    return status;
}

// Expects *count at 0 and *out at null. *count grows with each copy, so after false the caller can
// free exactly the copies made so far.
bool hand_out_paths(const std::vector<std::string>& paths, int* count, char*** out) {
    if (paths.empty()) return true;
    *out = static_cast<char**>(HPA_alloc(sizeof(char*) * paths.size()));
    if (!*out) return false;
    for (const std::string& path : paths) {
        char* copy = JOLV_CopyString(path.c_str());
        if (!copy) return false;
        (*out)[(*count)++] = copy;
    }
    return true;
}

// What a file path shows in the mail line: the path without the row's base and its separator.
std::string display_name(const std::string& path, const std::string& base) {
    // With base "/m/zip/" the path "/m/zip/Spec/a.pdf" shows as "Spec/a.pdf"; with base "/m/Spec/"
    // the path "/m/Spec/a.pdf" shows as "a.pdf". A path outside the base is shown whole.
    return path.compare(0, base.size(), base) == 0 ? path.substr(base.size()) : path;
}

void add_attachment(const AttachmentExport& files, const std::string& path) {
    bool added = false;
    AddToStringList(path.c_str(), files.p_iAttachmentMax, files.p_iAttachmentCount, files.p_AttachmentFilesList,
                    &added, false, true);
}

// Adds the pack folder to the mail's archive: 0, or 2010 stored with the archiver's result.
int pack_folder(const AttachmentExport& files, const std::string& folder) {
    JOLV_TRACE("Zipping: 7zr a \"%s\" \"%s\"\n", files.szZipFile, folder.c_str());
    // The folder and the archive travel as separate words, so blanks in them need no quoting; the
    // quotes in the trace and error text are only for the reader.
    const char* const words[] = {"7zr", "a", files.szZipFile, folder.c_str()};
    const int result = l7z_command(4, words);
    if (result == 0) return 0;
    JOLV_ERROR("7zr returned %d\n", result);
    const std::string text = "Error (" + std::to_string(result) + ") during export compression: 7zr a \"" +
                             files.szZipFile + "\" \"" + folder + "\"";
    DGN_store_error_s1(DGN_severity_error, kExportFailed, text.c_str());
    return kExportFailed;
}

// One matching row: its folder, the export, the line's names and the mail's list.
int export_row(tag_t dataset, const ExportRow& row, const std::string& name, const AttachmentExport& files,
               std::string* shown) {
    // The base folder must end with its separator, since "zip/" or the name is appended directly:
    // "/m/" and "Spec" give "/m/zip/Spec" for a packed row, "/m/Spec" otherwise.
    const std::string pack_base = std::string(files.szBaseDir) + "zip/";
    const std::string folder = (row.packed ? pack_base : std::string(files.szBaseDir)) + name;
    int status = check_path_length(folder);
    if (status == 0) status = CreateAndCheckSubDir(folder.c_str());
    if (status != 0) return status;
    int count = 0;
    char** paths = nullptr;
    // A failure here does not return at once: files written before it are still in paths and are
    // shown and attached below.
    status = ExportSingleNamedRef(dataset, folder.c_str(), row.reference.c_str(), &count, &paths);
    const std::string base = row.packed ? pack_base : folder + "/";
    for (int i = 0; i < count; ++i) {
        // The text is shared by all rows of the dataset, so the comma also separates the names of
        // one row from those of the row before.
        if (!shown->empty()) *shown += ",";
        *shown += display_name(paths[i], base);
        if (!row.packed) add_attachment(files, paths[i]);
    }
    jolv::free_text_array(count, paths);
    // Without an exported file the archiver is not run and the archive is not attached.
    if (count > 0 && row.packed) {
        const int packed = pack_folder(files, folder);
        // A failure of the export itself takes precedence over one of the packing, whose status is
        // returned only when the export gave 0.
        if (packed == 0)
            add_attachment(files, files.szZipFile);
        else if (status == 0)
            status = packed;
    }
    return status;
}

}  // namespace

int CreateAndCheckSubDir(const char* path) {
    // A null or empty path counts as nothing to create and returns 0.
    if (!path || !*path || is_directory(path)) return 0;
    std::string made;
    const std::string whole = path;
    // Creates the path one level at a time: "/a/b" tries "/a", then "/a/b". The search starts
    // behind position 0, so a leading slash yields no empty level, and npos makes the last level
    // the whole path.
    for (size_t at = 0; at != std::string::npos;) {
        at = whole.find('/', at + 1);
        made = whole.substr(0, at);
        if (made.empty() || is_directory(made)) continue;
        // EEXIST is accepted because another process may create the folder between the check and
        // mkdir. Other failures only warn, as the check of the full path after the loop decides
        // the result.
        if (mkdir(made.c_str(), 0777) != 0 && errno != EEXIST)
            JOLV_WARNING("The folder %s cannot be created: %s\n", made.c_str(), std::strerror(errno));
    }
    if (is_directory(path)) return 0;
    const std::string text = std::string("Error during export folder creation ( ") + path + " )";
    DGN_store_error_s1(DGN_severity_error, kExportFailed, text.c_str());
    return kExportFailed;
}

// The caller owns the returned array and frees it with its count, also when the status is not 0.
int ExportSingleNamedRef(tag_t dataset, const char* folder, const char* ref_name, int* count, char*** paths) {
    *count = 0;
    *paths = nullptr;
    int status = 0;
    tag_t newest = NULLTAG;
    bool cached = false;
    JOLV_TRACED_CALL(status, DSK_ask_dataset(dataset, &newest));
    if (status == 0) JOLV_TRACED_CALL(status, KDB_is_cached(dataset, &cached));
    // A dataset tag that differs from the one DSK_ask_dataset returns, or one reported as cached,
    // exports nothing and returns 0 with an empty list.
    if (status != 0 || newest != dataset || cached || !folder || !*folder) return status;
    int ref_count = 0;
    jolv::HpaBlock<tag_t> references;
    JOLV_TRACED_CALL(status, DSK_ask_all_dataset_named_refs2(dataset, ref_name, &ref_count, &references.slot()));
    JOLV_TRACE("%d named references with ref=%s found for dataset\n", ref_count, ref_name ? ref_name : "(null)");
    std::vector<std::string> exported;
    // Stops at the first failure; the paths collected until then are still handed out.
    for (int i = 0; status == 0 && i < ref_count; ++i) status = export_reference(references[i], folder, &exported);
    if (!hand_out_paths(exported, count, paths)) {
        // Frees the partial copies; the exported files themselves stay on disk, and the memory
        // error replaces the export's status.
        jolv::free_text_array(*count, *paths);
        *count = 0;
        *paths = nullptr;
        JOLV_ERROR("No memory to list the files exported into %s\n", folder);
        return HPA_ERR_NO_MEMORY;
    }
    return status;
}

// *value stays null when no file was exported; otherwise it is a copy for the caller to free.
int ExportAndListFiles(tag_t dataset, const AttachmentExport& files, char** value) {
    *value = nullptr;
    int status = 0;
    bool is_dataset = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(dataset, "Dataset", &is_dataset, true));
    if (status != 0 || !is_dataset) return status;
    jolv::HpaText type;
    jolv::HpaText object_name;
    int value_count = 0;
    char** values = nullptr;
    JOLV_TRACED_CALL(status, PRV_ask_value_string(dataset, "object_type", &type.slot()));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_string(dataset, "object_name", &object_name.slot()));
    // The mail handler's -export_pref may name another preference.
    // settings: JOLV_AH_SEND_MAIL_EXPORT
    if (status == 0)
        JOLV_TRACED_CALL(status, JOLV_GetPreferenceArray(files.szExportPreference, &value_count, &values));
    const std::vector<ExportRow> rows = export_rows(value_count, values);
    jolv::free_text_array(value_count, values);
    const std::string name = name_part(object_name.get());
    std::string shown;
    // Every row of the dataset's type is exported in turn, until one fails.
    for (const ExportRow& row : rows)
        if (status == 0 && type.get() && jolv::iequals(row.dataset_type.c_str(), type.get()))
            status = export_row(dataset, row, name, files, &shown);
    // Set even after a failure, so the line names the files that were exported before it.
    if (!shown.empty()) *value = JOLV_CopyString(shown.c_str());
    return status;
}
