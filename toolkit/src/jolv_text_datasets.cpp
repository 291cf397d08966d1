// Files of the server's file system turned into datasets: imports into new
// datasets, report files put into workflow jobs, and "Text" datasets.
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include "unit_dataset_utils.hpp"

#include <jolv/jolv_datasets.h>
#include <jolv/jolv_error.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_text_datasets.h>
#include <jolv/jolv_class_test.h>
#include <jolv/jolv_text.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/prv.h>
#include <velmora/wkf.h>

#include <cstring>

namespace {

constexpr const char* DATASET_TYPE = "Text";
constexpr const char* TEXT_REF = "TEXT";
constexpr const char* RELATION_TYPE = "ROMB_reference";
using jolv::code::kUnknownType;
using jolv::code::kNoDefaultTool;

const char* shown(const char* text) { return text ? text : "(null)"; }

// Logs the error line, pushes the code with the type name and returns it.
int type_error(int code, const char* line, const char* type_name) {
    JOLV_ERROR(line, shown(type_name));
    DGN_store_error_s1(DGN_severity_error, code, type_name);
    return code;
}

// Imports the file and saves and unlocks the new file object.
int import_saved_file(const char* path, int file_type, tag_t* file) {
    int rc = 0;
    FXR_descriptor_t descriptor = nullptr;
    JOLV_TRACE("Path <%s>\n", shown(path));
    JOLV_TRACED_CALL(rc, FXR_import_file(path, nullptr, file_type, file, &descriptor));
    if (rc) return rc;
    JOLV_TRACED_CALL(rc, PRV_save(*file));
    if (rc) return rc;
    JOLV_TRACED_CALL(rc, PRV_refresh(*file, false));
    return rc;
}

// Locks and deletes an object made here; what these calls answer is not looked at, but an object that may
// not be deleted (a file a dataset still holds) gets its lock back.
void discard(tag_t object) {
    PRV_refresh(object, true);
    // Decision D-TK-141: a refused delete gives the lock back.
    if (PRV_delete(object) != 0) PRV_refresh(object, false);
}

// An object this call makes (a file it imports, a dataset it creates): discarded when the call fails or
// unwinds, unless kept.
class MadeObject {
public:
    MadeObject() = default;
    MadeObject(const MadeObject&) = delete;
    MadeObject& operator=(const MadeObject&) = delete;
    ~MadeObject() {
        if (tag_ == NULLTAG) return;
        try {
            discard(tag_);
        } catch (...) {  // a destructor passes nothing on; the platform has logged its failure
        }
    }
    tag_t* out() { return &tag_; }
    tag_t get() const { return tag_; }
    void keep() { tag_ = NULLTAG; }

private:
    tag_t tag_ = NULLTAG;
};

// The new dataset holding the file: type, tool, format, reference, save.
int fill_new_dataset(const char* type_name, const char* name, const char* desc, const char* ref_name,
                     const char* format, tag_t file, tag_t* dataset) {
    int rc = 0;
    tag_t type = NULLTAG, tool = NULLTAG;
    JOLV_TRACED_CALL(rc, DSK_find_datasettype(type_name, &type));
    if (rc) return rc;
    if (type == NULLTAG) return type_error(kUnknownType, "Unknown Dataset Type %s\n", type_name);
    JOLV_TRACED_CALL(rc, DSK_ask_datasettype_def_tool(type, &tool));
    if (rc) return rc;
    JOLV_TRACED_CALL(rc, DSK_create_dataset_with_id(type, name, desc, nullptr, nullptr, dataset));
    if (rc) return rc;
    if (tool == NULLTAG)
        return type_error(kNoDefaultTool, "Unable to find default Tool for Datasettype %s\n", type_name);
    JOLV_TRACED_CALL(rc, DSK_set_dataset_tool(*dataset, tool));
    if (rc) return rc;
    JOLV_TRACED_CALL(rc, DSK_set_dataset_format(*dataset, format ? format : TEXT_REF));
    if (rc) return rc;
    JOLV_TRACED_CALL(rc, DSK_add_dataset_named_ref(*dataset, ref_name, DSK_PART_OF, file));
    if (rc) return rc;
    JOLV_TRACED_CALL(rc, PRV_save(*dataset));
    return rc;
}

// The attached dataset of the type (or a subtype) whose name equals the wanted
// one in any letter case; NULLTAG when there is none. rc holds the walk's status.
tag_t find_attached_dataset(tag_t root_task, int att_type, const char* type_name, const char* name,
                            jolv::HpaBlock<tag_t>& attachments, int* rc) {
    int count = 0;
    JOLV_TRACED_CALL(*rc, WKF_ask_attachments(root_task, att_type, &count, attachments.out()));
    for (int i = 0; i < count && *rc == 0; ++i) {
        tag_t candidate = attachments[static_cast<size_t>(i)];
        bool of_type = false;
        JOLV_TRACED_CALL(*rc, JOLV_isObjectOfTypeExt(candidate, type_name, &of_type, true));
        if (*rc || !of_type) continue;
        jolv::HpaBlock<char> object_name;
        JOLV_TRACED_CALL(*rc, PRV_ask_value_string(candidate, "object_name", object_name.out()));
        if (*rc == 0 && object_name.get() && name && jolv::iequals(object_name.get(), name)) return candidate;
    }
    return NULLTAG;
}

// Replaces the reference of the found dataset by the file (imported unless given).
int replace_reference(tag_t dataset, const char* file_name, tag_t file, const char* ref_name) {
    int rc = 0;
    JOLV_TRACED_CALL(rc, PRV_refresh(dataset, true));
    if (rc) return rc;
    JOLV_TRACED_CALL(rc, DSK_remove_dataset_named_ref(dataset, ref_name));
    if (rc) return rc;
    if (file == NULLTAG && (rc = import_saved_file(file_name, FXR_text_file, &file))) return rc;
    JOLV_TRACED_CALL(rc, DSK_add_dataset_named_ref(dataset, ref_name, DSK_PART_OF, file));
    if (rc) return rc;
    JOLV_TRACED_CALL(rc, PRV_save(dataset));
    return rc;
}

}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_ImportFileToNewDataset(const char* sDatasetType, const char* sDatasetName, const char* sDatasetDesc,
                                const char* sNameReferenceType, const char* sFormatName, const char* sFileName,
                                tag_t tFile, tag_t* p_tDataset)) {
    *p_tDataset = NULLTAG;
    int file_type = (!sFormatName || std::strcmp(sFormatName, TEXT_REF) == 0) ? FXR_text_file : FXR_binary_file;
    int rc = 0;
    // Decision D-TK-141: the file imported here is discarded on every failure, also one of its own save or
    // unlock and when the call unwinds; the new dataset's lock is given back when the call unwinds.
    MadeObject own_file;
    jolv::ObjectLock dataset_lock(p_tDataset);
    tag_t file = tFile;
    if (file == NULLTAG) {
        rc = import_saved_file(sFileName, file_type, own_file.out());
        file = own_file.get();
    }
    if (rc == 0)
        rc = fill_new_dataset(sDatasetType, sDatasetName, sDatasetDesc, sNameReferenceType, sFormatName, file,
                              p_tDataset);
    if (rc == 0) own_file.keep();
    if (*p_tDataset != NULLTAG) {
        int unlock = 0;
        JOLV_TRACED_CALL(unlock, PRV_refresh(*p_tDataset, false));
        dataset_lock.given_back();
        if (rc == 0) rc = unlock;
    }
    return rc;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_AddDatasetToJob(tag_t tRootTask, const char* szFileName, tag_t tFile, const char* szDatasetName,
                         const char* szDatasetDesc, const char* szDatasetType, const char* szRefName, int iAttType,
                         logical bReplace)) {
    int rc = 0;
    tag_t dataset = NULLTAG;
    // Decision D-TK-141: a new dataset is discarded unless attached, and the dataset's lock given back, also
    // when the call unwinds.
    MadeObject made;
    jolv::ObjectLock dataset_lock(&dataset);
    jolv::HpaBlock<tag_t> attachments;
    if (bReplace) dataset = find_attached_dataset(tRootTask, iAttType, szDatasetType, szDatasetName, attachments, &rc);
    const bool make_new = dataset == NULLTAG;
    if (!make_new) {
        rc = replace_reference(dataset, szFileName, tFile, szRefName);
    } else if (rc == 0) {
        JOLV_TRACED_CALL(rc, JOLV_ImportFileToNewDataset(szDatasetType, szDatasetName, szDatasetDesc, szRefName,
                                                         TEXT_REF, szFileName, tFile, made.out()));
        dataset = made.get();
    }
    if (dataset != NULLTAG) PRV_refresh(dataset, false);
    dataset_lock.given_back();
    if (make_new) {
        if (rc == 0) JOLV_TRACED_CALL(rc, WKF_add_attachments(tRootTask, 1, &dataset, &iAttType));
        if (rc == 0) made.keep();
    }
    return rc;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_fct_import_text_dataset_desc(tag_t destObject, const char* szDatasetName, const char* szDatasetDesc,
                                      const char* szOsPath, const char* /*szBaseName*/)) {
    JOLV_FUNCTION_TRACE("JOLV_fct_import_text_dataset_desc");
    int rc = 0;
    tag_t dataset = NULLTAG;
    JOLV_TRACED_CALL(rc, JOLV_ImportFileToNewDataset(DATASET_TYPE, szDatasetName, szDatasetDesc, DATASET_TYPE,
                                                     TEXT_REF, szOsPath, NULLTAG, &dataset));
    JOLV_TRACE_TAG("created dataset tag=%s\n", dataset);
    if (rc == 0) JOLV_TRACED_CALL(rc, JOLV_createRelation(destObject, dataset, RELATION_TYPE));
    if (rc) {
        JOLV_FUNCTION_EXIT_AS("JOLV_fct_import_text_dataset_desc with ERROR");
        return rc;
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_fct_import_text_dataset(tag_t destObject, const char* szDatasetName, const char* szOsPath,
                                 const char* szBaseName)) {
    return JOLV_fct_import_text_dataset_desc(destObject, szDatasetName, nullptr, szOsPath, szBaseName);
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_importTextDataset(tag_t /*unused*/, const char* dataset_name, const char* path, tag_t* dataset)) {
    JOLV_FUNCTION_TRACE("JOLV_importTextDataset");
    const char* ref_name = "Text";
    JOLV_TRACE("Path <%s>\n", shown(path));
    int rc = 0;
    tag_t file = NULLTAG;
    FXR_descriptor_t descriptor = nullptr;
    // Decision D-TK-150: the file's and the dataset's locks are given back also when the import fails or unwinds
    jolv::ObjectLock file_lock(&file);
    JOLV_TRACED_CALL(rc, FXR_import_file(path, nullptr, FXR_text_file, &file, &descriptor));
    JOLV_TRACED_CALL(rc, PRV_save(file));
    JOLV_TRACED_CALL(rc, PRV_lock(file));

    jolv::ObjectLock dataset_lock(dataset);
    rc = JOLV_createDataset(DATASET_TYPE, dataset_name, ref_name, TEXT_REF, nullptr, dataset);
    JOLV_CONSOLE_CHECK(rc);
    rc = JOLV_attachNamedReference(*dataset, file, ref_name);
    JOLV_CONSOLE_CHECK(rc);

    JOLV_TRACED_CALL(rc, PRV_refresh(file, false));
    JOLV_TRACED_CALL(rc, PRV_refresh(*dataset, false));
    file_lock.given_back();
    dataset_lock.given_back();
    if (rc) {
        JOLV_FUNCTION_EXIT_AS("JOLV_importTextDataset with ERROR");
        return 1;
    }
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
