// The platform's registration entry point: log switches from JOLV_Global, the
// bypass, the version banner, the suite's libraries, the workflow handlers and
// the nineteen user exits. It reads JOLV_Global through the toolkit's preference
// access.
#include "dynreg.hpp"

#include <jolv/jolv_entry.h>
#include <jolv/jolv_filenames.h>
#include <jolv/jolv_guard.h>
#include <jolv/jolv_hpa_block.h>
#include <jolv/jolv_ini.h>
#include <jolv/jolv_log.h>
#include <jolv/jolv_preferences.h>
#include <jolv/jolv_profile.h>
#include <jolv/jolv_traced_call.h>

#include <velmora/dgn.h>
#include <velmora/hpa.h>
#include <velmora/qdk.h>
#include <velmora/xtn.h>

#include <cstdlib>
#include <cstring>

namespace {

const char* const kLibraryName = "libjolv";
const unsigned kVersionBuffer = 100;
const unsigned kModuleBuffer = 100;

const char* const kStandardLibraries[] = {"libjolv_qdktool", "libjolv_wkf", "libjolv_rtp", "libjolv_se",
                                          "libjolv_ue"};

struct ExitBinding {
    const char* exit_name;
    XTN_exit_function_t function;
};

// The platform's user exits and their exit functions, in the order they are bound.
const ExitBinding kExits[] = {
    {"UX_new_dataset_name", jolv_new_dataset_name},
    {"UX_new_item_id", jolv_new_item_id},
    {"UX_new_revision_id", jolv_new_rev_id},
    {"UX_copied_dataset_name", jolv_copied_dataset_name},
    {"UX_create_item", jolv_create_item},
    {"UX_validate_item_rev_id", jolv_validate_item_rev_id},
    {"UX_ask_new_seqno", jolv_ask_new_seqno},
    {"UX_ask_seq_numbers", jolv_ask_seq_numbers},
    {"UX_create_revision", jolv_create_revision},
    {"UX_init_module", jolv_init_module},
    {"UX_add_canned_methods", jolv_add_canned_methods},
    {"UX_preinit_module", jolv_preinit_module},
    {"UX_register_properties", jolv_register_properties},
    {"UX_exit_module", jolv_exit_module},
    {"UX_invoke_pdm_server", jolv_invoke_pdm_server},
    {"UX_validate_dataset_name", jolv_validate_dataset_name},
    {"UX_copied_datasets_details", jolv_copied_datasets_details},
    {"UX_end_import_of_item", jolv_end_import_of_item},
    {"RSV_register_methods", jolv_register_methods},
};

// One key of JOLV_Global; keys outside the table are ignored.
void apply_global_setting(const char* key, int value) {
    bool on = value == 1;
    if (std::strcmp(key, "LogLevel") == 0) JOLV_SetLogLevel(value);
    else if (std::strcmp(key, "LogLevelStdOut") == 0) JOLV_SetLogLevelStdOut(value);
    else if (std::strcmp(key, "LogTimestamp") == 0) JOLV_SetLogTimestamp(on);
    else if (std::strcmp(key, "PrintVerInfo") == 0) JOLV_SetPrintVerInfo(on);
    else if (std::strcmp(key, "PrintVerInfoStdOut") == 0) JOLV_SetPrintVerInfoStdOut(on);
    else if (std::strcmp(key, "DisableLocPrefCache") == 0) JOLV_SetDisableLocPrefCache(on);
}

// Splits one key=value text and applies it; the status of the split.
int apply_global_value(const char* text) {
    int count = 0;
    char** words = nullptr;
    int rc = 0;
    JOLV_TRACED_CALL_SHORT(rc, JOLV_splitItemString(text, "=", &count, &words));
    if (count >= 2) apply_global_setting(words[0], DynRegLeadingInt(words[1]));
    jolv::free_text_array(count, words);
    return 0;
}

// The log switches of the preference JOLV_Global; the status of a failing read or split.
int apply_global_preference() {
    int count = 0;
    char** values = nullptr;
    int rc = 0;
    JOLV_TRACED_CALL_SHORT(rc, JOLV_GetPreferenceArray("JOLV_Global", &count, &values));
    for (int i = 0; i < count && rc == 0; ++i)
        if (values[i]) rc = apply_global_value(values[i]);
    jolv::free_text_array(count, values);
    return rc;
}

void log_banner() {
    JOLV_PRINT_VERINFO("\n");
    JOLV_PRINT_VERINFO("### Velmora Brisel Kestrum Version 10.1.5.1 ###\n");
    JOLV_PRINT_VERINFO("  Use LogLevel=%d\n", JOLV_GetLogLevel());
    JOLV_PRINT_VERINFO("\n");
    JOLV_PRINT_VERINFO("JOLV Custom Library - libjolv      (V10.1.5.1)  %s %s\n", __DATE__, __TIME__);
}

// The running platform version with the system log file; the status of a failing version query.
int log_platform_version(char** version) {
    int rc = 0;
    JOLV_TRACED_CALL_SHORT(rc, QDK_ask_version_string(version));
    const char* syslog = nullptr;
    DGN_ask_system_log(&syslog);
    JOLV_PRINTLOG("  Running VL-Version: %s\n", *version ? *version : "");
    JOLV_PRINTLOG("  VL - Syslog File: %s\n", syslog ? syslog : "");
    JOLV_PRINT_VERINFO("\n");
    return 0;
}

void check_configured_version(const char* running) {
    std::string configured = DynRegIniValue("Global", "Versions_check", kVersionBuffer, DynRegUserExitsIniPath());
    if (configured.empty() || configured == running) return;
    JOLV_ERROR("##ERROR## Wrong VL-Version #############\n");
    JOLV_ERROR("##ERROR## Install-VL-Version:%s\n", running);
    JOLV_ERROR("##ERROR##  Config-VL-Version:%s\n", configured.c_str());
}

// The modules Modul1, Modul2, ... of the section, up to the first empty key.
void check_addon_modules(const char* section, const char* ini) {
    for (int n = 1;; ++n) {
        // settings: AddonModulCheck AddonSrvModulCheck Modul<n>
        std::string module = DynRegIniValue(section, DynRegNumbered("Modul", n).c_str(), kModuleBuffer, ini);
        if (module.empty()) return;
        DynRegModulCheck(module.c_str());
    }
}

void check_modules() {
    const char* ux = DynRegUserExitsIniPath();
    if (JOLV_GetPrivateProfileInt("Global", "JOLVModulCheck", 1, ux) == 1)
        for (const char* library : kStandardLibraries) DynRegModulCheck(library);
    check_addon_modules("AddonModulCheck", ux);
    check_addon_modules("AddonSrvModulCheck", DynRegServerExitsIniPath());
}

}  // namespace

void DynRegModulCheck(const char* moduleName) {
    void* module = DynRegLoadModuleOrLog(moduleName, JOLV_WARNING, "*** Warning: can't load Module: %s\n");
    if (!module) return;
    if (!DynRegCallVersion(module)) JOLV_WARNING("DYNREG: Warning Module:%s no VersionInfo\n", moduleName);
}

JOLV_TOOLKIT_DOOR(int libjolv_register_callbacks(void)) {
    static bool started = false;
    if (started) {
        JOLV_DEBUG("libjolv_register_callbacks break second call\n");
        return 0;
    }
    started = true;
    if (int rc = apply_global_preference()) return rc;
    if (std::getenv("JOLV_REGISTER_CALLBACKS_BYPASS")) {
        JOLV_PRINTLOG("ByPass on JOLV Site-Custom-Library\n");
        return 0;
    }
    JOLV_FUNCTION_TRACE("libjolv_register_callbacks");
    log_banner();
    jolv::HpaText version;
    if (int rc = log_platform_version(&version.slot())) return rc;
    // From here on a step that runs out of memory is logged and stored, and the next steps still run:
    // the handlers and the exits are registered whatever the module checks met.
    jolv::guard::run_step("check_configured_version", [&version] { check_configured_version(version.c_str()); });
    jolv::guard::run_step("check_modules", [] { check_modules(); });
    jolv::guard::run_step("DynRegRegisterRuleHandler", [] { DynRegRegisterRuleHandler(); });
    jolv::guard::run_step("DynRegRegisterActionHandler", [] { DynRegRegisterActionHandler(); });
    for (const ExitBinding& exit : kExits) XTN_register_exit(kLibraryName, exit.exit_name, exit.function);
    JOLV_FUNCTION_EXIT();
    return 0;
} JOLV_TOOLKIT_END_STATUS
