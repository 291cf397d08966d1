// Resolution of recipient values by data type, the input form of a job, and
// recipient forms.
#include <velmora/chv.h>
#include <velmora/elm.h>
#include <velmora/prv.h>
#include <velmora/stu.h>
#include <velmora/testing.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_session.h>
#include <velmora/testing_workflow.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mail_recipients_fixture.hpp"

namespace {

using jolvtest::Recipients;
using jolvtest::RecipientTest;
using Lines = std::vector<std::string>;

// jdoe, r1, r2 (Eng) and p1, p2 (Ops, role Design; p1 deactivated); the started level "L1" with the
// reviewers r1, r2 and the pool Ops/Design; the mail runs in its task "perform-signoffs".
class DispatchTest : public RecipientTest {
protected:
    // Builds the group members before the signoffs, since each signoff refers to an existing
    // member or pool. The base set-up has to run first.
    void SetUp() override {
        RecipientTest::SetUp();
        VT_add_role("Design");
        for (const char* id : {"jdoe", "r1", "r2"}) user(id, (std::string(id) + "@x").c_str(), "Eng");
        for (const char* id : {"p1", "p2"}) {
            user(id, (std::string(id) + "@x").c_str(), "Ops");
            VT_set_user_role(id, "Design");
        }
        // The inactive member separates two ways of naming the pool: through the reviewers or the
        // responsible party it yields p2 only, while "ResourcePool:Ops::Design" yields p1 and p2.
        VT_set_groupmember_inactive(VT_group_member("p1", "Ops"), true);
        job = VT_create_job("J", &root);
        tag_t level = VT_create_sub_task(root, "L1");
        VT_set_task_type(level, eWKFReviewTask);
        VT_set_task_state(level, WKF_started);
        team = VT_create_sub_task(level, "select-signoff-team");
        task = VT_create_sub_task(level, "perform-signoffs");
        // The signoffs sit on "select-signoff-team", while the tests resolve from its sibling
        // "perform-signoffs". The reviewers are thus not found on the task that is passed in, but
        // by way of the level above it.
        for (const char* id : {"r1", "r2"}) VT_add_signoff(team, VT_group_member(id, "Eng"), SIGNOFF_GROUPMEMBER);
        tag_t ops = NULLTAG, design = NULLTAG;
        URG_find_group("Ops", &ops);
        URG_find_role2("Design", &design);
        pool = VT_create_resource_pool(ops, design, false);
        VT_add_signoff(team, pool, SIGNOFF_RESOURCEPOOL);
    }
    // How often the text stands in the log after the position.
    int count_after(size_t from, const std::string& text) const {
        // The start position is a log().size() taken before the step under test, so messages of
        // earlier steps are left out.
        std::string all = log();
        int n = 0;
        for (size_t at = all.find(text, from); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    static tag_t user_tag(const char* id) {
        tag_t u = NULLTAG;
        URG_find_user(id, &u);
        return u;
    }
    tag_t root = 0, job = 0, task = 0, pool = 0, team = 0;
};

TEST_F(DispatchTest, ValuesByDataType) {
    const char* team_values[] = {"team@x"};
    VT_create_lov("team", CHV_string_type, 1, team_values);
    // This list is named after a user id because "LOV:Jobowner" takes the owning user of the task,
    // here jdoe, and uses that id as the list name, which gives owner@x.
    const char* owner_values[] = {"owner@x"};
    VT_create_lov("jdoe", CHV_string_type, 1, owner_values);
    VT_set_prop_tag(task, "owning_user", user_tag("jdoe"));
    tag_t jdoe = user_tag("jdoe");
    // This property is what TaskRecipients reads; the text after the colon plays no part, as
    // "anything" in the table shows.
    VT_set_prop_tags(task, "recipients", 1, &jdoe);
    struct Case {
        const char* value;
        const char* type;
        int status;
        Lines wanted;
    };
    // The table fixes where letter case matters: "user" and "rombuser" work in lower case, but
    // "vluser" and "$reviewers" do not. An unknown group or distribution list returns a status,
    // whereas an unknown alias list gives 0 and no address. In the last case the type is passed
    // separately, so "User:jdoe" is not split and stands as an address.
    const std::vector<Case> cases = {
        {"OS:a@x", nullptr, 0, {"a@x"}},
        {"user:jdoe", nullptr, 0, {"jdoe@x"}},
        {"User:jdoe", nullptr, 0, {"jdoe@x"}},
        {"Group:nogroup", nullptr, 10538, {}},
        {"DistributionList:none", nullptr, 17106, {}},
        {"AliasList:none", nullptr, 0, {}},
        {"Role:$reviewers", nullptr, 0, {}},
        {"Role:$REVIEWERS", nullptr, 0, {"r1@x", "r2@x"}},
        {"ResourcePool:$REVIEWERS", nullptr, 0, {"p2@x"}},
        {"ResourcePool:Ops::Design", nullptr, 0, {"p1@x", "p2@x"}},
        {"TaskRecipients:anything", nullptr, 0, {"jdoe@x"}},
        {"LOV:team", nullptr, 0, {"team@x"}},
        {"LOV:Jobowner", nullptr, 0, {"owner@x"}},
        {"ROMBUSER:x", nullptr, 0, {"ROMBUSER$x"}},
        {"rombuser:x", nullptr, 0, {"ROMBUSER$x"}},
        {"VLUSER:x", nullptr, 0, {"ROMBUSER$x"}},
        {"vluser:x", nullptr, 33020, {}},
        {"Bogus:x", nullptr, 33020, {}},
        {"User:jdoe", "OS", 0, {"User:jdoe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        Recipients r;
        // The count is taken before the call, so that the check also holds for the failing cases:
        // their status is returned without an entry on the error stack.
        int errors = VT_error_count();
        EXPECT_EQ(JOLV_ask_os_address(c.value, task, &r.addresses, &r.tags, c.type), c.status);
        EXPECT_EQ(r.texts(), c.wanted);
        EXPECT_EQ(VT_error_count(), errors) << "no error-stack entry of the dispatcher's own";
    }
}

TEST_F(DispatchTest, AnAddressAlreadyListedInOtherCaseIsNotAddedAgain) {
    Recipients r;
    // Addresses are compared without regard to case and the first spelling stays, so "a@X" leaves
    // the single entry "A@x". A plain address belongs to no user and gets NULLTAG, which keeps
    // both lists the same length.
    EXPECT_EQ(JOLV_ask_os_address("OS:A@x", task, &r.addresses, &r.tags, nullptr), 0);
    EXPECT_EQ(JOLV_ask_os_address("OS:a@X", task, &r.addresses, &r.tags, nullptr), 0);
    EXPECT_EQ(r.texts(), Lines{"A@x"});
    EXPECT_EQ(r.users(), std::vector<tag_t>{NULLTAG});
}

TEST_F(DispatchTest, KeywordsAndTheResponsibleParty) {
    // The keyword is set on the job and replaced before the value is resolved: "User:$MYUSER"
    // becomes type User with value jdoe, as the log checks at the end show.
    VT_set_keyword(job, "$MYUSER", "jdoe");
    struct Case {
        const char* value;
        tag_t party;
        int status;
        Lines wanted;
    };
    // The responsible party must fit the data type: a user serves User and a pool serves
    // ResourcePool, but a pool under User ends with 10568. Unlike "$REVIEWERS", this keyword is
    // accepted in mixed case.
    const std::vector<Case> cases = {
        {"User:$MYUSER", NULLTAG, 0, {"jdoe@x"}},
        {"User:$Responsible_Party", user_tag("r2"), 0, {"r2@x"}},
        {"ResourcePool:$RESPONSIBLE_PARTY", pool, 0, {"p2@x"}},
        {"User:$RESPONSIBLE_PARTY", pool, 10568, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        VT_set_responsible_party(task, c.party);
        Recipients r;
        EXPECT_EQ(JOLV_ask_os_address(c.value, task, &r.addresses, &r.tags, nullptr), c.status);
        EXPECT_EQ(r.texts(), c.wanted);
    }
    EXPECT_EQ(count_in_log("normal_value: User:$MYUSER\n"), 1) << log();
    // Three of the four cases are of type User, and the type is logged even for the one that
    // fails.
    EXPECT_EQ(count_in_log("data_type   : User\n"), 3);
    EXPECT_EQ(count_in_log("value       : jdoe\n"), 1);
}

TEST_F(DispatchTest, FailuresEndTheResolutionAndKeepWhatWasAdded) {
    Recipients r;
    // The second argument says which call fails, counted from here, and the third is the status it
    // returns. A failure while the value is being split leaves the lists empty.
    VT_fail_call("WKF__ask_data_type_and_value", 1, 919005);
    EXPECT_EQ(JOLV_ask_os_address("OS:a@x", task, &r.addresses, &r.tags, nullptr), 919005);
    EXPECT_EQ(r.addresses.count, 0);
    // Group Eng holds jdoe, r1 and r2. The first person query serves jdoe and the second fails, so
    // jdoe@x stays in the list although the status is an error.
    VT_fail_call("URG_ask_user_person", 2, 919006);
    EXPECT_EQ(JOLV_ask_os_address("Group:Eng", task, &r.addresses, &r.tags, nullptr), 919006);
    EXPECT_EQ(r.texts(), Lines{"jdoe@x"});
}

TEST_F(DispatchTest, AFailingTypeTestOfTheResponsiblePartyIsReported) {
    VT_set_responsible_party(task, user_tag("r2"));
    // The party is a valid user, so only the failing type lookup can stop the resolution. Its own
    // status must come back, not the 10568 of a party that does not fit.
    VT_fail_call("KND_find_type", 1, 919010);
    Recipients r;
    EXPECT_EQ(JOLV_ask_os_address("User:$RESPONSIBLE_PARTY", task, &r.addresses, &r.tags, nullptr), 919010);
    EXPECT_EQ(r.addresses.count, 0);
}

// ---- Input forms ----

class InputFormTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        const char* fields[] = {"mail"};
        VT_define_form_type("MailForm", 1, fields, nullptr);
        // A subtype of MailForm, needed to show that a request for MailForm also accepts forms of
        // derived types.
        VT_define_type("SpecialMailForm", "MailForm", "Form");
    }
};

TEST_F(InputFormTest, TheFirstAttachmentOfTheKindAndType) {
    tag_t folder = VT_create_workspace_object("Folder", "F");
    tag_t first = VT_create_workspace_object("SpecialMailForm", "first");
    tag_t second = VT_create_workspace_object("MailForm", "second");
    // The order of attaching decides the result: the folder comes first but is no form, then the
    // subtype form "first" is taken ahead of the exact match "second".
    for (tag_t o : {folder, first, second}) VT_attach(root, o, WKF_reference_attachment);
    tag_t target = VT_create_workspace_object("MailForm", "target");
    VT_attach(root, target, WKF_target_attachment);
    struct Case {
        int kind;
        const char* type;
        tag_t wanted;
    };
    // Kind and type must both fit. A missing type finds nothing, and asking for SpecialMailForm
    // does not accept the MailForm target, because a parent type is no match for its subtype.
    // Finding nothing still returns 0.
    for (const Case& c : {Case{WKF_reference_attachment, "MailForm", first},
                          Case{WKF_target_attachment, "MailForm", target},
                          Case{WKF_reference_attachment, nullptr, NULLTAG},
                          Case{WKF_target_attachment, "SpecialMailForm", NULLTAG}}) {
        // An invalid start value shows that the output is always written, with NULLTAG when no
        // form fits and also when the type lookup fails below.
        tag_t form = 99;
        EXPECT_EQ(GetInputForm(job, c.kind, c.type, &form), 0);
        EXPECT_EQ(form, c.wanted);
    }
    EXPECT_EQ(count_in_log("Found MailForm input form as reference in workflow\n"), 1) << log();
    EXPECT_EQ(count_in_log("Found MailForm input form as target in workflow\n"), 1);
    VT_fail_call("KND_find_type", 1, 919007);
    tag_t form = 99;
    EXPECT_EQ(GetInputForm(job, WKF_reference_attachment, "MailForm", &form), 919007);
    EXPECT_EQ(form, NULLTAG);
}

// ---- Recipient forms ----

// Forms of type "RecipientForm" (fields "to" and "cc") named after r1, r2 and t3 in the folder
// "Recipients"; t3 reviews too, first.
class FormRecipientTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        const char* fields[] = {"to", "cc"};
        VT_define_form_type("RecipientForm", 2, fields, nullptr);
        // Has the same fields as RecipientForm, so that only the type can decide which of two
        // forms is used.
        VT_define_form_type("OtherForm", 2, fields, nullptr);
        folder = VT_create_workspace_object("Folder", "Recipients");
        set_pref("JOLV_AH_SEND_MAIL_FORMTYPE", "RecipientForm");
        set_pref("JOLV_AH_SEND_MAIL_FORMFOLDER", "Recipients");
    }

public:  // the table cases of FolderAndClassLookups set up forms
    tag_t form(const char* name, const char* to, const char* cc = "", const char* type = "RecipientForm",
               bool in_folder = true) {
        // Creates a form and records it for later deletion. With in_folder false it stays out of
        // the folder and can only be found by the search over the class.
        tag_t f = VT_create_workspace_object(type, name);
        made.push_back(f);
        VT_set_prop_string(f, "to", to);
        VT_set_prop_string(f, "cc", cc);
        if (in_folder) contents.push_back(f);
        // The property is written as a whole from the vector, so the vector has to match what the
        // folder should hold.
        VT_set_prop_tags(folder, "contents", static_cast<int>(contents.size()), contents.data());
        return f;
    }
    int run(const char* value, Recipients* r) {
        return JOLV_process_form_recipient(task, value, &r->addresses, &r->tags);
    }
    tag_t folder = 0;
    // The first vector mirrors the folder's contents in order; the second also lists forms outside
    // the folder, which have to be deleted between table cases too.
    std::vector<tag_t> contents, made;
};

TEST_F(FormRecipientTest, SignoffReadsTheFormOfEachReviewerInOrder) {
    user("r3", "r3@x", "Eng");
    VT_add_signoff(team, VT_group_member("r3", "Eng"), SIGNOFF_GROUPMEMBER);
    // The forms are created in another order than the signoffs. The result follows the signoffs:
    // r1, r2, then r3, whose signoff was added last. Within a form "to" is read before "cc", hence
    // one@x and then jdoe@x.
    form("r3", "OS:three@x");
    form("r1", "OS:one@x", "User:jdoe");
    form("r2", "OS:two@x");
    Recipients r;
    EXPECT_EQ(run("signoff", &r), 0);
    EXPECT_EQ(r.texts(), (Lines{"one@x", "jdoe@x", "two@x", "three@x"}));
    size_t from = log().size();
    Recipients capital;
    EXPECT_EQ(run("Signoff", &capital), 0) << "a form name";
    EXPECT_EQ(capital.addresses.count, 0);
    EXPECT_EQ(count_after(from, "Unable to identify Signoff form\n"), 1) << log();
}

TEST_F(FormRecipientTest, AReviewerWithoutUserIdGetsNoEntryAndNoFormIsReused) {
    user("", "nobody@x", "Eng");
    VT_add_signoff(team, VT_group_member("", "Eng"), SIGNOFF_GROUPMEMBER);
    // Only r1 has a form. For r2 the missing form is logged and the run goes on, still returning
    // 0.
    form("r1", "OS:one@x");
    Recipients r;
    EXPECT_EQ(run("signoff", &r), 0);
    EXPECT_EQ(r.texts(), Lines{"one@x"});
    EXPECT_EQ(count_in_log("Unable to identify r2 form\n"), 1) << log();
    EXPECT_EQ(count_in_log("Unable to identify  form\n"), 0);
}

TEST_F(FormRecipientTest, AFailingReviewerQueryIsReturnedBeforeAnyForm) {
    form("r1", "OS:one@x");
    // The first reviewer id is read and the second query fails. Although r1 has a usable form,
    // nothing is added and no form is looked for: all ids are collected before the first form is
    // opened.
    VT_fail_call("URG_ask_user_identifier2", 2, 919008);
    Recipients r;
    EXPECT_EQ(run("signoff", &r), 919008);
    EXPECT_EQ(r.addresses.count, 0);
    EXPECT_EQ(count_in_log("Unable to identify"), 0) << log();
}

TEST_F(FormRecipientTest, FolderAndClassLookups) {
    struct Case {
        const char* label;
        // The setup works through a reference to the fixture, which is why form() is public: the
        // test body is a class derived from the fixture, and C++ does not let it reach protected
        // members through a base reference.
        std::function<void(FormRecipientTest&)> setup;
        Lines wanted;
        // Expected number of messages about the folder and about the form; the second number
        // applies to both form messages checked below.
        int folderLines, formLines;
    };
    // The folder is tried first and the class search second, and each accepts only a unique hit.
    // Two matching forms give no address and one message, but still status 0. A field the
    // dispatcher rejects, such as "Bogus:x", is skipped and the next field is read. The last case
    // adds a second "Recipients" folder that is not cleaned up, so it has to stay last.
    const std::vector<Case> cases = {
        {"another type of that name in the folder is passed over; the form of the class is used, whoever owns it",
         [](FormRecipientTest& t) {
             t.form("team", "OS:wrong@x", "", "OtherForm");
             tag_t elsewhere = t.form("team", "OS:a@x", "", "RecipientForm", false);
             VT_set_prop_tag(elsewhere, "owning_user", user_tag("p2"));
         },
         {"a@x"}, 0, 0},
        {"two forms of the name by class",
         [](FormRecipientTest& t) {
             t.form("team", "OS:a@x", "", "RecipientForm", false);
             t.form("team", "OS:b@x", "", "RecipientForm", false);
         },
         {}, 0, 1},
        {"a rejected field before a resolved one",
         [](FormRecipientTest& t) { t.form("team", "Bogus:x", "OS:a@x"); },
         {"a@x"}, 0, 0},
        {"the folder twice: found by class",
         [](FormRecipientTest& t) {
             VT_create_workspace_object("Folder", "Recipients");
             t.form("team", "OS:a@x");
         },
         {"a@x"}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // All cases use the name "team", so a form left over from the case before would make the
        // name ambiguous.
        for (tag_t f : made) VT_delete_object(f);
        // Without this the next form() would write tags of deleted objects back into the folder.
        contents.clear();
        made.clear();
        c.setup(*this);
        size_t from = log().size();
        Recipients r;
        EXPECT_EQ(run("team", &r), 0);
        EXPECT_EQ(r.texts(), c.wanted);
        EXPECT_EQ(count_after(from, "FormFolder Recipients not found or not unique!\n"), c.folderLines) << log();
        EXPECT_EQ(count_after(from, "Form team not found or not unique!\n"), c.formLines);
        EXPECT_EQ(count_after(from, "Unable to identify team form\n"), c.formLines);
    }
}

TEST_F(FormRecipientTest, WithoutAFormTypeTheNameAloneAndTheClassForm) {
    // Without a configured type, a form in the folder is accepted by its name, even an OtherForm,
    // which the type check would pass over.
    VT_remove_preference("JOLV_AH_SEND_MAIL_FORMTYPE");
    form("team", "OS:a@x", "", "OtherForm");
    Recipients r;
    EXPECT_EQ(run("team", &r), 0);
    EXPECT_EQ(r.texts(), Lines{"a@x"});
    // Now there is no folder to look in either, and "solo" lies outside it anyway, so only the
    // class search can find it.
    VT_remove_preference("JOLV_AH_SEND_MAIL_FORMFOLDER");
    form("solo", "OS:s@x", "", "OtherForm", false);
    EXPECT_EQ(run("solo", &r), 0) << "by the class Form";
    EXPECT_EQ(r.texts(), (Lines{"a@x", "s@x"}));
}

TEST_F(FormRecipientTest, ANameLongerThanTheSearchHoldsFindsNothing) {
    // The form's name fills the search length exactly. The longer name shares all of it and adds
    // "tail", so a search that cut the name would wrongly hit this form.
    std::string name(ELM_name_size, 'n');
    form(name.c_str(), "OS:cut@x", "", "RecipientForm", false);
    std::string longer = name + "tail";
    Recipients r;
    EXPECT_EQ(run(longer.c_str(), &r), 0);
    EXPECT_EQ(r.addresses.count, 0) << "never the form named by the cut prefix";
    EXPECT_EQ(count_in_log("Unable to identify " + longer + " form\n"), 1);
    // The boundary itself still works: a name of exactly ELM_name_size characters is found.
    EXPECT_EQ(run(name.c_str(), &r), 0);
    EXPECT_EQ(r.texts(), Lines{"cut@x"});
}

TEST_F(FormRecipientTest, FailingFieldReadsEndTheFunction) {
    form("team", "OS:a@x");
    // Unlike a field value that cannot be resolved, which is skipped, a failure to read the field
    // names or a field's value stops the function and its status is returned.
    for (const char* call : {"FRM_ask_prop_names", "PRV_UIF_ask_value"}) {
        SCOPED_TRACE(call);
        VT_fail_call(call, 1, 919009);
        Recipients r;
        EXPECT_EQ(run("team", &r), 919009);
        EXPECT_EQ(r.addresses.count, 0);
    }
}

}  // namespace
