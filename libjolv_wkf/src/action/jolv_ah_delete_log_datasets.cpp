// JOLV-AH-deleteLogDatasets: deletes the job's reference datasets of an exact name, description or both,
// as the log and report datasets of other handlers are kept there.
#include <jolv/jolv_delete_handlers.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_doors.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_codes.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_object_lock.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/elm.h>
#include <velmora/hpa.h>
#include <velmora/prv.h>
#include <velmora/wkf.h>

#include <cstring>
#include <optional>
#include <string>

#include "jolv_ah_handler_args.hpp"

#undef JOLV_FILE
#define JOLV_FILE "jolv_ah_delete_log_datasets"

namespace {

constexpr const char* kHandlerName = "JOLV-AH-deleteLogDatasets";
using jolv::code::kInvalidArgument;
using jolv::code::kMissingArgument;

struct Wanted {
    std::optional<std::string> name, description;
};

int too_few_arguments() {
    JOLV_ERROR("Not enough arguments supplied to handler \"%s\"!", kHandlerName);
    JOLV_ERROR("Usage: -desc= -name= (minimum one)\n");
    DGN_store_error(DGN_severity_error, kMissingArgument);
    return kMissingArgument;
}

// An empty value, also one its keywords substituted away, is no value: it would match no dataset.
int store_argument(Wanted& w, const char* name, const char* value) {
    // Decision D-WKF-114: an empty value is refused as missing (33020), never a match of nothing with 0.
    bool given = value && *value;
    if (given && std::strcmp(name, "name") == 0) {
        w.name = value;
    } else if (given && std::strcmp(name, "desc") == 0) {
        w.description = value;
    } else {
        JOLV_ERROR("Invalid argument to handler \"%s\": \"%s\"\n", kHandlerName, name);
        DGN_store_error(DGN_severity_error, kInvalidArgument);
        return kInvalidArgument;
    }
    return 0;
}

bool wanted(const Wanted& w, const ELM_description_t& d) {
    return (!w.name || *w.name == d.name) && (!w.description || *w.description == d.description);
}

// Takes the dataset off the job and deletes it; a dataset that cannot be deleted is attached again.
int delete_reference(tag_t root, tag_t dataset) {
    int status = 0;
    JOLV_TRACED_CALL(status, WKF_remove_attachments(root, 1, &dataset));
    if (status != 0) return status;
    JOLV_TRACED_CALL(status, PRV_delete(dataset));
    if (status == 0) return 0;
    int type = WKF_reference_attachment, attached = 0;
    // Decision D-WKF-108: a dataset that cannot be deleted is attached again; the failure is the result.
    JOLV_TRACED_CALL(attached, WKF_add_attachments(root, 1, &dataset, &type));
    return status;
}

// One reference, refreshed with a lock first; the lock goes back unless the reference was deleted.
// Decision D-WKF-108: every reference refreshed with a lock gets it back unless it was deleted.
int handle_reference(const Wanted& w, tag_t root, tag_t reference) {
    int status = 0;
    jolv::ObjectLock lock;
    JOLV_TRACED_CALL(status, PRV_refresh(reference, true));
    if (status != 0) return status;
    // Decision D-WKF-200: the reference's lock is held by an owner, given back also when the test unwinds
    lock.hold(reference);
    bool isDataset = false;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfTypeExt(reference, "Dataset", &isDataset, true));
    if (status == 0 && isDataset) {
        JOLV_TRACE("This reference is a dataset, we have something to do");
        ELM_description_t d = {};
        JOLV_TRACED_CALL(status, ELM_describe(reference, &d));
        if (status == 0 && wanted(w, d)) {
            status = delete_reference(root, reference);
            if (status == 0) lock.given_back();  // deleted: nothing to give back
        }
    }
    return status;
}

int delete_log_datasets(WKF_action_message_t& msg) {
    jolv::ah::HandlerArguments arguments;
    Wanted w;
    int status = jolv::ah::read_handler_arguments(msg, &arguments);
    if (status != 0) return status;
    JOLV_TRACE("Number of AH arguments = [%d]\n", arguments.count);
    if (arguments.count == 0) {
        status = too_few_arguments();
    } else {
        status = jolv::ah::for_each_argument(
            arguments, [&w](const char* name, const char* value) { return store_argument(w, name, value); });
    }
    // Without a wanted name or description the usage comes (again), also after a refused argument.
    bool refused = status == kInvalidArgument || status == kMissingArgument;
    if (status != 0 && !refused) return status;
    if (!w.name && !w.description) return too_few_arguments();
    if (status != 0) return status;

    int count = 0;
    jolv::HpaBlock<tag_t> references;  // freed also when a reference's handling unwinds
    status = jolv::ah::ask_root_attachments(arguments.root, WKF_reference_attachment, &count, references.out());
    JOLV_TRACE("Found %d references in this job\n", count);
    for (int i = 0; status == 0 && i < count; ++i) {
        JOLV_TRACE("============ Reference %d of %d =============\n", i + 1, count);
        status = handle_reference(w, arguments.root, references[i]);
    }
    return status;
}

}  // namespace

JOLV_ACTION_HANDLER(JOLV_AH_delete_log_datasets, msg) {
        int status = delete_log_datasets(msg);
        if (status != 0) JOLV_ERROR("Error %d occured during this AH-run\n", status);
        return status;
}
