// Recipient tests: users with persons, groups and roles, alias lists (class
// RombAliasList) and the recipients attribute of tasks.
#pragma once
#include <velmora/prv.h>
#include <velmora/testing.h>
#include <velmora/testing_mail.h>
#include <velmora/testing_objects.h>

#include <string>
#include <vector>

#include "mail_fixture.hpp"

namespace jolvtest {

class RecipientTest : public MailTest {
protected:
    void SetUp() override {
        MailTest::SetUp();
        unsetenv("JOLV_MAIL_SUFFIX");
        VT_define_class("RombAliasList", nullptr);
        VT_define_type("RombAliasList", nullptr, "RombAliasList");
        VT_define_attribute("RombAliasList", "alName");
        VT_define_attribute("RombAliasList", "listOfMembers");
        VT_define_class("WKFTask", nullptr);
        VT_define_class("Task", "WKFTask");
        VT_define_attribute("WKFTask", "recipients");
    }
    // A user with its person's mail address (none when null).
    static tag_t user(const char* id, const char* mail, const char* group = "Eng") {
        tag_t u = VT_add_user(id, nullptr, nullptr, false, group);
        if (mail) set_mail(id, mail);
        return u;
    }
    // The user's person, named after the user, with the mail address as its PA9.
    static void set_mail(const char* id, const char* mail) {
        const char* attrs[9] = {"", "", "", "", "", "", "", "", mail};
        VT_set_person(id, id, 9, attrs);
    }
    // The participant types Analyst ("ANALYST") and Reviewer ("PROPOSED_REVIEWER") of revisions, and
    // projects (VL_project) with their teams (ProjectTeam).
    static void define_teams() {
        VT_define_class("Participant", nullptr);
        VT_define_type("Participant", nullptr, "Participant");
        for (const char* t : {"Analyst", "Reviewer"}) VT_define_type(t, "Participant", "Participant");
        VT_define_property("Participant", "assignee", PRV_tag, false);
        VT_set_type_constant("ParticipantHandlerKeyword", "Analyst", "ANALYST");
        VT_set_type_constant("ParticipantHandlerKeyword", "Reviewer", "PROPOSED_REVIEWER");
        VT_define_property("ItemRevision", "allowable_participant_types", PRV_tag, true);
        VT_define_property("ItemRevision", "project_list", PRV_tag, true);
        VT_define_class("VL_project", nullptr);
        VT_define_type("VL_project", nullptr, "VL_project");
        VT_define_attribute("VL_project", "project_team");
        VT_define_class("ProjectTeam", nullptr);
        VT_define_type("ProjectTeam", nullptr, "ProjectTeam");
        VT_define_attribute("ProjectTeam", "project_members");
    }
    static tag_t alias_list(const char* name, const std::vector<const char*>& members) {
        tag_t list = VT_create_object("RombAliasList", "RombAliasList");
        VT_set_prop_string(list, "alName", name);
        VT_set_prop_strings(list, "listOfMembers", static_cast<int>(members.size()), members.data());
        return list;
    }
    static void set_pref(const char* name, const char* value) {
        const char* values[] = {value};
        VT_set_preference(name, 1, values);
    }
};

}  // namespace jolvtest
