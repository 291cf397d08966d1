// The post-action of a dispatcher request's state change: outside job processors report progress by
// setting "currentState"; once every other live request of the workflow job has succeeded (at once in an
// error state), the job's task is decided here or a "SETDECISION" request is made for a processor to decide.
// Setting the state never fails because of it.
#include <jolv/jolv_ue_actions.h>

#include <jolv/jolv_class_test.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_item.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_text.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/hpa.h>
#include <velmora/kdb.h>
#include <velmora/ppy.h>
#include <velmora/prv.h>
#include <velmora/rqs.h>
#include <velmora/wkf.h>

#include <cstring>
#include <string>
#include <vector>

#include "dispatcher_internal.hpp"
#include "task_decisions.hpp"
#include "ue_blocks.hpp"

namespace {

constexpr const char* kFunction = "JOLV_UE_CurrentStatePostAction";

const char* or_null(const char* text) { return text ? text : "(null)"; }

// The state's row, as GetConfigFromPref hands it out.
struct StateConfig {
    char* provider = nullptr;
    char* service = nullptr;
    char* actionOnError = nullptr;
    int argCount = 0;
    char** args = nullptr;
    bool direct = false, found = false, errorState = false;
    StateConfig() = default;
    StateConfig(const StateConfig&) = delete;
    StateConfig& operator=(const StateConfig&) = delete;
    ~StateConfig() {
        HPA_free(provider);
        HPA_free(service);
        HPA_free(actionOnError);
        jolv::free_text_array(argCount, args);
    }
};

// What RQS_find_request_by_tag hands out of the request.
struct RequestData {
    int taskId = 0, priority = 0, objectCount = 0, argCount = 0;
    char* provider = nullptr;
    char* service = nullptr;
    char* state = nullptr;
    char* type = nullptr;
    tag_t* primaries = nullptr;
    tag_t* secondaries = nullptr;
    char** names = nullptr;
    char** values = nullptr;
    RequestData() = default;
    RequestData(const RequestData&) = delete;
    RequestData& operator=(const RequestData&) = delete;
    ~RequestData() {
        for (char* t : {provider, service, state, type}) HPA_free(t);
        HPA_free(primaries);
        HPA_free(secondaries);
        jolv::free_text_array(argCount, names);
        jolv::free_text_array(argCount, values);
    }
};

// The job the request belongs to, as the arguments and the request's objects give it.
struct JobOfRequest {
    tag_t job = NULLTAG, rootTask = NULLTAG, currentTask = NULLTAG, givenTask = NULLTAG;
    int argIndex = -1;  // the last "job", "task" or "roottask" argument that gave a tag
};

struct Options {
    bool complete = false, approve = false;
};

// The rest after the first "<word>/", when there is one.
const char* rest_after(const char* value, const char* word) {
    const char* at = std::strstr(value, word);
    return at ? at + std::strlen(word) : nullptr;
}

// "options": "complete" (else "approve") anywhere in the value, with an action on error behind the first
// "complete/" ("approve/"); "delete" is taken from a configured direct row only, never from the request.
void read_option(const char* value, Options* o, StateConfig* c, tag_t request) {
    const char* rest = nullptr;
    if (std::strstr(value, "complete")) {
        o->complete = true;
        rest = rest_after(value, "complete/");
    } else if (std::strstr(value, "approve")) {
        o->approve = true;
        rest = rest_after(value, "approve/");
    }
    if (!rest || !*rest) return;
    if (jolv::iequals(rest, "delete")) {
        JOLV_WARNING("%s: request %u asks for \"delete\" in its options; only a configured row deletes a job\n",
                     kFunction, request);
        return;
    }
    HPA_free(c->actionOnError);
    c->actionOnError = JOLV_CopyString(rest);
}

Options read_options(const RequestData& r, StateConfig* c, tag_t request) {
    Options o;
    for (int i = 0; i < r.argCount; ++i) {
        JOLV_TRACE("Arg[%d]: %s=[%s]\n", i, or_null(r.names[i]), or_null(r.values[i]));
        if (r.names[i] && r.values[i] && jolv::iequals(r.names[i], "options")) read_option(r.values[i], &o, c, request);
    }
    return o;
}

int job_from_arguments(const RequestData& r, JobOfRequest* j) {
    int status = 0;
    for (int i = 0; status == 0 && i < r.argCount; ++i) {
        if (!r.names[i] || !r.values[i]) continue;
        tag_t* slot = jolv::iequals(r.names[i], "job")        ? &j->job
                      : jolv::iequals(r.names[i], "task")     ? &j->currentTask
                      : jolv::iequals(r.names[i], "roottask") ? &j->rootTask
                                                                : nullptr;
        if (!slot) continue;
        JOLV_TRACED_CALL(status, KDB_string_to_tag(r.values[i], slot));
        if (slot == &j->currentTask) j->givenTask = j->currentTask;
        if (status == 0 && *slot != NULLTAG) j->argIndex = i;
    }
    return status;
}

// The tasks the object takes part in: each one's root task is the root task, each other task the current one.
int walk_stages(tag_t object, JobOfRequest* j) {
    int status = 0;
    int count = 0;
    // Decision D-UE-095: the blocks read are held by owners, freed also when a later step unwinds
    jolv::HpaBlock<tag_t> stages;
    JOLV_TRACED_CALL(status, PRV_ask_value_tags(object, "process_stage_list", &count, &stages.slot()));
    for (int i = 0; status == 0 && i < count; ++i) {
        JOLV_TRACED_CALL(status, WKF_ask_root_task(stages[i], &j->rootTask));
        if (status == 0 && stages[i] != j->rootTask) j->currentTask = stages[i];
    }
    return status;
}

int job_from_objects(tag_t primary, tag_t secondary, JobOfRequest* j) {
    int status = 0;
    if (j->argIndex >= 0) {
        bool isJob = false;
        JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(secondary, "WKFJob", &isJob));
        if (status == 0 && isJob) j->job = secondary;
        else if (status == 0) status = walk_stages(primary, j);
    }
    if (status == 0 && !j->job && !j->rootTask && !j->currentTask) {
        bool isRevision = false;
        JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(secondary, "ItemRevision", &isRevision));
        if (status == 0 && isRevision) status = walk_stages(secondary, j);
    }
    return status;
}

int complete_pair(JobOfRequest* j) {
    int status = 0;
    if (!j->rootTask && (j->job || j->currentTask))
        JOLV_TRACED_CALL(status, WKF_ask_root_task(j->job ? j->job : j->currentTask, &j->rootTask));
    if (status == 0 && !j->job && (j->rootTask || j->currentTask))
        JOLV_TRACED_CALL(status, WKF_ask_job(j->rootTask ? j->rootTask : j->currentTask, &j->job));
    return status;
}

bool task_of_job(tag_t task, tag_t job) {
    if (!task) return true;
    int status = 0;
    tag_t owner = NULLTAG;
    JOLV_TRACED_CALL(status, WKF_ask_job(task, &owner));
    return status == 0 && owner == job;
}

// Whether the object is the job, its root task or one of the job's attachments.
bool part_of_job(tag_t object, const JobOfRequest& j) {
    if (!object) return false;
    if (object == j.job || object == j.rootTask) return true;
    int status = 0, count = 0;
    // Decision D-UE-095: the blocks read are held by owners
    jolv::HpaBlock<tag_t> objects;
    jolv::HpaBlock<int> kinds;
    JOLV_TRACED_CALL(status, WKF_ask_all_attachments(j.rootTask, &count, &objects.slot(), &kinds.slot()));
    bool found = false;
    for (int i = 0; status == 0 && !found && i < count; ++i) found = objects[i] == object;
    return found;
}

// The request's own texts choose nothing: the job must be a workflow job with that root task, the tasks
// must be its own and the request's first objects must belong to it.
bool job_is_the_requests(const JobOfRequest& j, tag_t primary, tag_t secondary) {
    int status = 0;
    bool isJob = false;
    tag_t root = NULLTAG;
    JOLV_TRACED_CALL(status, JOLV_isObjectOfClass(j.job, "WKFJob", &isJob));
    if (status == 0 && isJob) JOLV_TRACED_CALL(status, WKF_ask_root_task(j.job, &root));
    return status == 0 && isJob && root == j.rootTask && task_of_job(j.currentTask, j.job) &&
           task_of_job(j.givenTask, j.job) && (part_of_job(primary, j) || part_of_job(secondary, j));
}

// Whether every other live request of the job has succeeded; false also after a failing call.
bool siblings_succeeded(tag_t request, const RequestData& r, const JobOfRequest& j) {
    int status = 0, count = 0;
    // Decision D-UE-095: the siblings' list and each state read are held by owners
    jolv::HpaBlock<tag_t> siblings;
    const char* name = j.argIndex >= 0 ? r.names[j.argIndex] : nullptr;
    const char* value = j.argIndex >= 0 ? r.values[j.argIndex] : nullptr;
    JOLV_TRACED_CALL(status, GetJobRequests(j.rootTask, true, name, value, &count, &siblings.slot(), 1, &request));
    JOLV_TRACE("We found %d sibling requests\n", count);
    bool verdict = status == 0;
    for (int i = 0; status == 0 && verdict && i < count; ++i) {
        jolv::HpaText state;
        JOLV_TRACED_CALL(status, PRV_ask_value_string(siblings[i], "currentState", &state.slot()));
        JOLV_TRACE("Sibling request [%d] has status %s\n", i, or_null(state.get()));
        int type = kStatePending;
        if (status == 0 && state) JOLV_TRACED_CALL(status, ClassifyState(state.get(), &type));
        if (status == 0 && state) verdict = type == kStateSuccessful;
    }
    return status == 0 && verdict;
}

void continue_job(const char* state, const StateConfig& c, const Options& o, const JobOfRequest& j) {
    JOLV_TRACE("Continuing: ErrorState=%d\n", c.errorState ? 1 : 0);
    int status = 0;
    if (c.direct) {
        JOLV_TRACE("Will process state %s directly within post-action (option=%s)\n", state,
                   o.approve ? "APPROVE" : "COMPLETE");
        if (c.errorState)
            JOLV_TRACED_CALL(status,
                             ProcessJobDirectly(j.job, j.rootTask, j.givenTask, c.actionOnError, "Error in dispatcher"));
        else
            JOLV_TRACED_CALL(status, ProcessJobDirectly(j.job, j.rootTask, j.givenTask,
                                                        o.approve ? "approve" : "complete", "Processed by dispatcher"));
        return;
    }
    if (!c.provider || !*c.provider || !c.service || !*c.service) return;
    JOLV_TRACE("Will start %s.%s dispatcher request with %d arguments\n", c.provider, c.service, c.argCount);
    tag_t primary = j.job, secondary = j.rootTask, created = NULLTAG;
    JOLV_TRACED_CALL(status, RQS_create_request(c.provider, c.service, 2, 0, 0, 0, 1, &primary, &secondary, c.argCount,
                                                const_cast<const char**>(c.args), "SETDECISION", 0, nullptr, nullptr,
                                                &created));
}

void post_action(tag_t property, const char* state) {
    int status = 0;
    tag_t request = NULLTAG;
    JOLV_TRACED_CALL(status, PPY_ask_owning_object(property, &request));
    JOLV_TRACE("currentState = %s\n", or_null(state));
    if (!state || status != 0) return;
    StateConfig c;
    JOLV_TRACED_CALL(status, GetConfigFromPref(state, &c.provider, &c.service, &c.actionOnError, &c.argCount, &c.args,
                                               &c.direct, &c.found, &c.errorState));
    if (!c.found || status != 0) return;
    RequestData r;
    JOLV_TRACED_CALL(status, RQS_find_request_by_tag(request, &r.taskId, &r.provider, &r.service, &r.priority,
                                                     &r.state, &r.type, &r.objectCount, &r.primaries,
                                                     &r.secondaries, &r.argCount, &r.names, &r.values));
    const tag_t primary = status == 0 && r.objectCount > 0 ? r.primaries[0] : NULLTAG;
    const tag_t secondary = status == 0 && r.objectCount > 0 ? r.secondaries[0] : NULLTAG;
    JOLV_TRACE("The input request has %d objects and %d arguments\n", r.objectCount, r.argCount);
    if (status != 0 || primary == NULLTAG) return;
    const Options o = read_options(r, &c, request);
    if (!o.complete && !o.approve) return;
    JobOfRequest j;
    status = job_from_arguments(r, &j);
    if (status == 0) status = job_from_objects(primary, secondary, &j);
    if (status == 0) status = complete_pair(&j);
    if (status != 0) return;
    if (j.job && j.rootTask && !job_is_the_requests(j, primary, secondary)) {
        JOLV_WARNING("%s: the job of request %u is no workflow job of its own objects; nothing is decided\n",
                     kFunction, request);
        return;
    }
    if (!c.errorState && !siblings_succeeded(request, r, j)) return;
    if (!j.job || !j.rootTask) return;
    continue_job(state, c, o, j);
}

}  // namespace

int ProcessJobDirectly(tag_t tJob, tag_t /*tRootTask*/, tag_t tGivenTask, const char* action, const char* szComment) {
    int status = 0;
    bool flag = false;
    if (action && jolv::iequals(action, "delete")) {
        JOLV_TRACED_CALL(status, JOLV_delete_job(tJob));
    } else if (action && (jolv::iequals(action, "complete") || jolv::iequals(action, "comment"))) {
        JOLV_TRACED_CALL(status,
                         JOLV_complete_task(tJob, tGivenTask, "any", szComment, jolv::iequals(action, "comment"), &flag));
    } else {
        const int decision = !action                             ? 0
                             : jolv::iequals(action, "approve") ? 89
                             : jolv::iequals(action, "reject")  ? 78
                                                                : 0;
        JOLV_TRACED_CALL(status, JOLV_set_decision(tJob, tGivenTask, "any", decision, szComment, &flag));
    }
    return status;
}

JOLV_METHOD_ACTION_DOOR(int JOLV_UE_CurrentStatePostAction(HKS_message_s* /*message*/, va_list args)) {
    JOLV_FUNCTION_TRACE(kFunction);
    va_list list;
    va_copy(list, args);
    tag_t property = va_arg(list, tag_t);
    const char* state = va_arg(list, const char*);
    va_end(list);
    post_action(property, state);
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_METHOD_ACTION_END
