// Start-up through the host: the server loads libjolv and calls its entry point.
#include "entry_fixture.hpp"

#include <velmora/vlhost.h>

#include <dlfcn.h>

using jolvtest::EntryTest;

namespace {

// Position matters: entry i is compared with the i-th exit bound, and kExitFunctions gives the
// function for the same i. An exit that is added or moved has to change in both arrays.
const char* const kExitOrder[19] = {
    "UX_new_dataset_name",   "UX_new_item_id",         "UX_new_revision_id",       "UX_copied_dataset_name",
    "UX_create_item",        "UX_validate_item_rev_id", "UX_ask_new_seqno",        "UX_ask_seq_numbers",
    "UX_create_revision",    "UX_init_module",         "UX_add_canned_methods",    "UX_preinit_module",
    "UX_register_properties", "UX_exit_module",        "UX_invoke_pdm_server",     "UX_validate_dataset_name",
    "UX_copied_datasets_details", "UX_end_import_of_item", "RSV_register_methods"};
// The function names cannot be derived from the exit names: UX_new_revision_id is served by
// jolv_new_rev_id, and RSV_register_methods by jolv_register_methods.
const char* const kExitFunctions[19] = {
    "jolv_new_dataset_name",   "jolv_new_item_id",         "jolv_new_rev_id",        "jolv_copied_dataset_name",
    "jolv_create_item",        "jolv_validate_item_rev_id", "jolv_ask_new_seqno",    "jolv_ask_seq_numbers",
    "jolv_create_revision",    "jolv_init_module",         "jolv_add_canned_methods", "jolv_preinit_module",
    "jolv_register_properties", "jolv_exit_module",        "jolv_invoke_pdm_server", "jolv_validate_dataset_name",
    "jolv_copied_datasets_details", "jolv_end_import_of_item", "jolv_register_methods"};

// The suite's banners that the standard libraries log when they are loaded.
const char* const kStandardBanners[] = {"JOLV Workflow Handlers", "JOLV Runtime Property", "JOLV Server Exits",
                                        "JOLV Custom Actions"};

// The library is loaded by the first start(), not by the set-up, so a test has to write its ini
// files, preferences and planned failures before that call.
class StartupTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        // Set after the base set-up, whose VT_reset would come too late for it otherwise.
        VT_set_platform_version("V11.2.2");
    }
    // Returns the status of the entry point. The handle is kept, so a second start() in a test
    // calls the entry point of the same loaded library again.
    int start() {
        if (!library) library = VLH_load_library("libjolv");
        EXPECT_NE(library, nullptr);
        return VLH_register_callbacks(library);
    }
    // Each value is one "name=value" text of the preference; the test has to call this before
    // start(), which reads them.
    void global(std::initializer_list<const char*> values) {
        std::vector<const char*> v(values);
        VT_set_preference("JOLV_Global", static_cast<int>(v.size()), v.data());
    }
    // True only when all four banners are in the log. A false result therefore says that at least
    // one is missing, not that none was loaded.
    bool standard_libraries_loaded() const {
        for (const char* banner : kStandardBanners)
            if (!logged(banner)) return false;
        return true;
    }
    void* library = nullptr;
};

TEST_F(StartupTest, BindsTheNineteenExitsInOrderUnderLibjolv) {
    user_exits("");
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(VT_exit_count(), 19);
    for (int i = 0; i < 19; ++i) {
        EXPECT_STREQ(VT_exit(i)->library, "libjolv");
        EXPECT_STREQ(VT_exit(i)->exit_name, kExitOrder[i]);
        // The address bound must be that of the library's own exported function, looked up by name
        // in the same handle.
        EXPECT_EQ(reinterpret_cast<void*>(VT_exit(i)->function), dlsym(library, kExitFunctions[i])) << i;
    }
    EXPECT_TRUE(logged("### Velmora Brisel Kestrum Version 10.1.5.1 ###\n")) << log();
    EXPECT_TRUE(logged("  Use LogLevel=1\n"));
    EXPECT_TRUE(logged("JOLV Custom Library - libjolv      (V10.1.5.1)  "));
    EXPECT_TRUE(logged("  Running VL-Version: V11.2.2\n"));
    EXPECT_TRUE(logged("  VL - Syslog File: "));
    // The two arrows are the trace lines for entering and leaving the entry point.
    EXPECT_TRUE(logged(" ->libjolv_register_callbacks register_callbacks.cpp:"));
    EXPECT_TRUE(logged(" <-libjolv_register_callbacks register_callbacks.cpp:"));
}

TEST_F(StartupTest, SecondCallDoesNothing) {
    user_exits("[WKF_register_action_handler_1]\nHandler=JOLV-AH-a\nModule=jolvtest_mod_a\nFunction=jt_action_handler\n");
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(start(), 0);
    EXPECT_EQ(VT_exit_count(), 19);
    EXPECT_EQ(VT_handler_count(), 1);
    // The version is asked once in two calls, so the second one stops before it gets that far.
    EXPECT_EQ(VT_call_count("QDK_ask_version_string"), 1);
    EXPECT_EQ(log_count("libjolv_register_callbacks break second call\n"), 1u);
}

TEST_F(StartupTest, GlobalPreferenceSetsTheLogSwitches) {
    user_exits("");
    // Only the first two entries take effect. "LogLevel =9" has a blank before the sign and does
    // not count as LogLevel, the unknown name is passed over, and the last entry has no value.
    global({"LogLevel=2", "LogTimestamp=1", "LogLevel =9", "Unknown=1", "LogLevelStdOut"});
    ASSERT_EQ(start(), 0);
    EXPECT_EQ(JOLV_GetLogLevel(), 2);
    // The fixture set the console level to 9, and no entry gives it a value, yet it ends at 2, the
    // same as LogLevel.
    EXPECT_EQ(JOLV_GetLogLevelStdOut(), 2);
    EXPECT_NE(log().find("UTC - ##"), std::string::npos) << log();  // the banner line carries a time stamp
    EXPECT_EQ(VT_exit_count(), 19);
}

TEST_F(StartupTest, WithoutGlobalPreferenceStartUpGoesOn) {
    user_exits("");
    VT_remove_preference("JOLV_Global");
    ASSERT_EQ(start(), 0);
    // The level stays at the 1 that the fixture set.
    EXPECT_EQ(JOLV_GetLogLevel(), 1);
    EXPECT_EQ(VT_exit_count(), 19);
}

TEST_F(StartupTest, FailingGlobalPreferenceReadEndsStartUp) {
    user_exits("");
    global({"LogLevel=2"});
    // A preference that is absent is accepted, but a failing read is not: its status 9 becomes the
    // result of start-up.
    VT_fail_call("CFG_ask_value_count", 1, 9);
    EXPECT_EQ(start(), 9);
    EXPECT_TRUE(logged("##QDK_err_9: JOLV_GetPreferenceArray(...)   register_callbacks.cpp:")) << log();
    EXPECT_FALSE(logged("### Velmora"));
    EXPECT_EQ(VT_call_count("QDK_ask_version_string"), 0);
    // The first call counts even though it failed, so this one answers 0 with no exit bound. A 0
    // from the entry point is no proof that anything was registered.
    EXPECT_EQ(start(), 0);  // no second try
    EXPECT_EQ(VT_exit_count(), 0);
}

TEST_F(StartupTest, BypassKeepsTheSettingsAndRegistersNothing) {
    user_exits("");
    global({"LogLevel=2"});
    setenv("JOLV_REGISTER_CALLBACKS_BYPASS", "", 1);
    EXPECT_EQ(start(), 0);
    // The preference is applied before the bypass is looked at, so the log level is already 2 when
    // start-up stops.
    EXPECT_EQ(JOLV_GetLogLevel(), 2);
    EXPECT_TRUE(logged("ByPass on JOLV Site-Custom-Library\n"));
    EXPECT_FALSE(logged("### Velmora"));
    EXPECT_FALSE(standard_libraries_loaded());
    EXPECT_EQ(VT_exit_count(), 0);
    // The bypass comes before the version query, the module loading and the exits.
    EXPECT_EQ(VT_call_count("QDK_ask_version_string"), 0);
}

TEST_F(StartupTest, FailingVersionQueryEndsStartUp) {
    user_exits("");
    VT_fail_call("QDK_ask_version_string", 1, 7);
    // The status of the failed query is handed to the host, and no exit has been bound by then.
    EXPECT_EQ(start(), 7);
    EXPECT_EQ(VT_exit_count(), 0);
    EXPECT_EQ(start(), 0);  // no second try
    EXPECT_EQ(VT_exit_count(), 0);
}

TEST_F(StartupTest, ConfiguredVersionIsComparedByteByByte) {
    struct Case {
        const char* configured;
        bool wrong;
    };
    // The pair V11.2.2 and v11.2.2 differs only in the case of one letter, and that is enough for
    // a mismatch.
    for (const Case& c : {Case{"V11.2.2", false}, Case{"v11.2.2", true}, Case{"", false}, Case{"V10", true}}) {
        // The entry point does its work once per process, so each case needs a child of its own.
        std::string got = jolvtest::in_child([&] {
            user_exits(std::string("[Global]\nVersions_check=") + c.configured + "\n");
            int rc = start();
            // The three lines belong together: the heading, the running version and the configured
            // one.
            bool lines = logged("##ERROR## Wrong VL-Version #############\n") &&
                         logged("##ERROR## Install-VL-Version:V11.2.2\n") &&
                         logged(std::string("##ERROR##  Config-VL-Version:") + c.configured + "\n");
            // The middle word is "wrong" when all three lines were logged, "partly" when just some
            // were, and left out when there were none.
            return std::to_string(rc) + (lines ? " wrong" : logged("##ERROR##") ? " partly" : "") + " " +
                   std::to_string(VT_exit_count());
        });
        // A mismatch is logged but stops nothing: V10 gives "0 wrong 19", with status 0 and the 19
        // exits bound.
        EXPECT_EQ(got, std::string("0") + (c.wrong ? " wrong" : "") + " 19") << c.configured;
    }
}

TEST_F(StartupTest, ModuleCheckOffLoadsOnlyTheAddOnModules) {
    user_exits("[Global]\nJOLVModulCheck=0\n[AddonModulCheck]\nModul1=jolvtest_mod_a\n");
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(logged("Test module A version block\n"));
    // The banners are tested one by one, since standard_libraries_loaded() would already be false
    // with a single one missing.
    for (const char* banner : kStandardBanners) EXPECT_FALSE(logged(banner)) << banner;
}

TEST_F(StartupTest, AddOnListEndsAtTheFirstMissingNumber) {
    // The numbering starts at 1, so with Modul1 absent the module under Modul2 is not reached, in
    // either file.
    user_exits("[AddonModulCheck]\nModul2=jolvtest_mod_a\n");
    server_exits("[AddonSrvModulCheck]\nModul2=jolvtest_mod_a\n");
    ASSERT_EQ(start(), 0);
    EXPECT_FALSE(logged("Test module A version block\n"));
    // The standard libraries do not depend on the add-on lists and are loaded all the same.
    EXPECT_TRUE(standard_libraries_loaded()) << log();
}

TEST_F(StartupTest, ServerAddOnModulesAreLoadedFromTheSecondFile) {
    user_exits("");
    server_exits("[AddonSrvModulCheck]\nModul1=jolvtest_mod_a\n");
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(logged("Test module A version block\n"));
}

// Start-up's module check has warnings of its own, unlike those of binding a section.
TEST_F(StartupTest, ModuleCheckWarningsAreItsOwn) {
    // Both modules are named twice, once in the add-on list and once in a handler section, so each
    // goes through the check and the binding.
    user_exits("[AddonModulCheck]\nModul1=jolvtest_missing\nModul2=jolvtest_mod_b\n"
               "[WKF_register_rule_handler_1]\nHandler=JOLV-RH-x\nModule=jolvtest_missing\nFunction=f\n"
               "[WKF_register_rule_handler_2]\nHandler=JOLV-RH-y\nModule=jolvtest_mod_b\nFunction=jt_b_function\n");
    ASSERT_EQ(start(), 0);
    // The search is case-sensitive: this line says "Warning" and the one further down "WARNING",
    // so each count of 1 stands for a different message.
    EXPECT_EQ(log_count("*** Warning: can't load Module: jolvtest_missing\n"), 1u) << log();
    // For a missing version block the two messages differ in their beginning, "DYNREG:" here and
    // "***" below.
    EXPECT_EQ(log_count("DYNREG: Warning Module:jolvtest_mod_b no VersionInfo\n"), 1u);
    EXPECT_EQ(log_count("*** WARNING: can't load Module: jolvtest_missing\n"), 1u);
    EXPECT_EQ(log_count("*** Warning Module:jolvtest_mod_b no VersionInfo\n"), 1u);
}

// At start-up too, a module that does not load is followed by the loader's reason: the library it misses.
TEST_F(StartupTest, ModuleThatDoesNotLoadIsFollowedByTheMissingDependency) {
    user_exits("[AddonModulCheck]\nModul1=jolvtest_needs_gone\n"
               "[WKF_register_rule_handler_1]\nHandler=JOLV-RH-x\nModule=jolvtest_needs_gone\nFunction=f\n");
    ASSERT_EQ(start(), 0);
    // The reason names jolvtest_gone.so, the library that could not be found, and not the module
    // that was configured.
    const std::string reason =
        "*** Reason: jolvtest_gone.so: cannot open shared object file: No such file or directory\n";
    EXPECT_EQ(line_after("*** Warning: can't load Module: jolvtest_needs_gone\n"), reason) << log();
    EXPECT_EQ(line_after("*** WARNING: can't load Module: jolvtest_needs_gone\n"), reason) << log();
    // The handler section is dropped when its module does not load, while start-up itself still
    // answers 0.
    EXPECT_EQ(VT_handler_count(), 0);
}

TEST_F(StartupTest, RuleHandlersAreRegisteredBeforeActionHandlers) {
    // The action handler stands first in the file, so the order found below comes from start-up
    // and not from the file.
    user_exits("[WKF_register_action_handler_1]\nHandler=JOLV-AH-a\nModule=jolvtest_mod_a\nFunction=jt_action_handler\n"
               "[WKF_register_rule_handler_1]\nHandler=JOLV-RH-r\nModule=jolvtest_mod_a\nFunction=jt_rule_handler\n");
    ASSERT_EQ(start(), 0);
    ASSERT_EQ(VT_handler_count(), 2);
    EXPECT_STREQ(VT_handler(0)->name, "JOLV-RH-r");
    EXPECT_STREQ(VT_handler(1)->name, "JOLV-AH-a");
}

TEST_F(StartupTest, WithoutIniFilesTheStandardLibrariesAndExitsAreStillThere) {
    jolvtest::clear_jolv_environment();
    setenv("TEMP", dir.path().c_str(), 1);
    testing::internal::CaptureStdout();
    ASSERT_EQ(start(), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(standard_libraries_loaded()) << log();
    // Handlers come from the ini sections, so there are none here, while the 19 exits are bound
    // without any configuration.
    EXPECT_EQ(VT_handler_count(), 0);
    EXPECT_EQ(VT_exit_count(), 19);
}

}  // namespace
