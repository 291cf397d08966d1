// The failure sweep of the approver and signoff checks and the argument and level readers of the
// rule handlers (the harness is tests/support/failure_sweep.hpp).
#include <jolv/jolv_rh_check_status.h>
#include <jolv/jolv_rh_signoff_checks.h>

#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>
#include <velmora/testing_arg_list.hpp>

#include <initializer_list>
#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "jolv_rh_check_approver.hpp"
#include "jolv_rh_check_status.hpp"
#include "jolv_rule_arguments.hpp"

namespace {

using namespace sweeptest;

// A job of anna with the review levels L1 (team: anna's group member and a resource pool) and
// L2 (team: bert's); w.task is L2's perform task, w.folder the job.
void with_levels(World& w) {
    with_login(w);
    VT_add_user("bert", "Bert", "pw", false, "dba");
    tag_t root = NULLTAG;
    // The world has no field for a job, so w.folder takes its tag. The root task is kept apart, as
    // the levels are created below it.
    w.folder = VT_create_job("job", &root);
    std::vector<tag_t> teams;
    // The order of the names matters twice: teams[0] becomes L1's team and teams[1] L2's, and
    // w.task is overwritten on each pass, so it ends as the perform task of L2.
    for (const char* name : {"L1", "L2"}) {
        tag_t level = VT_create_sub_task(root, name);
        VT_set_task_type(level, eWKFReviewTask);
        teams.push_back(VT_create_sub_task(level, "select-signoff-team"));
        w.task = VT_create_sub_task(level, "perform-signoffs");
    }
    // The signoffs go onto the select-signoff-team tasks collected in teams, not onto the level or
    // its perform task.
    VT_add_signoff(teams[0], VT_group_member("anna", "dba"), SIGNOFF_GROUPMEMBER);
    VT_add_signoff(teams[0], VT_create_resource_pool(VT_add_group("dba"), VT_add_role("designer"), false),
                   SIGNOFF_RESOURCEPOOL);
    VT_add_signoff(teams[1], VT_group_member("bert", "dba"), SIGNOFF_GROUPMEMBER);
}

// The decision as a status: 0 for go, 1 for no-go.
int decide(WKF_rule_handler_t handler, World& w, std::initializer_list<const char*> arguments) {
    // The named list keeps the arguments alive during the handler call. Whatever is not go becomes
    // 1, so a handler that answers a failed toolkit call with no-go is seen as failing.
    vtest::ArgList list(arguments);
    return handler({w.task, list.get()}) == WKF_go ? 0 : 1;
}

// A job whose target is the middle revision of an item with the revisions A, B, C, each released.
void with_revisions(World& w) {
    with_login(w);
    VT_define_status_type("Released");
    VT_item_t built = VT_build_item(nullptr, "000100", "Shaft", "A,B,C");
    // With "A,B,C" the loop runs three times. The neighbours of the target are released too, since
    // the JOLV_RH_checkStatus row asks for Released on the previous and next revisions as well.
    for (int i = 0; i < built.rev_count; ++i) VT_add_release_status(built.revs[i], "Released", date_s{2026, 0, 1, 12, 0, 0});
    // The index 1 is B, which has A before it and C after it, so both directions of
    // GetPreviousAndOrLaterRevs have a revision to return.
    w.rev = built.revs[1];
    VT_create_job("job", &w.task);
    VT_attach(w.task, w.rev, WKF_target_attachment);
}

class RuleSweep : public FailureSweep {};

SWEEP_IN_PARTS(RuleSweep, ApproverAndSignoffChecks, 2, 1) {
    std::vector<SweepCase> table = {
        {"ReadRuleArguments", with_levels,
         [](World& w) {
             vtest::ArgList list({"-level=L1", "-stop=n"});
             RuleArguments args;
             tag_t job = NULLTAG;
             int status = ReadRuleArguments({w.task, list.get()}, &args, &job);
             // The arguments are visited after a successful read, so a failed read keeps its own
             // code. The visitor answers 0 for each argument, and a code other than 0 therefore
             // comes from the reading or the visit itself.
             if (status == 0) status = VisitRuleArguments(args, [](const char*, const char*) { return 0; });
             return status;
         },
         Rule::Fails},
        {"ReadReviewLevels", with_levels,
         [](World& w) {
             ReviewLevels levels;
             // The level reader takes the job and not a task, so it gets w.folder.
             return ReadReviewLevels(w.folder, &levels);
         },
         Rule::Fails},
        {"fill_pool", with_levels,
         [](World& w) {
             int count = 0;
             tag_t* users = nullptr;
             // The pool is asked for with a level, a user and the job at once, so that one call
             // goes through several sources. The level is L1, whose team has both a group member
             // and a resource pool.
             int status = fill_pool(true, "L1", "bert", true, true, w.folder, w.task, &count, &users);
             return free_tags(status, users);
         },
         Rule::Fails, "the handler task's name is asked for a trace line only", 0, "WKF_ask_name2#1 URG_ask_user_identifier "},
        {"JOLV_RH_check_approver", with_levels,
         [](World& w) { return decide(JOLV_RH_check_approver, w, {"-A_level=$PREVIOUS", "-A_jobowner", "-B_user=bert"}); },
         Rule::Fails, "the handler task's name is asked for a trace line only; user ids are listed in the trace", 0,
         "WKF_ask_name2#3 URG_ask_user_identifier "},
        {"JOLV_RH_check_signoff", with_levels, [](World& w) { return decide(JOLV_RH_check_signoff, w, {}); },
         Rule::Fails},
        {"GetPreviousAndOrLaterRevs", with_revisions,
         [](World& w) {
             int nb = 0, na = 0;
             tag_t *before = nullptr, *after = nullptr;
             int status = GetPreviousAndOrLaterRevs(w.rev, true, true, false, &nb, &before, &na, &after);
             // Two arrays come back and both belong to the caller: the first is freed here, the
             // second is given to free_tags together with the status to return.
             HPA_free(before);
             return free_tags(status, after);
         },
         Rule::Fails},
        {"ValidateStatusList", with_revisions,
         [](World&) {
             // The entries are writable arrays because the list is of char*. Released is a status
             // type that with_revisions defines, while -none is defined nowhere in the setup, so
             // the two entries differ in kind.
             char released[] = "Released", none[] = "-none";
             char* entries[] = {released, none};
             return ValidateStatusList(2, entries);
         },
         Rule::Fails},
        {"JOLV_RH_checkStatus", with_revisions,
         [](World& w) {
             // The three status arguments need a target with a revision on each side. With B as
             // the target, current is B, previous A and next C, and each of them has the status
             // Released.
             return decide(JOLV_RH_checkStatus, w,
                           {"-current_status=Released", "-previous_status=Released", "-next_status=Released",
                            "-check_revs=all"});
         },
         Rule::Fails},
    };
    sweep(table);
}

}  // namespace
