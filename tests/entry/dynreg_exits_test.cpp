// The exit functions called through the host as the platform calls them: the
// naming and creation exits pass their arguments on in place, server calls fall
// back on "x" sections, the end-of-import chain runs while its functions answer 42.
#include "dynreg.hpp"
#include "entry_fixture.hpp"

#include <jolv/jolv_entry.h>

#include <velmora/vlhost.h>

#include <cstdio>

using jolvtest::EntryTest;

namespace {

// Drives the exits the way the host does: user_exits writes the ini sections, VLH_call_exit makes
// the call, and the bound function in jolvtest_exits adds its name and arguments to a text that
// calls() gives back. The decision variable tells who handled the case: 2 when the exit took it, 0
// when it is left to the platform. The sections have to be written before the first call of an
// exit, because the function found then is kept for the rest of the process. Tests that try
// several configurations of one exit therefore run their cases through in_child.
class ExitTest : public EntryTest {
protected:
    // The base fixture is set up first, then the module is loaded, then the exits are registered,
    // all before a test body calls the host. A failed ASSERT here keeps the test body from
    // running, so calls is not used without its module.
    void SetUp() override {
        EntryTest::SetUp();
        void* module = DynRegLoadModule("jolvtest_exits");
        ASSERT_NE(module, nullptr);
        calls = reinterpret_cast<const char* (*)()>(DynRegModuleExport(module, "jt_calls"));
        for (const auto& e : kExits) XTN_register_exit("libjolv", e.first, e.second);
    }
    // The module is named with .dll here but without it in SetUp. Both spellings must lead to the
    // same loaded module, or calls() would read a record the configured function never wrote to.
    static std::string section(const char* exit, const char* function) {
        return std::string("[") + exit + "]\nModule=jolvtest_exits.dll\nFunction=" + function + "\n";
    }
    // Gives a pointer as the recorded text shows it, with its trailing comma. The text of %p
    // depends on the C library, for null too, so expected lines are built with this and not with
    // literals.
    static std::string ptr(const void* p) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%p,", p);
        return buffer;
    }
    // The bound must match the number of entries: with too few, the rest would be null pairs, and
    // the loop in SetUp would register those as well. The functions take different arguments but
    // are stored under one common pointer type.
    const std::pair<const char*, XTN_exit_function_t> kExits[19] = {
        {"UX_new_dataset_name", jolv_new_dataset_name}, {"UX_new_item_id", jolv_new_item_id},
        {"UX_new_revision_id", jolv_new_rev_id}, {"UX_copied_dataset_name", jolv_copied_dataset_name},
        {"UX_create_item", jolv_create_item}, {"UX_validate_item_rev_id", jolv_validate_item_rev_id},
        {"UX_ask_new_seqno", jolv_ask_new_seqno}, {"UX_ask_seq_numbers", jolv_ask_seq_numbers},
        {"UX_create_revision", jolv_create_revision}, {"UX_init_module", jolv_init_module},
        {"UX_add_canned_methods", jolv_add_canned_methods}, {"UX_preinit_module", jolv_preinit_module},
        {"UX_register_properties", jolv_register_properties}, {"UX_exit_module", jolv_exit_module},
        {"UX_invoke_pdm_server", jolv_invoke_pdm_server}, {"UX_validate_dataset_name", jolv_validate_dataset_name},
        {"UX_copied_datasets_details", jolv_copied_datasets_details}, {"UX_end_import_of_item", jolv_end_import_of_item},
        {"RSV_register_methods", jolv_register_methods},
    };
    const char* (*calls)() = nullptr;
};

// Every argument shape: the values arrive in their order and widths, the pointers unchanged.
TEST_F(ExitTest, ArgumentsReachTheConfiguredFunctionInPlace) {
    user_exits(section("UX_new_dataset_name", "jt_IIIPPP") + section("UX_new_item_id", "jt_IIPP") +
               section("UX_new_revision_id", "jt_IIPP") + section("UX_validate_item_rev_id", "jt_PPPPPP") +
               section("UX_ask_new_seqno", "jt_IIP") + section("UX_ask_seq_numbers", "jt_IIPP") +
               section("UX_copied_dataset_name", "jt_IIIIPP") + section("UX_create_item", "jt_PPPP") +
               section("UX_create_revision", "jt_IP") + section("UX_copied_datasets_details", "jt_IPPPIPPP") +
               section("UX_validate_dataset_name", "jt_IIPPPPP"));
    // The variables are never read or written. They lend seven distinct addresses, so two swapped
    // pointers would show in the record.
    char a, b, c, d, e, f, g;
    const std::string A = ptr(&a), B = ptr(&b), C = ptr(&c), D = ptr(&d), E = ptr(&e), F = ptr(&f), G = ptr(&g);
    int x = 0;
    std::string want;
    // The exit has already run when the body starts, since the call is an argument of check.
    // Setting x back to -1 afterwards means the next exit must store the 2 itself and cannot pass
    // on a left-over value.
    auto check = [&](int rc, const std::string& line) {
        EXPECT_EQ(rc, 0) << line;
        EXPECT_EQ(x, 2) << line;
        want += line;
        x = -1;
    };
    x = -1;
    // The record should read IIIPPP(1,2,-3, then three addresses, each with its comma, then the
    // bracket. The negative number shows that the sign survives the passage.
    check(VLH_call_exit("UX_new_dataset_name", &x, 1, 2, -3, &a, &b, &c), "IIIPPP(1,2,-3," + A + B + C + ")");
    check(VLH_call_exit("UX_new_item_id", &x, 11, 12, &a, &b), "IIPP(11,12," + A + B + ")");
    check(VLH_call_exit("UX_new_revision_id", &x, 21, 22, &c, &d), "IIPP(21,22," + C + D + ")");
    check(VLH_call_exit("UX_validate_item_rev_id", &x, &a, &b, &c, &d, &e, &f), "PPPPPP(" + A + B + C + D + E + F + ")");
    check(VLH_call_exit("UX_ask_new_seqno", &x, 31, 32, &a), "IIP(31,32," + A + ")");
    check(VLH_call_exit("UX_ask_seq_numbers", &x, 41, 42, &a, &b), "IIPP(41,42," + A + B + ")");
    check(VLH_call_exit("UX_copied_dataset_name", &x, 51, 52, 53, 54, &a, &b), "IIIIPP(51,52,53,54," + A + B + ")");
    check(VLH_call_exit("UX_create_item", &x, &d, &c, &b, &a), "PPPP(" + D + C + B + A + ")");
    check(VLH_call_exit("UX_create_revision", &x, 61, &g), "IP(61," + G + ")");
    // The 72 stands between two groups of pointers, so an int handled at pointer width, or the
    // reverse, would disturb the values after it.
    check(VLH_call_exit("UX_copied_datasets_details", &x, 71, &a, &b, &c, 72, &d, &e, &f),
          "IPPPIPPP(71," + A + B + C + "72," + D + E + F + ")");
    check(VLH_call_exit("UX_validate_dataset_name", &x, 81, 82, &a, &b, &c, &d, &e),
          "IIPPPPP(81,82," + A + B + C + D + E + ")");
    // One comparison covers all eleven calls, their order included, and would also show a function
    // that ran twice.
    EXPECT_EQ(calls(), want);
}

TEST_F(ExitTest, AnswerFortyTwoLeavesTheCaseToThePlatform) {
    // The first function answers 42, which becomes status 0 with decision 0. The second answers
    // 919309, which reaches the caller unchanged with decision 2, and so does the id it wrote.
    user_exits(section("UX_new_item_id", "jt_item_id_42") + section("UX_new_revision_id", "jt_item_id_919309"));
    int decision = -1;
    const char* id = nullptr;
    EXPECT_EQ(VLH_call_exit("UX_new_item_id", &decision, 0, 0, nullptr, &id), 0);
    EXPECT_EQ(decision, 0);
    EXPECT_EQ(VLH_call_exit("UX_new_revision_id", &decision, 0, 0, nullptr, &id), 919309);
    EXPECT_EQ(decision, 2);
    EXPECT_STREQ(id, "A-000123");
}

TEST_F(ExitTest, FunctionIsLookedUpOnceAndKept) {
    user_exits(section("UX_new_item_id", "jt_item_id_42"));
    int decision = -1;
    VLH_call_exit("UX_new_item_id", &decision, 0, 0, nullptr, nullptr);
    // A section changed while the process runs is not seen, even with the ini cache off.
    setenv("JOLV_DISABLE_PROPFILE_CACHE", "1", 1);
    // If the section were read again, the next call would answer 919309 with decision 2. It still
    // answers 0 with decision 0, and the record shows the first function twice.
    user_exits(section("UX_new_item_id", "jt_item_id_919309"));
    EXPECT_EQ(VLH_call_exit("UX_new_item_id", &decision, 0, 0, nullptr, nullptr), 0);
    EXPECT_EQ(decision, 0);
    EXPECT_STREQ(calls(), "item_id_42()item_id_42()");
    EXPECT_EQ(log_count("DYNREG: Found Function:jt_item_id_42"), 1u) << log();
}

TEST_F(ExitTest, MissingSectionWarnsOnceAndLeavesEveryCallToThePlatform) {
    user_exits("");
    for (int i = 0; i < 3; ++i) {
        // Starting from -1 in each round proves that the exit writes the 0 on repeated calls too,
        // not just on the one that logs the warning.
        int decision = -1;
        EXPECT_EQ(VLH_call_exit("UX_create_revision", &decision, 5, nullptr), 0);
        EXPECT_EQ(decision, 0);
    }
    // One warning for three calls: the failed lookup is remembered just as a successful one is.
    EXPECT_EQ(log_count("Read empty Key:[UX_create_revision] Module\n"), 1u) << log();
}

TEST_F(ExitTest, ServerCallFallsBackOnXSections) {
    struct Case {
        int code;
        const char* configured;  // the one section there is, "" for none
        int decision;  // 2: the function ran
    };
    // The fallback overwrites the end of the section name, first one character, then two. For 4711
    // that gives 471x and 47xx, and 4xxx is not tried. For 5 the second step also covers the
    // underscore: _5 becomes _x, then xx, hence UX_invoke_pdm_serverxx.
    const Case cases[] = {
        {4711, "UX_invoke_pdm_server_4711", 2},
        {4711, "UX_invoke_pdm_server_471x", 2},
        {4711, "UX_invoke_pdm_server_47xx", 2},
        {4711, "UX_invoke_pdm_server_4xxx", 0},
        {5, "UX_invoke_pdm_server_x", 2},
        {5, "UX_invoke_pdm_serverxx", 2},
        {5, "", 0},
    };
    for (const Case& c : cases) {
        // The binding lasts as long as the process, so each case needs its own. Status, decision
        // and record are joined into one string because that is what comes back from the child.
        std::string got = jolvtest::in_child([&] {
            user_exits(*c.configured ? section(c.configured, "jt_server") : "");
            int decision = -1;
            int rc = VLH_call_exit("UX_invoke_pdm_server", &decision, c.code, nullptr, nullptr, nullptr);
            return std::to_string(rc) + "|" + std::to_string(decision) + "|" + calls();
        });
        std::string called = "server(" + std::to_string(c.code) + "," + ptr(nullptr) + ptr(nullptr) + ptr(nullptr) + ")";
        // Without a matching section the record must be empty as well, so the whole answer is 0|0|
        // with nothing after it.
        EXPECT_EQ(got, "0|" + std::to_string(c.decision) + "|" + (c.decision == 2 ? called : "")) << c.configured;
    }
}

TEST_F(ExitTest, ServerCallTriesThreeSectionsWithTheirWarnings) {
    user_exits("");
    int decision = -1;
    char a, b, c;
    EXPECT_EQ(VLH_call_exit("UX_invoke_pdm_server", &decision, 4711, &a, &b, &c), 0);
    EXPECT_EQ(decision, 0);
    EXPECT_TRUE(logged("Call DynRegInvokePDMServer 4711\n"));
    for (const char* s : {"4711", "471x", "47xx"})
        EXPECT_TRUE(logged(std::string("Read empty Key:[UX_invoke_pdm_server_") + s + "] Module\n")) << s;
}

TEST_F(ExitTest, EndOfImportRunsWhileTheFunctionsAnswerFortyTwo) {
    // Function 1 answers 42, so the chain goes on. Function 2 answers 7, which ends it and becomes
    // the status. Function 3 must leave no trace in the record.
    user_exits(section("UX_end_import_of_item_1", "jt_import_42") + section("UX_end_import_of_item_2", "jt_import_7") +
               section("UX_end_import_of_item_3", "jt_import_0"));
    int decision = -1;
    EXPECT_EQ(VLH_call_exit("UX_end_import_of_item", &decision, 9), 7);
    EXPECT_EQ(decision, 2);
    EXPECT_STREQ(calls(), "import_42(9,)import_7(9,)");
}

TEST_F(ExitTest, EndOfImportAnswers) {
    struct Case {
        std::string ini;
        int result;
    };
    // In order: no sections, a chain that runs out after 42, a second function that is not there,
    // a 0 that ends the chain before the 7, and a gap at number 1 that hides section 2. A 42 is
    // never handed on as the status.
    const Case cases[] = {
        {"", 0},
        {section("UX_end_import_of_item_1", "jt_import_42"), 0},
        {section("UX_end_import_of_item_1", "jt_import_42") + section("UX_end_import_of_item_2", "jt_none"), 0},
        {section("UX_end_import_of_item_1", "jt_import_0") + section("UX_end_import_of_item_2", "jt_import_7"), 0},
        {section("UX_end_import_of_item_2", "jt_import_7"), 0},
    };
    for (const Case& c : cases) {
        std::string got = jolvtest::in_child([&] {
            user_exits(c.ini);
            int decision = -1;
            int rc = VLH_call_exit("UX_end_import_of_item", &decision, 1);
            return std::to_string(rc) + "|" + std::to_string(decision);
        });
        // The decision is 2 even with no section at all, unlike the naming and creation exits,
        // which leave an unconfigured case to the platform.
        EXPECT_EQ(got, std::to_string(c.result) + "|2") << c.ini;
    }
}

TEST_F(ExitTest, ModuleInitAndExitRunTheirFunctions) {
    // The first init function answers 5. That prints a line but neither stops the second function
    // nor changes the exit's status of 0.
    user_exits("[UX_init_module_1]\nModule=jolvtest_mod_a\nFunction=jt_init_five\n"
               "[UX_init_module_2]\nModule=jolvtest_mod_a\nFunction=jt_init_ok\n"
               "[UX_exit_module_1]\nModule=jolvtest_mod_a\nFunction=jt_init_ok\n");
    int decision = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(VLH_call_exit("UX_init_module", &decision), 0);
    EXPECT_EQ(decision, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "init five\nDynRegInitModule: Function return 5\ninit ok\n");
    decision = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(VLH_call_exit("UX_exit_module", &decision), 0);
    EXPECT_EQ(decision, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "init ok\n");
}

TEST_F(ExitTest, RegistrationExitsSetTheDecisionAndAnswerZero) {
    user_exits("[Method]\nPreInit_CKOModule=1\n");
    // The reservation module is asked for and its next start is set to fail with 7, yet the exits
    // below must still answer 0.
    VT_fail_call("CKO_init_module", 1, 7);
    for (const char* exit : {"UX_add_canned_methods", "UX_preinit_module", "UX_register_properties",
                             "RSV_register_methods"}) {
        int decision = -1;
        EXPECT_EQ(VLH_call_exit(exit, &decision), 0) << exit;
        EXPECT_EQ(decision, 2) << exit;
    }
    for (const char* line : {"jolv_add_canned_methods\n", "jolv_preinit_module\n", "jolv_register_properties\n",
                             "RSV_register_method count=0\n"})
        EXPECT_TRUE(logged(line)) << line << log();
    // The ini file has no canned sections, so no canned function is registered, while the property
    // registration is still made once.
    EXPECT_EQ(VT_call_count("HKS_CM_register_function"), 0);
    EXPECT_EQ(VT_call_count("KND_register_properties"), 1);
}

}  // namespace
