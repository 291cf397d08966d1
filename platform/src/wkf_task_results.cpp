// WKF: result texts of condition tasks, task names, the process template of a job.
#include "object_model.hpp"
#include "wkf_jobs.hpp"

#include <velmora/hpa.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

using namespace vstub;
using namespace vstub::objects;

namespace {

constexpr const char* kTaskResult = "task_result";

int hand_out(const std::string& text, char** out) {
    *out = hpa_strdup(text);
    // With no memory left the caller gets the error and a null text, since the failed copy has
    // already been stored in *out.
    return *out ? 0 : fail(kNoMemory);
}

}  // namespace

extern "C" {

int WKF_set_task_result(tag_t task, const char* result) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!result) return fail(kInvalidArgument);
    int rc = 0;
    // A null object means that the helper has put the reason into rc, which goes back unchanged.
    Object* o = wkf::locked_condition_task_or_fail(task, &rc);
    if (!o) return rc;
    // Only the working values change here. VT_task_result reads the saved ones, so it does not see
    // this text until it has reached saved_props.
    o->props[kTaskResult] = Value::of_string(result);
    return 0;
} VL_CALL_STATUS

int WKF_ask_name2(tag_t task, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    *name = nullptr;
    int rc = 0;
    if (!wkf::task_or_fail(task, &rc)) return rc;
    return hand_out(first_string(*find_object(task), "object_name"), name);
} VL_CALL_STATUS

int WKF_ask_procedure_name2(tag_t job, char** name) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!name) return fail(kInvalidArgument);
    *name = nullptr;
    if (!wkf::find_job(job)) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    std::vector<tag_t> tmpl = tag_list(*find_object(job), "process_template");
    // Just the first tag of the list counts. The empty test keeps tmpl[0] from being read out of
    // range, and no template or an unknown one ends as an empty name with status 0.
    auto it = tmpl.empty() ? wkf::model().templates.end() : wkf::model().templates.find(tmpl[0]);
    return hand_out(it == wkf::model().templates.end() ? std::string() : it->second.name, name);
} VL_CALL_STATUS

const char* VT_task_result(tag_t task) {
    const Object* o = find_object(task);
    if (!o) return nullptr;
    auto it = o->saved_props.find(kTaskResult);
    // The text belongs to the object's saved value, so the pointer is good only while that value
    // stays unchanged.
    return it == o->saved_props.end() || it->second.strings.empty() ? nullptr : it->second.strings[0].c_str();
}

void VT_set_job_template(tag_t job, tag_t process_template) {
    Object* o = find_object(job);
    if (!o) return;
    // Both value sets get the template, as WKF_refresh_entire_job may overwrite props with
    // saved_props and would otherwise bring the old one back.
    o->props["process_template"] = Value::of_tag(process_template);
    o->saved_props["process_template"] = Value::of_tag(process_template);
}

}  // extern "C"
