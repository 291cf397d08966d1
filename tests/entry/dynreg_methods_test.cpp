// Method actions and canned methods from numbered sections.
#include "dynreg.hpp"
#include "entry_fixture.hpp"

using jolvtest::EntryTest;

namespace {

// Feeds numbered action and canned sections to the registration functions and checks the records
// the host keeps of methods, actions and canned entries. A section whose type already has a method
// for the message adds an action to it; where there is none, the function is registered as the
// method itself. Tests therefore define their methods before they register, or leave them out on
// purpose. Incomplete action sections are skipped, whereas a platform failure in the canned list
// ends it with that status.
class MethodTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        // The types must be known to the host before a section names them, since a lookup on an
        // unknown type is an error and not just a missing method.
        VT_define_type("ItemRevision", nullptr, "ItemRevision");
        VT_define_type("Document", nullptr, "Document");
        // Kept to compare with the function pointers in the host's records; it is the same export
        // that the sections name.
        method = reinterpret_cast<HKS_function_t>(DynRegModuleExport(DynRegLoadModule("jolvtest_mod_a"), "jt_method"));
    }
    // types may hold several names parted by semicolons. rest has to end with a line break,
    // because the next section is appended straight after it.
    static std::string action(int n, const char* types, const char* rest) {
        return "[HKS_add_action_" + std::to_string(n) + "]\nObjType=" + types +
               "\nModule=jolvtest_mod_a\nFunction=jt_method\n" + rest;
    }
    // Leaves Name, Module and Function to the caller, so that a test can drop one of them. The
    // type is fixed; a section with another type list is written out in full.
    static std::string canned(int n, const char* rest) {
        return "[CannedHKS_add_action_" + std::to_string(n) + "]\nObjType=ItemRevision\n" + rest;
    }
    HKS_function_t method = nullptr;
};

TEST_F(MethodTest, ActionsGoOnExistingMethodsOfEveryListedTypeInOrder) {
    HKS_method_t save_doc = VT_define_method("Document", nullptr, "save");
    HKS_method_t save_rev = VT_define_method("ItemRevision", nullptr, "save");
    user_exits(action(1, "Document;ItemRevision", "Message=save\nMethode=POST\n") +
               action(2, "ItemRevision", "Message=save\nMethode=pre\n"));
    EXPECT_EQ(DynRegRegisterMethods(), 0);
    ASSERT_EQ(VT_action_count(), 3);
    // Section 1 gives two post actions, Document before ItemRevision as in its list, and section 2
    // adds the pre action. The kind words POST and pre show that their case does not matter.
    const VT_action_record want[] = {{save_doc, HKS_post_action, method}, {save_rev, HKS_post_action, method},
                                     {save_rev, HKS_pre_action, method}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(VT_action(i)->method, want[i].method) << i;
        EXPECT_EQ(VT_action(i)->kind, want[i].kind) << i;
        EXPECT_EQ(VT_action(i)->function, want[i].function) << i;
    }
    EXPECT_TRUE(logged("DynRegMeth: Document\t\tsave\n")) << log();
}

TEST_F(MethodTest, MissingMethodIsRegisteredAsTheMethodItself) {
    // No method is defined beforehand, so Methode has no effect here: post and pre both end up as
    // the method itself and no action is recorded. AttrName makes the second one a method of the
    // property object_name.
    user_exits(action(1, "ItemRevision", "Message=create\nMethode=post\n") +
               action(2, "ItemRevision", "AttrName=object_name\nMessage=PPY_ask_value_string\nMethode=pre\n"));
    DynRegRegisterMethods();
    EXPECT_EQ(VT_action_count(), 0);
    const VT_method_record* own = VT_find_method("ItemRevision", "", "create");
    const VT_method_record* prop = VT_find_method("ItemRevision", "object_name", "PPY_ask_value_string");
    ASSERT_NE(own, nullptr);
    ASSERT_NE(prop, nullptr);
    EXPECT_EQ(own->function, method);
    EXPECT_EQ(prop->function, method);
    EXPECT_EQ(prop->arguments, nullptr);
    // ret:0 means that the lookup worked and found nothing, which is what leads to the attempt to
    // add. An unknown type gives an error status instead.
    EXPECT_TRUE(logged("DynRegMeth: Cant find Mess:create Type:ItemRevision ret:0 TRY ADD\n")) << log();
    EXPECT_TRUE(logged("DynRegMeth: Cant find Mess:PPY_ask_value_string Type:ItemRevision.object_name ret:0 TRY ADD\n"))
        << log();
}

TEST_F(MethodTest, SectionsWithoutMessageOrKnownKindAreSkipped) {
    VT_define_method("ItemRevision", nullptr, "save");
    // Section 1 has no message, 2 has a kind that canned methods know but actions do not, 3 has no
    // kind, and 4 names a function that cannot be bound. None of them ends the list, so section 5
    // is still served.
    user_exits(action(1, "ItemRevision", "Methode=post\n") +
               action(2, "ItemRevision", "Message=save\nMethode=pre_condition\n") +
               action(3, "ItemRevision", "Message=save\n") +
               "[HKS_add_action_4]\nObjType=ItemRevision\nModule=jolvtest_mod_a\nFunction=jt_none\n"
               "Message=save\nMethode=post\n" +
               action(5, "ItemRevision", "Message=save\nMethode=post\n"));
    DynRegRegisterMethods();
    ASSERT_EQ(VT_action_count(), 1) << "only the last section is complete";
    EXPECT_EQ(VT_action(0)->kind, HKS_post_action);
}

// Section names, keys and the kind word written in upper case: the ini syntax compares them without regard
// to case (its "I" among them, which is no case of "i" under tr_TR's rules of letters).
TEST_F(MethodTest, SectionsAndKeysInUpperCaseRegisterTheirMethods) {
    HKS_method_t save = VT_define_method("ItemRevision", nullptr, "save");
    // The values for type, module, function and message keep their usual case; apart from the kind
    // word, just the names around them change.
    user_exits(
        "[HKS_ADD_ACTION_1]\nOBJTYPE=ItemRevision\nMODULE=jolvtest_mod_a\nFUNCTION=jt_method\n"
        "MESSAGE=save\nMETHODE=POST\n"
        "[HKS_ADD_ACTION_2]\nOBJTYPE=ItemRevision\nMODULE=jolvtest_mod_a\nFUNCTION=jt_method\n"
        "MESSAGE=save\nMETHODE=PRE\n");
    EXPECT_EQ(DynRegRegisterMethods(), 0);
    ASSERT_EQ(VT_action_count(), 2) << log();
    EXPECT_EQ(VT_action(0)->method, save);
    EXPECT_EQ(VT_action(0)->kind, HKS_post_action);
    EXPECT_EQ(VT_action(1)->kind, HKS_pre_action);
    EXPECT_EQ(VT_action(1)->function, method);
}

TEST_F(MethodTest, PlatformFailuresAreLoggedAndTheListGoesOn) {
    VT_define_method("ItemRevision", nullptr, "save");
    user_exits(action(1, "Unknown;ItemRevision", "Message=save\nMethode=post\n") +
               action(2, "ItemRevision", "Message=create\nMethode=post\n"));
    // The failure is meant for section 2, whose message has no method yet. The unknown type in
    // section 1 must not lead to a registration, or it would use up the failure and create would
    // be registered after all.
    VT_fail_call("HKS_register_method", 1, 77);
    DynRegRegisterMethods();
    EXPECT_TRUE(logged("DynRegMeth: Cant find Message save for Type Unknown ret:" +
                       std::to_string(HKS_ERR_UNKNOWN_TYPE) + "\n")) << log();
    EXPECT_TRUE(logged("DynRegMeth: HKS_register_method ret:77\n")) << log();
    EXPECT_EQ(VT_action_count(), 1) << "the second type of the list is still served";
    EXPECT_EQ(VT_find_method("ItemRevision", "", "create"), nullptr);
}

TEST_F(MethodTest, ReservationModuleStartsFirstWhenAsked) {
    user_exits("[Method]\nPreInit_CKOModule=1\n" + action(1, "ItemRevision", "Message=create\nMethode=post\n"));
    EXPECT_EQ(DynRegRegisterMethods(), 0);
    EXPECT_EQ(VT_call_count("CKO_init_module"), 1);
    // Set after the first run, so that the first start succeeds and registers create, and the
    // second start fails. Its status is returned as it is.
    VT_fail_call("CKO_init_module", 1, 515001);
    EXPECT_EQ(DynRegRegisterMethods(), 515001);
    EXPECT_EQ(VT_method_count(), 1) << "the failing start ends before the second registration";
}

TEST_F(MethodTest, ReservationModuleIsLeftAloneByDefault) {
    // The key is present but holds 2; the module is started for 1, as in the test before.
    user_exits("[Method]\nPreInit_CKOModule=2\n");
    DynRegRegisterMethods();
    EXPECT_EQ(VT_call_count("CKO_init_module"), 0);
}

TEST_F(MethodTest, CannedMethodKindsAndTemplates) {
    VT_define_type("Folder", nullptr, "Folder");
    // Three sections give three functions but four methods, because section 2 lists two types and
    // gets an entry for each.
    user_exits(canned(1, "Name=fn_post\nModule=jolvtest_mod_a\nFunction=jt_method\nMessage=save\nMethode=Post\n"
                         "UserDataTemplate=u\nMandatoryTemplate=m\nUserDataQueryDetail=q\n") +
               "[CannedHKS_add_action_2]\nObjType=Folder;ItemRevision\nName=fn_pre\nModule=jolvtest_mod_a\n"
               "Function=jt_method\nMessage=create\nMethode=pre\n" +
               canned(3, "Name=fn_cond\nModule=jolvtest_mod_a\nFunction=jt_method\nMessage=delete\n"
                         "Methode=pre_condition\n"));
    EXPECT_EQ(DynRegRegisterCannedMethode(), 0);
    ASSERT_EQ(VT_canned_function_count(), 3);
    EXPECT_STREQ(VT_canned_function(0)->name, "fn_post");
    EXPECT_EQ(VT_canned_function(0)->function, method);
    struct Want { const char* type; const char* message; int kind; const char* fn; const char* u; };
    // The kind words become numbers: pre_condition 0, pre 1, post 3, with Post accepted in mixed
    // case. Templates missing from a section arrive as empty strings, as in the last three rows.
    const Want want[] = {{"ItemRevision", "save", 3, "fn_post", "u"}, {"Folder", "create", 1, "fn_pre", ""},
                         {"ItemRevision", "create", 1, "fn_pre", ""}, {"ItemRevision", "delete", 0, "fn_cond", ""}};
    ASSERT_EQ(VT_canned_method_count(), 4);
    for (int i = 0; i < 4; ++i) {
        const VT_canned_method_record* c = VT_canned_method(i);
        EXPECT_STREQ(c->type_name, want[i].type) << i;
        EXPECT_STREQ(c->message_name, want[i].message) << i;
        EXPECT_EQ(c->kind, want[i].kind) << i;
        EXPECT_STREQ(c->function_name, want[i].fn) << i;
        EXPECT_STREQ(c->user_data_template, want[i].u) << i;
    }
    EXPECT_STREQ(VT_canned_method(0)->mandatory_template, "m");
    EXPECT_STREQ(VT_canned_method(0)->user_data_query_detail, "q");
    // The log shows Methode as the section spells it, Post, not the number it was turned into.
    EXPECT_TRUE(logged("DynRegRegisterCannedMethode: cFName=fn_post\n"
                       "                             cObjType=ItemRevision\n"
                       "                             cMethode=Post\n"
                       "                             cMessage=save\n"
                       "                             cUserDataTemplate=u\n"
                       "                             cMandatoryTemplate=m\n"
                       "                             cUserDataQueryDetail=q\n")) << log();
}

TEST_F(MethodTest, CannedFunctionIsRegisteredBeforeMessageAndKindAreChecked) {
    // Section 1 has no name and section 4 no function, so neither registers anything. Sections 2
    // and 3 register their function first and fail afterwards, on the missing message and the
    // unknown kind. That leaves two functions, no methods and still status 0.
    user_exits(canned(1, "Module=jolvtest_mod_a\nFunction=jt_method\nMessage=save\nMethode=post\n") +
               canned(2, "Name=no_message\nModule=jolvtest_mod_a\nFunction=jt_method\nMethode=post\n") +
               canned(3, "Name=bad_kind\nModule=jolvtest_mod_a\nFunction=jt_method\nMessage=save\nMethode=later\n") +
               canned(4, "Name=unbound\nModule=jolvtest_mod_a\nFunction=jt_none\nMessage=save\nMethode=post\n"));
    EXPECT_EQ(DynRegRegisterCannedMethode(), 0);
    EXPECT_TRUE(logged("Missing [CannedHKS_add_action_1].name\n")) << log();
    ASSERT_EQ(VT_canned_function_count(), 2);
    EXPECT_STREQ(VT_canned_function(0)->name, "no_message");
    EXPECT_STREQ(VT_canned_function(1)->name, "bad_kind");
    EXPECT_EQ(VT_canned_method_count(), 0);
}

TEST_F(MethodTest, FailingCannedRegistrationEndsTheListWithItsStatus) {
    const std::string sections =
        canned(1, "Name=a\nModule=jolvtest_mod_a\nFunction=jt_method\nMessage=save\nMethode=post\n") +
        canned(2, "Name=b\nModule=jolvtest_mod_a\nFunction=jt_method\nMessage=save\nMethode=post\n");
    user_exits(sections);
    // Taken after the ini file is written and just before the call, so the comparison below counts
    // the blocks of that one run.
    long blocks = VT_live_hpa_blocks();
    // The first run fails at the function of section 1 and returns 88 at once, without trying
    // section 2.
    VT_fail_call("HKS_CM_register_function", 1, 88);
    EXPECT_EQ(DynRegRegisterCannedMethode(), 88);
    EXPECT_EQ(VT_canned_function_count(), 0);
    EXPECT_EQ(VT_live_hpa_blocks(), blocks) << "a refused name is freed";
    EXPECT_TRUE(logged("##QDK_err_88: HKS_CM_register_function(...)   ")) << log();
    // This run gets one step further: function a is registered, then adding its method fails. The
    // function stays registered, which is why the count is 1 and not 0.
    VT_fail_call("HKS_CM_add_method", 1, 89);
    EXPECT_EQ(DynRegRegisterCannedMethode(), 89);
    EXPECT_EQ(VT_canned_function_count(), 1) << "section 2 is never reached";
    EXPECT_TRUE(logged("##QDK_err_89: HKS_CM_add_method(...)   ")) << log();
}

}  // namespace
