// The failure sweep of the mail code: recipient lists and sending (the harness is
// in failure_sweep.hpp).
#include <velmora/hpa.h>
#include <velmora/testing.h>
#include <velmora/testing_mail.h>
#include <velmora/urg.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "failure_sweep.hpp"
#include "jolv_mail.hpp"
#include "mail_sweep_helpers.hpp"
#include "mail_fixture.hpp"

namespace {

using namespace sweeptest;
using jolvtest::write_file;

// The mail program spools into the world's directory; a body file beside it.
void with_mail_program(World& w) {
    // Both variables are set for the whole process, and the 1 replaces what an earlier setup left,
    // so the spool follows the directory of the current world.
    setenv("VL_BIN", jolvtest::binary_folder().c_str(), 1);
    setenv("VL_MAIL_SPOOL", w.dir.c_str(), 1);
    const char* server[] = {"mh"};
    VT_set_preference("Mail_server_name", 1, server);
    write_file(w.dir + "/body.txt", "body\n");
}

// Adds jdoe, the user that "ROMBUSER$jdoe" names in the send row. The mail program is set up
// first, as that row also reads the body file written there.
void with_platform_user(World& w) {
    with_mail_program(w);
    VT_add_user("jdoe", nullptr, nullptr, false, "Eng");
}

// Adds three addresses of which the first two differ only in case, so the list code also meets
// "A@x" when "a@x" is already there. If the lists cannot be made, that status is returned and
// nothing is added.
int add_three(World&) {
    RecipientList addresses{};
    RecipientTagList tags{};
    int status = JOLV_create_recipient_lists(&addresses, &tags);
    if (status) return status;
    // The loop has no break, but after a failure the condition skips the remaining additions. If
    // "A@x" fails, "b@x" is not tried and the status of "A@x" is what comes back.
    for (const char* a : {"a@x", "A@x", "b@x"})
        if (status == 0) status = JOLV_add_to_list(&addresses, &tags, a, NULLTAG);
    JOLV_free_recipient_lists(&addresses, &tags);
    return status;
}

// Users u1 (Design) and u2 in Eng, u3 in Ops, each with a mail address; an alias list A [u1, Ops,
// B, d, ext@x] with B [b@x] and the distribution list d [u2]; the alias switch on, u2's address
// naming B.
void with_organisation(World& w) {
    with_mail_program(w);
    // The class and its two attributes have to be defined before the lambda below creates objects
    // of it and fills them.
    VT_define_class("RombAliasList", nullptr);
    VT_define_attribute("RombAliasList", "alName");
    VT_define_attribute("RombAliasList", "listOfMembers");
    VT_add_role("Design");
    const char* ids[] = {"u1", "u2", "u3"};
    const char* groups[] = {"Eng", "Eng", "Ops"};
    for (int i = 0; i < 3; ++i) {
        VT_add_user(ids[i], nullptr, nullptr, false, groups[i]);
        std::string mail = std::string(ids[i]) + "@x";
        // The user at index 1, u2, gets "B" in the place of a mail address, while u1 and u3 get
        // "u1@x" and "u3@x". With the alias switch on, "B" stands for the alias list of that name,
        // so resolving u2 leads on to "b@x".
        const char* attrs[9] = {"", "", "", "", "", "", "", "", i == 1 ? "B" : mail.c_str()};
        VT_set_person(ids[i], ids[i], 9, attrs);
    }
    VT_set_user_role("u1", "Design");
    const char* on[] = {"ON"};
    VT_set_preference("ROMB_use_romb_alias_in_pa8", 1, on);
    // Creates one alias list and returns its tag. The members are stored as names, not as tags, so
    // a list may name another that does not exist yet.
    auto alias = [](const char* name, std::vector<const char*> members) {
        tag_t list = VT_create_object("RombAliasList", "RombAliasList");
        VT_set_prop_string(list, "alName", name);
        VT_set_prop_strings(list, "listOfMembers", static_cast<int>(members.size()), members.data());
        return list;
    };
    // A is made before B although it names B; this works because members are plain strings, looked
    // up only when the list is resolved. The five entries cover a user, a group, another alias
    // list, a distribution list and an outside address.
    w.folder = alias("A", {"u1", "Ops", "B", "d", "ext@x"});
    alias("B", {"b@x"});
    tag_t u2 = NULLTAG;
    URG_find_user("u2", &u2);
    w.dataset = VT_create_distribution_list("d", 1, &u2);
    // In this world w.item is the user u2, w.folder the alias list A and w.dataset the
    // distribution list d; the rows below rely on these meanings.
    w.item = u2;
}

// A job whose root task holds u1, the group Eng, the list d and the alias list A as recipients.
void with_task_recipients(World& w) {
    with_organisation(w);
    VT_define_class("WKFTask", nullptr);
    // Task is defined under WKFTask, and the attribute is put on the parent class, so a root task
    // gets it by inheritance. This has to be done before the property is set on the task.
    VT_define_class("Task", "WKFTask");
    VT_define_attribute("WKFTask", "recipients");
    tag_t root = NULLTAG;
    VT_create_job("job", &root);
    tag_t u1 = NULLTAG, eng = NULLTAG;
    URG_find_user("u1", &u1);
    URG_find_group("Eng", &eng);
    // One entry of each kind: a user, a group, a distribution list and an alias list. The array
    // carries tags only, so the code under test has to find out for itself what each one is.
    tag_t entries[] = {u1, eng, w.dataset, w.folder};
    VT_set_prop_tags(root, "recipients", 4, entries);
    w.task = root;
}

// The folder's name and the preference's value must be the same text, "Mail templates", and the
// dataset must lie in the folder's contents, since JOLV_find_dataset goes from the preference to
// the folder and then to the dataset's name.
void with_template(World& w) {
    const char* folder[] = {"Mail templates"};
    VT_set_preference("JOLV_AH_SEND_MAIL_FOLDER", 1, folder);
    tag_t f = VT_create_workspace_object("Folder", "Mail templates");
    w.dataset = VT_create_workspace_object("Text", "report");
    VT_set_prop_tags(f, "contents", 1, &w.dataset);
}

std::vector<SweepCase> cases() {
    return {
        {"JOLV_create_recipient_lists (and JOLV_add_to_list)", [](World&) {}, add_three, Rule::Fails},
        {"JOLV_mail_send_os_mail", with_mail_program,
         [](World& w) {
             std::string body = w.dir + "/body.txt";
             // The body is passed by path and not by content, so the file written by
             // with_mail_program has to exist when the call is made.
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
        {"JOLV_get_user_email_addr (alias switch on, address naming an alias list)", with_organisation,
         [](World& w) {
             // w.item is u2, whose address is the alias name "B", so this row takes the way
             // through the alias list and not that of a plain address.
             return into_lists([&](RecipientList* a, RecipientTagList* t) { return JOLV_get_user_email_addr(w.item, a, t); });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_current_user_email_addr", [](World& w) {
             with_organisation(w);
             // The login comes last, because u1 is created by with_organisation. The row asks for
             // the current user's address, and u1 is one with a real address, "u1@x".
             VT_login("u1", nullptr);
         },
         [](World&) {
             tag_t user = NULLTAG;
             char* address = nullptr;
             int status = JOLV_current_user_email_addr(&user, &address);
             // The address belongs to the caller and is freed here, after the status has been
             // saved.
             HPA_free(address);
             return status;
         },
         Rule::Fails, "the copies of the cached address are only left out when they cannot be made", 0,
         "HPA_alloc "},
        {"JOLV_process_alias_recipient (users, groups, lists, external)", with_organisation,
         [](World& w) {
             return into_lists(
                 [&](RecipientList* a, RecipientTagList* t) { return JOLV_process_alias_recipient(w.folder, a, t); });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_process_task_recipient", with_task_recipients,
         [](World& w) {
             return into_lists([&](RecipientList* a, RecipientTagList* t) {
                 return JOLV_process_task_recipient(w.task, nullptr, a, t);
             });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_process_resource_pool_recipient", with_organisation,
         [](World&) {
             return into_lists([](RecipientList* a, RecipientTagList* t) {
                 // The text names group and role with "::" between them. Only u1 is in Eng with
                 // the role Design; u2 is in Eng without it, and u3 is in Ops.
                 return JOLV_process_resource_pool_recipient("Eng::Design", a, t);
             });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_process_role_recipient", with_organisation,
         [](World&) {
             return into_lists(
                 [](RecipientList* a, RecipientTagList* t) { return JOLV_process_role_recipient("Design", a, t); });
         },
         Rule::Fails, kAdditionsCarryOn, 0, "HPA_alloc HPA_realloc "},
        {"JOLV_find_dataset", with_template,
         [](World&) {
             tag_t dataset = NULLTAG;
             return JOLV_find_dataset("report", &dataset);
         },
         Rule::Fails,
         "a folder preference that cannot be read takes the empty default: no folder matches, 1", 0},
    };
}

SWEEP_IN_PARTS(FailureSweep, MailCallsFailingInTurn, 4, 2) { sweep(cases()); }

}  // namespace
