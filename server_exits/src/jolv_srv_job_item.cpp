// The job-item client call (JOLV_SrvCallCRIFromVantix): one job item for an outside job processor from
// the client's queue, types, job type, options and targets, made by the job-item unit.
#include <jolv/jolv_guard.h>
#include <jolv/jolv_helpers.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_se.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/uax.h>

#include <cstring>

#include "jolv_job_item.h"
#include "service_frame.hpp"

#undef JOLV_FILE
#define JOLV_FILE "jolv_srv_job_item"

namespace {

// The user, status, owner and group every job item of this call gets, for the job processor to read.
constexpr const char* kJobItemUser = "JOLVJOBITEMOWNER";
constexpr const char* kJobItemState = "IREV";

// The client's seven texts in their order (HPA blocks, freed with the object), then the targets.
enum Text { kTypes, kQueue, kJobType, kStatus, kOptions, kAllTypes, kRelation, kTexts };
const char* const kTraceLines[kTexts] = {"New szTyp = %s\n",    "szQueueName = %s\n", "szJobType = %s\n",
                                         "szStatus = %s\n",     "szOptions = %s\n",   "szAllTypesFlag = %s\n",
                                         "szRelation = %s\n"};

struct JobItemArguments : jolv_se::ClientArguments<kTexts> {
    bool allTypes = false;
};

// Each read followed by its trace line; the all-types flag is true for "true" in any case. The first
// read that fails ends the reading with its status.
int read_arguments(JobItemArguments* args) {
    int status = 0;
    for (int i = 0; i < kTexts; ++i) {
        JOLV_TRACED_CALL(status, UAX_get_string_argument(&args->texts[i]));
        if (status != 0) return status;
        if (i == kAllTypes && args->texts[i]) {
            JOLV_StringToLower(args->texts[i]);
            args->allTypes = std::strcmp(args->texts[i], "true") == 0;
        }
        JOLV_TRACE(kTraceLines[i], args->text(i));
    }
    JOLV_TRACED_CALL(status, UAX_get_tag_array_argument(&args->tagCount, &args->tags));
    if (status == 0) JOLV_TRACE("iCountTargets = %d\n", args->tagCount);
    return status;
}

}  // namespace

// The client is handed 0 in every case; the status, stored on the error stack when it is not 0, is returned.
JOLV_SERVICE_DOOR(int JOLV_SrvCallCRIFromVantix(void* return_value)) {
    JOLV_FUNCTION_TRACE("jolv_cri_from_vantix");
    jolv_se::store_int(return_value, 0);
    int status = 0;
    {
        JobItemArguments args;
        status = read_arguments(&args);
        // The client's status text is read and traced only: the job item's status is always kJobItemState.
        if (status == 0)
            status = JOLV_createJobItem(args.tagCount, args.tags, NULLTAG, args.text(kQueue), args.text(kTypes),
                                        args.allTypes, false, args.text(kRelation), args.text(kJobType),
                                        args.text(kOptions), kJobItemUser, kJobItemState, kJobItemState, kJobItemState);
    }
    if (status != 0) DGN_store_error(DGN_severity_error, status);
    JOLV_FUNCTION_EXIT();
    return status;
} JOLV_SERVICE_END
