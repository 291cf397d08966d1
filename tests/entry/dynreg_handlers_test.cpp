// Workflow handlers and module init and exit functions from numbered sections.
#include "dynreg.hpp"
#include "entry_fixture.hpp"

using jolvtest::EntryTest;

namespace {

// Writes numbered ini sections, calls the DynReg functions directly and compares what the host
// then holds, the log and the printed lines. Handlers come back from VT_handler in the order they
// were registered. The lists differ in what ends them: a missing number ends both kinds, but a
// section whose function cannot be bound is skipped among handlers and ends the list among init
// functions.
std::string handler_section(const char* kind, int n, const char* handler, const char* function,
                            const char* description = nullptr) {
    std::string s = "[WKF_register_" + std::string(kind) + "_handler_" + std::to_string(n) + "]\nHandler=" + handler +
                    "\nModule=jolvtest_mod_a\nFunction=" + function + "\n";
    // Null leaves the key out altogether; the handler is then registered with an empty
    // description, not a null one.
    if (description) s += std::string("Description=") + description + "\n";
    return s;
}

TEST_F(EntryTest, HandlerListsStopAtTheFirstGapAndSkipUnboundSections) {
    // Rule 2 is missing, so rule 3 is not reached. Action 2 exists but its function cannot be
    // found, so action 3 still follows. That makes 1 + 2 = 3 handlers, the rule first because its
    // list is registered first.
    user_exits(handler_section("rule", 1, "JOLV-RH-one", "jt_rule_handler", "first rule") +
               handler_section("rule", 3, "JOLV-RH-three", "jt_rule_handler") +
               handler_section("action", 1, "JOLV-AH-one", "jt_action_handler") +
               handler_section("action", 2, "JOLV-AH-unbound", "jt_missing") +
               handler_section("action", 3, "JOLV-AH-three", "jt_other_action_handler", "third"));
    EXPECT_EQ(DynRegRegisterRuleHandler(), 0);
    EXPECT_EQ(DynRegRegisterActionHandler(), 0);
    ASSERT_EQ(VT_handler_count(), 3);
    // Loading the module again must give the same exports as the registration got, or the pointer
    // comparisons below would fail.
    void* a = DynRegLoadModule("jolvtest_mod_a");
    EXPECT_STREQ(VT_handler(0)->name, "JOLV-RH-one");
    EXPECT_STREQ(VT_handler(0)->description, "first rule");
    EXPECT_EQ(reinterpret_cast<DynRegFunction>(VT_handler(0)->rule), DynRegModuleExport(a, "jt_rule_handler"));
    EXPECT_STREQ(VT_handler(1)->name, "JOLV-AH-one");
    EXPECT_STREQ(VT_handler(1)->description, "");
    EXPECT_STREQ(VT_handler(2)->name, "JOLV-AH-three");
    EXPECT_EQ(reinterpret_cast<DynRegFunction>(VT_handler(2)->action), DynRegModuleExport(a, "jt_other_action_handler"));
}

TEST_F(EntryTest, FailingHandlerRegistrationIsLoggedAndTheListGoesOn) {
    user_exits(handler_section("rule", 1, "JOLV-RH-a", "jt_rule_handler") +
               handler_section("rule", 2, "JOLV-RH-b", "jt_rule_handler"));
    // The failure is used up by section 1, so section 2 registers normally and becomes handler 0.
    VT_fail_call("WKF_register_rule_handler", 1, 5);
    EXPECT_EQ(DynRegRegisterRuleHandler(), 0);
    EXPECT_TRUE(logged("DynRegRegisterRuleHandler: Register Handler JOLV-RH-a return 5\n")) << log();
    ASSERT_EQ(VT_handler_count(), 1);
    EXPECT_STREQ(VT_handler(0)->name, "JOLV-RH-b");
}

TEST_F(EntryTest, ActionHandlerRegisteredTwiceGivesItsErrorLine) {
    user_exits(handler_section("action", 1, "JOLV-AH-a", "jt_action_handler"));
    DynRegRegisterActionHandler();
    // The second run reads the list again and offers the same handler. The platform refuses it,
    // the count stays at 1 and the refusal shows in the log.
    DynRegRegisterActionHandler();
    EXPECT_EQ(VT_handler_count(), 1);
    EXPECT_TRUE(logged("DynRegRegisterActionHandler: Register Handler JOLV-AH-a return " +
                       std::to_string(WKF_ERR_HANDLER_EXISTS) + "\n")) << log();
}

std::string module_section(const char* list, int n, const char* function) {
    return "[UX_" + std::string(list) + "_module_" + std::to_string(n) + "]\nModule=jolvtest_mod_a\nFunction=" +
           function + "\n";
}

TEST_F(EntryTest, InitFunctionAnsweringFivePrintsItsLineAndTheListGoesOn) {
    // Section 4 is there to be missed: if the list went on after section 3, init ok would be
    // printed a second time.
    user_exits(module_section("init", 1, "jt_init_five") + module_section("init", 2, "jt_init_ok") +
               module_section("init", 3, "jt_missing") + module_section("init", 4, "jt_init_ok"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(DynRegInitModule(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "init five\nDynRegInitModule: Function return 5\ninit ok\n")
        << "section 3 cannot be bound and ends the list";
}

TEST_F(EntryTest, ExitFunctionsRunUpToTheFirstEmptyModule) {
    // The answer 5 does not end the list but the missing section 2 does, so init ok from section 3
    // must not appear.
    user_exits(module_section("exit", 1, "jt_init_five") + module_section("exit", 3, "jt_init_ok"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(DynRegExitModule(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "init five\nDynRegExitModule: Function return 5\n");
}

TEST_F(EntryTest, NoRegistrationFileRegistersNothing) {
    // user_exits is not called in this test; the lists must then end at once with status 0.
    EXPECT_EQ(DynRegRegisterRuleHandler(), 0);
    EXPECT_EQ(DynRegRegisterActionHandler(), 0);
    EXPECT_EQ(DynRegInitModule(), 0);
    EXPECT_EQ(VT_handler_count(), 0);
}

}  // namespace
