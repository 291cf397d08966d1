// Users' mail addresses, the sender cache and the mail template lookup.
#include <velmora/hpa.h>
#include <velmora/testing.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "mail_recipients_fixture.hpp"

namespace {

using jolvtest::Recipients;
using jolvtest::RecipientTest;
using Lines = std::vector<std::string>;

// Adds no state of its own; it only gives these tests their own suite on top of the shared
// recipient fixture, whose helpers create users, preferences and alias lists.
class AddressTest : public RecipientTest {};

TEST_F(AddressTest, PersonAddressElseOperatingSystemNameBothWithTheSuffix) {
    setenv("JOLV_MAIL_SUFFIX", ".corp", 1);
    tag_t anna = user("anna", "anna@x");
    tag_t bob = user("bob", nullptr);
    VT_set_os_user_name("bob", "bsmith");
    tag_t nobody = user("nobody", nullptr);
    VT_set_os_user_name("nobody", "");
    Recipients r;
    EXPECT_EQ(JOLV_get_user_email_addr(anna, &r.addresses, &r.tags), 0);
    EXPECT_EQ(JOLV_get_user_email_addr(bob, &r.addresses, &r.tags), 0);
    setenv("JOLV_MAIL_SUFFIX", ".other", 1);  // read once per process
    EXPECT_EQ(JOLV_get_user_email_addr(nobody, &r.addresses, &r.tags), 0) << "no address adds nothing";
    EXPECT_EQ(r.texts(), (Lines{"anna@x.corp", "bsmith.corp"}));
    // Addresses and user tags grow in step: entry i of the tags is the user whose lookup added
    // entry i of the addresses, and a user without an address adds to neither list.
    EXPECT_EQ(r.users(), (std::vector<tag_t>{anna, bob}));
    EXPECT_EQ(count_in_log("JOLV_MAIL_SUFFIX=.corp\n"), 1) << log();
}

TEST_F(AddressTest, TheAliasSwitchIsOnForExactlyOn) {
    tag_t anna = user("anna", "team");
    alias_list("team", {"t1@x", "t2@x"});
    // The value is compared exactly. With "on" or "OFF" the person address "team" is taken as a
    // plain address; only "ON" makes it the name of an alias list and expands it to t1@x and t2@x.
    for (const char* value : {"on", "OFF", "ON"}) {
        SCOPED_TRACE(value);
        set_pref("ROMB_use_romb_alias_in_pa8", value);
        // Each lookup appends to the lists it is given, so every value needs empty ones.
        Recipients r;
        EXPECT_EQ(JOLV_get_user_email_addr(anna, &r.addresses, &r.tags), 0);
        EXPECT_EQ(r.texts(), std::string(value) == "ON" ? (Lines{"t1@x", "t2@x"}) : Lines{"team"});
    }
    // One line for three lookups: the suffix is read and logged on the first lookup only. The test
    // relies on the variable being unset when that happens.
    EXPECT_EQ(count_in_log("JOLV_MAIL_SUFFIX=(not defined)\n"), 1);
}

TEST_F(AddressTest, TheSenderIsCachedPerUser) {
    setenv("JOLV_MAIL_SUFFIX", ".corp", 1);
    user("anna", "anna@x");
    user("bob", "bob@x");
    ASSERT_TRUE(VT_login("anna", nullptr));
    for (int run = 0; run < 2; ++run) {
        tag_t who = NULLTAG;
        char* address = nullptr;
        EXPECT_EQ(JOLV_current_user_email_addr(&who, &address), 0);
        EXPECT_STREQ(address, "anna@x.corp");
        // The address is handed over to the caller, also when it is served from the cache, so each
        // run frees its own.
        HPA_free(address);
    }
    EXPECT_EQ(VT_call_count("URG_ask_person_email_address"), 1) << "the second run takes the cache";
    set_mail("anna", "changed@x");
    ASSERT_TRUE(VT_login("bob", nullptr));
    tag_t who = NULLTAG;
    char* address = nullptr;
    EXPECT_EQ(JOLV_current_user_email_addr(&who, &address), 0);
    EXPECT_STREQ(address, "bob@x.corp");
    HPA_free(address);
    ASSERT_TRUE(VT_login("anna", nullptr));
    EXPECT_EQ(JOLV_current_user_email_addr(&who, &address), 0);
    EXPECT_STREQ(address, "changed@x.corp") << "another user replaced the cache";
    HPA_free(address);
}

TEST_F(AddressTest, ASenderWhoseAddressIsAnAliasListTakesItsLastExternalMember) {
    set_pref("ROMB_use_romb_alias_in_pa8", "ON");
    tag_t anna = user("anna", "anna-list");
    user("carl", "carl@x");
    // The order matters, because a sender can have only one address: carl is a known user id and
    // is passed over, and of the two external members the later one, e2@x, wins.
    alias_list("anna-list", {"carl", "e1@x", "e2@x"});
    ASSERT_TRUE(VT_login("anna", nullptr));
    tag_t who = NULLTAG;
    char* address = nullptr;
    EXPECT_EQ(JOLV_current_user_email_addr(&who, &address), 0);
    EXPECT_EQ(who, anna);
    EXPECT_STREQ(address, "e2@x");
    HPA_free(address);
    EXPECT_EQ(count_in_log("member_list[0]=carl => this is an vl userid\n"), 1) << log();
    EXPECT_EQ(count_in_log("member_list[2]=e2@x => this is an external email address\n"), 1);
    // As a recipient the same user is expanded in full: carl is resolved to carl@x and both
    // external members are kept, in list order.
    Recipients r;
    EXPECT_EQ(JOLV_get_user_email_addr(anna, &r.addresses, &r.tags), 0);
    EXPECT_EQ(r.texts(), (Lines{"carl@x", "e1@x", "e2@x"}));
}

class TemplateTest : public RecipientTest {
protected:
    tag_t folder(const char* name) { return VT_create_workspace_object("Folder", name); }
    // Setting the property replaces the whole array, so the present contents are read first and
    // written back with the new object at the end. Repeated calls on one folder therefore keep the
    // earlier objects and their order.
    static void put(tag_t into, tag_t object) {
        const tag_t* old = nullptr;
        int n = VT_get_prop_tags(into, "contents", &old);
        std::vector<tag_t> contents(old, old + n);
        contents.push_back(object);
        VT_set_prop_tags(into, "contents", static_cast<int>(contents.size()), contents.data());
    }
};

TEST_F(TemplateTest, TheTextDatasetInTheConfiguredFolderIsFound) {
    set_pref("JOLV_AH_SEND_MAIL_FOLDER", "Mail templates");
    tag_t templates = folder("Mail templates");
    tag_t other = folder("Other");
    // A dataset of the same name and type, created first but in the wrong folder, must not be
    // taken; only the folder tells the two apart.
    put(other, VT_create_workspace_object("Text", "report"));
    tag_t wanted = VT_create_workspace_object("Text", "report");
    put(templates, wanted);
    tag_t found = NULLTAG;
    EXPECT_EQ(JOLV_find_dataset("report", &found), 0);
    EXPECT_EQ(found, wanted);
    EXPECT_EQ(count_in_log("\nFound a correctly referenced dataset named : report\n"), 1) << log();
}

// A template held by two folders, the configured one second: every folder that holds it is looked at.
TEST_F(TemplateTest, TheConfiguredFolderSecondAmongItsHolders) {
    set_pref("JOLV_AH_SEND_MAIL_FOLDER", "Mail templates");
    tag_t wanted = VT_create_workspace_object("Text", "report");
    // This call makes "Other" the first holder. The lookup must go on after the mismatch, which
    // the log line shows with the configured folder first and the folder looked at second.
    put(folder("Other"), wanted);
    put(folder("Mail templates"), wanted);
    tag_t found = NULLTAG;
    EXPECT_EQ(JOLV_find_dataset("report", &found), 0);
    EXPECT_EQ(found, wanted);
    EXPECT_EQ(count_in_log("Soll [Mail templates] IST [Other]\n"), 1) << log();
}

TEST_F(TemplateTest, OnlyADirectTextOfTheExactTypeCounts) {
    set_pref("JOLV_AH_SEND_MAIL_FOLDER", "Mail templates");
    // MailText is a subtype of Text. Its dataset has the right name and lies directly in the right
    // folder, yet does not count, and neither does the Text one level down in "sub".
    VT_define_type("MailText", "Text", "Dataset");
    tag_t templates = folder("Mail templates");
    tag_t sub = folder("sub");
    put(templates, sub);
    put(sub, VT_create_workspace_object("Text", "report"));
    put(templates, VT_create_workspace_object("MailText", "report"));
    // The start value differs from NULLTAG, so the check below proves that a failed search resets
    // the output as well as returning 1.
    tag_t found = 7;
    EXPECT_EQ(JOLV_find_dataset("report", &found), 1);
    EXPECT_EQ(found, NULLTAG);
    EXPECT_EQ(JOLV_find_dataset("nothing", &found), 1);
}

TEST_F(TemplateTest, NoFolderPreferenceIsLogged) {
    put(folder(""), VT_create_workspace_object("Text", "report"));
    tag_t found = NULLTAG;
    EXPECT_EQ(JOLV_find_dataset("report", &found), 0) << "the empty folder name is compared as any other";
    EXPECT_EQ(count_in_log("Could not identify preference JOLV_AH_SEND_MAIL_FOLDER for folder, please check "
                           "vl_preferences"),
              1)
        << log();
}

}  // namespace

namespace {

// The test module jolv_test_keywords (build/lib) exports jolv_test_keyword_function.
class CustomKeywordTest : public jolvtest::RecipientTest {
protected:
    // Calls the bound function with a fixed input line and empty recipient lists. The result is
    // copied into a string before the buffer is freed, and a null result becomes "<null>" so that
    // the comparison fails readably.
    static std::string run(JOLV_custom_keywords_t function) {
        char* out = nullptr;
        RecipientList addresses{};
        RecipientTagList tags{};
        EXPECT_EQ(function("line", &out, 0, 0, addresses, tags, 0), 0);
        std::string text = out ? out : "<null>";
        HPA_free(out);
        return text;
    }
};

TEST_F(CustomKeywordTest, ModuleAndFunctionWithOrWithoutLocationBindTheFunction) {
    // With two parts the first is the module; with three, the first is a location and the module
    // comes second. A ".dll" ending on the module is accepted and a fourth part is ignored.
    for (const char* value : {"jolv_test_keywords;jolv_test_keyword_function",
                              "anywhere;jolv_test_keywords;jolv_test_keyword_function",
                              "anywhere;jolv_test_keywords.dll;jolv_test_keyword_function;ignored"}) {
        SCOPED_TRACE(value);
        JOLV_custom_keywords_t function = GetCustomKeywordFunction(value);
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(run(function), "custom: line");
    }
}

TEST_F(CustomKeywordTest, WhatCannotBeBoundGivesNoFunction) {
    // These cover a missing function part, a function the module does not export, and a module
    // that does not exist.
    for (const char* value : {"jolv_test_keywords", "jolv_test_keywords;no_such_function", "no_such_module;f", ""}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(GetCustomKeywordFunction(value), nullptr);
    }
    EXPECT_EQ(GetCustomKeywordFunction(nullptr), nullptr);
    // The module name would match the one bound above, but the path in front makes it more than a
    // bare name, so it is refused and logged.
    EXPECT_EQ(GetCustomKeywordFunction("../jolv_test_keywords;jolv_test_keyword_function"), nullptr);
    EXPECT_EQ(count_in_log("Module name ../jolv_test_keywords refused: only a bare module name is loaded\n"), 1)
        << log();
    EXPECT_EQ(VT_error_count(), 0) << "nothing is reported to the user";
}

}  // namespace
