// Datasets and named references: creation, attaching files, relations and
// the object behind a named reference.
#include <jolv/jolv_codes.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_hpa_block.h>
#include "unit_dataset_utils.hpp"

#include <jolv/jolv_datasets.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_users.h>

#include <velmora/dgn.h>
#include <velmora/dsk.h>
#include <velmora/elm.h>
#include <velmora/lnk.h>
#include <velmora/prv.h>

#include <cstring>

namespace {

using jolv::code::kUnknownDatasetType;
using jolv::code::kToolNotAsked;
using jolv::code::kNoToolFormat;
using jolv::code::kRefNameNotOfType;

// Stands in for a null text in trace lines, since printing a null pointer with %s is undefined in
// C.
const char* shown(const char* text) { return text ? text : "(null)"; }

// Pushes the code with its text parameter and returns it.
int push_error(int code, const char* text) {
    // The code goes onto the platform's error store and is also returned, so a caller can report
    // and return in one statement.
    DGN_store_initial_error_s1(DGN_severity_error, code, text);
    return code;
}

// The dataset format: the given one cut at its size, else the tool's first output format.
int dataset_format(tag_t tool, const char* datasettype, const char* given, char format[DSK_FORMAT_SIZE + 1]) {
    // Only a null pointer counts as not given. An empty text is taken as the format, and the tool
    // is not asked.
    if (given) {
        jolv::copy_bounded(format, DSK_FORMAT_SIZE + 1, given);
        return 0;
    }
    int rc = 0, count = 0;
    jolv::HpaBlock<char*> formats;
    JOLV_TRACED_CALL(rc, DSK_ask_tool_output_formats(tool, &count, formats.out()));
    if (rc) return kToolNotAsked;
    // A tool that answers with no formats is a different failure from one that cannot be asked:
    // this one is pushed with the dataset type as its text, the one above only returned.
    if (count < 1) return push_error(kNoToolFormat, datasettype);
    // The first format is copied into the caller's buffer because the list belongs to the local
    // block and does not outlive this function.
    jolv::copy_bounded(format, DSK_FORMAT_SIZE + 1, formats[0]);
    return 0;
}

// 0 when the type allows the reference name (case counts), else the failure.
int check_reference_name(tag_t type, const char* reference) {
    int rc = 0, count = 0;
    jolv::HpaBlock<char*> names;
    JOLV_TRACED_CALL_SHORT(rc, DSK_ask_datasettype_refs(type, &count, names.out()));
    // A null reference skips the loop and ends in the error below, as does a type that has no
    // reference names. Null entries in the list are passed over.
    for (int i = 0; i < count && reference; ++i)
        if (names[static_cast<size_t>(i)] && std::strcmp(names[static_cast<size_t>(i)], reference) == 0) return 0;
    return push_error(kRefNameNotOfType, reference);
}

// Tool, format and revision limit of the new dataset, then saved and unlocked.
int complete_dataset(tag_t dataset, tag_t tool, const char* format) {
    // The short form of the traced call leaves the function with the failure, so reaching the end
    // means that every step succeeded. Tool, format and revision limit are set before the save,
    // which stores them together, and the refresh with false then gives up the lock.
    int rc = 0, limit = 0;
    JOLV_TRACED_CALL_SHORT(rc, DSK_set_dataset_tool(dataset, tool));
    JOLV_TRACED_CALL_SHORT(rc, DSK_set_dataset_format(dataset, format));
    JOLV_TRACED_CALL_SHORT(rc, DSK_ask_dataset_def_rev_limit(&limit));
    JOLV_TRACED_CALL_SHORT(rc, ELM_set_revision_limit(dataset, limit));
    JOLV_TRACED_CALL_SHORT(rc, PRV_save(dataset));
    JOLV_TRACED_CALL_SHORT(rc, PRV_refresh(dataset, false));
    return 0;
}

// Adds the reference, or replaces the existing one of that name keeping its type.
int put_reference(tag_t dataset, tag_t file_tag, const char* reference) {
    int rc = 0;
    // This starting value is overwritten when the reference exists. The replace call below hands
    // the type it was given back to the platform, which is how a replaced reference keeps its
    // type.
    int ref_type = DSK_PART_OF;
    tag_t existing = NULLTAG;
    JOLV_TRACED_CALL(rc, DSK_ask_dataset_named_ref(dataset, reference, &ref_type, &existing));
    // The not-found code is an expected answer here and leads to adding the reference, so it has
    // to be tested before the general failure check below.
    if (rc == DSK_named_ref_not_found || existing == NULLTAG) {
        JOLV_TRACED_CALL_SHORT(rc, DSK_add_dataset_named_ref(dataset, reference, DSK_PART_OF, file_tag));
        return 0;
    }
    if (rc) return rc;
    JOLV_TRACED_CALL_SHORT(rc, DSK_replace_dataset_named_ref(dataset, existing, reference, ref_type, file_tag));
    return 0;
}

}  // namespace

extern "C" {

// Looks up type and tool, settles the format and checks the reference name before anything is
// created, so that wrong input leaves no dataset behind. The reference is only checked here;
// JOLV_attachNamedReference puts a file under it.
JOLV_TOOLKIT_DOOR(int JOLV_createDataset(const char* datasettype, const char* dataset_name, const char* reference,
                       const char* dataset_format_text, const char* description, tag_t* dataset_tag)) {
    JOLV_FUNCTION_TRACE("JOLV_create_dataset");
    JOLV_TRACE("datasettype      = %s\n", shown(datasettype));
    JOLV_TRACE("dataset_name     = %s\n", shown(dataset_name));
    JOLV_TRACE("dataset_format   = %s\n", shown(dataset_format_text));
    JOLV_TRACE("description      = %s\n", shown(description));

    int rc = 0;
    tag_t type = NULLTAG, tool = NULLTAG;
    JOLV_TRACED_CALL(rc, DSK_find_datasettype(datasettype, &type));
    // A lookup can succeed without finding a type, so the tag is tested as well as the status.
    // Both cases give the same code, with the type name as its text.
    if (rc || type == NULLTAG) return push_error(kUnknownDatasetType, datasettype);
    JOLV_TRACED_CALL(rc, DSK_ask_datasettype_def_tool(type, &tool));
    if (rc) return push_error(kToolNotAsked, datasettype);

    char format[DSK_FORMAT_SIZE + 1];
    if ((rc = dataset_format(tool, datasettype, dataset_format_text, format))) return rc;
    if ((rc = check_reference_name(type, reference))) return rc;

    // A null description is passed as an empty text.
    JOLV_TRACED_CALL(rc, DSK_create_dataset_with_id(type, dataset_name, description ? description : "", nullptr,
                                                    nullptr, dataset_tag));
    JOLV_CONSOLE_CHECK(rc);
    // From here on the dataset exists: a failure in this step returns a code while *dataset_tag
    // already holds the new dataset.
    if ((rc = complete_dataset(*dataset_tag, tool, format))) return rc;
    JOLV_FUNCTION_EXIT_AS("JOLV_createDataset");
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_attachNamedReference(tag_t dataset, tag_t file_tag, const char* reference)) {
    JOLV_FUNCTION_TRACE("JOLV_attachNamedReference");
    JOLV_TRACE("reference = <%s>\n", shown(reference));
    // The dataset's state and lock are checked before its references are changed, because the
    // change and the save below work on this same object.
    int rc = JOLV_verify_state_and_lock_of_object(dataset);
    JOLV_CONSOLE_CHECK(rc);
    if ((rc = put_reference(dataset, file_tag, reference))) return rc;
    // The order matters: the new reference is saved first, then the lock is given up, and only
    // then is the dataset unloaded. Unloading earlier would take away the object the other two
    // steps need.
    JOLV_TRACED_CALL_SHORT(rc, PRV_save(dataset));
    JOLV_TRACED_CALL_SHORT(rc, PRV_refresh(dataset, false));
    JOLV_TRACED_CALL_SHORT(rc, PRV_unload(dataset));
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_createRelation(tag_t destObject, tag_t tDataset, const char* relation_type)) {
    // Finds the relation type, creates the relation with destObject first and the dataset second,
    // saves it and refreshes it without a lock. Each step needs the tag from the one before, so
    // the first failure is returned at once.
    int rc = 0;
    tag_t type = NULLTAG, relation = NULLTAG;
    JOLV_TRACED_CALL(rc, LNK_find_relation_type(relation_type, &type));
    if (rc) return rc;
    JOLV_TRACED_CALL(rc, LNK_create_relation(destObject, tDataset, type, NULLTAG, &relation));
    if (rc) return rc;
    JOLV_TRACED_CALL(rc, LNK_save_relation(relation));
    if (rc) return rc;
    JOLV_TRACED_CALL(rc, PRV_refresh(relation, false));
    return rc;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_findDatasetNamedRef(const char* dataset_name, const char* ref_name, tag_t* ref_tag)) {
    JOLV_FUNCTION_TRACE("JOLV_findDatasetNamedRef");
    int rc = 0, ref_type = 0;
    tag_t dataset = NULLTAG;
    JOLV_TRACED_CALL(rc, DSK_find_dataset(dataset_name, &dataset));
    // The two lookups report a failure as plain 1, so the caller cannot tell a missing dataset
    // from a missing reference. The platform's own code stays inside this function.
    if (rc) return 1;
    // The platform also reports the type of the reference; it is received because the call asks
    // for it and then dropped.
    JOLV_TRACED_CALL(rc, DSK_ask_dataset_named_ref(dataset, ref_name, &ref_type, ref_tag));
    if (rc) return 1;
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
