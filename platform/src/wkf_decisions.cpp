// WKF: task states as texts, parent tasks, the decisions of a review level's signoffs and the task
// actions, with what the tests read back of them.
#include "object_model.hpp"
#include "urg_members.hpp"
#include "wkf_jobs.hpp"

#include <velmora/testing.h>
#include <velmora/wkf.h>

#include <map>
#include <string>
#include <vector>

using namespace vstub;
using namespace vstub::objects;

namespace {

// Records signoff decisions and task actions and lets tests set answers in advance and read
// results back. A decision starts at a signoff task, climbs to its review parent and is written to
// each signoff of that level whose group member belongs to the user; only then is the prepared
// outcome applied. Task actions go into a list in call order, and some also complete the task.
// Outcomes, deciding users and actions share one record that a reset empties, while decisions
// themselves live in the signoffs and their objects.
struct Outcome {
    int answer = 0;
    int state_after = 0;  // 0: unchanged
};

struct TaskAction {
    tag_t task = NULLTAG;
    int action = 0;
    std::string comment;
};

struct DecisionRecord {
    std::map<tag_t, Outcome> outcomes;      // by signoff task
    std::map<tag_t, tag_t> decided_by;      // signoff -> user
    std::vector<TaskAction> actions;
};

DecisionRecord& record() {
    // The record is made on first use, together with its reset hook, and is never deleted. A reset
    // assigns a fresh value in place, so the pointer the hook captured stays valid.
    static DecisionRecord* r = [] {
        auto* t = new DecisionRecord();
        on_reset([t] { *t = DecisionRecord(); });
        return t;
    }();
    return *r;
}

// The signoffs of the review task and of its subtasks, in task then attach order.
std::vector<tag_t> signoffs_of_level(const wkf::Task& review) {
    std::vector<tag_t> out = wkf::attachments_of(review, WKF_signoff_attachment);
    for (tag_t sub : review.sub_tasks)
        if (const wkf::Task* t = wkf::find_task(sub))
            for (tag_t s : wkf::attachments_of(*t, WKF_signoff_attachment)) out.push_back(s);
    return out;
}

void set_saved(tag_t tag, const char* prop, const Value& v) {
    if (Object* o = find_object(tag)) {
        // Writing both maps makes the value count as saved at once, without touching other unsaved
        // properties of the object.
        o->props[prop] = v;
        o->saved_props[prop] = v;
    }
}

void decide(tag_t signoff, wkf::Signoff& s, tag_t user, int decision, const std::string& comment) {
    s.decision = decision;
    s.comments = comment;
    // The date is taken once and reused below, so the signoff and its decision_date property
    // agree.
    s.decided = now_date();
    set_saved(signoff, "decision", Value::of_int(decision));
    set_saved(signoff, "decision_date", Value::of_date(s.decided));
    set_saved(signoff, "comments", Value::of_string(comment));
    record().decided_by[signoff] = user;
}

void set_state(tag_t task, int state) {
    if (wkf::Task* t = wkf::find_task(task)) t->state = state;
}

}  // namespace

extern "C" {

int WKF_ask_state_string2(int state, char** text) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!text) return fail(kInvalidArgument);
    *text = nullptr;
    const char* name = wkf::state_name(state);
    if (!name) return fail(WKF_ERR_UNKNOWN_STATE);
    *text = hpa_strdup(name);
    return *text ? 0 : fail(kNoMemory);
} VL_CALL_STATUS

int WKF_ask_parent_task(tag_t task, tag_t* parent) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    if (!parent) return fail(kInvalidArgument);
    *parent = NULLTAG;
    int rc = 0;
    wkf::Task* t = wkf::task_or_fail(task, &rc);
    if (!t) return rc;
    *parent = t->parent;
    return 0;
} VL_CALL_STATUS

int WKF_set_decision(tag_t signoff_task, tag_t user, int decision, const char* comment, logical /*flag*/) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    wkf::Task* t = wkf::task_or_fail(signoff_task, &rc);
    if (!t) return rc;
    wkf::Task* review = wkf::find_task(t->parent);
    // The parent must be a review task, because signoffs are gathered from the whole level and not
    // just from the given task.
    if (!review || review->task_type != eWKFReviewTask) return fail(WKF_ERR_NOT_WORKFLOW_OBJECT);
    bool decided = false;
    for (tag_t signoff : signoffs_of_level(*review)) {
        wkf::Signoff* s = wkf::find_signoff(signoff);
        // Signoffs that are not held by a group member, or have no member set, are skipped before
        // the user is looked up. The loop does not stop at a match: a user holding two signoffs on
        // the level decides both.
        if (!s || s->member_type != SIGNOFF_GROUPMEMBER || !s->member || user_of_group_member(s->member) != user)
            continue;
        decide(signoff, *s, user, decision, comment ? comment : "");
        decided = true;
    }
    if (!decided) return fail(WKF_ERR_NOT_A_REVIEWER);
    // Without a prepared outcome this yields the default: answer 0 and state unchanged. The
    // decisions above are already stored, so a nonzero answer does not undo them.
    const Outcome outcome = record().outcomes[signoff_task];
    if (outcome.state_after) set_state(signoff_task, outcome.state_after);
    return outcome.answer;
} VL_CALL_STATUS

int WKF_trigger_action(tag_t task, int action, const char* comment) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    wkf::Task* t = wkf::task_or_fail(task, &rc);
    if (!t) return rc;
    if (action != WKF_complete_action && action != WKF_approve_action && action != WKF_reject_action)
        return fail(kInvalidArgument);
    record().actions.push_back({task, action, comment ? comment : ""});
    // Complete finishes any task, approve finishes only a review task, and reject is recorded
    // without changing the state.
    if (action == WKF_complete_action || (action == WKF_approve_action && t->task_type == eWKFReviewTask))
        t->state = WKF_completed;
    return 0;
} VL_CALL_STATUS

int WKF_remove_task_hold(tag_t task) VL_CALL {
    if (int rc = enter(__func__)) return rc;
    int rc = 0;
    if (!wkf::task_or_fail(task, &rc)) return rc;
    // Removing a hold shares the list with the triggered actions and is marked by action -1.
    record().actions.push_back({task, -1, ""});
    return 0;
} VL_CALL_STATUS

void VT_set_decision_outcome(tag_t signoff_task, int answer, int state_after) {
    record().outcomes[signoff_task] = Outcome{answer, state_after};
}

int VT_task_action_count(void) { return static_cast<int>(record().actions.size()); }

bool VT_task_action(int index, tag_t* task, int* action, const char** comment) {
    if (index < 0 || index >= VT_task_action_count()) return false;
    const TaskAction& a = record().actions[static_cast<size_t>(index)];
    if (task) *task = a.task;
    if (action) *action = a.action;
    // The text belongs to the record, so it must be read or copied before another action is
    // recorded or a reset runs.
    if (comment) *comment = a.comment.c_str();
    return true;
}

int VT_signoff_decision(tag_t signoff, const char** comment, tag_t* user) {
    wkf::Signoff* s = wkf::find_signoff(signoff);
    auto by = record().decided_by.find(signoff);
    if (comment) *comment = s ? s->comments.c_str() : "";
    // The user comes from the record and the decision from the signoff, so a signoff decided by
    // other means can show a decision with NULLTAG as its user.
    if (user) *user = by == record().decided_by.end() ? NULLTAG : by->second;
    return s ? s->decision : 0;
}

}  // extern "C"
