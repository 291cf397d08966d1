// The new dataset operation: one import per object.
#include "NewDatasetOperation.h"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/fxr.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>

namespace {
// The toolkit's status for a dataset type whose default tool has no output format.
using jolv::code::kNoToolFormat;
constexpr int kPartOfDataset = 2;  // reference type of the imported file

// Turns a null argument into "", because building a std::string from a null pointer is undefined.
// The constructor passes its five text arguments through here, so the members can be used with
// c_str() without a null test.
const char* text(const char* s) { return s ? s : ""; }

}  // namespace

NewDatasetOperation::NewDatasetOperation(const char* datasetName, const char* description,
                                         const char* datasetTypeName, const char* referenceName, int fileType,
                                         const char* pathFileName, tag_t baseDataset)
    : m_sDatasetName(text(datasetName)),
      m_sDatasetDescr(text(description)),
      m_sDocumentType(text(datasetTypeName)),
      m_sReferenceName(text(referenceName)),
      m_iFileType(fileType),
      m_sPathFileName(text(pathFileName)),
      m_tagBaseDataset(baseDataset) {
    initialize();  // a failure shows in the steps that need the missing values
}

NewDatasetOperation::~NewDatasetOperation() {
    // The array was handed over by DSK_ask_tool_output_formats and belongs to this object. Copying
    // is deleted in the header, so no second object can free the same pointer.
    HPA_free(m_acToolOutputFormats);
    DSK_exit_module();
}

// Each lookup feeds the next: the type gives the default tool, and the tool gives its output
// formats. The SHORT macro leaves the method at the first failure, so the members behind it keep
// their zero or null defaults. Apart from the destructor's free, these results are read in
// createDataset alone, so storing into an existing dataset does not depend on them.
int NewDatasetOperation::initialize() {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, DSK_find_datasettype(m_sDocumentType.c_str(), &m_tagDatasetType));
    JOLV_TRACED_CALL_SHORT(status, DSK_ask_datasettype_def_tool(m_tagDatasetType, &m_tagDefaultTool));
    JOLV_TRACED_CALL_SHORT(status,
                           DSK_ask_tool_output_formats(m_tagDefaultTool, &m_iCountToolFormat, &m_acToolOutputFormats));
    return 0;
}

// The order of the steps is fixed. The first one sets m_tagNewDataset, importFile then sets
// m_tagFile, and addNamedReference joins the two. Each step runs only while status is 0, so the
// first failure is what the caller gets.
int NewDatasetOperation::importDataset() {
    JOLV_TRACE("int NewDatasetOperation::importDataset ()\n");
    // Decision D-TK-680: the new dataset is created locked; its lock is given back on every path.
    jolv::ObjectLock datasetLock(&m_tagNewDataset);
    // The base dataset may be an older version, so its newest version is looked up and receives
    // the file. Without a base dataset a new one is made.
    int status = existsDataset() ? getHighestDatasetVersion(m_tagBaseDataset, &m_tagNewDataset) : createDataset();
    if (status == 0) status = importFile();
    if (status == 0) status = addNamedReference();
    // The guard holds the address of m_tagNewDataset, not a copy of the tag. addNamedReference has
    // already given the lock back, and the next step may write another tag into that member, so
    // the guard must be told before then.
    if (status == 0) datasetLock.given_back();
    if (status == 0) status = getLatestDataset(m_tagNewDataset, &m_tagNewDataset);
    if (status == 0) JOLV_TRACE("int NewDatasetOperation::importDataset ()\n");
    return status;
}

int NewDatasetOperation::createDataset() {
    JOLV_TRACE("int NewDatasetOperation::createDataset ()\n");
    // This is where a failed initialize shows: the count is still 0 or the array still null. The
    // test must come before anything is created, because element 0 of the array is read further
    // down.
    if (m_iCountToolFormat < 1 || !m_acToolOutputFormats) {
        // Nothing is made for a tool without output formats.
        DGN_store_error_s1(DGN_severity_error, kNoToolFormat, m_sDocumentType.c_str());
        JOLV_ERROR("NewDatasetOperation::createDataset: no output format for dataset type %s\n",
                   m_sDocumentType.c_str());
        return kNoToolFormat;
    }
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, DSK_create_dataset_with_id(m_tagDatasetType, m_sDatasetName.c_str(),
                                                              m_sDatasetDescr.c_str(), nullptr, nullptr,
                                                              &m_tagNewDataset));
    JOLV_TRACED_CALL_SHORT(status, DSK_set_dataset_tool(m_tagNewDataset, m_tagDefaultTool));
    // The first output format is taken; the test at the top of the method ensures that it exists.
    JOLV_TRACED_CALL_SHORT(status, DSK_set_dataset_format(m_tagNewDataset, m_acToolOutputFormats[0]));
    JOLV_TRACE("int NewDatasetOperation::createDataset ()\n");
    return 0;
}

// Goes from any version to the anchor that all versions share, and from there to the last
// revision.
int NewDatasetOperation::getHighestDatasetVersion(tag_t dataset, tag_t* out) {
    JOLV_TRACE("int NewDatasetOperation::getHighestDatasetVersion (tag_t p_tagDataset, tag_t* p_tagDatasetOut)\n");
    int status = 0, count = 0;
    tag_t anchor = 0;
    JOLV_TRACED_CALL_SHORT(status, DSK_ask_dataset_anchor(dataset, &anchor));
    JOLV_TRACED_CALL_SHORT(status, DSK_count_anchor_revisions(anchor, &count));
    // Revisions are numbered from 0, so the newest one is at count - 1: with 3 revisions, index 2
    // is asked for.
    JOLV_TRACED_CALL_SHORT(status, DSK_ask_anchor_revision(anchor, count - 1, out));
    JOLV_TRACE("int NewDatasetOperation::getHighestDatasetVersion (tag_t p_tagDataset, tag_t* p_tagDatasetOut)\n");
    return 0;
}

int NewDatasetOperation::importFile() {
    JOLV_TRACE("->int NewDatasetOperation::importFile(%s)\n", m_sPathFileName.c_str());
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, FXR_import_file(m_sPathFileName.c_str(), nullptr, m_iFileType, &m_tagFile, nullptr));
    // The guard is set up only after the import, when m_tagFile names the new file. If the save or
    // refresh below returns early, the guard still gives the file's lock back.
    jolv::ObjectLock fileLock(&m_tagFile);
    JOLV_TRACED_CALL_SHORT(status, PRV_save(m_tagFile));
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(m_tagFile, false));
    // The refresh with false has just unlocked the file, so nothing is left for the guard to do.
    fileLock.given_back();
    JOLV_TRACE("<-int NewDatasetOperation::importFile ()\n");
    return 0;
}

// Replaces the reference of the name with the file, or adds the file when the dataset has none.
int NewDatasetOperation::attachFile(tag_t dataset) {
    int status = 0;
    tag_t oldFile = 0;
    // A dataset made by createDataset in this run has no reference yet, so only an existing one is
    // searched. The search reads m_tagNewDataset, which is also what addNamedReference passes as
    // the parameter.
    if (existsDataset()) {
        status = getTagOldFile(&oldFile);
        if (status != 0) return status;
    }
    // A tag of 0 means that no file is stored under the reference name, so the file is added.
    // Otherwise that one file is exchanged for the new one.
    if (oldFile != 0) {
        JOLV_TRACED_CALL_SHORT(status, DSK_replace_dataset_named_ref(dataset, oldFile, m_sReferenceName.c_str(),
                                                                     kPartOfDataset, m_tagFile));
    } else {
        JOLV_TRACED_CALL_SHORT(status,
                               DSK_add_dataset_named_ref(dataset, m_sReferenceName.c_str(), kPartOfDataset, m_tagFile));
    }
    return 0;
}

int NewDatasetOperation::addNamedReference() {
    JOLV_TRACE("int NewDatasetOperation::addNamedReference ()\n");
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, PRV_load(m_tagNewDataset));
    // The refresh with true takes the lock for modification, which attachFile needs in order to
    // change the references. The matching refresh with false follows once the save is done.
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(m_tagNewDataset, true));
    status = attachFile(m_tagNewDataset);
    if (status != 0) {
        PRV_refresh(m_tagNewDataset, false);  // the lock is given back on every path
        return status;
    }
    // The change to the references is stored before the unlocking refresh. If the save fails, the
    // macro returns from here, and the guard in importDataset gives the lock back.
    JOLV_TRACED_CALL_SHORT(status, PRV_save(m_tagNewDataset));
    JOLV_TRACED_CALL_SHORT(status, PRV_refresh(m_tagNewDataset, false));
    JOLV_TRACE("int NewDatasetOperation::addNamedReference ()\n");
    return 0;
}

int NewDatasetOperation::getTagOldFile(tag_t* out) {
    JOLV_TRACE("int NewDatasetOperation::getTagOldFile (tag_t* p_tagOldFile)\n");
    *out = 0;
    int status = 0, count = 0;
    jolv::HpaBlock<tag_t> files;  // freed also when the query's trace returns early
    JOLV_TRACED_CALL_SHORT(status,
                           DSK_ask_all_dataset_named_refs(m_tagNewDataset, m_sReferenceName.c_str(), &count,
                                                          files.out()));
    // When several files carry the reference name, the first is reported and attachFile replaces
    // only that one. With no file, *out stays 0.
    if (count > 0 && files) *out = files[0];
    JOLV_TRACE("int NewDatasetOperation::getTagOldFile (tag_t* p_tagOldFile)\n");
    return 0;
}

int NewDatasetOperation::getLatestDataset(tag_t dataset, tag_t* out) {
    JOLV_TRACE("int NewDatasetOperation::getLatestDataset (tag_t p_tagDataset, tag_t* p_tagDatasetOut)\n");
    int status = 0;
    // importDataset passes the same member as input and output. That works because the input tag
    // is taken by value before out is written.
    JOLV_TRACED_CALL_SHORT(status, DSK_ask_dataset(dataset, out));
    JOLV_TRACE("int NewDatasetOperation::getLatestDataset (tag_t p_tagDataset, tag_t* p_tagDatasetOut)\n");
    return 0;
}
