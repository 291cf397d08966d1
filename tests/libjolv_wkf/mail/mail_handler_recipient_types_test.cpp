// The mail notification handler with recipient values of the data types that name a list, a form or
// a team: AliasList, DistributionList, FORM, ProjectRole and DynamicParticipant, each resolved through
// the handler's own reading of its "recipient" arguments and mailed one address a mail.
#include <jolv/jolv_ah_mail.h>

#include <velmora/knd.h>
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_mail.h>
#include <velmora/testing_objects.h>
#include <velmora/testing_workflow.h>
#include <velmora/urg.h>
#include <velmora/wkf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "arg_list.hpp"
#include "jolv_mail_handler.hpp"
#include "mail_recipients_fixture.hpp"

namespace {

using Texts = std::vector<std::string>;

// anna (logged in, a@x), bert (b@x, the reviewer of the level "L1" the mail runs in) and u1..u3 of Eng;
// the target revision P1/A of the job; the participant types and projects of define_teams();
// recipient forms of type "RecipientForm" in the folder "Recipients".
class MailRecipientTypes : public jolvtest::RecipientTest {
protected:
    void SetUp() override {
        RecipientTest::SetUp();
        VT_add_group("Eng");
        for (const char* id : {"anna", "bert", "u1", "u2", "u3"}) user(id, (std::string(id).substr(0, 2) + "@x").c_str());
        VT_login("anna", nullptr);
        job = VT_create_job("ECO-1", &root);
        level = VT_create_sub_task(root, "L1");
        VT_set_task_type(level, eWKFReviewTask);
        VT_set_task_state(level, WKF_started);
        VT_add_signoff(VT_create_sub_task(level, "select-signoff-team"), VT_group_member("bert", "Eng"),
                       SIGNOFF_GROUPMEMBER);
        rev = VT_build_item("Item", "P1", "P1", "A").revs[0];
        VT_attach(root, rev, WKF_target_attachment);
        define_teams();
        define_forms();
    }
    void define_forms() {
        const char* fields[] = {"to", "cc"};
        VT_define_form_type("RecipientForm", 2, fields, nullptr);
        folder = VT_create_workspace_object("Folder", "Recipients");
        set_pref("JOLV_AH_SEND_MAIL_FORMTYPE", "RecipientForm");
        set_pref("JOLV_AH_SEND_MAIL_FORMFOLDER", "Recipients");
    }
    static tag_t user_tag(const char* id) {
        tag_t u = NULLTAG;
        URG_find_user(id, &u);
        return u;
    }
    static tag_t gm(const char* id) { return VT_group_member(id, "Eng"); }
    void recipient_form(const char* name, const char* to, const char* cc) {
        tag_t f = VT_create_workspace_object("RecipientForm", name);
        VT_set_prop_string(f, "to", to);
        VT_set_prop_string(f, "cc", cc);
        forms.push_back(f);
        VT_set_prop_tags(folder, "contents", static_cast<int>(forms.size()), forms.data());
    }
    void project_of_target(const std::vector<tag_t>& members) {
        tag_t p = VT_create_object("VL_project", "VL_project");
        tag_t team = VT_create_object("ProjectTeam", "ProjectTeam");
        VT_set_prop_tags(team, "project_members", static_cast<int>(members.size()), members.data());
        VT_set_prop_tag(p, "project_team", team);
        VT_set_prop_tags(rev, "project_list", 1, &p);
    }
    void analysts_of_target(const std::vector<const char*>& ids) {
        tag_t analyst = NULLTAG;
        KND_find_type("Analyst", "Participant", &analyst);
        VT_set_prop_tags(rev, "allowable_participant_types", 1, &analyst);
        for (const char* id : ids) VT_add_participant(rev, "Analyst", gm(id));
    }
    int send(const Texts& arguments) {
        jolvtest::ArgList list(arguments);
        return JOLV_AH_send_mail({level, 4, list.get()});
    }
    // The "-to=" address of every mail sent, sorted.
    Texts mailed_to() const {
        Texts to;
        for (const std::string& mail : mails())
            for (const std::string& line : arguments_of(mail))
                if (line.rfind("-to=", 0) == 0) to.push_back(line.substr(4));
        std::sort(to.begin(), to.end());
        return to;
    }

    tag_t job = 0, root = 0, level = 0, rev = 0, folder = 0;
    std::vector<tag_t> forms;
};

TEST_F(MailRecipientTypes, EachDataTypeReachesItsRecipients) {
    alias_list("team", {"u1", "ext@x"});
    tag_t dl_members[] = {user_tag("u2"), user_tag("u3")};
    VT_create_distribution_list("dl", 2, dl_members);
    recipient_form("F1", "OS:f1@x", "User:u3");
    project_of_target({gm("u1"), gm("u3")});
    analysts_of_target({"u2"});
    struct Case {
        const char* recipient;
        int status;
        Texts to;  // sorted; the level's reviewer b@x stands in when the value gives no address
    } cases[] = {
        {"AliasList:team", 0, {"ext@x", "u1@x"}},
        {"aliaslist:team", 0, {"ext@x", "u1@x"}},
        {"AliasList:none", 0, {"be@x"}},
        {"DistributionList:dl", 0, {"u2@x", "u3@x"}},
        {"DistributionList:none", 17106, {}},
        {"FORM:F1", 0, {"f1@x", "u3@x"}},
        {"ProjectRole:$PROJECT_MEMBER", 0, {"u1@x", "u3@x"}},
        {"DynamicParticipant:analyst", 0, {"u2@x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipient);
        for (const std::string& name : jolvtest::names_in(spool.path())) unlink(spool.file(name).c_str());
        EXPECT_EQ(send({"-report=review", std::string("-recipient=") + c.recipient}), c.status);
        EXPECT_EQ(mailed_to(), c.to);
    }
}

// One value that fails stops the whole notification, also after values that gave addresses.
TEST_F(MailRecipientTypes, AFailingListNameAfterGoodValuesSendsNothing) {
    alias_list("team", {"u1"});
    EXPECT_EQ(send({"-report=review", "-recipient=AliasList:team", "-recipient=DistributionList:none"}), 17106);
    EXPECT_EQ(mailed_to(), Texts{});
    EXPECT_EQ(send({"-report=review", "-recipient=AliasList:team", "-recipient=AliasList:none"}), 0);
    EXPECT_EQ(mailed_to(), Texts{"u1@x"});
}

// Every word of -report and -url gives its own setting (without regard to case); a -url word outside the
// three leaves the kind of link as it was.
TEST_F(MailRecipientTypes, TheReportAndLinkWords) {
    struct Case {
        Texts arguments;
        int report, url;
    } cases[] = {
        {{"-report=progress"}, 0, 1},
        {{"-report=rejection"}, 1, 1},
        {{"-report=REJECTION"}, 1, 1},
        {{"-report=Review"}, 2, 1},
        {{"-report=level"}, 3, 1},
        {{"-report=custom"}, 4, 1},
        {{"-report=review", "-url=rich"}, 2, 0},
        {{"-report=review", "-url=RICH"}, 2, 0},
        {{"-report=review", "-url=lumaweb"}, 2, 3},
        {{"-report=review", "-url=LumaWeb"}, 2, 3},
        {{"-report=review", "-url=rich", "-url=dhtml"}, 2, 1},
        {{"-report=review", "-url=lumaweb", "-url=DHTML"}, 2, 1},
        {{"-report=review", "-url=rich", "-url=web"}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        Texts arguments = c.arguments;
        arguments.push_back("-recipient=OS:c@x");
        jolvtest::ArgList list(arguments);
        NotifyArguments settings;
        jolvtest::Recipients r;
        EXPECT_EQ(JOLV_get_notify_arguments({level, 4, list.get()}, job, &settings, &r.addresses, &r.tags), 0);
        EXPECT_EQ(settings.report_type, c.report);
        EXPECT_EQ(settings.urlType, c.url);
    }
}

}  // namespace
