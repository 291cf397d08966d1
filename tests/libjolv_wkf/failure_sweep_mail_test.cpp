// The failure sweep of the mail code: recipient lists and sending (the harness is
// in failure_sweep.hpp).
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "jolv_mail.hpp"
#include "mail_fixture.hpp"

namespace {

using namespace sweeptest;
using jolvtest::write_file;

// The mail program spools into the world's directory; a body file beside it.
void with_mail_program(World& w) {
    // The last argument 1 replaces a value that is already set, so the spool is this world's
    // directory even if an earlier case or the shell had named another.
    setenv("VL_BIN", jolvtest::binary_folder().c_str(), 1);
    setenv("VL_MAIL_SPOOL", w.dir.c_str(), 1);
    const char* server[] = {"mh"};
    VT_set_preference("Mail_server_name", 1, server);
    write_file(w.dir + "/body.txt", "body\n");
}

// The user id has to be the one in the recipient "ROMBUSER$jdoe" below. Without this user the
// lookup would find nobody, and the case would end with 0 before anything is sent.
void with_platform_user(World& w) {
    with_mail_program(w);
    VT_add_user("jdoe", nullptr, nullptr, false, "Eng");
}

// The result depends on the creation of the lists alone: once that has succeeded, 0 is returned
// whatever happens in the adds. Allocations that fail there cannot show in the status, hence the
// numbered HPA_alloc exceptions in the table. "a@x" and "A@x" differ in case only.
int add_three(World&) {
    RecipientList addresses{};
    RecipientTagList tags{};
    int status = JOLV_create_recipient_lists(&addresses, &tags);
    if (status) return status;
    for (const char* a : {"a@x", "A@x", "b@x"}) JOLV_add_to_list(&addresses, &tags, a, NULLTAG);
    JOLV_free_recipient_lists(&addresses, &tags);
    return 0;
}

std::vector<SweepCase> cases() {
    return {
        {"JOLV_create_recipient_lists (and JOLV_add_to_list)", [](World&) {}, add_three, Rule::Fails, "", 0,
         "HPA_alloc#3 HPA_alloc#4 HPA_alloc#5 "},
        {"JOLV_mail_send_os_mail", with_mail_program,
         [](World& w) {
             std::string body = w.dir + "/body.txt";
             return JOLV_mail_send_os_mail("S", "a@x", "s@x", body.c_str(), nullptr, nullptr);
         },
         Rule::GoesOn,
         "a preference that cannot be read takes its default: the mail goes out, without a server name with 17032"},
        {"JOLV_mail_send_romb_mail", with_platform_user,
         [](World& w) {
             std::string body = w.dir + "/body.txt";
             return JOLV_mail_send_romb_mail("S", "ROMBUSER$jdoe", body.c_str());
         },
         Rule::Fails,
         "a user lookup that fails is a user not found: nothing is sent, 0; inside JOLV_importTextDataset the "
         "calls it only logs (its own sweep row)",
         0,
         "URG_find_user PRV_save#1 PRV_lock#1 PRV_refresh#3 KDB_ask_instance_state KDB_who_locked_instance "
         "DSK_ask_dataset_named_ref DGN_ask_error_text "},
    };
}

TEST_F(FailureSweep, MailCallsFailingInTurn) { sweep(cases()); }

}  // namespace
