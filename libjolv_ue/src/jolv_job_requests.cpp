// The other live dispatcher requests of a workflow job, found with a platform enquiry: by an argument
// (name and value) or by the objects that take part in the job's root task.
#include "dispatcher_internal.hpp"

#include <jolv/jolv_codes.h>
#include <jolv/jolv_enquiry_id.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dtx.h>
#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/prv.h>
#include <velmora/urg.h>

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "ue_blocks.hpp"

namespace {

// Builds one enquiry, runs it and filters its rows in memory. GetJobRequests owns the enquiry from
// create to delete; set_conditions gives it a single final expression named WHERE, and keep_rows
// turns the report into the caller's list. A status is handed from step to step, and the first
// failure is the one returned.
constexpr const char* kRequestClass = "DispatcherRequest";

using Step = std::function<int()>;

// The conditions, in their order; the first failing call stops the building.
int set_conditions(const char* id, tag_t rootTask, bool viaPrimary, const char* argName, const char* argValue) {
    // A name without a value, or a value without a name, falls to the search by objects. The
    // search by argument uses neither rootTask nor viaPrimary.
    const bool byArgument = argName && argValue;
    // The steps are only collected here and run in the loop below. They capture by reference,
    // which holds because the loop ends before this function returns.
    std::vector<Step> steps;
    if (byArgument) {
        steps = {
            [&] { return KDB_enquiry_set_pseudo_calias(id, kRequestClass, "argumentKeys", "ArgKeysAlias"); },
            [&] { return KDB_enquiry_set_pseudo_calias(id, kRequestClass, "argumentData", "ArgValuesAlias"); },
            [&] {
                return KDB_enquiry_set_join_expr(id, "JOIN_KEYS", "ArgKeysAlias", "PUID", KDB_enquiry_equal,
                                                 kRequestClass, "PUID");
            },
            [&] {
                return KDB_enquiry_set_join_expr(id, "JOIN_VALUES", "ArgValuesAlias", "PUID", KDB_enquiry_equal,
                                                 kRequestClass, "PUID");
            },
            [&] {
                // Pairs each key with the value at the same position. For keys a, b and values 1,
                // 2 of one request, joining on PUID alone would give four pairs; with PSEQ only
                // a-1 and b-2 remain.
                return KDB_enquiry_set_join_expr(id, "JOIN_PSEQS", "ArgKeysAlias", "PSEQ", KDB_enquiry_equal,
                                                 "ArgValuesAlias", "PSEQ");
            },
            [&] { return KDB_enquiry_set_expr(id, "JOIN1", "JOIN_KEYS", KDB_enquiry_and, "JOIN_VALUES"); },
            [&] { return KDB_enquiry_set_expr(id, "JOIN2", "JOIN1", KDB_enquiry_and, "JOIN_PSEQS"); },
            [&] {
                // Only the argument's name goes into the enquiry; keep_rows compares argValue
                // afterwards, ignoring case.
                return KDB_enquiry_set_string_expr(id, "WHERE_KEY", "ArgKeysAlias", "PVAL", KDB_enquiry_equal,
                                                   argName);
            },
            [&] { return KDB_enquiry_set_expr(id, "WHERE4", "JOIN2", KDB_enquiry_and, "WHERE_KEY"); },
        };
    } else {
        steps = {
            [&] {
                return KDB_enquiry_set_join_expr(id, "JOIN1", kRequestClass,
                                                 viaPrimary ? "primaryObjects" : "secondaryObjects",
                                                 KDB_enquiry_equal, "WorkspaceObject", "PUID");
            },
            [&] {
                return KDB_enquiry_set_tag_expr(id, "WHERE1", "WorkspaceObject", "process_stage_list",
                                                KDB_enquiry_equal, rootTask);
            },
            [&] { return KDB_enquiry_set_expr(id, "WHERE4", "JOIN1", KDB_enquiry_and, "WHERE1"); },
        };
    }
    steps.push_back([&] {
        return KDB_enquiry_set_string_expr(id, "WHERE5", kRequestClass, "currentState", KDB_enquiry_not_equal,
                                           "DELETe");
    });
    // Both branches end in an expression named WHERE4, so this step fits either. A new branch must
    // do the same.
    steps.push_back([&] { return KDB_enquiry_set_expr(id, "WHERE", "WHERE4", KDB_enquiry_and, "WHERE5"); });
    int status = 0;
    // The order matters: later expressions refer by name to those set before, as JOIN2 does to
    // JOIN1.
    for (const Step& step : steps) {
        JOLV_TRACED_CALL(status, step());
        if (status != 0) break;
    }
    return status;
}

// A null exclude list leaves nothing out, whatever the count says.
bool left_out(tag_t request, int excludeCount, const tag_t* exclude) {
    for (int i = 0; exclude && i < excludeCount; ++i)
        if (exclude[i] == request) return true;
    return false;
}

// Whether one of the request's argument values equals the value (case aside).
int carries_value(tag_t request, const char* value, bool* carries) {
    *carries = false;
    int status = 0;
    int count = 0;
    jolv::HpaBlock<char*> values;
    JOLV_TRACED_CALL(status, PRV_ask_value_strings(request, "argumentData", &count, &values.slot()));
    // Stops at the first match and skips null entries; after a failed read, carries stays false.
    for (int i = 0; status == 0 && !*carries && i < count; ++i)
        *carries = values[i] && jolv::iequals(values[i], value);
    return status;
}

// The requests of the enquiry's rows that are kept; a failing read drops that request and every later one
// that needs the read.
int keep_rows(int rows, tag_t** report, const char* argValue, int excludeCount, const tag_t* exclude, int* count,
              tag_t** list) {
    *list = jolv::ue::zeroed_block<tag_t>(rows);
    if (!*list) return jolv::code::kNoMemory;
    int status = 0;
    for (int i = 0; i < rows; ++i) {
        // Column 0 is the request itself, the only attribute GetJobRequests selects.
        const tag_t request = report[i][0];
        if (left_out(request, excludeCount, exclude)) continue;
        bool keep = argValue == nullptr;
        // Without argValue no request is read. With it, if the second of three rows fails to read,
        // the first stays in the list, the third is not read, and the failure is returned.
        if (!keep && status == 0) status = carries_value(request, argValue, &keep);
        if (keep && status == 0) (*list)[(*count)++] = request;
    }
    return status;
}

}  // namespace

// The caller takes over the list and must be ready to free it whatever the status or count: a
// failed read can leave earlier requests in it, and rows that are all filtered out leave a block
// with count 0.
int GetJobRequests(tag_t rootTask, bool viaPrimary, const char* argName, const char* argValue, int* count,
                   tag_t** list, int excludeCount, const tag_t* exclude) {
    *count = 0;
    *list = nullptr;
    // keep_rows filters by value whenever argValue is set, so a value without a name would
    // otherwise narrow the search by objects.
    if (!argName || !argValue) argValue = nullptr;
    std::string id;
    int status = jolv::job_request_enquiry_id(&id);
    JOLV_TRACE("KDB_enquiry_create...szEnqId=%s \n", id.c_str());
    if (status == 0) JOLV_TRACED_CALL(status, KDB_enquiry_create(id.c_str()));
    // Remembered apart from status, because a later failure must still lead to the delete below.
    const bool created = status == 0;
    // Decision D-UE-094: the enquiry, its report and the list made are given back also when a step unwinds
    jolv::OwnedEnquiry enquiry(created ? id.c_str() : nullptr);
    jolv::HpaBlock<tag_t> kept;
    if (status == 0) {
        JOLV_TRACE("Add our %s attributes to be returned... \n", kRequestClass);
        const char* attrs[] = {KDB_enquiry_puid};
        JOLV_TRACED_CALL(status, KDB_enquiry_add_select_attrs(id.c_str(), kRequestClass, 1, attrs));
    }
    if (status == 0) status = set_conditions(id.c_str(), rootTask, viaPrimary, argName, argValue);
    if (status == 0) JOLV_TRACED_CALL(status, KDB_enquiry_set_where_expr(id.c_str(), "WHERE"));
    JOLV_TRACE("execute the query...\n");
    int rows = 0, columns = 0;
    jolv::HpaBlock<tag_t*> report;
    if (status == 0) JOLV_TRACED_CALL(status, KDB_enquiry_execute(id.c_str(), &rows, &columns, &report.slot()));
    JOLV_TRACE("query returned %d results; %d attributes\n", rows, columns);
    // With no rows nothing is allocated, and the list stays null with count 0.
    if (status == 0 && rows > 0)
        status = keep_rows(rows, report.get(), argValue, excludeCount, exclude, count, &kept.slot());
    *list = kept.release();
    // The report goes back before the enquiry it came from is deleted, the same order in which the
    // owners would unwind.
    report.reset();
    if (created) {
        // A result of its own keeps a successful delete from hiding an earlier failure.
        int deleted = 0;
        JOLV_TRACED_CALL(deleted, KDB_enquiry_delete(id.c_str()));
        // Decision D-UE-615: a delete that failed (short of memory) leaves the enquiry to its owner's delete
        if (deleted == 0) enquiry.deleted();
        if (status == 0) status = deleted;
    }
    return status;
}
