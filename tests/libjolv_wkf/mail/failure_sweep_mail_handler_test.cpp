// The failure sweep of the mail notification handler: its arguments and one run with a single mail
// and an envelope (the harness is in failure_sweep.hpp).
#include <jolv/jolv_ah_mail.h>

#include <velmora/testing.h>
#include <velmora/testing_session.h>
#include <velmora/testing_workflow.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "arg_list.hpp"
#include "failure_sweep.hpp"
#include "jolv_mail_handler.hpp"
#include "mail_fixture.hpp"

namespace {

using namespace sweeptest;

// A job (root task w.task) with a target revision; mail to the stand-in's spool in the run's folder.
void with_mail_job(World& w) {
    // with_login comes first, because w.rev is attached below and not set in this function.
    with_login(w);
    const char* attrs[9] = {"", "", "", "", "", "", "", "", "anna@x"};
    VT_set_person("anna", "Anna", 9, attrs);
    // The user exists for the handler row's second recipient, "ROMBUSER:u1"; the other recipient,
    // "OS:a@x", is a plain address and needs no user.
    VT_add_user("u1", nullptr, nullptr, false, "dba");
    VT_create_job("job", &w.task);
    VT_attach(w.task, w.rev, WKF_target_attachment);
    const char* server = "mh";
    VT_set_preference("Mail_server_name", 1, &server);
    mkdir((w.dir + "/spool").c_str(), 0700);
    // The folder is made before the variable points to it. The last argument 1 replaces a value
    // left by an earlier setup, which matters because the environment belongs to the whole process
    // and would otherwise still name another run's folder.
    setenv("VL_MAIL_SPOOL", (w.dir + "/spool").c_str(), 1);
    setenv("VL_BIN", jolvtest::binary_folder().c_str(), 1);
}

const char kSendsGoOn[] =
    "what the mail program and the envelope answer is the sender's (its own table); the subject's substitution, "
    "the log of the files and the custom function carry on by the handler's rules";

std::vector<SweepCase> cases() {
    return {
        {"JOLV_get_notify_arguments", with_mail_job,
         [](World& w) {
             jolvtest::ArgList list({"-report=progress", "-recipient=OS:a@x", "-sender=$USER", "-subject=$JOBNAME"});
             RecipientList r{};
             RecipientTagList t{};
             // The argument reader adds recipients to lists that must already exist. If they
             // cannot be made, that status is the result of the row and the arguments are not
             // read.
             if (int rc = JOLV_create_recipient_lists(&r, &t)) return rc;
             NotifyArguments a;
             int status = JOLV_get_notify_arguments({w.task, 4, list.get()}, w.task, &a, &r, &t);
             // The lists are freed whatever the reader answered, and its status is kept aside so
             // that the cleanup cannot change the result.
             JOLV_free_recipient_lists(&r, &t);
             return status;
         },
         Rule::GoesOn, "the dispatcher's and the sender cache's failures follow their own rows"},
        {"JOLV_AH_send_mail (single mail and an envelope)", with_mail_job,
         [](World& w) {
             // The recipient argument appears twice, once as an outside address and once as a
             // platform user, so a single run takes in both kinds. $JOBNAME is passed on as it
             // stands, for the handler to replace.
             jolvtest::ArgList list({"-report=progress", "-single_mail", "-recipient=OS:a@x",
                                     "-recipient=ROMBUSER:u1", "-subject=$JOBNAME"});
             return JOLV_AH_send_mail({w.task, 4, list.get()});
         },
         Rule::Fails, kSendsGoOn, 0,
         "CFG_ask_value_count CFG_ask_char_value DGN_ask_error_text DSK_ask_dataset_named_ref ELM_ask_name2#1 "
         "WKF_ask_root_task#2 HPA_alloc HPA_realloc KDB_ask_instance_state KDB_who_locked_instance PRV_lock "
         "PRV_refresh PRV_save URG_find_user "},
    };
}

SWEEP_IN_PARTS(FailureSweep, MailHandlerCallsFailingInTurn, 2, 3) { sweep(cases()); }

}  // namespace
