// Release-status queries over the object's "release_status_list".
#include "text_copy.hpp"

#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_status.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/prv.h>

namespace {
// Reads the names and release dates of the statuses attached to an object. Each query loads the
// object, takes the tags of its status list and then asks the status objects one by one.
// JOLV_checkObjectStatus builds on JOLV_ask_status_names and keeps only whether the count is above
// zero. Names and records go to the caller, who then owns them.
constexpr size_t kStatusNameMax = 32;
constexpr const char* kStatusList = "release_status_list";

// Loads the object and lists its statuses; a failure returns through the short form.
int load_status_list(tag_t object, int* count, tag_t** statuses) {
    int status = 0;
    JOLV_TRACED_CALL_SHORT(status, PRV_load(object));
    JOLV_TRACED_CALL_SHORT(status, PRV_ask_value_tags(object, kStatusList, count, statuses));
    return status;
}

// A failing date query leaves the record with its name only, which is why JOLV_ask_status drops
// the whole array on an error.
int read_status_record(tag_t statusObject, JOLV_ReleaseStatusInfo* record) {
    int status = 0;
    jolv::HpaText name;
    JOLV_TRACED_CALL_SHORT(status, PRV_ask_value_string(statusObject, "name", name.out()));
    jolv::copy_bounded(record->name, kStatusNameMax + 1, name.get());
    name.reset();
    JOLV_TRACED_CALL_SHORT(status, PRV_ask_value_date(statusObject, "date_released", &record->released));
    return status;
}

int ask_names_short(tag_t object, int* count, char*** names) {
    int status = 0;
    // The short form's return ends only this helper, so JOLV_checkObjectStatus can still free the
    // names after a failure.
    JOLV_TRACED_CALL_SHORT(status, JOLV_ask_status_names(object, count, names));
    return status;
}

void free_names(int count, char** names) {
    jolv::free_text_array(count, names);
}
}  // namespace

extern "C" {

JOLV_TOOLKIT_DOOR(int JOLV_ask_latest_status(tag_t object, char* name)) {
    int status = 0;
    int count = 0;
    // Decision D-TK-142: the status list and name are held by owners, given back when a query unwinds.
    jolv::HpaBlock<tag_t> statuses;
    // The empty text stands for an object without a status and for a failed query; the status
    // tells them apart. The buffer needs kStatusNameMax + 1 = 33 bytes.
    name[0] = '\0';
    if ((status = load_status_list(object, &count, &statuses.slot())) != 0) return status;
    if (count > 0) {
        jolv::HpaText latest;
        // The last entry counts as the latest: of three statuses, index 2 is read.
        JOLV_TRACED_CALL(status, PRV_ask_value_string(statuses[count - 1], "name", latest.out()));
        if (status == 0) jolv::copy_bounded(name, kStatusNameMax + 1, latest.get());
    }
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_ask_status(tag_t object, int* count, JOLV_ReleaseStatusInfo** records)) {
    int status = 0;
    int n = 0;
    // Decision D-TK-142: the status list and records are held by owners, given back when a query unwinds.
    jolv::HpaBlock<tag_t> statuses;
    *count = 0;
    *records = nullptr;
    if ((status = load_status_list(object, &n, &statuses.slot())) != 0) return status;
    if (n <= 0) return 0;
    jolv::HpaBlock<JOLV_ReleaseStatusInfo> out(
        static_cast<JOLV_ReleaseStatusInfo*>(HPA_alloc(sizeof(JOLV_ReleaseStatusInfo) * static_cast<size_t>(n))));
    if (!out) return 1;
    // All or nothing: the records leave their owner only when each one was read, so an error gives
    // count 0 and a null array.
    for (int i = 0; i < n && status == 0; ++i) status = read_status_record(statuses[i], &out[i]);
    if (status != 0) return status;
    *count = n;
    *records = out.release();
    return 0;
} JOLV_TOOLKIT_END_STATUS

// Decision D-TK-111: a name that cannot be copied fails the call.
JOLV_TOOLKIT_DOOR(int JOLV_ask_status_names(tag_t object, int* count, char*** names)) {
    int status = 0;
    jolv::HpaBlock<tag_t> statuses;
    *count = 0;
    *names = nullptr;
    JOLV_TRACED_CALL(status, PRV_load(object));
    if (status == 0) JOLV_TRACED_CALL(status, PRV_ask_value_tags(object, kStatusList, count, &statuses.slot()));
    if (status == 0 && *count > 0) {
        auto* out = static_cast<char**>(HPA_alloc(sizeof(char*) * static_cast<size_t>(*count)));
        if (!out) {
            *count = 0;
            return 1;
        }
        // The slots are cleared first so that the array can be freed even if the loop below stops
        // midway.
        for (int i = 0; i < *count; ++i) out[i] = nullptr;
        for (int i = 0; i < *count && status == 0; ++i) {
            jolv::HpaText name;
            JOLV_TRACED_CALL(status, PRV_ask_value_string(statuses[i], "name", &name.slot()));
            // A status without a name keeps a null slot inside the count and is no error. After a
            // failure the array still goes out with its full count, the unfilled slots null, so
            // the caller must free it then too.
            if (status == 0 && name.get() && !(out[i] = JOLV_CopyString(name.get()))) status = 1;  // as for the array
        }
        *names = out;
    }
    return status;
} JOLV_TOOLKIT_END_STATUS

JOLV_TOOLKIT_DOOR(int JOLV_checkObjectStatus(tag_t object, bool* hasStatus)) {
    JOLV_FUNCTION_TRACE("JOLV_checkObjectStatus");
    *hasStatus = false;
    int count = 0;
    char** names = nullptr;
    if (int status = ask_names_short(object, &count, &names)) {
        free_names(count, names);
        return status;
    }
    // A slot may be null here, for a status that has no name.
    for (int i = 0; i < count; ++i) JOLV_TRACE("of_status[%d]:<%s>\n", i, jolv::or_empty(names[i]));
    free_names(count, names);
    *hasStatus = count > 0;
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS

}  // extern "C"
